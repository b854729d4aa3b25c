// "&Import SFF..." through the menu, by outcome: the questions, the progress dialog's Cancel,
// and the imported project shown as Open shows one.

#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "model/velmora_data.h"
#include "sff/format/sff_writer.h"
#include "sff/format/sprite_codecs.h"
#include "ui/options/project_tab.h"
#include "ui/palettes/palette_tab.h"
#include "ui/sprites/sff_tab.h"
#include "ui/sprites/sprite_list_model.h"
#include "ui/ui_test_support.h"
#include "ui/window/main_window.h"
#include "ui/window/project_commands.h"

namespace {

using Answer = Prompts::Answer;
using Bytes = std::vector<uint8_t>;

// A sprite file of count sprites (the second linked to the first) of w x h pixels over one
// 32-colour palette 1,1, stored LZ5.
void WriteSpriteFile(const std::string& path, int count, uint16_t w, uint16_t h) {
    // The nodes carry an index into this one palette by default, so the whole file shares its 32
    // colours and a sprite needs none of its own.
    SffContent content;
    Bytes colours;
    // Each entry is four bytes and its first one climbs in steps of 8, from 0 to 8 * 31 = 248,
    // which still fits a byte.
    for (int i = 0; i < 32; ++i)
        colours.insert(colours.end(), {static_cast<uint8_t>(8 * i), 40, 90, 0});
    content.AddPalette({1, 1, 32}, colours);
    uint32_t seed = 7;
    // Ten sprites go into a group, so sprite 2 becomes [0,2] and sprite 2999 becomes [299,9]; no
    // two share a pair. The x axis is i - 5, which gives sprite 0 the -5 that ImportByOutcome
    // looks for.
    for (int i = 0; i < count; ++i) {
        SffSpriteNode s;
        s.group = static_cast<int16_t>(i / 10);
        s.number = static_cast<int16_t>(i % 10);
        s.width = w;
        s.height = h;
        s.axisX = static_cast<int16_t>(i - 5);
        s.axisY = 30;
        s.depth = 5;
        // The second sprite has length 0 and no data, which makes it a link. It must leave the
        // loop here, before pixels are made and encoded for it.
        if (i == 1) {
            s.length = 0;
            content.AddSprite(s, {});
            continue;
        }
        std::vector<uint8_t> pixels(std::size_t{w} * h);
        // A fixed seed gives the same noise in each run. The unsigned product wraps without harm,
        // the shift takes the better mixed upper bits, and the remainder keeps each pixel within
        // the palette's indexes 0 to 31.
        for (uint8_t& p : pixels) {
            seed = seed * 1103515245u + 12345u;
            p = static_cast<uint8_t>((seed >> 16) % 32);
        }
        s.format = kSffLz5;
        // AddSprite is called first and returns the index of the new sprite; its empty data entry
        // is then filled by the encoder. The format has to be set before that call, since the node
        // is handed over there.
        EncodeSpriteData(kSffLz5, pixels.data(), pixels.size(),
                         &content.spriteData[content.AddSprite(s, {})]);
    }
    std::string error;
    ASSERT_TRUE(WriteSffFile(path, &content, nullptr, &error)) << error;
}

// Gives each test a started window and a small valid file, kfm.sff, with three sprites of 4 x 3
// pixels, the second of them a link.
class ImportTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        WriteSpriteFile(dir.File("kfm.sff"), 3, 4, 3);
        Start();
    }

    // The window's own project: one sprite and one palette.
    void MakeCurrentProject() {
        // Both records are added through the tabs, as a user would do it. The recorded prompts are
        // cleared afterwards, so that a test sees only those of the command it triggers.
        form->sffTab()->addSpriteFromFields();
        form->paletteTab()->addPaletteFromFields();
        prompts.shown.clear();
    }
};

}  // namespace

