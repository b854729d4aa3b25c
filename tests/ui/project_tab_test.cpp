/*
 * Drives the Project tab of the running main window and compares its controls with the project
 * header in the store and with the files on disk. Each test calls Start() first, then uses form
 * for the window, store for the project data and prompts for prepared dialog answers and a record
 * of what was shown. A commit carries the controls into the store, so tests commit directly or let
 * a save do it before reading the header. The later tests follow that path into saved files, a
 * cancelled dialog and write errors.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <filesystem>

#include "platform/file_write.h"
#include "ui/Unit1.h"
#include "ui/project_tab.h"
#include "ui/ui_test_support.h"

namespace {

ProjectHeader HeaderOf(const Velmora_Data& d) {
    ProjectHeader h;
    d.CopyHeader(&h);
    return h;
}

// Copies the option bytes from compress5 onwards as one run, so a whole commit can be compared at
// once. This relies on the header keeping them adjacent, one byte each: three compression codes,
// seven switches and six reserved bytes, 3 + 7 + 6 = 16.
std::vector<uint8_t> Options(const Velmora_Data& d) {
    ProjectHeader h = HeaderOf(d);
    const uint8_t* p = &h.compress5;
    return std::vector<uint8_t>(p, p + 16);
}

}  // namespace

TEST_F(MainWindowTest, ProjectTabLayout) {
    Start();
    ProjectTab* t = form->projectTab();
    EXPECT_EQ(t->Label16->text(), "Character Sprite");
    EXPECT_EQ(t->Edit11->geometry(), QRect(96, 24, 249, 20));
    EXPECT_EQ(t->Button6->text(), "...");
    EXPECT_EQ(t->GroupBox5->title(), "Compress Option");
    EXPECT_EQ(t->GroupBox5->geometry(), QRect(8, 56, 353, 69));
    EXPECT_EQ(t->ComboBox3->geometry(), QRect(216, 16, 105, 20));
    QStringList items;
    for (int i = 0; i < t->ComboBox3->count(); ++i) items << t->ComboBox3->itemText(i);
    EXPECT_EQ(items, (QStringList{"none", "rle16 (Not supported)", "rle24 (Not supported)"}));
    const std::pair<QCheckBox*, const char*> boxes[] = {{t->CheckBox2, "DecompressOnLoad"},
                                                        {t->CheckBox3, "(Spr)DetectDuplicate"},
                                                        {t->CheckBox10, "(Pal)DetectDuplicate"},
                                                        {t->CheckBox4, "(Pal)DiscardDuplicate"},
                                                        {t->CheckBox5, "Autocrop"},
                                                        {t->CheckBox6, "Reverse Palette(act)"},
                                                        {t->CheckBox7, "Reverse Palette(png)"}};
    int y = 136;
    for (auto& [box, caption] : boxes) {
        EXPECT_EQ(box->text(), caption);
        EXPECT_EQ(box->y(), y);
        // No caption is cut off at the fixed width.
        EXPECT_LE(box->sizeHint().width(), box->width()) << caption;
        y += 24;
    }
    EXPECT_FALSE(t->CheckBox2->isChecked());
    EXPECT_TRUE(t->CheckBox4->isChecked());
    EXPECT_TRUE(t->CheckBox5->isChecked());
}

// The test commits nothing itself, so the bytes show what Start() left in the store. The two ones
// come from the boxes checked at start, CheckBox4 and CheckBox5.
TEST_F(MainWindowTest, StartCommitFollowsTheTab) {
    Start();
    // The settings load ends with a commit: the header starts with the tab's choices.
    EXPECT_EQ(Options(store),
              (std::vector<uint8_t>{4, 2, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(MainWindowTest, CommitProjectTabMapsEveryControl) {
    Start();
    ProjectTab* t = form->projectTab();
    struct Case {
        int c1, c2, c3;
        uint8_t e5, e8, e24;
    };
    // The stored code is not the index: ComboBox1 turns index 1 into 4 and index 2 into 3, and
    // ComboBox3 gives 6 and 7. Index -1, nothing selected, must be stored as 0 like the first
    // item.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0}, {1, 1, 1, 4, 2, 6}, {2, 0, 2, 3, 0, 7}, {-1, -1, -1, 0, 0, 0}};
    for (const Case& c : cases) {
        t->ComboBox1->setCurrentIndex(c.c1);
        t->ComboBox2->setCurrentIndex(c.c2);
        t->ComboBox3->setCurrentIndex(c.c3);
        EXPECT_EQ(t->CommitProjectTab(), 1);
        ProjectHeader h = HeaderOf(store);
        EXPECT_EQ(h.compress5, c.e5);
        EXPECT_EQ(h.compress8, c.e8);
        EXPECT_EQ(h.compress24, c.e24);
    }
    // Each box feeds its own byte.
    QCheckBox* boxes[] = {t->CheckBox2, t->CheckBox3, t->CheckBox5, t->CheckBox4,
                          t->CheckBox6, t->CheckBox7, t->CheckBox10};
    const std::size_t bytes[] = {
        offsetof(ProjectHeader, decompressOnLoad),   offsetof(ProjectHeader, sprDetectDuplicates),
        offsetof(ProjectHeader, autocrop),           offsetof(ProjectHeader, palDiscardDuplicates),
        offsetof(ProjectHeader, palReverseAct),      offsetof(ProjectHeader, palReversePng),
        offsetof(ProjectHeader, palDetectDuplicates)};
    // With one box checked at a time, its own byte must be 1 and the other six 0. That catches
    // swapped boxes, which checking them all together would miss.
    for (int k = 0; k < 7; ++k) {
        for (QCheckBox* b : boxes) b->setChecked(false);
        boxes[k]->setChecked(true);
        t->CommitProjectTab();
        ProjectHeader h = HeaderOf(store);
        for (int j = 0; j < 7; ++j)
            EXPECT_EQ(reinterpret_cast<uint8_t*>(&h)[bytes[j]], j == k ? 1 : 0) << k << "/" << j;
    }
    // The folder: at most 255 bytes, whole characters only.
    t->Edit11->setText(QString(300, 'f'));
    t->CommitProjectTab();
    EXPECT_EQ(std::string(HeaderOf(store).charFolder), std::string(255, 'f'));
    // In UTF-8 this is 244 + 10 * 2 = 264 bytes. Five accented letters reach 254 and a sixth would
    // need 256, so the cut stops one byte below the limit.
    t->Edit11->setText(QString(244, 'a') + QString(10, QChar(0x00E9)));  // two bytes each
    t->CommitProjectTab();
    EXPECT_EQ(std::strlen(HeaderOf(store).charFolder), 254u)
        << "the sixth \u00e9 would not fit whole";
}

TEST_F(MainWindowTest, ShowProjectTabRoundTripsAndReadsOddBytes) {
    Start();
    ProjectTab* t = form->projectTab();
    ProjectHeader h = HeaderOf(store);
    std::strcpy(h.charFolder, "/home/u/chars/");
    h.compress5 = 5;  // none of the stored codes: shows "rle5"
    h.compress8 = 9;
    h.compress24 = 1;
    h.autocrop = 3;  // two low bits 3: not set
    // 5 is binary 101, so its two low bits are 01 and the box shows checked, unlike the 3 above.
    h.palReverseAct = 5;
    h.decompressOnLoad = 1;
    h.palDiscardDuplicates = 0;
    std::memset(h.reservedOptions, 0xAA, 6);
    store.CopyOptions(&h);

    t->ShowProjectTab();
    EXPECT_EQ(t->Edit11->text(), "/home/u/chars/");
    EXPECT_EQ(t->ComboBox1->currentText(), "rle5");
    EXPECT_EQ(t->ComboBox2->currentText(), "rle8");
    EXPECT_EQ(t->ComboBox3->currentText(), "rle24 (Not supported)");
    EXPECT_FALSE(t->CheckBox5->isChecked());
    EXPECT_TRUE(t->CheckBox6->isChecked());
    EXPECT_TRUE(t->CheckBox2->isChecked());
    EXPECT_FALSE(t->CheckBox4->isChecked());

    t->CommitProjectTab();
    // The commit writes regular codes again: 5, 9 and 1 became 3, 2 and 7, the codes of the items
    // shown, and the six reserved bytes went from 0xAA to 0.
    EXPECT_EQ(Options(store),
              (std::vector<uint8_t>{3, 2, 7, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_STREQ(HeaderOf(store).charFolder, "/home/u/chars/");
}

TEST_F(MainWindowTest, SaveAsksForANameOnlyTheFirstTime) {
    Start();
    AddSpriteTo(store, "a.png");
    const QString path = QString::fromStdString(dir.File("hero"));
    prompts.files = {path};
    form->projectTab()->CheckBox3->setChecked(true);
    form->SaveProject1->trigger();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "SaveDlgProject");
    EXPECT_EQ(form->currentProjectPath(), dir.File("hero.velmp"));
    std::string bytes = ReadBytes(dir.File("hero.velmp"));
    // The last term fits the name a.png with a closing zero, 5 + 1 = 6.
    ASSERT_EQ(bytes.size(), 2272u + 640 + 6);
    // This byte follows CheckBox3: 1 here and 0 after the second save, which shows that a save
    // without a dialog commits too.
    EXPECT_EQ(bytes[2260], 1) << "the tab was committed before writing";

    form->projectTab()->CheckBox3->setChecked(false);
    form->SaveProject1->trigger();
    EXPECT_EQ(prompts.shown.size(), 1u) << "no dialog the second time";
    EXPECT_EQ(ReadBytes(dir.File("hero.velmp"))[2260], 0);

    // Save As always asks, offering the last name.
    const QString other = QString::fromStdString(dir.File("other.velmp"));
    prompts.files = {other};
    form->SaveProjectAs1->trigger();
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[1].initialName, QString::fromStdString(dir.File("hero.velmp")));
    EXPECT_EQ(form->currentProjectPath(), dir.File("other.velmp"));
    EXPECT_TRUE(FileExists(dir.File("other.velmp")));
}

// An empty file name stands for a cancelled dialog. The save then returns 0, but its commit stays:
// index 0 of ComboBox1 has replaced the start code 4 in compress5.
TEST_F(MainWindowTest, CancelledSaveWritesNothingButKeepsTheCommit) {
    Start();
    prompts.files = {QString()};
    form->projectTab()->ComboBox1->setCurrentIndex(0);
    EXPECT_EQ(form->SaveCurrentProject(false), 0);
    EXPECT_EQ(form->currentProjectPath(), "");
    EXPECT_EQ(HeaderOf(store).compress5, 0);
    EXPECT_EQ(prompts.Kinds(), QStringList{"dialog:SaveDlgProject"});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
}

TEST_F(MainWindowTest, FailedSaveKeepsTheOldFileAndTellsWhy) {
    Start();
    AddSpriteTo(store, "a.png");
    const std::string good = dir.File("good.velmp");
    prompts.files = {QString::fromStdString(good)};
    ASSERT_EQ(form->SaveCurrentProject(false), 1);
    const std::string before = ReadBytes(good);
    // Makes the store differ from good.velmp, so a save that wrongly got through would change the
    // file and fail the comparison with before.
    AddSpriteTo(store, "b.png");

    std::filesystem::create_directory(dir.File("folder.velmp"));
    struct Case {
        const char* what;
        std::string target;
        FileFault fault;
        const char* reason;
    };
    // The first two cases fail through the target path alone. The other two aim at the existing
    // good file, whose old contents must outlast a write that breaks off.
    const Case cases[] = {
        {"missing folder", dir.File("missing/x.velmp"), FileFault::None,
         "No such file or directory"},
        {"folder in place of the file", dir.File("folder.velmp"), FileFault::None,
         "Is a directory"},
        {"disk full", good, FileFault::DiskFull, "No space left on device"},
        {"failing close", good, FileFault::CloseFails, "Input/output error"},
    };
    for (const Case& c : cases) {
        prompts.shown.clear();
        prompts.files = {QString::fromStdString(c.target)};
        InjectFileFault(c.fault, 100);
        EXPECT_EQ(form->SaveCurrentProject(true), 0) << c.what;
        // Cleared before the checks, because a failing ASSERT leaves the test at once and the
        // fault would stay set for later file work.
        InjectFileFault(FileFault::None);
        const auto* info = prompts.Last("information");
        ASSERT_NE(info, nullptr) << c.what;
        EXPECT_TRUE(info->text.contains(QString::fromStdString(c.target)))
            << info->text.toStdString();
        EXPECT_TRUE(info->text.contains(c.reason)) << info->text.toStdString();
        EXPECT_EQ(ReadBytes(good), before) << c.what;
        EXPECT_EQ(form->currentProjectPath(), good) << c.what;
    }

    // A failed save refuses the close after "Yes".
    InjectFileFault(FileFault::DiskFull, 0);
    prompts.shown.clear();
    prompts.answers = {Prompts::Answer::Yes};
    // The project path is still good.velmp, so Yes saves there without asking for a name; that
    // save fails and the close has to be given up.
    EXPECT_FALSE(RequestClose());
    InjectFileFault(FileFault::None);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(ReadBytes(good), before);
    EXPECT_FALSE(FileExists(dir.File("Velmora.ini")))
        << "settings are written only when the close goes on";
}
