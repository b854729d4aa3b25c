#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/child_process.h"
#include "ui/ui_test_support.h"
#include "ui/window/output_dialog.h"
#include "ui/window/tool_runner.h"

namespace {

// Shows the dialog on a script for the stand-in tool, records every text the area shows
// and waits for "&Close" to come on.
class OutputDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<OutputDialog>(prompts);
        outputText = Child<QPlainTextEdit>(dialog.get(), "outputText");
        closeButton = Child<QPushButton>(dialog.get(), "closeButton");
        runner = Child<ToolRunner>(dialog.get(), "toolRunner");
        QObject::connect(outputText, &QPlainTextEdit::textChanged, [this] {
            const QString t = outputText->toPlainText();
            if (!t.isEmpty()) texts << t;
        });
    }

    std::string Script(const std::string& body) {
        std::string path = dir.File("run" + std::to_string(++scripts) + ".def");
        WriteBytes(path, "#standin\n" + body);
        return path;
    }

    void Run(const std::string& defFile, const std::string& tool = StandinToolPath()) {
        texts.clear();
        dialog->setCommand(defFile, tool);
        dialog->startRun();
        dialog->show();
    }

    bool WaitForClose(int ms = 10000) {
        return QTest::qWaitFor([this] { return closeButton->isEnabled(); }, ms);
    }

    TempDir dir;
    int scripts = 0;
    ScriptedPrompts prompts;
    std::unique_ptr<OutputDialog> dialog;
    QPlainTextEdit* outputText = nullptr;
    QPushButton* closeButton = nullptr;
    ToolRunner* runner = nullptr;
    QStringList texts;
};

}  // namespace

TEST_F(OutputDialogTest, Layout) {
    EXPECT_EQ(dialog->windowTitle(), "Output Dialog");
    EXPECT_EQ(dialog->size(), QSize(407, 217));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "not resizable";
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowSystemMenuHint);
    dialog->layout()->activate();
    // The text area spans the top; the button sits below it, on the right.
    EXPECT_EQ(outputText->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(outputText->width(), dialog->width());
    EXPECT_GT(closeButton->y(), outputText->geometry().bottom());
    EXPECT_GT(closeButton->x(), dialog->width() / 2);
    EXPECT_FALSE(outputText->isReadOnly());
    EXPECT_EQ(closeButton->text(), "&Close");
    EXPECT_TRUE(closeButton->isDefault());
    EXPECT_EQ(ToolRunner::kPollMs, 50);
    EXPECT_FALSE(runner->isRunning());
    EXPECT_TRUE(dialog->setCommand("a.def", "tool"));
    EXPECT_EQ(dialog->defFilePath(), "a.def");
    EXPECT_EQ(dialog->toolPath(), "tool");
}

TEST_F(OutputDialogTest, LargeOutputShownInPiecesOf1023) {
    QStringList pieces;
    QObject::connect(runner, &ToolRunner::output,
                     [&](const QByteArray& piece) { pieces << QString::fromLatin1(piece); });
    Run(Script("out 3000 A\n"));
    EXPECT_FALSE(closeButton->isEnabled());
    ASSERT_TRUE(WaitForClose());
    EXPECT_EQ(pieces, (QStringList{QString(1023, 'A'), QString(1023, 'A'), QString(954, 'A')}));
    // Each piece replaces the one before; pieces read in one look show as the last of them.
    ASSERT_FALSE(texts.isEmpty());
    for (const QString& shown : texts) EXPECT_TRUE(pieces.contains(shown));
    EXPECT_EQ(outputText->toPlainText(), QString(954, 'A')) << "the last piece stays";
    EXPECT_FALSE(runner->isRunning());
}

TEST_F(OutputDialogTest, NothingPrinted) {
    Run(Script("sleep 100\n"));
    ASSERT_TRUE(WaitForClose());
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_EQ(outputText->toPlainText(), "");
}

TEST_F(OutputDialogTest, MissingToolIsReported) {
    for (const std::string& tool : {dir.File("no-sprmake2"), std::string()}) {
        Run(Script("text x\n"), tool);
        ASSERT_TRUE(WaitForClose(2000)) << tool;
        EXPECT_EQ(outputText->toPlainText(), "Error - Can't run sprmake2.");
        // The run ends, leaving the message.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !runner->isRunning(); }, 2000));
        EXPECT_EQ(outputText->toPlainText(), "Error - Can't run sprmake2.");
        closeButton->click();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), 1);
    }
}