TEST_F(ImportTest, ImportByOutcome) {
    WriteBytes(dir.File("text.sff"), "not a sprite file");
    const QString sff = QString::fromStdString(dir.File("kfm.sff"));
    const QString folder = QString::fromStdString(dir.File("kfm"));
    const QString kSave = "question:Save Current Project?";
    const QString kSffDialog = "dialog:sffImportDialog";
    const QString kFolderDialog = "dialog:importFolderDialog";
    struct Case {
        const char* what;
        bool filled;  // the window holds a project of its own
        // Queued for the questions in the order they come. Both queues must be empty at the end of
        // a row, so a step that was skipped shows up as a leftover entry.
        std::deque<Answer> answers;
        std::deque<QString> files;  // empty string: that dialog is cancelled
        QStringList shown;
        bool imports;
    };
    const Case cases[] = {
        {"question cancelled", true, {Answer::Cancel}, {}, {kSave}, false},
        {"Yes, save dialog cancelled",
         true,
         {Answer::Yes},
         {""},
         {kSave, "dialog:projectSaveDialog"},
         false},
        {"sprite file dialog cancelled", true, {Answer::No}, {""}, {kSave, kSffDialog}, false},
        {"folder dialog cancelled",
         true,
         {Answer::No},
         {sff, ""},
         {kSave, kSffDialog, kFolderDialog},
         false},
        // Said at once, before a folder is asked for.
        {"no sprite file",
         true,
         {Answer::No},
         {QString::fromStdString(dir.File("text.sff"))},
         {kSave, kSffDialog,
          "information:The sprite file cannot be imported.\n\n" +
              QString::fromStdString(dir.File("text.sff")) +
              ": not an SFF file\n\nChoose an SFF file of version 1.01, 2.00 or 2.01 whose "
              "sprites are 8-bit indexed."},
         false},
        {"imported after No",
         true,
         {Answer::No},
         {sff, folder},
         {kSave, kSffDialog, kFolderDialog},
         true},
        {"imported without a question",
         false,
         {},
         {sff, folder},
         {kSffDialog, kFolderDialog},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row "imported after No" leaves a filled kfm folder behind. Without this removal the
        // last row would meet a folder that is not empty and get a further question.
        ASSERT_EQ(std::system(("rm -rf '" + dir.File("kfm") + "'").c_str()), 0);
        // Each row gets a new window over an emptied document. Otherwise the project imported by
        // one row would still be open in the next, and "imported without a question" would be
        // asked about saving.
        outputDialog.reset();
        form.reset();
        document.emptyProject();
        Start();
        if (c.filled) MakeCurrentProject();
        auto* tabs = Child<QTabWidget>(form.get(), "tabWidget");
        // Starting on the project tab makes both outcomes visible: a finished import brings the
        // SFF tab to the front, a cancelled one leaves this tab where it is.
        tabs->setCurrentWidget(form->projectTab());
        // Taken after MakeCurrentProject, so the comparison covers the user's own sprite and
        // palette and not just an empty store.
        const std::string storeBefore = StoreBytes();
        prompts.shown.clear();
        prompts.answers = c.answers;
        prompts.files = c.files;
        Child<QAction>(form.get(), "importSffAction")->trigger();
        EXPECT_EQ(prompts.Kinds(), c.shown);
        EXPECT_TRUE(prompts.answers.empty());
        EXPECT_TRUE(prompts.files.empty());
        if (!c.imports) {
            EXPECT_EQ(form->currentProjectPath(), "");
            EXPECT_EQ(StoreBytes(), storeBefore);
            EXPECT_FALSE(FileExists(dir.File("kfm")));
            EXPECT_EQ(tabs->currentWidget(), form->projectTab());
            continue;
        }
        // Shown as Open shows a project, with the SFF tab in front at sprite 0.
        EXPECT_EQ(form->currentProjectPath(), dir.File("kfm/kfm.velmp"));
        // The linked sprite [0,1] has no picture of its own and names the file of the first,
        // 0-0.png; the third gets 0-2.png after its group and number.
        EXPECT_EQ(SpriteLines(), (QStringList{"[0,0] 0-0.png", "[0,1] 0-0.png", "[0,2] 0-2.png"}));
        EXPECT_EQ(tabs->currentWidget(), form->sffTab());
        EXPECT_EQ(form->sffTab()->editedSpriteIndex(), 0);
        EXPECT_EQ(Child<QLineEdit>(form->sffTab(), "axisXEdit")->text(), "-5");
        EXPECT_EQ(Child<QLineEdit>(form->sffTab(), "axisYEdit")->text(), "30");
        EXPECT_EQ(Child<QLineEdit>(form->paletteTab(), "numberEdit")->text(), "1");
        EXPECT_EQ(Child<QComboBox>(form->projectTab(), "compress5Combo")->currentText(), "lz5");
        EXPECT_EQ(Child<QLineEdit>(form->projectTab(), "characterFolderEdit")->text(),
                  QString::fromStdString(dir.File("kfm/")));
        EXPECT_TRUE(FileExists(dir.File("kfm/pal-1-1.act")));
    }
}

// A folder with files of its own: the window offers a new folder in it, named after the sprite
// file; No leaves everything as it was.
TEST_F(ImportTest, AFolderThatIsNotEmptyOffersAFolderInIt) {
    const std::string full = dir.File("work");
    ASSERT_EQ(std::system(("mkdir -p '" + full + "'").c_str()), 0);
    WriteBytes(full + "/notes.txt", "mine");
    const QString question = "question:The folder " + QString::fromStdString(full) +
                             " is not empty.\n\nImport into a new folder " +
                             QString::fromStdString(full + "/kfm") + " inside it?";
    // No comes first because it leaves the window without a project. The second round therefore
    // starts like the first, again without a question about saving.
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        prompts.shown.clear();
        prompts.answers = {answer};
        prompts.files = {QString::fromStdString(dir.File("kfm.sff")), QString::fromStdString(full)};
        Child<QAction>(form.get(), "importSffAction")->trigger();
        EXPECT_EQ(prompts.Kinds(),
                  (QStringList{"dialog:sffImportDialog", "dialog:importFolderDialog", question}));
        EXPECT_EQ(FileExists(full + "/kfm/kfm.velmp"), answer == Answer::Yes);
        EXPECT_EQ(ReadBytes(full + "/notes.txt"), "mine");
    }
    EXPECT_EQ(form->currentProjectPath(), full + "/kfm/kfm.velmp");
}

