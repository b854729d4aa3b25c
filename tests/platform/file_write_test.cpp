#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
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

TEST(ReplaceFileSafely, RefusesWhatIsNoRegularFileAndKeepsLongNamesSavable) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    std::filesystem::create_directories(dir.File("folder"));
    struct Case {
        std::string path;
        const char* reasonHas;
    };
    const Case cases[] = {
        {dir.File("fifo"), "not a regular file"},
        {"/dev/null", "not a regular file"},
        {dir.File("folder"), "folder"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(MayReplaceFile(c.path)) << c.path;
        EXPECT_FALSE(Replace(c.path, "x", &error)) << c.path;
        EXPECT_NE(error.find(c.reasonHas), std::string::npos) << c.path << ": " << error;
    }
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "left as it was";
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // A file name of 250 bytes (the system allows 255): the temporary name stays short.
    const std::string longName = dir.File(std::string(244, 'n') + ".velmp");
    WriteBytes(longName, "old");
    std::string error;
    EXPECT_TRUE(Replace(longName, "new", &error)) << error;
    EXPECT_EQ(ReadBytes(longName), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

TEST(ReplaceFileSafely, AWriteProtectedFileIsRefusedNotReplaced) {
    TempDir dir;
    // As the user who owns the file: root could write it anyway, so a test run as root
    // checks in a child that takes another user's identity.
    const std::string folder = dir.File("mine");
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/project.velmp";
    WriteBytes(file, "kept");
    const bool asRoot = ::geteuid() == 0;
    const uid_t nobody = 65534;
    if (asRoot) {
        // That user can reach the folder and owns it and the file: only the protection
        // stands in the way.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        ASSERT_EQ(::chown(folder.c_str(), nobody, nobody), 0);
        ASSERT_EQ(::chown(file.c_str(), nobody, nobody), 0);
    }
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    const pid_t child = asRoot ? ::fork() : 0;
    if (child == 0) {
        if (asRoot && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) _exit(10);
        std::string error;
        const bool refused = !Replace(file, "overwritten", &error);
        const bool named = error.find("Permission denied") != std::string::npos;
        if (asRoot) _exit(refused && named ? 0 : 1);
        EXPECT_TRUE(refused);
        EXPECT_TRUE(named) << error;
    } else {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "refused with the reason, as that user";
    }
    EXPECT_EQ(ReadBytes(file), "kept");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}
