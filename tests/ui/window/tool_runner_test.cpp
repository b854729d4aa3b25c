// The tool runner alone, against the stand-in tool: pieces of at most 1023 bytes a poll,
// characters kept whole across pieces, the end of the output, the exit status, a stop, and
// tools that cannot run.

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>
#include <string>

#include "platform/child_process.h"
#include "test_support.h"
#include "ui/window/tool_runner.h"

namespace {

class ToolRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QObject::connect(&runner, &ToolRunner::output,
                         [this](const QByteArray& piece) { pieces.push_back(piece); });
        QObject::connect(&runner, &ToolRunner::finished, [this] { ++finished; });
    }

    std::string Script(const std::string& body) {
        const std::string path = dir.File("run" + std::to_string(++scripts) + ".def");
        WriteBytes(path, "#standin\n" + body);
        return path;
    }

    bool WaitForTheEnd() {
        return QTest::qWaitFor([this] { return finished > 0; }, 10000);
    }

    TempDir dir;
    int scripts = 0;
    ToolRunner runner;
    std::vector<QByteArray> pieces;
    int finished = 0;
};

TEST_F(ToolRunnerTest, PiecesOfAtMost1023BytesThenTheEndAndTheStatus) {
    ASSERT_EQ(runner.start(StandinToolPath(), Script("out 3000 A\nerr \\0x\nexit 3\n")),
              ToolRunner::Start::Running);
    EXPECT_TRUE(runner.isRunning());
    ASSERT_TRUE(WaitForTheEnd());
    EXPECT_FALSE(runner.isRunning());
    EXPECT_EQ(finished, 1);
    QByteArray all;
    for (const QByteArray& piece : pieces) {
        EXPECT_LE(piece.size(), 1023);
        EXPECT_FALSE(piece.isEmpty());
        all += piece;
    }
    EXPECT_EQ(all, QByteArray(3000, 'A') + QByteArray("\0x", 2)) << "standard error too";
    EXPECT_EQ(runner.waitForExit(), 3);
}

// A look at the pipe takes every piece waiting: a tool that printed much while nobody
// looked is read in one look, up to the bound of a look, and not 1023 bytes a tick.
TEST_F(ToolRunnerTest, OneLookTakesEveryPieceWaiting) {
    const std::size_t printed = 60000;  // within any pipe, far above what one look used to take
    ASSERT_EQ(runner.start(StandinToolPath(), Script("out " + std::to_string(printed) + " B\n")),
              ToolRunner::Start::Running);
    // The tool prints and ends while no event is handled; then the overdue timer looks once.
    ASSERT_EQ(runner.waitForExit(), 0);
    QTest::qSleep(2 * ToolRunner::kPollMs);
    QCoreApplication::processEvents();
    std::size_t got = 0;
    for (const QByteArray& piece : pieces) {
        EXPECT_LE(piece.size(), 1023);
        got += static_cast<std::size_t>(piece.size());
    }
    EXPECT_EQ(got, printed);
    EXPECT_EQ(pieces.size(), (printed + 1022) / 1023);
    EXPECT_EQ(finished, 1) << "the end seen in the same look";
}

TEST_F(ToolRunnerTest, ACharacterCutByAReadArrivesWhole) {
    // 1022 letters and a two-byte character: the first read ends inside it. The output then
    // ends inside another, which stays over.
    ASSERT_EQ(runner.start(StandinToolPath(), Script("out 1022 A\ntext \xC3\xA9t\\n\nsleep 200\n"
                                                     "text z\xE2\x82\n")),
              ToolRunner::Start::Running);
    ASSERT_TRUE(WaitForTheEnd());
    ASSERT_GE(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], QByteArray(1022, 'A'));
    EXPECT_EQ(pieces[1], QByteArray("\xC3\xA9t\n"));
    EXPECT_EQ(pieces.back(), QByteArray("z"));
    EXPECT_EQ(runner.leftover(), QByteArray("\xE2\x82"));
}

TEST_F(ToolRunnerTest, AStopEndsTheToolAndTheRunWithoutAnEnd) {
    const std::string pidFile = dir.File("tool.pid");
    ASSERT_EQ(runner.start(StandinToolPath(), Script("pid " + pidFile + "\nsleep 600000\n")),
              ToolRunner::Start::Running);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return FileExists(pidFile) && !ReadBytes(pidFile).empty(); }, 5000));
    runner.stop();
    EXPECT_FALSE(runner.isRunning());
    EXPECT_EQ(runner.waitForExit(), 128 + 15) << "ended by SIGTERM";
    QCoreApplication::processEvents();  // a stopped run has no timer left to end it later
    EXPECT_EQ(finished, 0);
}

TEST_F(ToolRunnerTest, ToolsThatCannotRun) {
    const std::string script = Script("text x\n");
    EXPECT_EQ(runner.start(dir.File("no-such-tool"), script), ToolRunner::Start::CannotRun);
    EXPECT_EQ(runner.start("", script), ToolRunner::Start::CannotRun);
    EXPECT_FALSE(runner.isRunning());
    FailNextPipeCreation();
    EXPECT_EQ(runner.start(StandinToolPath(), script), ToolRunner::Start::NoPipe);
    EXPECT_FALSE(runner.isRunning());
    EXPECT_EQ(runner.waitForExit(), -1) << "nothing ran";
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(pieces.empty());
}

}  // namespace
