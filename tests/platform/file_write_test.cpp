#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_write.h"
#include "test_support.h"

namespace {

bool Replace(const std::string& path, const std::string& bytes, std::string* error = nullptr) {
    const ByteRange range{bytes.data(), bytes.size()};
    return ReplaceFileSafely(path, &range, 1, error);
}

// The folder's entries, sorted.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Saves path in a child process that stops for good after 4,096 bytes (with unnamed
// temporary files or without) and is killed there, as a user's kill or a crash would.
void KillWhileSaving(const std::string& path, bool unnamedFiles) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        if (!unnamedFiles) InjectFileFault(FileFault::NoUnnamedFiles);
        InjectFileFault(FileFault::Stall, 4096);
        // The fault stops the writer; the parent learns that it is there by the pipe.
        const std::string bytes(1 << 20, 'n');
        const ByteRange range{bytes.data(), bytes.size()};
        (void)::write(ready[1], "!", 1);
        ReplaceFileSafely(path, &range, 1, nullptr);
        ::_exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    // Until the child's temporary file holds its first 4,096 bytes.
    ::usleep(200 * 1000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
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

// A kill during a save leaves the old file and nothing else where the file system has unnamed
// files. Elsewhere it leaves its named temporary file, which the next save in that folder
// removes, whichever way it writes; one of a process that still runs stays.
TEST(ReplaceFileSafely, AKillDuringASaveLeavesNothingBehindForLong) {
    TempDir dir;
    const std::string path = dir.File("hero.velmp");
    ASSERT_TRUE(Replace(path, "old"));
    KillWhileSaving(path, true);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"hero.velmp"});
    EXPECT_EQ(ReadBytes(path), "old");

    KillWhileSaving(path, false);
    std::vector<std::string> left = Entries(dir.path());
    ASSERT_EQ(left.size(), 2u) << "a named temporary file";
    EXPECT_EQ(left[0].rfind(".velmora-", 0), 0u) << left[0];
    // A file of a process that runs (this one's parent) is not touched.
    const std::string running = ".velmora-" + std::to_string(::getppid()) + "-0.tmp";
    WriteBytes(dir.File(running), "busy");
    // The next save removes the dead writer's file even where it writes an unnamed one (a
    // kill between naming it and the rename leaves a named one there too).
    ASSERT_TRUE(Replace(path, "new"));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{running, "hero.velmp"}));
    EXPECT_EQ(ReadBytes(path), "new");
}
