/*
 * Checks how the main window reads Velmora.ini at start and writes it back when a close goes
 * through, together with the close question, the Options tab and the splash window. Most tests
 * prepare the settings file, call Start(), look at the controls and then call RequestClose() to
 * compare the file. The file must exist before Start(), which loads it. Dialog answers are queued
 * in prompts beforehand and used up in order, an empty file name meaning cancel.
 */
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>

#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "ui/options_tab.h"
#include "ui/radio_group.h"
#include "ui/ui_test_support.h"

namespace {

// The complete file a first close must produce. It is compared byte for byte, so the order of
// sections and keys and the CRLF line ends count as much as the values.
const char* kAllDefaults =
    "[Position]\r\nHeight=480\r\nWidth=696\r\n"
    "[Option]\r\nAfterClickAddSprite=0\r\nSprPngListDblClick=0\r\nShowSplash=0\r\nDisp1/8Axis=0\r\n"
    "[Path]\r\nCommonFolder=\r\nSprmake2=\r\n";

}  // namespace

TEST_F(MainWindowTest, FirstStartUsesDefaultsAndWritesAllKeysOnClose) {
    Start();
    OptionsTab* o = form->optionsTab();
    EXPECT_EQ(form->size(), QSize(696, 480));
    EXPECT_EQ(o->RadioGroup1->ItemIndex(), 0);
    EXPECT_EQ(o->RadioGroup2->ItemIndex(), 0);
    EXPECT_EQ(o->Edit3->text(), "");
    EXPECT_EQ(o->Edit15->text(), "");
    EXPECT_FALSE(o->ShowSplash());
    EXPECT_FALSE(o->Disp18Axis());
    EXPECT_EQ(form->splash(), nullptr);
    EXPECT_TRUE(RequestClose());
    EXPECT_TRUE(prompts.shown.empty()) << "an empty project asks nothing";
    EXPECT_EQ(ReadBytes(dir.File("Velmora.ini")), kAllDefaults);
}

// Out-of-range choices are fitted on load and saved in fitted form: -7 becomes -1, nothing
// selected, and 5 becomes 1, the second item. The rest of the file must survive: the comment line,
// the unusual section order and the unknown key Extra.
TEST_F(MainWindowTest, SettingsRoundTripAndFitting) {
    WriteBytes(
        dir.File("Velmora.ini"),
        "; mine\r\n[Option]\r\nShowSplash=0\r\nAfterClickAddSprite=-7\r\nSprPngListDblClick=5\r\n"
        "Disp1/8Axis=1\r\n[Position]\r\nHeight=300\r\nWidth=500\r\n"
        "[Path]\r\nCommonFolder=/home/u/common/\r\nSprmake2=/opt/sprmake2\r\nExtra=keep\r\n");
    Start();
    OptionsTab* o = form->optionsTab();
    EXPECT_EQ(form->size(), QSize(500, 300));
    EXPECT_EQ(o->RadioGroup1->ItemIndex(), -1);
    EXPECT_EQ(o->RadioGroup2->ItemIndex(), 1);
    EXPECT_EQ(o->Edit3->text(), "/home/u/common/");
    EXPECT_EQ(o->Edit15->text(), "/opt/sprmake2");
    EXPECT_TRUE(o->Disp18Axis());
    o->Edit15->setText("/usr/local/bin/sprmake2");
    EXPECT_TRUE(RequestClose());
    EXPECT_EQ(
        ReadBytes(dir.File("Velmora.ini")),
        "; mine\r\n[Option]\r\nShowSplash=0\r\nAfterClickAddSprite=-1\r\nSprPngListDblClick=1\r\n"
        "Disp1/8Axis=1\r\n[Position]\r\nHeight=300\r\nWidth=500\r\n"
        "[Path]\r\nCommonFolder=/home/u/common/\r\nSprmake2=/usr/local/bin/"
        "sprmake2\r\nExtra=keep\r\n");
}

TEST_F(MainWindowTest, LongTextValuesAreCutTo255) {
    WriteBytes(dir.File("Velmora.ini"), "[Path]\r\nSprmake2=" + std::string(300, 'x') + "\r\n");
    Start();
    EXPECT_EQ(form->optionsTab()->Edit15->text(), QString(255, 'x'));
}

TEST_F(MainWindowTest, SettingsStayInTheStartupFolder) {
    Start();
    std::filesystem::create_directories(dir.File("sub"));
    // A file dialog moves the working directory; the settings file does not follow.
    prompts.files = {QString::fromStdString(dir.File("sub/x.def"))};
    form->SaveDialog1.Run(prompts);
    // Without this the test would prove nothing: the settings path only matters once the dialog
    // has really moved the working directory.
    ASSERT_EQ(std::filesystem::current_path(), std::filesystem::path(dir.File("sub")));
    EXPECT_TRUE(RequestClose());
    EXPECT_TRUE(FileExists(dir.File("Velmora.ini")));
    EXPECT_FALSE(FileExists(dir.File("sub/Velmora.ini")));
}

TEST_F(MainWindowTest, AnotherWorkingDirectoryUsesItsOwnFile) {
    std::filesystem::create_directories(dir.File("other"));
    WriteBytes(dir.File("other/Velmora.ini"), "[Path]\r\nSprmake2=/other/tool\r\n");
    WriteBytes(dir.File("Velmora.ini"), "[Path]\r\nSprmake2=/mine/tool\r\n");
    // Must come before Start(), since the settings path follows the working directory at startup.
    // The two files name different tools, so the text shown tells which one was read.
    WorkingDirectory there(dir.File("other"));
    Start();
    EXPECT_EQ(form->optionsTab()->Edit15->text(), "/other/tool");
    EXPECT_EQ(form->SettingsPath(), dir.File("other") + "/Velmora.ini");
}

