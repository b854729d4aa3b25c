/*
 * Runs the main window against real settings files to pin down what it reads at start and what it
 * writes at close. The usual path is: put a "Velmora.ini" in the test's folder, Start() the
 * window, look at or change its controls and preferences, RequestClose(), then compare the file's
 * bytes. The window object outlives its closing, so its size can still be asked for afterwards.
 * Answers to questions and dialogs are queued in `prompts` before the step that needs them. Tests
 * that start several windows drop the old one between rounds, and the last tests cover the splash
 * screen and the search for the sprite maker.
 */
#include <sys/stat.h>
#include <unistd.h>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/profile_file.h"
#include "ui/options/options_tab.h"
#include "ui/settings/preferences.h"
#include "ui/ui_test_support.h"
#include "ui/widgets/field_bytes.h"
#include "ui/widgets/radio_group.h"
#include "ui/window/main_window.h"
#include "ui/window/splash_screen.h"
#include "ui/window/window_settings.h"

namespace {

// What a first start writes: the window's first size and every other key at its default.
std::string AllDefaults(MainWindow* form) {
    // Worked out from the window and not fixed, as the first size can differ from screen to
    // screen. The form must still exist, even if it is closed already.
    const QSize size = FirstStartSize(form);
    // The caller compares the whole file, so the order of sections and keys and the CRLF line ends
    // are part of the expectation. An extra key, or a [Recent] section with no project opened,
    // would fail it.
    return "[Position]\r\nHeight=" + std::to_string(size.height()) +
           "\r\nWidth=" + std::to_string(size.width()) +
           "\r\n"
           "[Option]\r\nAfterClickAddSprite=0\r\nSprPngListDblClick=0\r\nShowSplash=0\r\n"
           "Disp1/8Axis=0\r\n"
           "[Path]\r\nCommonFolder=\r\nSprmake2=\r\n";
}

}  // namespace

TEST_F(MainWindowTest, FirstStartUsesDefaultsAndWritesAllKeysOnClose) {
    Start();
    OptionsTab* o = form->optionsTab();
    EXPECT_EQ(form->size(), FirstStartSize(form.get()));
    EXPECT_EQ(Child<RadioGroup>(o, "afterAddSpriteGroup")->itemIndex(), 0);
    EXPECT_EQ(Child<RadioGroup>(o, "pngListDoubleClickGroup")->itemIndex(), 0);
    EXPECT_EQ(Child<QLineEdit>(o, "commonFolderEdit")->text(), "");
    EXPECT_EQ(Child<QLineEdit>(o, "toolPathEdit")->text(), "");
    EXPECT_EQ(Child<QListWidget>(o, "optionList")->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(Child<QListWidget>(o, "optionList")->item(1)->checkState(), Qt::Unchecked);
    // With ShowSplash at 0 no splash object is made at all, so callers of splash() have to expect
    // null.
    EXPECT_EQ(form->splash(), nullptr);
    EXPECT_TRUE(RequestClose());
    EXPECT_TRUE(prompts.shown.empty()) << "an empty project asks nothing";
    EXPECT_EQ(ReadBytes(dir.File("Velmora.ini")), AllDefaults(form.get()));
}

// A settings file without a tool path (a first start, or one written before the maker
// existed) starts the field with the maker that comes with the editor; one that holds the
// key, empty or not, keeps it.
TEST_F(MainWindowTest, WithoutAToolPathTheFieldStartsWithTheBundledMaker) {
    // `shown` serves twice: it is what the field must show after the start and what the close must
    // write under Sprmake2.
    const struct {
        const char* what;
        std::string file;  // "" for no file at all
        const char* shown;
    } cases[] = {
        {"first start", "", "/opt/velmora/bin/velmora-sffmake"},
        {"a file from before the maker", "[Path]\r\nCommonFolder=/c/\r\n",
         "/opt/velmora/bin/velmora-sffmake"},
        {"the key, empty", "[Path]\r\nSprmake2=\r\n", ""},
        {"the key, a tool", "[Path]\r\nSprmake2=/opt/sprmake2\r\n", "/opt/sprmake2"},
    };
    // Each round needs a folder without the last round's file. In the first round there is nothing
    // to unlink, and that failure is of no interest.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(dir.File("Velmora.ini").c_str());
        if (!c.file.empty()) WriteBytes(dir.File("Velmora.ini"), c.file);
        // The bundled maker is handed over before the explicit show(), and the field is read only
        // after it. Keep that order when changing the start.
        Start(false);
        form->windowSettings().setBundledSpriteMaker("/opt/velmora/bin/velmora-sffmake");
        form->show();
        EXPECT_EQ(Child<QLineEdit>(form->optionsTab(), "toolPathEdit")->text(), c.shown);
        EXPECT_TRUE(RequestClose());
        // The line end belongs to the search: for the empty key it looks for "Sprmake2=\r\n",
        // which a line holding the bundled path would not match.
        EXPECT_NE(
            ReadBytes(dir.File("Velmora.ini")).find(std::string("Sprmake2=") + c.shown + "\r\n"),
            std::string::npos);
        DestroyWindow();
    }
}