TEST_F(OutputDialogTest, PieceEndsAtAZeroByte) {
    Run(Script("text ab\\0cd\n"));
    ASSERT_TRUE(WaitForClose());
    EXPECT_EQ(outputText->toPlainText(), "ab");
}

TEST_F(OutputDialogTest, StandardErrorMixedInOrder) {
    Run(Script("text one\nsleep 400\nerr two\nsleep 400\ntext three\n"));
    ASSERT_TRUE(WaitForClose());
    EXPECT_EQ(texts, (QStringList{"one", "two", "three"}));
}

TEST_F(OutputDialogTest, SecondRunStartsEmptyWithCloseDisabled) {
    Run(Script("text first\n"));
    ASSERT_TRUE(WaitForClose());
    QTest::mouseClick(closeButton, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());

    Run(Script("sleep 200\ntext second\n"));
    EXPECT_EQ(outputText->toPlainText(), "");
    EXPECT_FALSE(closeButton->isEnabled());
    EXPECT_TRUE(runner->isRunning());
    ASSERT_TRUE(WaitForClose());
    EXPECT_EQ(texts, QStringList{"second"});
}

// Shown again (restored from minimised, hidden and shown) during a run and after it: the
// run goes on as it was, no second tool starts, and "&Close" stays on once it came on.
TEST_F(OutputDialogTest, ShowingAgainStartsNoRun) {
    const std::string pidFile = dir.File("pid");
    Run(Script("pid " + pidFile + "\nsleep 300\ntext done\n"));
    // The tool makes the file before it writes its number in one go: wait for the number.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return FileExists(pidFile) && !ReadBytes(pidFile).empty(); }, 5000));
    const std::string firstPid = ReadBytes(pidFile);
    dialog->showMinimized();
    dialog->showNormal();
    dialog->hide();
    dialog->show();
    EXPECT_TRUE(runner->isRunning());
    ASSERT_TRUE(WaitForClose());
    EXPECT_EQ(outputText->toPlainText(), "done");
    dialog->hide();
    dialog->show();
    QCoreApplication::processEvents();  // whatever showing it again set off
    EXPECT_TRUE(closeButton->isEnabled());
    EXPECT_FALSE(runner->isRunning());
    EXPECT_EQ(outputText->toPlainText(), "done");
    EXPECT_EQ(ReadBytes(pidFile), firstPid) << "one tool started";
}

TEST_F(OutputDialogTest, TabMovesFromTheTextToClose) {
    Run(Script("text done\n"));
    ASSERT_TRUE(WaitForClose());
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    outputText->setFocus();
    QTest::keyClick(outputText, Qt::Key_Tab);
    EXPECT_TRUE(closeButton->hasFocus());
    EXPECT_EQ(outputText->toPlainText(), "done");
}

