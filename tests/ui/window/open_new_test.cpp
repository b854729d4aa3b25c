// "&Open Project..." and "&New" through the menu, by outcome.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <cstring>

#include "model/velmora_data.h"
#include "ui/options/project_tab.h"
#include "ui/palettes/palette_list_model.h"
#include "ui/palettes/palette_tab.h"
#include "ui/sprites/sff_tab.h"
#include "ui/sprites/sprite_list_model.h"
#include "ui/ui_test_support.h"
#include "ui/widgets/record_list_view.h"
#include "ui/window/main_window.h"

namespace {

using Answer = Prompts::Answer;

// Writes a project of n sprites (groups 100, 101, ...) and one palette, with names that
// are not valid UTF-8.
std::string WriteProjectFile(const TempDir& dir, const char* file, int sprites, int palettes) {
    // Builds the project in a store of its own, apart from the one the window uses, and returns
    // the full path for the open dialog. It returns a string, so its checks are EXPECT and not
    // ASSERT, which needs a void function: a failed step is reported and the rest still runs.
    Velmora_Data d;
    ProjectHeader h;
    d.CopyHeader(&h);
    // The escape ends at the r, which is no hex digit, so this is the single byte 0xE9. A byte of
    // that value opens a three-byte sequence in UTF-8, and the r after it makes it invalid.
    std::strcpy(h.charFolder, (dir.path() + "/h\xE9ros/").c_str());
    // Both values differ from what the Project tab writes back. The tab shows 5 as "rle5" and
    // stores 3, and it shows autocrop 3 as unticked and stores 0, so a commit of that tab leaves a
    // trace in the file.
    h.compress5 = 5;
    h.autocrop = 3;
    // CopyHeader copies the header out of the store and CopyOptions hands the changed copy back.
    // Without this call the folder and the two options would stay in the local h.
    d.CopyOptions(&h);
    for (int i = 0; i < sprites; ++i) {
        SpriteRecord r;
        // Zeroes fields not set below, padding included, so that whole records can be compared
        // byte by byte. The image number stays 0, which gives rows such as "[101,0] s1.png".
        std::memset(&r, 0, sizeof r);
        r.group = static_cast<int16_t>(100 + i);
        r.axisX = static_cast<int16_t>(i);
        r.removeLast = 223;
        const std::string name = "/h\xE9ros/s" + std::to_string(i) + ".png";
        EXPECT_EQ(d.AddSprite(&r, name.c_str()), 1);
    }
    for (int i = 0; i < palettes; ++i) {
        PaletteRecord p;
        std::memset(&p, 0, sizeof p);
        p.group = -1;
        // The first palette gets number 3 and the next one 4. With group -1 the first is listed as
        // "[-1,3]" and the file name without its folder.
        p.number = static_cast<int16_t>(3 + i);
        p.lastColor = 255;
        EXPECT_EQ(d.AddPalette(&p, "D:\\pal\\f\xEAu.act"), 1);
    }
    const std::string path = dir.File(file);
    EXPECT_EQ(d.WriteProject(path.c_str()), 1);
    return path;
}

// Start creates the window that form points to. A test may drop the window and call Start again to
// get a new one, as the table of outcomes does for each case.
class OpenNewTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
    }

    // The window's own project: two sprites and two palettes, sprite 1 and palette 1
    // edited, with an edit in the fields.
    void MakeCurrentProject() {
        SffTab* s = form->sffTab();
        // Adding a sprite makes it the edited one, so the number set after each add goes into the
        // fields of that sprite: 0 while sprite 0 is edited, then 1 while sprite 1 is.
        for (int i = 0; i < 2; ++i) {
            s->addSpriteFromFields();
            Child<QLineEdit>(s, "groupEdit")->setText(QString::number(i));
        }
        PaletteTab* p = form->paletteTab();
        for (int i = 0; i < 2; ++i) p->addPaletteFromFields();
        Child<QLineEdit>(s, "axisXEdit")->setText("42");  // not committed yet
        // Drops prompts recorded so far, so that a test sees just those its own action brings up.
        prompts.shown.clear();
    }
};

}  // namespace