TEST_F(MainWindowTest, ASettingsFileThatIsNoFileStartsWithDefaultsAndStaysAsItIs) {
    // A FIFO would hang the start, a link to /dev/zero would fill the memory, a file past
    // 1 MiB is none this program wrote: each starts with the defaults and is left alone.
    std::string big = "[Position]\r\nWidth=900\r\n";
    // The width stands at the very front, so reading just the first part of the file would give a
    // window 900 wide instead of the first-start size. The padding is one long line of semicolons
    // that ends 10 bytes past the limit.
    big.resize(kMaxProfileBytes + 10, ';');
    struct Case {
        const char* what;
        // Returns void because the ASSERT macros need it. A failed ASSERT in here leaves only the
        // lambda, not the test. The lambdas hold `ini` and `big` by reference, so both must
        // outlive the loop.
        std::function<void()> make;
    };
    const std::string ini = dir.File("Velmora.ini");
    const Case cases[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); }},
        {"/dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", ini.c_str()), 0); }},
        {"too large", [&] { WriteBytes(ini, big); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the link itself and not /dev/zero, and does not throw when the name is absent,
        // as in the first round.
        std::filesystem::remove(ini);
        c.make();
        // Drops the last round's window, the output dialog before the form, in the same order as
        // the other tests here that do it by hand. In the first round both are still empty.
        outputDialog.reset();
        form.reset();
        Start();
        EXPECT_EQ(form->size(), FirstStartSize(form.get()));
        // The path still names the refused file: only its content is passed over, and no other
        // place is chosen for the settings.
        EXPECT_EQ(form->settings().path(), ini);
        EXPECT_TRUE(RequestClose());
        struct stat st {};
        // lstat describes the link itself rather than its target, so a link swapped for a settings
        // file would be noticed.
        ASSERT_EQ(::lstat(ini.c_str(), &st), 0);
        // The oversized file is a regular file before and after, so its type proves nothing and
        // its bytes are compared instead. For the other two, reading the bytes would block or
        // never end.
        if (std::string(c.what) == "too large")
            EXPECT_EQ(ReadBytes(ini), big) << "not written over";
        else
            EXPECT_FALSE(S_ISREG(st.st_mode)) << "not replaced by a settings file";
    }
}

// Numbers out of range are pulled to the nearest end when read and written back that way: -7
// becomes -1 and 5 becomes 1. The comment line, the unknown key Extra and the order of sections,
// which differs from the default one, must survive.
TEST_F(MainWindowTest, SettingsRoundTripAndFitting) {
    WriteBytes(
        dir.File("Velmora.ini"),
        "; mine\r\n[Option]\r\nShowSplash=0\r\nAfterClickAddSprite=-7\r\nSprPngListDblClick=5\r\n"
        "Disp1/8Axis=1\r\n[Position]\r\nHeight=500\r\nWidth=600\r\n"
        "[Path]\r\nCommonFolder=/home/u/common/\r\nSprmake2=/opt/sprmake2\r\nExtra=keep\r\n");
    Start();
    OptionsTab* o = form->optionsTab();
    EXPECT_EQ(form->size(), QSize(600, 500));
    EXPECT_EQ(Child<RadioGroup>(o, "afterAddSpriteGroup")->itemIndex(), -1);
    EXPECT_EQ(Child<RadioGroup>(o, "pngListDoubleClickGroup")->itemIndex(), 1);
    EXPECT_EQ(Child<QLineEdit>(o, "commonFolderEdit")->text(), "/home/u/common/");
    EXPECT_EQ(Child<QLineEdit>(o, "toolPathEdit")->text(), "/opt/sprmake2");
    EXPECT_EQ(Child<QListWidget>(o, "optionList")->item(1)->checkState(), Qt::Checked);
    Child<QLineEdit>(o, "toolPathEdit")->setText("/usr/local/bin/sprmake2");
    EXPECT_TRUE(RequestClose());
    // Comparing the whole file shows that values are replaced in place: just the two corrected
    // numbers and the edited tool path differ from what was written above.
    EXPECT_EQ(
        ReadBytes(dir.File("Velmora.ini")),
        "; mine\r\n[Option]\r\nShowSplash=0\r\nAfterClickAddSprite=-1\r\nSprPngListDblClick=1\r\n"
        "Disp1/8Axis=1\r\n[Position]\r\nHeight=500\r\nWidth=600\r\n"
        "[Path]\r\nCommonFolder=/home/u/common/\r\nSprmake2=/usr/local/bin/"
        "sprmake2\r\nExtra=keep\r\n");
}

