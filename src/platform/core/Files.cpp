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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::Missing;
        problem = "cannot open it: " + error(errno);
        return ReadStatus::Unreadable;
    }
    ReadStatus status = ReadStatus::Read;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        problem = "cannot stat it: " + error(errno);
        status = ReadStatus::Unreadable;
    } else if (!S_ISREG(info.st_mode)) {
        // A folder or a pipe named like a scene must not hang or crash the game.
        problem = "it is not a regular file";
        status = ReadStatus::Unreadable;
    } else if (static_cast<std::size_t>(info.st_size) > maxBytes) {
        problem = "it is larger than " + std::to_string(maxBytes) + " bytes";
        status = ReadStatus::Unreadable;
    } else {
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
                status = ReadStatus::Unreadable;
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (status != ReadStatus::Read) bytes.clear();
    return status;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::string* problem) {
    std::string why;
    switch (ReadWholeFile(path, bytes, why)) {
        case ReadStatus::Read:
            return true;
        case ReadStatus::Missing:
            why = "there is no such file";
            break;
        case ReadStatus::Unreadable:
            break;
    }
    if (problem) *problem = why;
    return false;
}

}  // namespace platform
