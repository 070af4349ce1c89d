// Reading whole files: what every reader of scenes, settings, sounds and scripts goes through.
#include <gtest/gtest.h>

#include <string>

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
        {"folder", kMaxReadBytes, ReadStatus::Unreadable, 0, "not a regular file"},
        {"big", 100, ReadStatus::Read, 100, ""},
        {"big", 99, ReadStatus::Unreadable, 0, "larger than 99 bytes"},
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

}  // namespace
