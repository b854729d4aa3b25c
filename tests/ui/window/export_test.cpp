/*
 * Drives the export from the main window's menu, with scripted answers in place of the file
 * dialogs, and checks three results: the definition file on disk, the prompts that were shown and
 * the text of the output dialog. A test starts the window, fills the store through the document or
 * the widgets, queues paths in prompts.files and calls Export(). The definition is written first
 * and the tool runs on it afterwards, so a refused or failed write leaves dialogSeen false and its
 * reason in the prompts. The document, store, prompts and temporary folder come from
 * MainWindowTest and are shared by all steps of one test.
 */
#include <sys/stat.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <memory>

#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>
#include "export/definition_text.h"
#include "imaging/png_writer.h"
#include "model/velmora_data.h"
#include "ui/options/options_tab.h"
#include "ui/options/project_tab.h"
#include "ui/sprites/name_list_model.h"
#include "ui/sprites/sff_tab.h"
#include "ui/sprites/sprite_preview.h"
#include "ui/ui_test_support.h"
#include "ui/widgets/radio_group.h"
#include "ui/window/main_window.h"
#include "ui/window/output_dialog.h"
#include "ui/window/project_commands.h"

namespace {

// Both fields are overwritten by each Export(), so a test that exports more than once has to check
// them before the next run.
class ExportTest : public MainWindowTest {
protected:
    // Runs the export from the menu; what the output dialog showed is kept.
    void Export() {
        const ExportRun run = ExportFromTheMenu();
        dialogSeen = run.dialogSeen;
        outputShown = run.shown;
    }

    QString outputShown;
    bool dialogSeen = false;
};

}  // namespace

