/*
 * Drives the main window through its menus, close requests and child widgets, and checks what the
 * user would see. The fixture's prompts play the user: a test queues answers and file names before
 * it triggers an action, then reads the recorded questions and messages, which add up until they
 * are cleared. The QtPrompts tests need no main window; they check how filters are translated and
 * operate a real QFileDialog from a timer that fires inside its modal loop. The last two tests
 * close and destroy the window while work runs on other threads, and compare thread counts read
 * from /proc before and after.
 */
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollArea>
#include <QSet>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "imaging/png_writer.h"
#include "model/velmora_data.h"
#include "ui/air/air_tab.h"
#include "ui/options/project_tab.h"
#include "ui/sprites/sff_tab.h"
#include "ui/sprites/sprite_preview.h"
#include "ui/ui_test_support.h"
#include "ui/window/application_identity.h"
#include "ui/window/check_dialog.h"
#include "ui/window/main_window.h"
#include "ui/window/qt_prompts.h"
#include "version.h"

namespace {

// Finds an item by exact text, ampersands included, so "&File" matches and "File" does not. Only
// the direct items of a menu are searched, not those of submenus. The result is null when nothing
// matches, which callers must check or rely on the item being there.
QAction* MenuItem(MainWindow& form, const QString& menuTitle, const QString& caption) {
    for (QAction* menu : form.menuBar()->actions()) {
        if (menu->text() != menuTitle || !menu->menu()) continue;
        for (QAction* item : menu->menu()->actions())
            if (item->text() == caption) return item;
    }
    return nullptr;
}

}  // namespace

TEST_F(MainWindowTest, StartUpState) {
    Start();
    EXPECT_EQ(form->windowTitle(), "Harvend Velmora");
    EXPECT_EQ(QCoreApplication::applicationName(), "Harvend Velmora v" VELMORA_VERSION_SHORT);
    EXPECT_EQ(form->size(), FirstStartSize(form.get()));
    ASSERT_EQ(Child<QTabWidget>(form.get(), "tabWidget")->count(), 5);
    QStringList tabs;
    for (int i = 0; i < Child<QTabWidget>(form.get(), "tabWidget")->count(); ++i)
        tabs << Child<QTabWidget>(form.get(), "tabWidget")->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Project", "SFF", "Palette", "AIR", "[ Options ]"}));
    EXPECT_EQ(Child<QTabWidget>(form.get(), "tabWidget")->currentWidget(), form->projectTab());
    EXPECT_EQ(Child<QComboBox>(form->projectTab(), "compress5Combo")->currentText(), "lz5");
    EXPECT_EQ(Child<QComboBox>(form->projectTab(), "compress8Combo")->currentText(), "rle8");
    EXPECT_EQ(Child<QComboBox>(form->projectTab(), "compress24Combo")->currentText(), "none");
    EXPECT_EQ(Child<QComboBox>(form->sffTab(), "colorModeCombo")->currentText(),
              "5bit (use 224-255)");
    // The tabs at their usual 385 pixels, or what the lists need at this font; the preview
    // keeps 300 in a window grown for them.
    const int tabsWidth = Child<QTabWidget>(form.get(), "tabWidget")->width();
    // If the lists need 360 pixels the tabs stay at 385; if they need 420 the tabs get 420. The
    // preview's width is checked only in the second case, where the window had to grow.
    EXPECT_EQ(tabsWidth,
              std::max(385, Child<QTabWidget>(form.get(), "tabWidget")->minimumSizeHint().width()));
    if (tabsWidth > 385) {
        EXPECT_EQ(Child<QScrollArea>(form.get(), "previewArea")->width(), 300);
    }
    EXPECT_EQ(Child<QSplitter>(form.get(), "splitter")->handleWidth(), 3);
    EXPECT_EQ(Child<QSplitter>(form.get(), "splitter")->widget(1),
              Child<QScrollArea>(form.get(), "previewArea"));
    EXPECT_EQ(Child<QLabel>(form->airTab(), "airFileLabel")->text(), "No AIR file is open.");
    // Both sides are made canonical because a temporary folder can be reached through a symbolic
    // link, and the plain paths would then differ for the same folder.
    EXPECT_EQ(QDir(QString::fromStdString(form->startupFolder())).canonicalPath(),
              QDir(QString::fromStdString(dir.path())).canonicalPath());
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(MainWindowTest, TheProgramShowsItsIconAndNamesItsDesktopEntry) {
    // Called before Start, so that the window is created with the identity in place. The last
    // check of this test shows that the application name is still the one StartUpState expects.
    SetApplicationIdentity(*qApp);
    Start();
    EXPECT_EQ(QGuiApplication::desktopFileName(), "io.harvend.Velmora");
    const QList<QSize> sizes = form->windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(256, 256)));
    EXPECT_FALSE(form->windowIcon().pixmap(48, 48).isNull());
    // Each size shows its own picture; a size between two is the larger one scaled down, a
    // size above the largest the largest.
    const QIcon icon = form->windowIcon();
    for (const int side : {16, 32, 48, 64, 128, 256}) {
        const QImage own(QStringLiteral(":/icons/%1.png").arg(side));
        // A picture missing from the resources loads as a null image of size 0 x 0. Stopping here
        // gives a clear failure before the pixels are compared.
        ASSERT_EQ(own.size(), QSize(side, side));
        // Both through a pixmap: its premultiplied pixels round faint colours by one on some
        // processors, the same way for both.
        EXPECT_EQ(icon.pixmap(side, side).toImage(), QPixmap::fromImage(own).toImage()) << side;
    }
    // 20 lies between 16 and 32, so the 32 pixel picture is scaled down to 20. For 300 there is
    // nothing larger to scale from, and QIcon does not enlarge: the result stays at 256.
    EXPECT_EQ(icon.pixmap(20, 20).size(), QSize(20, 20));
    EXPECT_EQ(icon.pixmap(300, 300).size(), QSize(256, 256));
    EXPECT_EQ(QCoreApplication::applicationName(), "Harvend Velmora v" VELMORA_VERSION_SHORT);
}