TEST_F(MainWindowTest, ClosePromptAnswers) {
    WriteBytes(dir.File("Velmora.ini"), "[Option]\r\nShowSplash=0\r\n");
    Start();
    PaletteRecord p{};
    ASSERT_EQ(store.AddPalette(&p, "pal.act"), 1);  // a palette alone asks too

    prompts.answers = {Prompts::Answer::Cancel};
    EXPECT_FALSE(RequestClose());
    EXPECT_EQ(ReadBytes(dir.File("Velmora.ini")), "[Option]\r\nShowSplash=0\r\n");

    // Yes, then the save dialog cancelled: still open, settings untouched.
    prompts.answers = {Prompts::Answer::Yes};
    prompts.files = {QString()};
    EXPECT_FALSE(RequestClose());
    EXPECT_EQ(ReadBytes(dir.File("Velmora.ini")), "[Option]\r\nShowSplash=0\r\n");

    // Yes and a name: saved, closed, settings written.
    prompts.answers = {Prompts::Answer::Yes};
    prompts.files = {QString::fromStdString(dir.File("p.velmp"))};
    EXPECT_TRUE(RequestClose());
    // The last term fits the name pal.act with a closing zero, 7 + 1 = 8.
    EXPECT_EQ(ReadBytes(dir.File("p.velmp")).size(), 2272u + 12 + 8);
    EXPECT_NE(ReadBytes(dir.File("Velmora.ini")).find("Width=696"), std::string::npos);
    // The record covers all three closes: Cancel leaves one question, and each Yes a question and
    // a save dialog, 1 + 2 + 2 = 5 entries.
    EXPECT_EQ(prompts.Kinds(), (QStringList{"question:Save Project?", "question:Save Project?",
                                            "dialog:SaveDlgProject", "question:Save Project?",
                                            "dialog:SaveDlgProject"}));
}

TEST_F(MainWindowTest, NoClosesWithoutSavingAndStillWritesSettings) {
    Start();
    AddSpriteTo(store, "a.png");
    prompts.answers = {Prompts::Answer::No};
    EXPECT_TRUE(RequestClose());
    EXPECT_TRUE(FileExists(dir.File("Velmora.ini")));
    // The single entry is Velmora.ini, so answering No left no project file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(MainWindowTest, OptionsListFlipsOncePerClick) {
    Start();
    OptionsTab* o = form->optionsTab();
    EXPECT_EQ(o->CheckListBox1->item(0)->text(), "Show splash screen");
    EXPECT_EQ(o->CheckListBox1->item(1)->text(), "(SFF) 1/8 Axis");
    // The list's page is brought to the front first, so that the row positions and mouse clicks
    // below apply to a visible list.
    form->PageControl1->setCurrentWidget(form->TabSheet4);
    QListWidget* list = o->CheckListBox1;
    const QPoint second = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    EXPECT_TRUE(o->Disp18Axis());
    EXPECT_FALSE(o->ShowSplash());
    // Each click must flip its row exactly once; a handler that flipped it a second time would
    // leave the state as it was and fail here.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    EXPECT_FALSE(o->Disp18Axis());
    const QPoint first = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
    EXPECT_TRUE(o->ShowSplash());
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(o->ShowSplash());
}

TEST_F(MainWindowTest, ToolButtonFillsThePath) {
    Start();
    OptionsTab* o = form->optionsTab();
    prompts.files = {QString(), QString::fromStdString(dir.File("bin/sprmake2"))};
    QTest::mouseClick(o->Button8, Qt::LeftButton);
    EXPECT_EQ(o->Edit15->text(), "");
    QTest::mouseClick(o->Button8, Qt::LeftButton);
    EXPECT_EQ(o->Edit15->text(), QString::fromStdString(dir.File("bin/sprmake2")));
    EXPECT_EQ(prompts.shown[0].text, "OpenDlgTools");
}

TEST_F(MainWindowTest, SplashHoldsTheWindowBackThenGoes) {
    WriteBytes(dir.File("Velmora.ini"), "[Option]\r\nShowSplash=1\r\n");
    const auto before = std::chrono::steady_clock::now();
    Start();
    const auto up = std::chrono::steady_clock::now();
    // Start() itself has to take at least 1.5 seconds when the splash is on. The splash is still
    // up when it returns and goes later, so the test waits for that separately.
    EXPECT_GE(up - before, std::chrono::milliseconds(1500));
    ASSERT_NE(form->splash(), nullptr);
    EXPECT_TRUE(form->splash()->isVisible()) << "the splash waits for its first tick";
    EXPECT_TRUE(splashMayClose);
    EXPECT_EQ(form->splash()->size(), QSize(352, 233));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form->splash()->isVisible(); }, 1500));
    EXPECT_FALSE(form->splash()->Timer1.isActive());
    EXPECT_TRUE(form->optionsTab()->ShowSplash());
}

TEST(Splash, PictureIsA256ColourGreyDrawing) {
    QImage picture = TForm3::DrawPicture();
    EXPECT_EQ(picture.size(), QSize(349, 236));
    EXPECT_EQ(picture.format(), QImage::Format_Indexed8);
    EXPECT_EQ(picture.colorCount(), 256);
    // Not blank: the lettering leaves dark strokes on light paper.
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 128) ++dark;
    // The picture has 349 * 236 = 82364 pixels, so this low bar of about 0.6 percent shows that
    // something was drawn without fixing its exact shape.
    EXPECT_GT(dark, 500);
    for (QRgb c : picture.colorTable()) EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c));
}