TEST_F(ExportTest, WritesTheDefinitionAndRunsTheToolInItsFolder) {
    Start();
    // No PNG is created here: the export needs only the name. The full path ends up split in the
    // definition, with the folder in input.dir and the bare stand0.png in the sprite line.
    AddSpriteTo(document, (dir.path() + "/chars/stand0.png").c_str());
    Child<QLineEdit>(form->projectTab(), "characterFolderEdit")
        ->setText(QString::fromStdString(dir.path() + "/chars/"));
    Child<QLineEdit>(form->optionsTab(), "toolPathEdit")->setText(StandinToolPath());
    std::filesystem::create_directories(dir.File("out"));
    // The name has no extension on purpose; the file is expected as out/hero.txt.
    prompts.files = {QString::fromStdString(dir.File("out/hero"))};
    Export();
    EXPECT_TRUE(dialogSeen);

    const std::string defFile = dir.File("out/hero.txt");
    const std::string bytes = ReadBytes(defFile);
    // This compares the file with text built from the same store, so it would also pass if the
    // builder itself were wrong. The two searches below pin the real content.
    EXPECT_EQ(bytes, std::string(BuildDefinitionText(store, "").FileBytes()));
    EXPECT_NE(bytes.find("input.dir = " + dir.path() + "/chars/\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n0,0,stand0.png,0,0\r\n"), std::string::npos);
    EXPECT_EQ(outputDialog->defFilePath(), defFile);
    EXPECT_EQ(outputDialog->toolPath(), StandinToolPath());
    // argc=2 is the program plus one argument, the full path of the definition. The tool has to
    // run in the definition's folder, and the size it reports equals the whole text, so the file
    // was complete before the tool started.
    EXPECT_EQ(outputShown,
              QString::fromStdString("argc=2\narg=" + defFile + "\ncwd=" + dir.File("out") +
                                     "\nsize=" + std::to_string(bytes.size()) + "\n"));
    const auto* dialog = prompts.Last("dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text, "definitionSaveDialog");

    // A second export offers the first name and replaces the file without a question.
    prompts.files = {QString::fromStdString(defFile)};
    Export();
    EXPECT_EQ(prompts.Last("dialog")->initialName, QString::fromStdString(defFile));
    // The prompts are not cleared between the two exports, so this covers both.
    EXPECT_EQ(prompts.Kinds().filter("question").size(), 0);
}

TEST_F(ExportTest, OutputNameFollowsTheSavedProject) {
    Start();
    // The answers are used in order: the save takes hero.velmp, then the export takes x.def. The
    // expected hero.sff therefore comes from the project's name and not from the definition's.
    prompts.files = {QString::fromStdString(dir.File("hero.velmp")),
                     QString::fromStdString(dir.File("x.def"))};
    ASSERT_EQ(form->commands().saveCurrentProject(true), 1);
    Child<QLineEdit>(form->optionsTab(), "toolPathEdit")->setText(StandinToolPath());
    Export();
    EXPECT_NE(ReadBytes(dir.File("x.def")).find("filename = hero.sff\n\r\n"), std::string::npos);
}

TEST_F(ExportTest, CancelWritesNothingButTheCommitStays) {
    Start();
    Child<QComboBox>(form->projectTab(), "compress8Combo")->setCurrentIndex(0);
    // A null string stands for a cancelled file dialog.
    prompts.files = {QString()};
    Export();
    EXPECT_FALSE(dialogSeen);
    // Counting the entries of the folder also catches a leftover temporary file, which a check for
    // one name would miss.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
    ProjectHeader h;
    store.CopyHeader(&h);
    EXPECT_EQ(h.compress8, 0);
}

TEST_F(ExportTest, EmptyToolPathIsReportedInTheDialog) {
    Start();
    prompts.files = {QString::fromStdString(dir.File("a.def"))};
    Export();
    EXPECT_TRUE(dialogSeen);
    // The definition stays on disk although the tool could not be started.
    EXPECT_TRUE(FileExists(dir.File("a.def")));
    EXPECT_EQ(outputShown, "Error - Can't run sprmake2.");
}

TEST_F(ExportTest, WriteFailureShowsTheErrorAndRunsNothing) {
    Start();
    Child<QLineEdit>(form->optionsTab(), "toolPathEdit")->setText(StandinToolPath());
    // A directory of the same name makes the creation fail even for root, which permission bits
    // would not do.
    std::filesystem::create_directory(dir.File("taken.def"));
    // A FIFO would have held the window for ever: it is refused at once.
    ASSERT_EQ(::mkfifo(dir.File("fifo.def").c_str(), 0600), 0);
    for (const char* name : {"taken.def", "fifo.def"}) {
        // Without this, Last("error") could return the message of the previous name.
        prompts.shown.clear();
        prompts.files = {QString::fromStdString(dir.File(name))};
        Export();
        EXPECT_FALSE(dialogSeen) << name;
        const auto* error = prompts.Last("error");
        ASSERT_NE(error, nullptr) << name;
        EXPECT_TRUE(error->text.startsWith(QStringLiteral("Cannot create file \"%1\": ")
                                               .arg(QString::fromStdString(dir.File(name)))))
            << error->text.toStdString();
    }
}

// The open project's own file is never replaced by the definition text, by whatever name the
// dialog gives it.
TEST_F(ExportTest, TheProjectFileItselfIsRefusedBeforeAnythingIsWritten) {
    Start();
    AddSpriteTo(document, "a.png");
    prompts.files = {QString::fromStdString(dir.File("hero.velmp"))};
    ASSERT_EQ(form->commands().saveCurrentProject(true), 1);
    const std::string saved = ReadBytes(dir.File("hero.velmp"));
    Child<QLineEdit>(form->optionsTab(), "toolPathEdit")->setText(StandinToolPath());
    // The links and the path through sub/.. reach the same file under other names, so comparing
    // path strings is not enough. A hard link cannot be resolved to the first name either; only
    // the identity of the file shows it.
    std::filesystem::create_symlink(dir.File("hero.velmp"), dir.File("link.def"));
    std::filesystem::create_hard_link(dir.File("hero.velmp"), dir.File("hard.def"));
    // The folder must exist, or the system could not resolve sub/../hero.velmp.
    std::filesystem::create_directory(dir.File("sub"));
    for (const std::string& name : {dir.File("hero.velmp"), dir.File("sub/../hero.velmp"),
                                    dir.File("link.def"), dir.File("hard.def")}) {
        SCOPED_TRACE(name);
        prompts.shown.clear();
        prompts.files = {QString::fromStdString(name)};
        Export();
        EXPECT_FALSE(dialogSeen);
        // Comparing the whole list proves that nothing else was shown. The message quotes the name
        // as it was given, not the resolved one.
        EXPECT_EQ(prompts.Kinds(),
                  (QStringList{"dialog:definitionSaveDialog",
                               QString::fromStdString("error:Cannot create file \"" + name +
                                                      "\": that is the project file itself")}));
        // Checked after every name, because merely opening the file for writing could have
        // truncated it through a link.
        EXPECT_EQ(ReadBytes(dir.File("hero.velmp")), saved);
    }
    // Another name in the same folder is written as always.
    prompts.shown.clear();
    prompts.files = {QString::fromStdString(dir.File("hero.def"))};
    Export();
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(FileExists(dir.File("hero.def")));
}

TEST_F(ExportTest, ALineBreakOrALongNameRefusesTheExportNamingTheRecord) {
    Start();
    Child<QLineEdit>(form->optionsTab(), "toolPathEdit")->setText(StandinToolPath());
    struct Case {
        std::string name;
        QString message;
    };
    // The first name would end its sprite line and start an [Output] section of its own in the
    // definition. The second is 3 + 300 + 4 = 307 bytes long, over the limit of 255.
    const Case cases[] = {
        {"a.png\n[Output]\nfilename = evil", "Sprite 1: the file name holds a line break."},
        {"/c/" + std::string(300, 'n') + ".png",
         "Sprite 1: the file name is longer than 255 bytes."},
    };
    for (const Case& c : cases) {
        // A new project for each case, since adoptProject takes ownership of it.
        auto opened = std::make_unique<Velmora_Data>();
        SpriteRecord r;
        std::memset(&r, 0, sizeof r);
        r.removeLast = 223;
        // A valid record goes first, so the bad one has index 1. "Sprite 1" in the message thus
        // counts from 0.
        ASSERT_EQ(opened->AddSprite(&r, "ok.png"), 1);
        ASSERT_EQ(opened->AddSprite(&r, c.name.c_str()), 1);
        document.adoptProject(std::move(opened), dir.File("p.velmp"));
        prompts.shown.clear();
        Export();
        EXPECT_FALSE(dialogSeen);
        EXPECT_EQ(prompts.Kinds(), QStringList{"information:" + c.message})
            << "refused before any dialog; nothing written";
    }
    EXPECT_FALSE(FileExists(dir.File("p.def")));
}

// A project made only through the window: the folder chosen, sprites added from the PNG
// list, axes set by dragging, saved and exported.
TEST_F(ExportTest, AProjectMadeThroughTheWindowExportsWhatItShows) {
    Start();
    // The drags below are mouse events on the preview, so the window has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const std::string chars = dir.File("chars/");
    std::filesystem::create_directories(chars);
    for (const char* name : {"idle.png", "walk.png"}) {
        WriteSolidRgbPng(chars + name, 30, 50, 90, 90, 90);
    }
    SffTab* tab = ListCharacterFolderAddingOnDoubleClick(chars + "idle.png");
    SpritePreview* preview = form->preview();

    auto doubleClick = [&](int row) { DoubleClickRow(Child<QListView>(tab, "pngList"), row); };
    auto drag = [&](int dx, int dy) { DragSpriteBy(tab, preview, dx, dy); };
    doubleClick(0);
    drag(-15, -40);  // axis (15, 40)
    // The second sprite starts with the axis of the first, (15, 40). Dragging the picture moves
    // the axis the other way, so a drag by (3, 2) gives (15 - 3, 40 - 2) = (12, 38).
    doubleClick(1);
    drag(3, 2);  // axis (12, 38)
    // The first double-click found the File field empty, as Add Sprite would.
    EXPECT_EQ(prompts.Kinds().filter("information"),
              QStringList{"information:PNG File is not exist."})
        << prompts.Kinds().join("|").toStdString();

    prompts.files = {QString::fromStdString(dir.File("hero.velmp"))};
    Child<QAction>(form.get(), "saveProjectAction")->trigger();
    Child<QLineEdit>(form->optionsTab(), "toolPathEdit")->setText(StandinToolPath());
    prompts.files = {QString::fromStdString(dir.File("hero.def"))};
    Export();
    ASSERT_TRUE(dialogSeen);

    const std::string def = ReadBytes(dir.File("hero.def"));
    // The line breaks on both sides make the search match a whole line, not a part of a longer
    // one.
    EXPECT_NE(def.find("\r\n0,0,idle.png,15,40\r\n"), std::string::npos) << def;
    EXPECT_NE(def.find("\r\n0,1,walk.png,12,38\r\n"), std::string::npos) << def;
    // Read into a separate store, so the checks see what the file holds and not what the window
    // still has in memory.
    Velmora_Data saved;
    ASSERT_EQ(saved.ReadProject(dir.File("hero.velmp").c_str()), 1);
    ASSERT_EQ(saved.GetSpriteCount(), 2);
    SpriteRecord r;
    saved.GetSprite(1, &r);
    EXPECT_EQ(r.axisX, 12);
    EXPECT_EQ(r.axisY, 38);
    // The second sprite got the next image number in group 0, which agrees with the 0,1 of its
    // definition line.
    EXPECT_EQ(r.image, 1);
}
