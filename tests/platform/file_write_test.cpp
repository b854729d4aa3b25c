#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <string>

#include "platform/file_write.h"
#include "test_support.h"

namespace {

bool Replace(const std::string& path, const std::string& bytes, std::string* error = nullptr) {
    const ByteRange range{bytes.data(), bytes.size()};
    return ReplaceFileSafely(path, &range, 1, error);
}

bool IsLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

TEST(ReplaceFileSafely, WritesThroughSymbolicLinks) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("real"));
    WriteBytes(dir.File("real/project.velmp"), "old");
    struct Case {
        const char* link;
        const char* target;  // as stored in the link
    };
    const Case cases[] = {
        {"relative.velmp", "real/project.velmp"},
        {"absolute.velmp", nullptr},  // the target's full path
        {"chain.velmp", "relative.velmp"},
    };
    for (const Case& c : cases) {
        const std::string target = c.target ? c.target : dir.File("real/project.velmp");
        ASSERT_EQ(::symlink(target.c_str(), dir.File(c.link).c_str()), 0) << c.link;
        const std::string bytes = std::string("new through ") + c.link;
        ASSERT_TRUE(Replace(dir.File(c.link), bytes)) << c.link;
        EXPECT_TRUE(IsLink(dir.File(c.link))) << c.link << " stays a link";
        EXPECT_EQ(ReadBytes(dir.File("real/project.velmp")), bytes) << c.link;
    }
    // No temporary file is left beside either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("real")), {}), 1);
}

TEST(ReplaceFileSafely, DanglingLinkCreatesItsTargetAndLoopsFail) {
    TempDir dir;
    ASSERT_EQ(::symlink("settings/Velmora.ini", dir.File("Velmora.ini").c_str()), 0);
    std::filesystem::create_directories(dir.File("settings"));
    ASSERT_TRUE(Replace(dir.File("Velmora.ini"), "[Path]\r\n"));
    EXPECT_TRUE(IsLink(dir.File("Velmora.ini")));
    EXPECT_EQ(ReadBytes(dir.File("settings/Velmora.ini")), "[Path]\r\n");

    ASSERT_EQ(::symlink("b", dir.File("a").c_str()), 0);
    ASSERT_EQ(::symlink("a", dir.File("b").c_str()), 0);
    std::string error;
    EXPECT_FALSE(Replace(dir.File("a"), "x", &error));
    EXPECT_NE(error.find("link"), std::string::npos) << error;
    EXPECT_TRUE(IsLink(dir.File("a")));
    EXPECT_TRUE(IsLink(dir.File("b")));
}
