// Reading whole files: what every reader of scenes, settings, sounds and scripts goes through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "platform/core/Files.h"

using namespace platform;

namespace {

TEST(ReadWholeFile, ReadsMissesAndRefuses) {
    testsupport::TempDir dir;
    dir.Write("a.txt", std::string("one\0two", 7));
    dir.Write("folder/x", "");
    dir.Write("big", std::string(100, 'x'));
    struct Case {
        const char* name;
        std::size_t maxBytes;
        ReadStatus status;
        std::size_t size;
        const char* problem;
    };
    const Case cases[] = {
        {"a.txt", kMaxReadBytes, ReadStatus::Read, 7, ""},  // bytes, a NUL included
        {"nothing", kMaxReadBytes, ReadStatus::Missing, 0, ""},
        {"a.txt/below", kMaxReadBytes, ReadStatus::Missing, 0, ""},
        {"folder", kMaxReadBytes, ReadStatus::Refused, 0, "not a regular file"},
        {"big", 100, ReadStatus::Read, 100, ""},
        {"big", 99, ReadStatus::Refused, 0, "larger than 99 bytes"},
    };
    for (const Case& c : cases) {
        std::string bytes = "left over", problem;
        EXPECT_EQ(ReadWholeFile(dir.path / c.name, bytes, problem, c.maxBytes), c.status) << c.name;
        EXPECT_EQ(bytes.size(), c.size) << c.name << ": nothing is kept of a failed read";
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
    }
    std::string bytes, problem;
    EXPECT_FALSE(ReadWholeFile(dir.path / "nothing", bytes, &problem));
    EXPECT_EQ(problem, "there is no such file");
}

// Opens the pipe's writing end if `read` is still blocked on it after a while, so that it returns.
// True when that was needed: the game would have hung.
template <class Read>
bool HangsOnPipe(const std::filesystem::path& pipe, Read&& read) {
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    bool hung = false;
    std::thread watch([&] {
        if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return;
        hung = true;
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    read();
    finished.set_value();
    watch.join();
    return hung;
}

// A scene, a sound or the settings file replaced by a pipe or a link must neither hang the game nor
// make it read from somewhere else.
TEST(ReadWholeFile, NeverWaitsOnAPipeNorFollowsALink) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    dir.Write("real/scene.json", "contents");
    ASSERT_EQ(::mkfifo((dir.path / "pipe").c_str(), 0600), 0);
    fs::create_symlink(dir.path / "real" / "scene.json", dir.path / "link");
    fs::create_symlink(dir.path / "nowhere", dir.path / "dangling");
    fs::create_directory_symlink(dir.path / "real", dir.path / "folder-link");
    struct Case {
        const char* name;
        ReadStatus status;
        const char* problem;
    };
    const Case cases[] = {
        {"pipe", ReadStatus::Refused, "not a regular file"},
        {"link", ReadStatus::Unreadable, "symbolic link"},
        {"dangling", ReadStatus::Unreadable, "symbolic link"},
        {"folder-link/scene.json", ReadStatus::Read, ""},  // only the last step is never followed
    };
    for (const Case& c : cases) {
        std::string bytes = "left over", problem;
        ReadStatus status{};
        EXPECT_FALSE(HangsOnPipe(dir.path / "pipe",
                                 [&] { status = ReadWholeFile(dir.path / c.name, bytes, problem); }))
            << c.name << ": waited on the pipe";
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(bytes, status == ReadStatus::Read ? "contents" : "") << c.name;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
    }
}

}  // namespace