TEST_F(MainWindowTest, WindowSizeFromTheSettingsStaysUsable) {
    // The window's smallest size, as its layout needs it, and what its frame takes.
    Start();
    // Both limits are measured on a window that is already up, because the frame's share is known
    // only then. `largest` is the size without the frame, so that window and frame together fill
    // the available area.
    const QSize smallest = form->minimumSizeHint();
    const QSize frame = form->frameGeometry().size() - form->size();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize largest = available.size() - frame;
    EXPECT_TRUE(RequestClose());
    outputDialog.reset();
    form.reset();
    // On a screen narrower than the smallest window no width could meet both limits, so the cases
    // below would mean nothing.
    ASSERT_LE(smallest.width(), available.width());
    // Height comes first here, as in the file, while QSize takes the width first: "500", "600"
    // means QSize(600, 500).
    struct Case {
        const char* height;
        const char* width;
        QSize want;
    };
    // 2147483647 is the largest 32-bit int, so adding a frame to it would overflow. Text that is
    // no number ends at the smallest size, not at the first-start size. The last case shows that
    // the sides are limited separately: the height is cut while the width of 600 stays.
    const Case cases[] = {
        {"100000", "2147483647", largest},
        {"4800", "6960", largest},
        {"abc", "abc", smallest},
        {"-5", "-20", smallest},
        {"1", "1", smallest},
        {"500", "600", QSize(600, 500)},
        {"100000", "600", QSize(600, largest.height())},
    };
    for (const Case& c : cases) {
        const std::string where = std::string(c.height) + " x " + c.width;
        WriteBytes(dir.File("Velmora.ini"), std::string("[Position]\r\nHeight=") + c.height +
                                                "\r\nWidth=" + c.width + "\r\n");
        Start();
        EXPECT_EQ(form->size(), c.want) << where;
        EXPECT_TRUE(available.contains(form->frameGeometry())) << where << " lies off screen";
        EXPECT_TRUE(RequestClose());
        // What is written back is the size the window really had.
        const std::string file = ReadBytes(dir.File("Velmora.ini"));
        // A line such as "Height=abc" is thus replaced by a real number at the first close.
        EXPECT_NE(file.find("Height=" + std::to_string(c.want.height()) + "\r\n"),
                  std::string::npos)
            << where;
        EXPECT_NE(file.find("Width=" + std::to_string(c.want.width()) + "\r\n"), std::string::npos)
            << where;
        outputDialog.reset();
        form.reset();
    }
}

TEST_F(MainWindowTest, LongTextValuesAreCutTo255) {
    WriteBytes(dir.File("Velmora.ini"), "[Path]\r\nSprmake2=" + std::string(300, 'x') + "\r\n");
    Start();
    EXPECT_EQ(Child<QLineEdit>(form->optionsTab(), "toolPathEdit")->text(), QString(255, 'x'));
}