// Cancel in the progress dialog: the import stops and leaves nothing; the window's project
// stays, and so does the window, which cannot close while the import runs.
TEST_F(ImportTest, CancelInTheProgressDialogLeavesNothing) {
    // Of the 3000 sprites 2999 carry 4096 pixels each, about 12 million in all, so that the import
    // lasts long enough for the timer to find the dialog.
    WriteSpriteFile(dir.File("big.sff"), 3000, 64, 64);
    MakeCurrentProject();
    const std::string storeBefore = StoreBytes();
    // With no delay the progress dialog appears at once, however fast the machine is.
    form->commands().setImportProgressDelay(0);
    prompts.answers = {Answer::No};
    prompts.files = {QString::fromStdString(dir.File("big.sff")),
                     QString::fromStdString(dir.File("big"))};
    bool clicked = false;
    QTimer watch;
    // This runs inside trigger() below, whenever the import lets events through. The ASSERT_ in it
    // leaves only the lambda, and clicked keeps later ticks from repeating the checks.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(w);
            if (clicked || !progress || !progress->isVisible()) continue;
            auto* cancel = progress->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text(), "Cancel");
            EXPECT_EQ(progress->labelText(), "Importing big.sff...");
            // The window stays while the import runs, without a question.
            EXPECT_FALSE(form->close());
            EXPECT_TRUE(form->isVisible());
            QTest::mouseClick(cancel, Qt::LeftButton);
            clicked = true;
            // Heard at once: the dialog stays, says so and takes no second click.
            EXPECT_TRUE(progress->isVisible());
            EXPECT_EQ(progress->labelText(), QStringLiteral("Cancelling\u2026"));
            EXPECT_FALSE(cancel->isEnabled());
        }
    });
    // Has to start before the trigger, which does not return until the import has ended.
    watch.start(5);
    Child<QAction>(form.get(), "importSffAction")->trigger();
    watch.stop();
    // Shows that the checks in the timer ran at all; they would pass unnoticed if the dialog had
    // never been found.
    EXPECT_TRUE(clicked);
    EXPECT_EQ(prompts.Kinds(),
              (QStringList{"question:Save Current Project?", "dialog:sffImportDialog",
                           "dialog:importFolderDialog"}));
    EXPECT_FALSE(FileExists(dir.File("big")));
    EXPECT_EQ(form->currentProjectPath(), "");
    EXPECT_EQ(StoreBytes(), storeBefore);
}