TEST_F(MainWindowTest, MenuItemsCaptionsAndShortcuts) {
    Start();
    struct Item {
        const char* menu;
        const char* caption;
        QKeySequence shortcut;
    };
    // An empty QKeySequence is an expectation too: the item must have no shortcut, so one added by
    // accident fails the comparison.
    const Item items[] = {
        {"&File", "&New", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"&File", "&Open Project...", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"&File", "&Save Project...", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"&File", "Save Project &As...", QKeySequence()},
        {"&File", "&Check Project...", QKeySequence()},
        {"&File", "&Export to SFF", QKeySequence()},
        {"&File", "E&xit", QKeySequence(Qt::ALT | Qt::Key_F4)},
        {"Help", "&Version Info...", QKeySequence()},
    };
    for (const Item& item : items) {
        QAction* action = MenuItem(*form, item.menu, item.caption);
        ASSERT_NE(action, nullptr) << item.caption;
        EXPECT_EQ(action->shortcut(), item.shortcut) << item.caption;
    }
    // The separators in File, in their places; the AIR file's items after the project's.
    QStringList file;
    // Separators are written as "-" to put their places into the same comparison as the captions.
    // A submenu such as "Open &Recent" appears once, by its own caption.
    for (QAction* a : form->menuBar()->actions().first()->menu()->actions())
        file << (a->isSeparator() ? QString("-") : a->text());
    EXPECT_EQ(file, (QStringList{"&New", "-", "&Open Project...", "Open &Recent", "&Import SFF...",
                                 "&Save Project...", "Save Project &As...", "-", "Ne&w AIR",
                                 "O&pen AIR...", "Sa&ve AIR", "Save AIR As...",
                                 "Export Animation as GIF...", "-", "&Check Project...",
                                 "&Export to SFF", "-", "E&xit"}));
    // No two items of File share a mnemonic.
    QSet<QChar> keys;
    // The letter after the ampersand is compared in lower case, as the keyboard does not tell the
    // two apart: "Save Project &As..." takes a, "Sa&ve AIR" takes v. Captions without an ampersand
    // give -1 and are passed over. The test for a clash has to come before the insert, or each key
    // would clash with itself.
    for (const QString& caption : file) {
        const int amp = caption.indexOf('&');
        if (amp >= 0)
            EXPECT_FALSE(keys.contains(caption[amp + 1].toLower())) << caption.toStdString();
        if (amp >= 0) keys.insert(caption[amp + 1].toLower());
    }
}

TEST_F(MainWindowTest, VersionBox) {
    Start();
    MenuItem(*form, "Help", "&Version Info...")->trigger();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].kind, "information");
    QStringList lines = prompts.shown[0].text.split('\n');
    // Guards the indexes 0 to 3 read below. Of the fourth line only its presence is checked, not
    // its wording.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "Harvend Velmora");
    EXPECT_EQ(lines[1], "Version " VELMORA_VERSION);
    EXPECT_EQ(lines[2], "");
    EXPECT_FALSE(lines[3].isEmpty());
}