TEST_F(OutputDialogTest, ClosingWhileTheToolRunsAsksFirst) {
    Run(Script("text busy\nsleep 1000\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outputText->toPlainText() == "busy"; }, 5000));
    // No: the close request and Escape both leave the tool running and the dialog up.
    prompts.answers = {Prompts::Answer::No, Prompts::Answer::No};
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(prompts.Kinds(), (QStringList{"question:sprmake2 is still running. Stop it?",
                                            "question:sprmake2 is still running. Stop it?"}));
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible()) << "Return cannot press a disabled button";
    ASSERT_TRUE(WaitForClose());
    // After the end nothing is asked, and Escape still does nothing.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible()) << "Escape does nothing, even after the end";
    EXPECT_EQ(prompts.shown.size(), 2u);
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(OutputDialogTest, FailedPipeStillLetsTheUserClose) {
    FailNextPipeCreation();
    Run(Script("text x\n"));
    EXPECT_TRUE(closeButton->isEnabled());
    EXPECT_FALSE(runner->isRunning());
    EXPECT_EQ(outputText->toPlainText(), "Error - Can't run sprmake2.");
}

TEST_F(OutputDialogTest, NoZombieNoDescriptorAndNoShell) {
    // A first run lets the window system open what it keeps for good.
    Run(Script("text warm\n"));
    ASSERT_TRUE(WaitForClose());
    closeButton->click();
    const int before = OpenPipes();
    // A tool whose path holds blanks and shell characters runs as that program only.
    std::string tool = dir.File("sp make; touch pwned");
    std::filesystem::copy_file(StandinToolPath(), tool);
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    Run(Script("args\n"), tool);
    ASSERT_TRUE(WaitForClose());
    EXPECT_TRUE(
        outputText->toPlainText().startsWith("argc=2\narg=" + QString::fromStdString(dir.path())));
    EXPECT_FALSE(FileExists(dir.File("pwned")));
    EXPECT_FALSE(FileExists("pwned"));
    closeButton->click();
    EXPECT_EQ(OpenPipes(), before);
    EXPECT_TRUE(QTest::qWaitFor([] { return ZombieChildren() == 0; }, 5000));
}

namespace {

// The process id a stand-in wrote, or 0.
pid_t PidIn(const std::string& path) {
    long pid = 0;
    std::ifstream(path) >> pid;
    return static_cast<pid_t>(pid);
}

// true once the process has ended (gone, or a zombie that nobody here reaps).
bool Ended(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(file, stat)) return true;
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

}  // namespace

TEST_F(OutputDialogTest, YesStopsAToolThatNeverEnds) {
    struct Case {
        const char* how;
        bool escape;
    };
    for (const Case& c : {Case{"close request", false}, Case{"Escape", true}}) {
        const std::string pidFile = dir.File(std::string("pid-") + c.how);
        Run(Script("pid " + pidFile + "\ntext working\nsleep 600000\n"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return PidIn(pidFile) > 0; }, 5000)) << c.how;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !texts.isEmpty(); }, 5000)) << c.how;
        prompts.answers = {Prompts::Answer::Yes};
        if (c.escape)
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            dialog->close();
        EXPECT_FALSE(dialog->isVisible()) << c.how;
        EXPECT_TRUE(closeButton->isEnabled()) << c.how;
        EXPECT_FALSE(runner->isRunning()) << c.how;
        EXPECT_EQ(outputText->toPlainText(), "working") << "the last piece stays";
        EXPECT_TRUE(QTest::qWaitFor([&] { return Ended(PidIn(pidFile)); }, 3000)) << c.how;
    }
    EXPECT_EQ(prompts.shown.size(), 2u);
}

TEST_F(OutputDialogTest, YesAlsoStopsWhatTheToolLeftHoldingTheOutput) {
    // The tool ends at once, but its child keeps the output open for a minute.
    const std::string toolFile = dir.File("tool.pid");
    const std::string childFile = dir.File("child.pid");
    Run(Script("pid " + toolFile + "\ntext started\nlinger 60000 " + childFile + "\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return PidIn(childFile) > 0; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(PidIn(toolFile)); }, 5000));
    // Two looks at the pipe after the tool's end: the output is still open.
    QSignalSpy looks(runner->findChild<QTimer*>(), &QTimer::timeout);
    ASSERT_TRUE(QTest::qWaitFor([&] { return looks.count() >= 2; }, 5000));
    EXPECT_TRUE(runner->isRunning());
    EXPECT_FALSE(closeButton->isEnabled()) << "the output has not ended";
    prompts.answers = {Prompts::Answer::Yes};
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Ended(PidIn(childFile)); }, 3000));
}

TEST_F(OutputDialogTest, ACharacterSplitBetweenPiecesArrivesWhole) {
    // 1022 letters and a two-byte character: the first piece of 1023 bytes ends in its
    // first byte.
    QStringList pieces;
    QObject::connect(runner, &ToolRunner::output,
                     [&](const QByteArray& piece) { pieces << QString::fromUtf8(piece); });
    Run(Script("out 1022 A\ntext \xC3\xA9t\xC3\xA9\n"));
    ASSERT_TRUE(WaitForClose());
    EXPECT_EQ(pieces, (QStringList{QString(1022, 'A'), QString::fromUtf8("\xC3\xA9t\xC3\xA9")}));
    EXPECT_EQ(outputText->toPlainText(), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
}