// The limit of 255 counts bytes, not characters, and a cut never splits a UTF-8 character. Text
// that is not valid UTF-8 must pass through the field and back unchanged.
TEST_F(MainWindowTest, TextSettingsComeBackAsTheSameBytes) {
    struct Case {
        const char* what;
        std::string stored;   // as found in the file
        std::string written;  // as written back after a start and a close
    };
    const std::string latin1 = "/home/ren\xE9/tools/sprmake2";  // not valid UTF-8
    // 254 letters and two characters of two bytes each make 258 bytes. A cut at 255 would fall
    // inside the first accented character, so that one goes entirely and 254 bytes remain.
    const std::string accented = std::string(254, 'a') + "\xC3\xA9\xC3\xA9";
    const Case cases[] = {
        {"bytes that are not UTF-8", latin1, latin1},
        {"UTF-8 kept whole", "/home/ren\xC3\xA9/sprmake2", "/home/ren\xC3\xA9/sprmake2"},
        {"cut before a character that does not fit", accented, std::string(254, 'a')},
        {"cut of plain letters", std::string(300, 'x'), std::string(255, 'x')},
    };
    for (const Case& c : cases) {
        WriteBytes(dir.File("Velmora.ini"),
                   "[Path]\r\nCommonFolder=" + c.stored + "\r\nSprmake2=" + c.stored + "\r\n");
        Start();
        // Checked before the close: the value is cut when it is loaded, not only when it is
        // written.
        EXPECT_EQ(form->preferences().toolPath(), c.written) << c.what;
        EXPECT_TRUE(RequestClose());
        const std::string file = ReadBytes(dir.File("Velmora.ini"));
        EXPECT_NE(file.find("CommonFolder=" + c.written + "\r\n"), std::string::npos) << c.what;
        EXPECT_NE(file.find("Sprmake2=" + c.written + "\r\n"), std::string::npos) << c.what;
        outputDialog.reset();
        form.reset();
    }
}

// The old value holds a byte that is not UTF-8. Once the text is edited, nothing of those old
// bytes may come back: the new text is stored as UTF-8, so é becomes the two bytes C3 A9.
TEST_F(MainWindowTest, AnEditedTextSettingIsWrittenAsTyped) {
    WriteBytes(dir.File("Velmora.ini"), "[Path]\r\nSprmake2=/old/ren\xE9\r\n");
    Start();
    Child<QLineEdit>(form->optionsTab(), "toolPathEdit")
        ->setText(QString::fromUtf8("/new/ren\xC3\xA9"));
    EXPECT_EQ(form->preferences().toolPath(), "/new/ren\xC3\xA9");
    EXPECT_TRUE(RequestClose());
    EXPECT_NE(ReadBytes(dir.File("Velmora.ini")).find("Sprmake2=/new/ren\xC3\xA9\r\n"),
              std::string::npos);
}

TEST_F(MainWindowTest, AStartupFolderThatIsNotUtf8StillHoldsTheSettings) {
    // A lone E9 byte is not valid UTF-8, so a folder name taken through QString and back could
    // change and no longer lead to the file.
    const std::string odd = dir.File("ren\xE9");
    std::filesystem::create_directories(odd);
    WriteBytes(odd + "/Velmora.ini", "[Path]\r\nSprmake2=/opt/tool\r\n");
    // Must come before Start(), as the window takes its startup folder from the working directory
    // at that time.
    WorkingDirectory there(odd);
    Start();
    EXPECT_EQ(form->startupFolder(), odd);
    EXPECT_EQ(form->preferences().toolPath(), "/opt/tool");
    Child<QLineEdit>(form->optionsTab(), "toolPathEdit")->setText("/opt/other");
    EXPECT_TRUE(RequestClose());
    EXPECT_NE(ReadBytes(odd + "/Velmora.ini").find("Sprmake2=/opt/other\r\n"), std::string::npos);
}

TEST_F(MainWindowTest, SettingsStayInTheStartupFolder) {
    Start();
    std::filesystem::create_directories(dir.File("sub"));
    // A file dialog moves the working directory; the settings file does not follow.
    prompts.files = {QString::fromStdString(dir.File("sub/x.def"))};
    // Run for its side effect: accepting a name in "sub" makes that the working directory. The
    // ASSERT after it makes sure of this, since otherwise the test would pass without proving
    // anything.
    form->fileDialogs().definitionSave.Run(prompts);
    ASSERT_EQ(std::filesystem::current_path(), std::filesystem::path(dir.File("sub")));
    EXPECT_TRUE(RequestClose());
    EXPECT_TRUE(FileExists(dir.File("Velmora.ini")));
    EXPECT_FALSE(FileExists(dir.File("sub/Velmora.ini")));
}