TEST_F(MainWindowTest, ExitAndWindowCloseBothPassTheCloseQuery) {
    Start();
    // The added sprite gives the project something to save, and so closing has a question to ask.
    AddSpriteTo(document, "a.png");
    // Exit: the question comes, Cancel keeps the window.
    prompts.answers = {Prompts::Answer::Cancel};
    MenuItem(*form, "&File", "E&xit")->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(prompts.Kinds(), QStringList{"question:Save Project?"});
    // A close request from the window system takes the same way.
    prompts.answers = {Prompts::Answer::Cancel};
    EXPECT_FALSE(RequestClose());
    EXPECT_TRUE(form->isVisible());
    // The list is not cleared between the steps, so the count grows by one for each way of
    // closing: 1 after Exit, 2 here and 3 after Alt+F4. A way that asked twice, or not at all,
    // would break it.
    EXPECT_EQ(prompts.shown.size(), 2u);
    // Alt+F4 reaches the same item.
    form->activateWindow();
    // Qt delivers a shortcut only to the active window. Without the wait the key press could
    // arrive too early and be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    prompts.answers = {Prompts::Answer::No};
    QTest::keyClick(form.get(), Qt::Key_F4, Qt::AltModifier);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(prompts.shown.size(), 3u);
}

TEST_F(MainWindowTest, FileDialogsKeepTheirFiltersAndLastName) {
    Start();
    struct Expect {
        FileDialog* dialog;
        const char* filter;
        const char* ext;
        bool overwrite;
        const char* title;
    };
    const Expect expected[] = {
        {&form->fileDialogs().sprite, "png file (*.png)|*.png|all files (*.*)|*.*", "", false, ""},
        {&form->fileDialogs().projectSave, "Velmora Project (*.velmp)|*.velmp", "velmp", true, ""},
        {&form->fileDialogs().folderChoice, "All files (*.*)|*.*", "", false,
         "Select any file in character sprite."},
        {&form->fileDialogs().palette, "applied file(*.png, *.pcx, *.act)|*.png;*.pcx;*.act", "",
         false, ""},
        {&form->fileDialogs().projectOpen, "Velmora Project (*.velmp)|*.velmp", "", false, ""},
        {&form->fileDialogs().definitionSave, "def file|*.def|txt file|*.txt|all files|*.*", "txt",
         false, ""},
        {&form->fileDialogs().tool, "Sprmake2.exe|sprmake2.exe|exe files|*.exe|all files|*.*", "",
         false, ""},
        {&form->fileDialogs().sffImport, "SFF file (*.sff)|*.sff|all files (*.*)|*.*", "", false,
         "Import SFF"},
        {&form->fileDialogs().importFolder, "", "", false,
         "Folder for the imported project (empty or new)"},
    };
    // Compares the setups only; no dialog is shown here. The filters are in the
    // "description|pattern" form that QtPrompts::NameFilters turns into Qt's.
    for (const Expect& e : expected) {
        EXPECT_EQ(e.dialog->setup().filter, e.filter);
        EXPECT_EQ(e.dialog->setup().defaultExtension, e.ext);
        EXPECT_EQ(e.dialog->setup().askBeforeOverwrite, e.overwrite);
        EXPECT_EQ(e.dialog->setup().title, e.title);
    }

    // A chosen file moves the working directory to its folder; startupFolder stays.
    const std::string start = form->startupFolder();
    // The folder must exist, since the working directory cannot move to one that does not.
    std::filesystem::create_directories(dir.File("elsewhere"));
    const QString chosen = QString::fromStdString(dir.File("elsewhere/tool"));
    // Two runs are queued: the first chooses a name, the second gets an empty string, which stands
    // for Cancel.
    prompts.files = {chosen, QString()};
    // The chosen name "tool" has no extension, and this dialog's default is "txt", so "tool.txt"
    // is returned. That full name is also what the next run offers and what lastName() keeps after
    // the cancel.
    EXPECT_EQ(form->fileDialogs().definitionSave.Run(prompts), chosen + ".txt")
        << "default extension added";
    EXPECT_EQ(QDir::currentPath(), QString::fromStdString(dir.File("elsewhere")));
    EXPECT_EQ(form->startupFolder(), start);
    // The next showing offers the name chosen last; a cancel changes nothing.
    EXPECT_EQ(form->fileDialogs().definitionSave.Run(prompts), QString());
    EXPECT_EQ(prompts.shown.back().initialName, chosen + ".txt");
    EXPECT_EQ(form->fileDialogs().definitionSave.lastName(), chosen + ".txt");
    EXPECT_EQ(QDir::currentPath(), QString::fromStdString(dir.File("elsewhere")));
}

