/*
 * Reads a regular file through POSIX calls and sorts failures into missing, refused or unreadable.
 * The path is opened first and judged through its descriptor, then copied in chunks until a read
 * returns zero. After a successful open, failures only set the status, so control still reaches
 * the one close at the end. The bool overload reduces that status to success or a message.
 */
#include "platform/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {

ReadStatus ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::string& problem,
                         std::size_t maxBytes) {
    bytes.clear();
    auto error = [](int code) { return std::generic_category().message(code); };
    // Opening a pipe for reading waits for a writer, so it is opened without waiting and then refused
    // for what it is. A link could send us to read anything; it is not followed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        // Saved at once, because the lstat below may overwrite errno.
        const int code = errno;
        if (code == ENOENT || code == ENOTDIR) return ReadStatus::Missing;
        struct stat link {};
        // ELOOP can also come from a circle of links among the parent folders, so lstat checks
        // that the last step really is a link.
        if (code == ELOOP && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            problem = "it is a symbolic link, which is not followed";
        } else {
            problem = "cannot open it: " + error(code);
        }
        return ReadStatus::Unreadable;
    }
    ReadStatus status = ReadStatus::Read;
    struct stat info {};
    // Asking the descriptor, not the path, means the checks hold for the very file that is read,
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        problem = "cannot stat it: " + error(errno);
        status = ReadStatus::Unreadable;
    } else if (!S_ISREG(info.st_mode)) {
        problem = "it is not a regular file";
        status = ReadStatus::Refused;
    } else if (static_cast<std::size_t>(info.st_size) > maxBytes) {
        problem = "it is larger than " + std::to_string(maxBytes) + " bytes";
        status = ReadStatus::Refused;
    } else {
        // Only pipes needed it; a regular file is read the ordinary way.
        if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        bytes.reserve(static_cast<std::size_t>(info.st_size));
        char buffer[16 * 1024];
        while (true) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR) continue;
                problem = "cannot read it: " + error(errno);
                status = ReadStatus::Unreadable;
                break;
            }
            if (n == 0) break;
            // The file may grow while it is read.
            if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
                problem = "it is larger than " + std::to_string(maxBytes) + " bytes";
                status = ReadStatus::Refused;
                break;
            }
            // Reached only after the size check, so bytes never grows past maxBytes; a file of
            // exactly maxBytes still passes.
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    // A failure midway leaves earlier chunks behind; callers get nothing rather than part of a
    // file.
    if (status != ReadStatus::Read) bytes.clear();
    return status;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::string* problem) {
    std::string why;
    // Passing a string, not a pointer, selects the overload that returns a status, so this does
    // not call itself.
    switch (ReadWholeFile(path, bytes, why)) {
        case ReadStatus::Read:
            return true;
        case ReadStatus::Missing:
            why = "there is no such file";
            break;
        case ReadStatus::Refused:
        case ReadStatus::Unreadable:
            break;
    }
    if (problem) *problem = why;
    return false;
}

}  // namespace platform