TEST_F(MainWindowTest, AnotherWorkingDirectoryUsesItsOwnFile) {
    std::filesystem::create_directories(dir.File("other"));
    WriteBytes(dir.File("other/Velmora.ini"), "[Path]\r\nSprmake2=/other/tool\r\n");
    WriteBytes(dir.File("Velmora.ini"), "[Path]\r\nSprmake2=/mine/tool\r\n");
    // Both folders hold a settings file with a different tool, so the path in the field tells
    // which one was read.
    WorkingDirectory there(dir.File("other"));
    Start();
    EXPECT_EQ(Child<QLineEdit>(form->optionsTab(), "toolPathEdit")->text(), "/other/tool");
    EXPECT_EQ(form->settings().path(), dir.File("other") + "/Velmora.ini");
}

TEST_F(MainWindowTest, ClosePromptAnswers) {
    // A file with a single key makes an early write visible: a close that goes through adds the
    // size and the other keys, so unchanged bytes mean that nothing was written.
    WriteBytes(dir.File("Velmora.ini"), "[Option]\r\nShowSplash=0\r\n");
    Start();
    PaletteRecord p{};
    ASSERT_TRUE(document.addPalette(p, "pal.act"));  // a palette alone asks too

    prompts.answers = {Prompts::Answer::Cancel};
    EXPECT_FALSE(RequestClose());
    EXPECT_EQ(ReadBytes(dir.File("Velmora.ini")), "[Option]\r\nShowSplash=0\r\n");

    // Yes, then the save dialog cancelled: still open, settings untouched.
    prompts.answers = {Prompts::Answer::Yes};
    // An empty name is how a cancelled file dialog looks to the program.
    prompts.files = {QString()};
    EXPECT_FALSE(RequestClose());
    EXPECT_EQ(ReadBytes(dir.File("Velmora.ini")), "[Option]\r\nShowSplash=0\r\n");

    // Yes and a name: saved, closed, settings written.
    prompts.answers = {Prompts::Answer::Yes};
    prompts.files = {QString::fromStdString(dir.File("p.velmp"))};
    EXPECT_TRUE(RequestClose());
    EXPECT_EQ(ReadBytes(dir.File("p.velmp")).size(), 2272u + 12 + 8);
    EXPECT_NE(ReadBytes(dir.File("Velmora.ini"))
                  .find("Width=" + std::to_string(FirstStartSize(form.get()).width())),
              std::string::npos);
    // `shown` is not cleared between the three attempts, so it holds them all: Cancel gives a
    // question alone, and each Yes a question followed by the save dialog.
    EXPECT_EQ(prompts.Kinds(), (QStringList{"question:Save Project?", "question:Save Project?",
                                            "dialog:projectSaveDialog", "question:Save Project?",
                                            "dialog:projectSaveDialog"}));
}

TEST_F(MainWindowTest, NoClosesWithoutSavingAndStillWritesSettings) {
    Start();
    AddSpriteTo(document, "a.png");
    prompts.answers = {Prompts::Answer::No};
    EXPECT_TRUE(RequestClose());
    EXPECT_TRUE(FileExists(dir.File("Velmora.ini")));
    // The settings file is the one entry in the folder, so no project file was written on the way
    // out.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(MainWindowTest, OptionsListFlipsOncePerClick) {
    Start();
    OptionsTab* o = form->optionsTab();
    const Preferences& p = form->preferences();
    QSignalSpy eighthChanged(&p, &Preferences::eighthAxisOriginChanged);
    EXPECT_EQ(Child<QListWidget>(o, "optionList")->item(0)->text(), "Show splash screen");
    EXPECT_EQ(Child<QListWidget>(o, "optionList")->item(1)->text(), "(SFF) 1/8 Axis");
    // The page is brought to the front first, because the item rectangles and clicks below rely on
    // the list being laid out and visible.
    Child<QTabWidget>(form.get(), "tabWidget")->setCurrentWidget(form->optionsTab());
    QListWidget* list = Child<QListWidget>(o, "optionList");
    // visualItemRect() answers in the viewport's coordinates, which is why the clicks go to the
    // viewport and not to the list.
    const QPoint second = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    EXPECT_TRUE(p.eighthAxisOrigin());
    EXPECT_FALSE(p.showSplash());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    EXPECT_FALSE(p.eighthAxisOrigin());
    // One signal for each of the two clicks. An item flipped twice by one click would end in its
    // old state and raise this count.
    EXPECT_EQ(eighthChanged.count(), 2);
    const QPoint first = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
    EXPECT_TRUE(p.showSplash());
    // Space acts on the current item, which the click just before made the first one.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(p.showSplash());
}