TEST(QtPrompts, FiltersBecomeQtNameFilters) {
    // Each letter becomes a pair such as [pP], so that names match in either case on a file system
    // that tells them apart. The pattern *.* becomes a plain *, because *.* would leave out names
    // without a dot.
    EXPECT_EQ(QtPrompts::NameFilters("png file (*.png)|*.png|all files (*.*)|*.*"),
              (QStringList{"png file (*.png) (*.[pP][nN][gG])", "all files (*.*) (*)"}));
    EXPECT_EQ(QtPrompts::NameFilters("applied file(*.png, *.pcx, *.act)|*.png;*.pcx;*.act"),
              QStringList{"applied file(*.png, *.pcx, *.act) "
                          "(*.[pP][nN][gG] *.[pP][cC][xX] *.[aA][cC][tT])"});
    // A fixed program name gets a second pattern without ".exe", under which the tool can be found
    // where programs have no extension. The wildcard *.exe gets no such partner.
    EXPECT_EQ(QtPrompts::NameFilters("Sprmake2.exe|sprmake2.exe|exe files|*.exe|all files|*.*"),
              (QStringList{"Sprmake2.exe ([sS][pP][rR][mM][aA][kK][eE]2.[eE][xX][eE] "
                           "[sS][pP][rR][mM][aA][kK][eE]2)",
                           "exe files (*.[eE][xX][eE])", "all files (*)"}));
}

// The folder dialog lists folders only, offers to make a new one and gives the folder chosen.
TEST(QtPrompts, TheFolderDialogChoosesAFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("chars/kfm"));
    WriteBytes(dir.File("chars/a.png"), "x");
    FileDialogs dialogs;
    QtPrompts prompts;
    bool seen = false;
    // Set up before RunFileDialog, which blocks until the dialog closes; the timer then fires in
    // the dialog's own event loop. The flag seen proves that the lambda ran, as its checks would
    // otherwise be missing without notice.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
        EXPECT_EQ(dialog->windowTitle(), "Folder for the imported project (empty or new)");
        EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(dir.File("chars")));
        // These object names belong to the widgets inside Qt's own file dialog, so the test works
        // only while that one is shown and not the desktop's.
        auto* newFolder = dialog->findChild<QToolButton*>(QStringLiteral("newFolderButton"));
        ASSERT_NE(newFolder, nullptr);
        EXPECT_TRUE(newFolder->isEnabled());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // The short name is resolved against the folder the dialog was opened in, so "kfm" comes
        // back as the full path of chars/kfm.
        name->setText(QStringLiteral("kfm"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_EQ(prompts.RunFileDialog(dialogs.importFolder.setup(),
                                    QString::fromStdString(dir.File("chars"))),
              QString::fromStdString(dir.File("chars/kfm")));
    EXPECT_TRUE(seen);
    // The name of a folder that does not exist yet is taken as typed: the import makes it.
    seen = false;
    // A single-shot timer is used up after one dialog, so the second run needs one of its own, and
    // seen is reset for it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("villain"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_EQ(prompts.RunFileDialog(dialogs.importFolder.setup(),
                                    QString::fromStdString(dir.File("chars"))),
              QString::fromStdString(dir.File("chars/villain")));
    EXPECT_TRUE(seen);
    EXPECT_FALSE(FileExists(dir.File("chars/villain"))) << "made by the import, not the dialog";
}