// Runs each way an open can end through the same steps: a new window with unsaved records,
// scripted prompts, the menu action, then the list of prompts shown. After that either the file's
// contents must be in the window, or the store, the lists and the fields must be as they were
// before.
TEST_F(OpenNewTest, OpenByOutcome) {
    const std::string good = WriteProjectFile(dir, "good.velmp", 3, 1);
    std::string newer = ReadBytes(good);
    newer[8] = 2;  // formatVersion 2, still readable by version 1
    WriteBytes(dir.File("newer.velmp"), newer);
    // Copied from the newer file, so both version bytes are 2 here. The format version alone still
    // loads with a notice (result 2); the reader version is what makes the open fail with result
    // -2.
    std::string unreadable = newer;
    unreadable[10] = 2;  // minReaderVersion 2
    WriteBytes(dir.File("unreadable.velmp"), unreadable);
    WriteBytes(dir.File("broken.velmp"), "not a project");

    struct Case {
        const char* what;
        QString file;  // empty: the dialog is cancelled
        // Used up in order by the questions. The open dialog comes before the question, so a case
        // that cancels that dialog needs no answer even though there are unsaved records.
        std::deque<Answer> answers;
        std::deque<QString> moreFiles;  // the save dialog of a Yes
        QStringList shown;              // after the open dialog
        bool loads;
    };
    const QString kSave = "question:Save Current Project?";
    const Case cases[] = {
        {"dialog cancelled", "", {}, {}, {}, false},
        {"question cancelled", QString::fromStdString(good), {Answer::Cancel}, {}, {kSave}, false},
        {"Yes, save dialog cancelled",
         QString::fromStdString(good),
         {Answer::Yes},
         {""},
         {kSave, "dialog:projectSaveDialog"},
         false},
        {"No, result 1", QString::fromStdString(good), {Answer::No}, {}, {kSave}, true},
        {"No, result 2",
         QString::fromStdString(dir.File("newer.velmp")),
         {Answer::No},
         {},
         {kSave,
          "information:This velmp file is newer format.\nsome settings can't be read and "
          "new settings will be lost on saving."},
         true},
        {"No, result -1",
         QString::fromStdString(dir.File("broken.velmp")),
         {Answer::No},
         {},
         {kSave, "information:velmp file is broken."},
         false},
        {"No, result -2",
         QString::fromStdString(dir.File("unreadable.velmp")),
         {Answer::No},
         {},
         {kSave,
          "information:This velmp file is newer format and not is readable on this "
          "Velmora.\nGet newer Velmora..."},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have loaded three sprites and set a project path. A new window on an
        // emptied store keeps that from reaching the next case.
        outputDialog.reset();
        form.reset();
        document.emptyProject();
        Start();
        MakeCurrentProject();
        // The case with the cancelled dialog has no answers, and front() on an empty deque is
        // undefined, so emptiness is tested first.
        if (!c.answers.empty() && c.answers.front() == Answer::Yes) {
            // Saving commits the fields first, also when its dialog is then cancelled.
            form->sffTab()->commitEditedSprite();
            form->paletteTab()->commitEditedPalette();
            form->projectTab()->commitToHeader();
        }
        // Taken after the commits above. In the Yes case the store changes through them before the
        // save dialog is cancelled, and a copy taken earlier would differ from the store at the
        // end.
        const std::string storeBefore = StoreBytes();
        const QStringList spritesBefore = SpriteLines(), palettesBefore = PaletteLines();
        // The open dialog takes the first entry. In the Yes case the save dialog takes the next
        // one, an empty name, which counts as cancelled.
        prompts.files = {c.file};
        for (const QString& f : c.moreFiles) prompts.files.push_back(f);
        prompts.answers = c.answers;
        Child<QAction>(form.get(), "openProjectAction")->trigger();
        QStringList shown = prompts.Kinds();
        // removeFirst needs a list that is not empty. A failure here ends the whole test, later
        // cases included.
        ASSERT_FALSE(shown.isEmpty());
        shown.removeFirst();  // the open dialog
        EXPECT_EQ(shown, c.shown);
        if (c.loads) {
            EXPECT_EQ(form->currentProjectPath(), c.file.toStdString());
            EXPECT_EQ(SpriteLines(),
                      (QStringList{"[100,0] s0.png", "[101,0] s1.png", "[102,0] s2.png"}));
            // QString reads the literal as UTF-8, so the lone byte 0xEA becomes a replacement
            // character in the expected row. The raw bytes of names are compared in the test that
            // opens and saves a file.
            EXPECT_EQ(PaletteLines(), QStringList{"[-1,3] f\xEAu.act"});
            // Record 1 was being edited before the open, so 0 here shows that the window moved to
            // the first record of the file.
            EXPECT_EQ(form->sffTab()->editedSpriteIndex(), 0);
            EXPECT_EQ(Child<RecordListView>(form->sffTab(), "spriteList")->selectedRow(), 0);
            // The bar counts from 0, so three sprites give a maximum of 2.
            EXPECT_EQ(Child<QScrollBar>(form->sffTab(), "spriteScrollBar")->maximum(), 2);
            EXPECT_EQ(Child<QLineEdit>(form->sffTab(), "groupEdit")->text(), "100");
            EXPECT_EQ(form->paletteTab()->editedPaletteIndex(), 0);
            EXPECT_EQ(Child<QLineEdit>(form->paletteTab(), "numberEdit")->text(), "3");
            EXPECT_EQ(Child<QComboBox>(form->projectTab(), "compress5Combo")->currentText(),
                      "rle5");
            // The file holds autocrop 3, so a value other than zero is not enough to tick the box.
            EXPECT_FALSE(Child<QCheckBox>(form->projectTab(), "autocropCheck")->isChecked());
        } else {
            EXPECT_EQ(form->currentProjectPath(), "");
            EXPECT_EQ(StoreBytes(), storeBefore) << "the store is as it was";
            EXPECT_EQ(SpriteLines(), spritesBefore);
            EXPECT_EQ(PaletteLines(), palettesBefore);
            // The fields still belong to the records they showed, edit included.
            EXPECT_EQ(form->sffTab()->editedSpriteIndex(), 1);
            EXPECT_EQ(form->paletteTab()->editedPaletteIndex(), 1);
            // The typed 42 was never committed in the cases without Yes, so refilling the fields
            // from the record would lose it.
            EXPECT_EQ(Child<QLineEdit>(form->sffTab(), "axisXEdit")->text(), "42");
        }
    }
}

// Index 4 does not exist in a file of two sprites. The typed group 999 must neither reach a loaded
// record nor stay in the fields, which show group 100 of the file's first sprite.
TEST_F(OpenNewTest, OpenOfAFileWithFewerSpritesCommitsNothingOfTheFields) {
    // The window stood at sprite 4 of 5; the file has 2: nothing of the fields reaches it.
    SffTab* s = form->sffTab();
    for (int i = 0; i < 5; ++i) s->addSpriteFromFields();
    ASSERT_EQ(s->editedSpriteIndex(), 4);
    Child<QLineEdit>(s, "groupEdit")->setText("999");
    const std::string file = WriteProjectFile(dir, "two.velmp", 2, 0);
    const std::string fileBytes = ReadBytes(file);
    prompts.shown.clear();
    prompts.files = {QString::fromStdString(file)};
    prompts.answers = {Answer::No};
    Child<QAction>(form.get(), "openProjectAction")->trigger();
    EXPECT_EQ(prompts.Kinds(),
              (QStringList{"dialog:projectOpenDialog", "question:Save Current Project?"}))
        << "five sprites: the question comes, and No opens without saving";
    EXPECT_EQ(store.GetSpriteCount(), 2);
    EXPECT_EQ(s->editedSpriteIndex(), 0);
    EXPECT_EQ(Child<QLineEdit>(s, "groupEdit")->text(), "100");
    // Saved at once, the project is the file's (the Project tab's commit aside).
    Velmora_Data loaded;
    // A second store reads the same file without any window, which gives the records to compare
    // with. The open must succeed first, or the loop would compare records that were never loaded.
    ASSERT_EQ(loaded.ReadProject(file.c_str()), 1);
    SpriteRecord a, b;
    for (int i = 0; i < 2; ++i) {
        loaded.GetSprite(i, &a);
        store.GetSprite(i, &b);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i;
    }
}

// No answer is scripted, since an empty store has nothing to save and the open dialog is the sole
// prompt. New differs here: it asks even when the store is empty.
TEST_F(OpenNewTest, OpenOfAnEmptyStoreAsksNothing) {
    const std::string file = WriteProjectFile(dir, "p.velmp", 1, 0);
    prompts.files = {QString::fromStdString(file)};
    Child<QAction>(form.get(), "openProjectAction")->trigger();
    EXPECT_EQ(prompts.Kinds(), QStringList{"dialog:projectOpenDialog"});
    EXPECT_EQ(store.GetSpriteCount(), 1);
    // Sprites and no palettes: the palette bar stays off, the fields as they were.
    EXPECT_FALSE(Child<QScrollBar>(form->paletteTab(), "paletteScrollBar")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(form->paletteTab(), "groupEdit")->text(), "1");
}

// Opens a file and saves it at once, then compares the bytes on disk with the original ones,
// patched where a change is expected. Names that are not valid UTF-8 must come through unchanged,
// which a detour through decoded text would not allow.
TEST_F(OpenNewTest, OpenThenSaveGivesTheFilesBytes) {
    const std::string file = WriteProjectFile(dir, "names.velmp", 3, 2);
    // The Project tab's commit writes what it shows: "rle5" is stored as 3, autocrop 3
    // as 0; a loaded store keeps room for ten more records and 1024 more pool bytes. Those
    // are the only bytes that change.
    std::string want = ReadBytes(file);
    want[2256] = 3;      // compress5
    want[2256 + 5] = 0;  // autocrop
    ProjectHeader h;
    store.CopyHeader(&h);
    prompts.files = {QString::fromStdString(file)};
    Child<QAction>(form.get(), "openProjectAction")->trigger();
    Child<QAction>(form.get(), "saveProjectAction")
        ->trigger();  // no dialog: the opened file is written
    store.CopyHeader(&h);
    // Three sprites and ten spare places make 13; two palettes and ten make 12.
    EXPECT_EQ(h.spriteCapacity, 13);
    EXPECT_EQ(h.paletteCapacity, 12);
    // The capacities are copied over the old ones in the expected bytes, two bytes for each record
    // count and four for the pool. The pool figure comes from the loaded store and is not worked
    // out here.
    std::memcpy(&want[2064], &h.spriteCapacity, 2);
    std::memcpy(&want[2066], &h.paletteCapacity, 2);
    std::memcpy(&want[2200], &h.poolCapacity, 4);
    const std::string got = ReadBytes(file);
    // Equal sizes keep the index below inside both strings, and the loop stops at the first byte
    // that differs.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) ASSERT_EQ(got[k], want[k]) << "byte " << k;
}

TEST_F(OpenNewTest, NewPutsEveryControlBack) {
    MakeCurrentProject();
    SffTab* s = form->sffTab();
    PaletteTab* p = form->paletteTab();
    ProjectTab* t = form->projectTab();
    // Everything away from its default.
    Child<QCheckBox>(s, "ownPaletteCheck")->setChecked(true);
    Child<QCheckBox>(s, "paletteLockCheck")->setChecked(true);
    Child<QCheckBox>(s, "colorModeLockCheck")->setChecked(true);
    Child<QComboBox>(s, "colorModeCombo")->setCurrentIndex(0);
    Child<QComboBox>(t, "compress5Combo")->setCurrentIndex(2);
    Child<QLineEdit>(t, "characterFolderEdit")->setText("/chars/hero/");
    prompts.files = {QString::fromStdString(dir.File("first.velmp"))};
    Child<QAction>(form.get(), "saveProjectAsAction")->trigger();
    // The path has to be set before New, or finding it empty afterwards would prove nothing.
    ASSERT_EQ(form->currentProjectPath(), dir.File("first.velmp"));

    prompts.shown.clear();
    prompts.answers = {Answer::No};
    Child<QAction>(form.get(), "newAction")->trigger();
    EXPECT_EQ(prompts.Kinds(), QStringList{"question:Save Current Project?"});
    struct Check {
        const char* what;
        QString got, want;
    };
    // The texts are read while the table is built, so it has to stand after New has run. The
    // character folder is the exception among the rows: it keeps what was typed above instead of
    // going back to a default.
    const Check checks[] = {
        {"File", Child<QLineEdit>(s, "fileEdit")->text(), ""},
        {"Group", Child<QLineEdit>(s, "groupEdit")->text(), "0"},
        {"Image", Child<QLineEdit>(s, "imageEdit")->text(), "0"},
        {"X Axis", Child<QLineEdit>(s, "axisXEdit")->text(), "0"},
        {"Y Axis", Child<QLineEdit>(s, "axisYEdit")->text(), "0"},
        {"Pal Gr.", Child<QLineEdit>(s, "paletteGroupEdit")->text(), "1"},
        {"Pal No.", Child<QLineEdit>(s, "paletteNumberEdit")->text(), "1"},
        {"Colors", Child<QComboBox>(s, "colorModeCombo")->currentText(), "5bit (use 224-255)"},
        {"palette File", Child<QLineEdit>(p, "fileEdit")->text(), ""},
        {"palette Group", Child<QLineEdit>(p, "groupEdit")->text(), "1"},
        {"Palette", Child<QLineEdit>(p, "numberEdit")->text(), "1"},
        {"StartColor", Child<QLineEdit>(p, "startColorEdit")->text(), "0"},
        {"EndColor", Child<QLineEdit>(p, "endColorEdit")->text(), "255"},
        {"5 Bit", Child<QComboBox>(t, "compress5Combo")->currentText(), "lz5"},
        {"8 Bit", Child<QComboBox>(t, "compress8Combo")->currentText(), "rle8"},
        {"24 Bit", Child<QComboBox>(t, "compress24Combo")->currentText(), "none"},
        {"Character Sprite", Child<QLineEdit>(t, "characterFolderEdit")->text(), "/chars/hero/"},
    };
    for (const Check& c : checks) EXPECT_EQ(c.got, c.want) << c.what;
    for (QCheckBox* box :
         {Child<QCheckBox>(s, "ownPaletteCheck"), Child<QCheckBox>(s, "paletteLockCheck"),
          Child<QCheckBox>(s, "colorModeLockCheck"), Child<QCheckBox>(t, "decompressOnLoadCheck"),
          Child<QCheckBox>(t, "spriteDetectDuplicateCheck"),
          Child<QCheckBox>(t, "paletteDetectDuplicateCheck"),
          Child<QCheckBox>(t, "paletteDiscardDuplicateCheck"), Child<QCheckBox>(t, "autocropCheck"),
          Child<QCheckBox>(t, "reverseActPaletteCheck"),
          Child<QCheckBox>(t, "reversePngPaletteCheck")})
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    EXPECT_TRUE(Child<QLineEdit>(s, "paletteGroupEdit")->isEnabled());
    EXPECT_TRUE(Child<QComboBox>(s, "colorModeCombo")->isEnabled());
    // -1 means that no record is being edited, so the fields belong to none.
    EXPECT_EQ(s->editedSpriteIndex(), -1);
    EXPECT_EQ(p->editedPaletteIndex(), -1);
    EXPECT_FALSE(Child<QScrollBar>(s, "spriteScrollBar")->isEnabled());
    EXPECT_EQ(Child<QScrollBar>(s, "spriteScrollBar")->maximum(), 0);
    EXPECT_FALSE(Child<QScrollBar>(p, "paletteScrollBar")->isEnabled());
    EXPECT_EQ(s->spriteModel()->rowCount(), 0);
    EXPECT_EQ(p->paletteModel()->rowCount(), 0);
    EXPECT_EQ(store.GetSpriteCount(), 0);
    EXPECT_EQ(store.GetPaletteCount(), 0);
    // The next save asks for a name instead of overwriting the file last saved.
    EXPECT_EQ(form->currentProjectPath(), "");
    // An empty name cancels the save dialog. That the dialog appears at all shows that the old
    // path is no longer used.
    prompts.files = {QString()};
    Child<QAction>(form.get(), "saveProjectAction")->trigger();
    EXPECT_EQ(prompts.Last("dialog")->text, "projectSaveDialog");
}

TEST_F(OpenNewTest, NewCancelledOrItsSaveCancelledChangesNothing) {
    MakeCurrentProject();
    const std::string before = StoreBytes();
    prompts.answers = {Answer::Cancel};
    Child<QAction>(form.get(), "newAction")->trigger();
    EXPECT_EQ(StoreBytes(), before);
    // Yes commits the fields before the save dialog is cancelled, so the store's bytes may differ
    // from the copy taken above. The checks after this look at the row count and the typed 42
    // instead.
    prompts.answers = {Answer::Yes};
    prompts.files = {QString()};
    Child<QAction>(form.get(), "newAction")->trigger();
    EXPECT_EQ(form->sffTab()->spriteModel()->rowCount(), 2);
    EXPECT_EQ(Child<QLineEdit>(form->sffTab(), "axisXEdit")->text(), "42");
    // New with an empty store still asks.
    document.emptyProject();
    // The two questions asked earlier in this test are still recorded and would otherwise be in
    // the list compared below.
    prompts.shown.clear();
    prompts.answers = {Answer::No};
    Child<QAction>(form.get(), "newAction")->trigger();
    EXPECT_EQ(prompts.Kinds(), QStringList{"question:Save Current Project?"});
}
