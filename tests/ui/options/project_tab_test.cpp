/*
 * Checks the project tab against the project header: widget layout, the copying of controls into
 * header bytes and back, and the saving built on it. The tests call Start() first, then work
 * through form, store and prompts. Values travel from a control through commitToHeader() into the
 * store's header, while setOptions() followed by showFromHeader() takes them the other way. A save
 * commits the tab too, even when its dialog is cancelled.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <filesystem>

#include "platform/file_write.h"
#include "ui/options/project_tab.h"
#include "ui/ui_test_support.h"
#include "ui/window/main_window.h"
#include "ui/window/project_commands.h"

namespace {

ProjectHeader HeaderOf(const Velmora_Data& d) {
    ProjectHeader h;
    d.CopyHeader(&h);
    return h;
}

// Views the header from compress5 on as 16 raw bytes, which relies on the option fields lying
// there without gaps: three compression codes, seven flags and six reserved bytes. Moving a field
// in ProjectHeader changes the expected vectors below.
std::vector<uint8_t> Options(const Velmora_Data& d) {
    ProjectHeader h = HeaderOf(d);
    const uint8_t* p = &h.compress5;
    return std::vector<uint8_t>(p, p + 16);
}

}  // namespace

// x(), y() and geometry() are relative to the parent widget, so these comparisons mean something
// only between siblings. right() and bottom() name the last pixel inside a widget, so a strict
// comparison rules out overlap but lets neighbours touch.
TEST_F(MainWindowTest, ProjectTabLayout) {
    Start();
    ProjectTab* t = form->projectTab();
    EXPECT_EQ(Child<QLabel>(t, "characterFolderLabel")->text(), "Character Sprite");
    EXPECT_EQ(Child<QToolButton>(t, "characterFolderButton")->text(), "...");
    // One row: caption, field, button; the compression group below it.
    EXPECT_LT(Child<QLabel>(t, "characterFolderLabel")->geometry().right(),
              Child<QLineEdit>(t, "characterFolderEdit")->x());
    EXPECT_LT(Child<QLineEdit>(t, "characterFolderEdit")->geometry().right(),
              Child<QToolButton>(t, "characterFolderButton")->x());
    EXPECT_GT(Child<QGroupBox>(t, "compressGroup")->y(),
              Child<QLineEdit>(t, "characterFolderEdit")->geometry().bottom());
    EXPECT_EQ(Child<QGroupBox>(t, "compressGroup")->title(), "Compress Option");
    // 5 and 8 bit in the left column, one above the other; 24 bit on the right.
    EXPECT_EQ(Child<QComboBox>(t, "compress5Combo")->parentWidget(),
              Child<QGroupBox>(t, "compressGroup"));
    EXPECT_EQ(Child<QComboBox>(t, "compress5Combo")->x(),
              Child<QComboBox>(t, "compress8Combo")->x());
    EXPECT_LT(Child<QComboBox>(t, "compress5Combo")->y(),
              Child<QComboBox>(t, "compress8Combo")->y());
    EXPECT_EQ(Child<QComboBox>(t, "compress24Combo")->y(),
              Child<QComboBox>(t, "compress5Combo")->y());
    EXPECT_GT(Child<QLabel>(t, "compress24Label")->x(),
              Child<QComboBox>(t, "compress5Combo")->geometry().right());
    // The order of the items matters as well as the wording, because the commit maps by row: row 1
    // is stored as 6 and row 2 as 7.
    QStringList items;
    for (int i = 0; i < Child<QComboBox>(t, "compress24Combo")->count(); ++i)
        items << Child<QComboBox>(t, "compress24Combo")->itemText(i);
    EXPECT_EQ(items, (QStringList{"none", "rle16 (Not supported)", "rle24 (Not supported)"}));
    const std::pair<QCheckBox*, const char*> boxes[] = {
        {Child<QCheckBox>(t, "decompressOnLoadCheck"), "DecompressOnLoad"},
        {Child<QCheckBox>(t, "spriteDetectDuplicateCheck"), "(Spr)DetectDuplicate"},
        {Child<QCheckBox>(t, "paletteDetectDuplicateCheck"), "(Pal)DetectDuplicate"},
        {Child<QCheckBox>(t, "paletteDiscardDuplicateCheck"), "(Pal)DiscardDuplicate"},
        {Child<QCheckBox>(t, "autocropCheck"), "Autocrop"},
        {Child<QCheckBox>(t, "reverseActPaletteCheck"), "Reverse Palette(act)"},
        {Child<QCheckBox>(t, "reversePngPaletteCheck"), "Reverse Palette(png)"}};
    // The check boxes stand below the group, one under the other in this order.
    int below = Child<QGroupBox>(t, "compressGroup")->geometry().bottom();
    // below moves down to the bottom of the box just checked, so the array's order is the expected
    // order on screen.
    for (auto& [box, caption] : boxes) {
        EXPECT_EQ(box->text(), caption);
        EXPECT_GT(box->y(), below) << caption;
        EXPECT_EQ(box->x(), Child<QCheckBox>(t, "decompressOnLoadCheck")->x()) << caption;
        below = box->geometry().bottom();
    }
    EXPECT_FALSE(Child<QCheckBox>(t, "decompressOnLoadCheck")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(t, "paletteDiscardDuplicateCheck")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(t, "autocropCheck")->isChecked());
}

// 4 and 2 are the codes for row 1 of the 5 and 8 bit combos, and 0 is what the 24 bit one stores
// for "none". The two 1s further on come from the autocrop and palette discard boxes, which start
// checked.
TEST_F(MainWindowTest, StartCommitFollowsTheTab) {
    Start();
    // The settings load ends with a commit: the header starts with the tab's choices.
    EXPECT_EQ(Options(store),
              (std::vector<uint8_t>{4, 2, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(MainWindowTest, CommitToHeaderMapsEveryControl) {
    Start();
    ProjectTab* t = form->projectTab();
    struct Case {
        int c1, c2, c3;
        uint8_t e5, e8, e24;
    };
    // Stored codes are not row numbers: in the 5 bit combo row 1 gives 4 and row 2 gives 3. Row
    // -1, a combo with nothing selected, must be stored as 0, the same as row 0.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0}, {1, 1, 1, 4, 2, 6}, {2, 0, 2, 3, 0, 7}, {-1, -1, -1, 0, 0, 0}};
    for (const Case& c : cases) {
        Child<QComboBox>(t, "compress5Combo")->setCurrentIndex(c.c1);
        Child<QComboBox>(t, "compress8Combo")->setCurrentIndex(c.c2);
        Child<QComboBox>(t, "compress24Combo")->setCurrentIndex(c.c3);
        EXPECT_EQ(t->commitToHeader(), 1);
        ProjectHeader h = HeaderOf(store);
        EXPECT_EQ(h.compress5, c.e5);
        EXPECT_EQ(h.compress8, c.e8);
        EXPECT_EQ(h.compress24, c.e24);
    }
    // Each box feeds its own byte.
    QCheckBox* boxes[] = {Child<QCheckBox>(t, "decompressOnLoadCheck"),
                          Child<QCheckBox>(t, "spriteDetectDuplicateCheck"),
                          Child<QCheckBox>(t, "autocropCheck"),
                          Child<QCheckBox>(t, "paletteDiscardDuplicateCheck"),
                          Child<QCheckBox>(t, "reverseActPaletteCheck"),
                          Child<QCheckBox>(t, "reversePngPaletteCheck"),
                          Child<QCheckBox>(t, "paletteDetectDuplicateCheck")};
    // Entry k is the byte fed by boxes[k], so the two arrays must be kept in the same order.
    const std::size_t bytes[] = {
        offsetof(ProjectHeader, decompressOnLoad),   offsetof(ProjectHeader, sprDetectDuplicates),
        offsetof(ProjectHeader, autocrop),           offsetof(ProjectHeader, palDiscardDuplicates),
        offsetof(ProjectHeader, palReverseAct),      offsetof(ProjectHeader, palReversePng),
        offsetof(ProjectHeader, palDetectDuplicates)};
    // One box is checked at a time and seven bytes are read back, so crossed boxes fail as well as
    // a box that feeds nothing: with k = 2 the autocrop byte alone must be 1.
    for (int k = 0; k < 7; ++k) {
        for (QCheckBox* b : boxes) b->setChecked(false);
        boxes[k]->setChecked(true);
        t->commitToHeader();
        ProjectHeader h = HeaderOf(store);
        for (int j = 0; j < 7; ++j)
            EXPECT_EQ(reinterpret_cast<uint8_t*>(&h)[bytes[j]], j == k ? 1 : 0) << k << "/" << j;
    }
    // The folder: at most 255 bytes, whole characters only.
    Child<QLineEdit>(t, "characterFolderEdit")->setText(QString(300, 'f'));
    t->commitToHeader();
    EXPECT_EQ(std::string(HeaderOf(store).charFolder), std::string(255, 'f'));
    // 244 letters leave 11 of the 255 bytes free; five two-byte characters take 10 of them, which
    // makes 254, and a sixth would need one byte more than is left.
    Child<QLineEdit>(t, "characterFolderEdit")
        ->setText(QString(244, 'a') + QString(10, QChar(0x00E9)));  // two bytes each
    t->commitToHeader();
    EXPECT_EQ(std::strlen(HeaderOf(store).charFolder), 254u)
        << "the sixth \u00e9 would not fit whole";
}

// Header bytes are shown and then committed without touching a control, so values with no exact
// counterpart in the tab come back in the form the tab stores; the reserved bytes come back as 0.
TEST_F(MainWindowTest, ShowFromHeaderRoundTripsAndReadsOddBytes) {
    Start();
    ProjectTab* t = form->projectTab();
    ProjectHeader h = HeaderOf(store);
    std::strcpy(h.charFolder, "/home/u/chars/");
    h.compress5 = 5;  // none of the stored codes: shows "rle5"
    // No stored code either: 9 is shown as "rle8" and goes back as 2, and the 1 below is shown as
    // "rle24" and goes back as 7.
    h.compress8 = 9;
    h.compress24 = 1;
    h.autocrop = 3;  // two low bits 3: not set
    // The two low bits of 5 are 01, so the box is checked, and the commit writes a plain 1.
    h.palReverseAct = 5;
    h.decompressOnLoad = 1;
    h.palDiscardDuplicates = 0;
    std::memset(h.reservedOptions, 0xAA, 6);
    document.setOptions(h);

    t->showFromHeader();
    EXPECT_EQ(Child<QLineEdit>(t, "characterFolderEdit")->text(), "/home/u/chars/");
    EXPECT_EQ(Child<QComboBox>(t, "compress5Combo")->currentText(), "rle5");
    EXPECT_EQ(Child<QComboBox>(t, "compress8Combo")->currentText(), "rle8");
    EXPECT_EQ(Child<QComboBox>(t, "compress24Combo")->currentText(), "rle24 (Not supported)");
    EXPECT_FALSE(Child<QCheckBox>(t, "autocropCheck")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(t, "reverseActPaletteCheck")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(t, "decompressOnLoadCheck")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(t, "paletteDiscardDuplicateCheck")->isChecked());

    t->commitToHeader();
    EXPECT_EQ(Options(store),
              (std::vector<uint8_t>{3, 2, 7, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_STREQ(HeaderOf(store).charFolder, "/home/u/chars/");

    // A folder whose bytes are not UTF-8 (a project from another system) goes back whole.
    std::strcpy(h.charFolder, "D:\\chars\\h\xE9ros\\");
    // 0xE9 followed by an ASCII letter is not valid UTF-8, so decoding the folder for the line
    // edit and encoding it again would lose the byte; the commit still has to return the original
    // bytes.
    document.setOptions(h);
    t->showFromHeader();
    t->commitToHeader();
    EXPECT_STREQ(HeaderOf(store).charFolder, "D:\\chars\\h\xE9ros\\");
}

TEST_F(MainWindowTest, SaveAsksForANameOnlyTheFirstTime) {
    Start();
    AddSpriteTo(document, "a.png");
    const QString path = QString::fromStdString(dir.File("hero"));
    prompts.files = {path};
    Child<QCheckBox>(form->projectTab(), "spriteDetectDuplicateCheck")->setChecked(true);
    Child<QAction>(form.get(), "saveProjectAction")->trigger();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "projectSaveDialog");
    EXPECT_EQ(form->currentProjectPath(), dir.File("hero.velmp"));
    std::string bytes = ReadBytes(dir.File("hero.velmp"));
    ASSERT_EQ(bytes.size(), 2272u + 640 + 6);
    EXPECT_EQ(bytes[2260], 1) << "the tab was committed before writing";

    // The same byte must turn to 0 in the file, which shows that the second save commits the tab
    // again and writes to the remembered path.
    Child<QCheckBox>(form->projectTab(), "spriteDetectDuplicateCheck")->setChecked(false);
    Child<QAction>(form.get(), "saveProjectAction")->trigger();
    EXPECT_EQ(prompts.shown.size(), 1u) << "no dialog the second time";
    EXPECT_EQ(ReadBytes(dir.File("hero.velmp"))[2260], 0);

    // Save As always asks, offering the last name.
    const QString other = QString::fromStdString(dir.File("other.velmp"));
    prompts.files = {other};
    Child<QAction>(form.get(), "saveProjectAsAction")->trigger();
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[1].initialName, QString::fromStdString(dir.File("hero.velmp")));
    EXPECT_EQ(form->currentProjectPath(), dir.File("other.velmp"));
    EXPECT_TRUE(FileExists(dir.File("other.velmp")));
}

TEST_F(MainWindowTest, CancelledSaveWritesNothingButKeepsTheCommit) {
    Start();
    // An empty path stands for a cancelled dialog.
    prompts.files = {QString()};
    Child<QComboBox>(form->projectTab(), "compress5Combo")->setCurrentIndex(0);
    EXPECT_EQ(form->commands().saveCurrentProject(false), 0);
    EXPECT_EQ(form->currentProjectPath(), "");
    // The start commit had stored 4 here, so 0 proves that the combo was committed although the
    // save returned 0.
    EXPECT_EQ(HeaderOf(store).compress5, 0);
    EXPECT_EQ(prompts.Kinds(), QStringList{"dialog:projectSaveDialog"});
    // Counts directory entries, so a leftover temporary file would fail the test as well as a
    // project file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
}

TEST_F(MainWindowTest, FailedSaveKeepsTheOldFileAndTellsWhy) {
    Start();
    AddSpriteTo(document, "a.png");
    const std::string good = dir.File("good.velmp");
    prompts.files = {QString::fromStdString(good)};
    ASSERT_EQ(form->commands().saveCurrentProject(false), 1);
    const std::string before = ReadBytes(good);
    AddSpriteTo(document, "b.png");

    std::filesystem::create_directory(dir.File("folder.velmp"));
    // target is the path given to the dialog and reason the system's error text, which the message
    // must contain; the texts are those of the C library on Linux.
    struct Case {
        const char* what;
        std::string target;
        FileFault fault;
        const char* reason;
    };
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
        // With true the dialog appears although good.velmp is already the current path. The last
        // two cases choose that same file, so there the old contents have to survive a failed
        // overwrite.
        EXPECT_EQ(form->commands().saveCurrentProject(true), 0) << c.what;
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
    // The b.png sprite is still unsaved when the close is requested. Answering Yes starts a save,
    // and its failure has to stop the close, with the window left open and the file unchanged.
    prompts.shown.clear();
    prompts.answers = {Prompts::Answer::Yes};
    EXPECT_FALSE(RequestClose());
    InjectFileFault(FileFault::None);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(ReadBytes(good), before);
    EXPECT_FALSE(FileExists(dir.File("Velmora.ini")))
        << "settings are written only when the close goes on";
}