// What each of the window's filters lists in a folder, matched as Qt's dialogs match.
TEST(QtPrompts, FiltersListWhatTheirDescriptionsPromise) {
    TempDir dir;
    for (const char* name : {"HERO.PNG", "b.png", "c.Pcx", "d.act", "sprmake2", "Sprmake2.EXE",
                             "tool.exe", "noext", "x.txt", "y.DEF", "z.velmp"})
        WriteBytes(dir.File(name), "x");
    // Applies the first filter of the translated list to the folder. The search for the last
    // parenthesis skips those in the description: from "png file (*.png) (*.[pP][nN][gG])" only
    // the final group is taken. The length, size - open - 2, drops its closing parenthesis as
    // well, and the rest is split at the spaces.
    auto listed = [&](const QString& filter) {
        const QString qtFilter = QtPrompts::NameFilters(filter).first();
        const qsizetype open = qtFilter.lastIndexOf('(');
        const QStringList patterns = qtFilter.mid(open + 1, qtFilter.size() - open - 2).split(' ');
        QStringList names =
            QDir(QString::fromStdString(dir.path())).entryList(patterns, QDir::Files);
        // The sort puts capitals before small letters, which is why "HERO.PNG" is expected ahead
        // of "b.png" and "Sprmake2.EXE" ahead of "sprmake2".
        names.sort();
        return names;
    };
    EXPECT_EQ(listed("png file (*.png)|*.png"), (QStringList{"HERO.PNG", "b.png"}));
    EXPECT_EQ(listed("all files (*.*)|*.*").size(), 11) << "names without a dot too";
    EXPECT_EQ(listed("applied file(*.png, *.pcx, *.act)|*.png;*.pcx;*.act"),
              (QStringList{"HERO.PNG", "b.png", "c.Pcx", "d.act"}));
    // Each name is matched by a different pattern: "Sprmake2.EXE" by the one with the extension,
    // "sprmake2" by the one without.
    EXPECT_EQ(listed("Sprmake2.exe|sprmake2.exe"), (QStringList{"Sprmake2.EXE", "sprmake2"}));
    EXPECT_EQ(listed("exe files|*.exe"), (QStringList{"Sprmake2.EXE", "tool.exe"}));
    EXPECT_EQ(listed("def file|*.def"), QStringList{"y.DEF"});
    EXPECT_EQ(listed("Velmora Project (*.velmp)|*.velmp"), QStringList{"z.velmp"});
}

TEST_F(MainWindowTest, AnErrorEscapingACommandIsShownAndTheProgramGoesOn) {
    Start();
    // RunGuarded has to catch the exception itself, or it would end the test. The text shown is
    // exactly the one the exception carries.
    RunGuarded(prompts, [] { throw std::runtime_error("'abc' is not a valid integer value"); });
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].kind, "error");
    EXPECT_EQ(prompts.shown[0].text, "'abc' is not a valid integer value");
    EXPECT_TRUE(form->isVisible());
}

namespace {

// The threads this process has now.
int ThreadCount() {
    // Linux gives the count in a line such as "Threads:" followed by a tab and the number. The
    // label is 8 characters long, so substr(8) starts at the tab, which stoi skips. The result is
    // -1 if the file or the line cannot be read.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}

}  // namespace

// The window closed while work runs on other threads, and destroyed as the program ends
// it: the work stops, its threads end, and nothing arrives afterwards.
TEST_F(MainWindowTest, ClosingTheWindowDuringACheckEndsTheCheck) {
    Start();
    // Enough sprites, each naming a file that is not there, that the check is under way.
    auto project = std::make_unique<Velmora_Data>();
    SpriteRecord s;
    std::memset(&s, 0, sizeof s);
    // The image number is an int16_t, which ends at 32767; the 30000 sprites use 0 to 29999 and so
    // each keeps a number of its own.
    for (int i = 0; i < 30000; ++i) {
        s.image = static_cast<int16_t>(i);
        const std::string name = dir.File("gone/" + std::to_string(i) + ".png");
        ASSERT_EQ(project->AddSprite(&s, name.c_str()), 1);
    }
    document.adoptProject(std::move(project), "");
    // Counted just before the check starts, so threads that Qt or the platform already run are
    // part of the figure.
    const int before = ThreadCount();
    form->findChild<QAction*>("checkProjectAction")->trigger();
    ASSERT_NE(form->checkDialog(), nullptr);
    // The check must still be running at this point; closing the window after it had finished
    // would prove nothing about stopping it.
    ASSERT_TRUE(form->checkDialog()->isRunning());
    prompts.answers = {Prompts::Answer::No};  // "Save Project?": the project was opened
    EXPECT_TRUE(RequestClose());
    DestroyWindow();
    // At most as many as before, not exactly as many, since a thread that was already there may
    // have ended in the meantime.
    EXPECT_LE(ThreadCount(), before);
    QCoreApplication::processEvents();  // anything the check had queued for the gone window
}

TEST_F(MainWindowTest, ClosingTheWindowDuringALargeDecodeEndsTheDecode) {
    Start();
    const std::string large = dir.File("large.png");
    WriteSolidRgbPng(large, 1200, 1200, 10, 20, 30);
    SpritePreview* preview = form->preview();
    preview->setInlineDecodePixels(0);  // every file decodes on the loader's thread
    const int before = ThreadCount();
    preview->loadImage(large, true);
    ASSERT_TRUE(preview->decoding());
    // No answer is queued here, unlike in the test above: loading a picture into the preview
    // changes no project, so the window closes without a question.
    EXPECT_TRUE(RequestClose());
    DestroyWindow();
    EXPECT_LE(ThreadCount(), before);
    QCoreApplication::processEvents();  // a result queued for the gone loader is dropped
}