TEST_F(MainWindowTest, TheOptionsTabAndThePreferencesFollowEachOther) {
    Start();
    OptionsTab* o = form->optionsTab();
    Preferences& p = form->preferences();
    auto* afterAdd = Child<RadioGroup>(o, "afterAddSpriteGroup");
    auto* doubleClick = Child<RadioGroup>(o, "pngListDoubleClickGroup");
    QSignalSpy doubleClickChanged(&p, &Preferences::pngListDoubleClickChoiceChanged);

    // The controls into the preferences, one signal a real change.
    Child<QTabWidget>(form.get(), "tabWidget")->setCurrentWidget(o);
    // On the button's circle: a radio button takes clicks on its circle and caption only.
    const QPoint circle(4, doubleClick->button(1)->height() / 2);
    QTest::mouseClick(doubleClick->button(1), Qt::LeftButton, {}, circle);
    // The second click on the chosen button changes nothing, so the count below stays at one.
    QTest::mouseClick(doubleClick->button(1), Qt::LeftButton, {}, circle);
    EXPECT_EQ(doubleClick->itemIndex(), 1);
    EXPECT_TRUE(p.doubleClickAddsSprite());
    EXPECT_EQ(doubleClickChanged.count(), 1);
    QTest::mouseClick(afterAdd->button(1), Qt::LeftButton, {}, circle);
    EXPECT_EQ(p.afterAddSpriteChoice(), 1);
    QLineEdit* folder = Child<QLineEdit>(o, "commonFolderEdit");
    folder->setFocus();
    QTest::keyClicks(folder, "/sprites");
    EXPECT_EQ(p.commonFolder(), "/sprites");

    // The preferences into the controls; bytes that are not UTF-8 come back as they went.
    p.setPngListDoubleClickChoice(-1);
    // The control follows without sending the change back as a new one: the count of 2 below is
    // the click's signal and this one.
    EXPECT_EQ(doubleClick->itemIndex(), -1);
    p.setToolPath("/opt/ren\xE9");
    // Read through FieldBytes() because text() holds characters, and turning those into UTF-8
    // would not give back the lone E9 byte.
    EXPECT_EQ(FieldBytes(Child<QLineEdit>(o, "toolPathEdit")), "/opt/ren\xE9");
    EXPECT_EQ(p.toolPath(), "/opt/ren\xE9");
    p.setEighthAxisOrigin(true);
    EXPECT_EQ(Child<QListWidget>(o, "optionList")->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(doubleClickChanged.count(), 2);

    EXPECT_TRUE(RequestClose());
    const std::string file = ReadBytes(dir.File("Velmora.ini"));
    for (const char* line :
         {"AfterClickAddSprite=1\r\n", "SprPngListDblClick=-1\r\n", "CommonFolder=/sprites\r\n",
          "Sprmake2=/opt/ren\xE9\r\n", "Disp1/8Axis=1\r\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line;
}

TEST_F(MainWindowTest, ToolButtonFillsThePath) {
    Start();
    OptionsTab* o = form->optionsTab();
    // One entry for each dialog, in order: the first click is cancelled and leaves the field
    // empty, the second fills it. The named tool is not created, so the path is taken without the
    // file being there.
    prompts.files = {QString(), QString::fromStdString(dir.File("bin/sprmake2"))};
    QTest::mouseClick(Child<QToolButton>(o, "toolPathButton"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>(o, "toolPathEdit")->text(), "");
    QTest::mouseClick(Child<QToolButton>(o, "toolPathButton"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>(o, "toolPathEdit")->text(),
              QString::fromStdString(dir.File("bin/sprmake2")));
    EXPECT_EQ(prompts.shown[0].text, "toolDialog");
}

TEST_F(MainWindowTest, SplashHoldsTheWindowBackThenGoes) {
    WriteBytes(dir.File("Velmora.ini"), "[Option]\r\nShowSplash=1\r\n");
    const auto before = std::chrono::steady_clock::now();
    Start();
    const auto up = std::chrono::steady_clock::now();
    // Start() itself lasts at least 1.5 seconds here, as the splash delays the window. A steady
    // clock keeps changes of the system time out of the measure.
    EXPECT_GE(up - before, std::chrono::milliseconds(1500));
    ASSERT_NE(form->splash(), nullptr);
    EXPECT_TRUE(form->splash()->isVisible()) << "the splash waits for its first tick";
    EXPECT_TRUE(form->splash()->mayClose());
    EXPECT_EQ(form->splash()->size(), QSize(352, 233));
    // The splash is hidden by a timer, which needs a running event loop. qWaitFor() runs one for
    // up to 1.5 seconds and returns as soon as the splash is gone.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form->splash()->isVisible(); }, 1500));
    EXPECT_FALSE(Child<QTimer>(form->splash(), "hideTimer")->isActive());
    EXPECT_TRUE(form->preferences().showSplash());
}

TEST(Splash, PictureIsA256ColourGreyDrawing) {
    QImage picture = SplashScreen::drawPicture();
    EXPECT_EQ(picture.size(), QSize(349, 236));
    EXPECT_EQ(picture.format(), QImage::Format_Indexed8);
    EXPECT_EQ(picture.colorCount(), 256);
    // Not blank: the lettering leaves dark strokes on light paper.
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 128) ++dark;
    // The picture has 349 x 236 = 82364 pixels, so this asks for well under one percent of dark
    // ones: enough to tell a drawing from a blank sheet without fixing its shape.
    EXPECT_GT(dark, 500);
    // Checks the whole colour table, including entries that no pixel may use.
    for (QRgb c : picture.colorTable()) EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c));
}

// The tool's "..." opens on the editor's own sprite-file maker while the field is empty: found
// beside the window program (a build tree) or in bin/ of an install; a path in the field
// keeps the dialog where it was.
TEST_F(MainWindowTest, TheToolDialogOpensOnTheEditorsOwnMaker) {
    const std::string install = dir.File("usr/");
    std::filesystem::create_directories(install + "lib/velmora");
    std::filesystem::create_directories(install + "bin");
    WriteBytes(install + "bin/velmora-sffmake", "#!/bin/sh\n");
    // The file exists but was written without the execute bit, so the search must pass it over.
    EXPECT_EQ(OptionsTab::spriteMakerFor(QString::fromStdString(install + "lib/velmora")), "")
        << "not executable";
    ::chmod((install + "bin/velmora-sffmake").c_str(), 0755);
    EXPECT_EQ(OptionsTab::spriteMakerFor(QString::fromStdString(install + "lib/velmora")),
              QString::fromStdString(install + "bin/velmora-sffmake"));
    WriteBytes(install + "lib/velmora/velmora-sffmake", "");
    ::chmod((install + "lib/velmora/velmora-sffmake").c_str(), 0755);
    // Now both places hold an executable maker, and the one beside the program wins over the one
    // in bin/. Being executable is enough: this file is empty.
    EXPECT_EQ(OptionsTab::spriteMakerFor(QString::fromStdString(install + "lib/velmora")),
              QString::fromStdString(install + "lib/velmora/velmora-sffmake"));
    // usr/bin lies two levels above lib/velmora but only one above lib, so from here the maker is
    // not found and the answer is empty.
    EXPECT_EQ(OptionsTab::spriteMakerFor(QString::fromStdString(install + "lib")), "");

    Start();
    auto* button = Child<QToolButton>(form->optionsTab(), "toolPathButton");
    prompts.files = {QString()};
    QTest::mouseClick(button, Qt::LeftButton);
    // The expected name comes from the same search, as it depends on where the test program runs
    // whether a maker lies near it. It may be empty.
    EXPECT_EQ(prompts.Last("dialog")->initialName,
              OptionsTab::spriteMakerFor(QCoreApplication::applicationDirPath()));
    Child<QLineEdit>(form->optionsTab(), "toolPathEdit")->setText("/opt/sprmake2");
    prompts.files = {QString()};
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(prompts.Last("dialog")->initialName, "");
}
