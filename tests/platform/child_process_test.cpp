#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/child_process.h"
#include "test_support.h"

namespace {

// Polls until the end of the output, collecting every piece.
std::vector<std::string> Drain(ToolProcess& p, std::size_t max = 1023) {
    std::vector<std::string> pieces;
    // A caller's max must not exceed these 1024 bytes, since Read is told only max and not the
    // buffer's real size.
    char buf[1024];
    // The deadline turns an output that never ends into a test failure instead of a hung run.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        std::size_t got = 0;
        ToolProcess::Poll r = p.Read(buf, max, &got);
        if (r == ToolProcess::Poll::End) return pieces;
        if (r == ToolProcess::Poll::Data)
            pieces.emplace_back(buf, got);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the output never ended";
    return pieces;
}

// Makes the pipe, starts the program on the argument and lets go of the write end, as
// the output dialog does.
bool Launch(ToolProcess& p, const std::string& program, const std::string& argument) {
    if (!p.CreatePipe() || !p.Start(program, argument)) return false;
    // A pipe ends only when its last write descriptor is closed. If this process kept its own,
    // Read would go on reporting Nothing after the tool exits, and Drain would run into its
    // deadline.
    p.CloseWriteEnd();
    return true;
}

std::string Script(const TempDir& dir, const std::string& body) {
    std::string path = dir.File("script.def");
    WriteBytes(path, "#standin\n" + body);
    return path;
}

}  // namespace

TEST(ToolProcess, BothStreamsArriveThroughOnePipeInOrder) {
    TempDir dir;
    ToolProcess p;
    ASSERT_TRUE(p.CreatePipe());
    // Each doubled backslash leaves a literal \n for the tool to print as a line end, while the
    // plain \n ends the script line.
    std::string script =
        Script(dir, "text one\\n\nsleep 50\nerr two\\n\nsleep 50\ntext three\\n\n");
    ASSERT_TRUE(p.Start(StandinToolPath(), script));
    p.CloseWriteEnd();
    std::string all;
    for (const std::string& piece : Drain(p)) all += piece;
    EXPECT_EQ(all, "one\ntwo\nthree\n");
}

TEST(ToolProcess, ReadsAtMostTheAskedBytes) {
    TempDir dir;
    ToolProcess p;
    ASSERT_TRUE(Launch(p, StandinToolPath(), Script(dir, "out 3000 A\n")));
    // Lets all 3000 bytes gather in the pipe first, so that full reads give 1023 + 1023 + 954; an
    // earlier read could return a shorter piece.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<std::string> pieces = Drain(p);
    std::vector<std::size_t> sizes;
    for (auto& piece : pieces) sizes.push_back(piece.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1023, 1023, 954}));
}

TEST(ToolProcess, NothingWaitingIsNotTheEnd) {
    TempDir dir;
    ToolProcess p;
    ASSERT_TRUE(Launch(p, StandinToolPath(), Script(dir, "sleep 300\ntext late\n")));
    char buf[64];
    // Starts at 99 so that the zero expected below can only come from Read itself.
    std::size_t got = 99;
    EXPECT_EQ(p.Read(buf, sizeof buf, &got), ToolProcess::Poll::Nothing);
    EXPECT_EQ(got, 0u);
    std::vector<std::string> pieces = Drain(p, 64);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], "late");
}

TEST(ToolProcess, ProgramAndArgumentReachTheToolUnchanged) {
    TempDir dir;
    // A program path with blanks and shell characters, and such an argument too.
    std::string tool = dir.File("my tools; touch pwned $(id)");
    std::filesystem::copy_file(StandinToolPath(), tool);
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    std::string arg = dir.File("a b;$(touch pwned2) 'q'.def");
    WriteBytes(arg, "#standin\nargs\n");
    ToolProcess p;
    ASSERT_TRUE(Launch(p, tool, arg));
    std::string all;
    for (auto& piece : Drain(p)) all += piece;
    // A count of 2 is the program plus one argument, so the blanks in the path did not split it.
    EXPECT_EQ(all, "argc=2\narg=" + arg + "\n");
    EXPECT_FALSE(FileExists("pwned"));
    EXPECT_FALSE(FileExists(dir.File("pwned")));
    EXPECT_FALSE(FileExists(dir.File("pwned2")));
}

TEST(ToolProcess, StartFailures) {
    TempDir dir;
    for (const std::string& program : {std::string(), dir.File("missing-tool"),
                                       std::string("no-such-tool-velmora"), dir.path()}) {
        ToolProcess p;
        ASSERT_TRUE(p.CreatePipe());
        EXPECT_FALSE(p.Start(program, "x.def")) << program;
        // Needed after a failed start too: with no child holding the pipe, this closes the last
        // write end and Read reports End at once.
        p.CloseWriteEnd();
        char buf[8];
        std::size_t got = 0;
        EXPECT_EQ(p.Read(buf, sizeof buf, &got), ToolProcess::Poll::End) << program;
    }
    FailNextPipeCreation();
    ToolProcess p;
    EXPECT_FALSE(p.CreatePipe());
    EXPECT_TRUE(p.CreatePipe()) << "only the next creation fails";
}

TEST(ToolProcess, NoZombieAndNoDescriptorStays) {
    TempDir dir;
    // Counted before the first run, so a descriptor left by any of the three shows as a
    // difference.
    const int before = OpenDescriptors();
    for (int run = 0; run < 3; ++run) {
        ToolProcess p;
        ASSERT_TRUE(Launch(p, StandinToolPath(), Script(dir, "text x\n")));
        Drain(p);
        p.CloseReadEnd();
    }
    EXPECT_EQ(OpenDescriptors(), before);
    // An ended child may be collected a little later than its ToolProcess goes away, so the count
    // gets up to five seconds to reach zero.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ZombieChildren() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ZombieChildren(), 0);
}
