#pragma once
// The window tests' helpers: scripted prompts that answer in place of a person, and a
// fixture that starts the main window in a temporary working directory.

#include <gtest/gtest.h>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "model/velmora_data.h"
#include "test_support.h"
#include "ui/document/project_document.h"
#include "ui/prompts/prompts.h"
#include "ui/qt_printers.h"
#include "ui/window/main_window.h"
#include "ui/window/output_dialog.h"

// The part of a window named name by its setObjectName; the test fails when there is none.
template <typename T>
T* Child(const QObject* window, const char* name) {
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << "no " << name << " in " << window->metaObject()->className();
    return child;
}

// A key pressed on a part of a window and the part that has the focus afterwards, both
// named by their object names.
struct FocusKey {
    const char* what;
    const char* control;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* focusAfter;
};

// Gives each control the focus, presses its key and checks where the focus went.
void ExpectFocusAfterKeys(const QWidget* parent, const std::vector<FocusKey>& keys);

class ScriptedPrompts : public Prompts {
public:
    struct Shown {
        QString kind;  // "information", "question", "error", "dialog"
        QString text;  // message, or the dialog's name
        FileDialogSetup setup;
        QString initialName;
    };

    void Information(const QString& text) override;
    Answer Question(const QString& text) override;
    Answer QuestionYesNo(const QString& text) override;
    void Error(const QString& text) override;
    QString RunFileDialog(const FileDialogSetup& setup, const QString& initialName) override;

    // Answers given in order; a question or dialog with none left fails the test.
    std::deque<Answer> answers;
    std::deque<QString> files;  // empty string: the user cancels
    std::vector<Shown> shown;

    QStringList Kinds() const;
    const Shown* Last(const QString& kind) const;
};

// Sets the working directory for the test's life and restores it afterwards.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& path);
    ~WorkingDirectory();

private:
    std::string previous_;
};

// A main window built as the program builds it, started in a temporary folder that is
// also its startupFolder.
class SffTab;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Creates the window (and shows it, running the settings load, when show is true).
    void Start(bool show = true);
    // Brings tab to the front of the shown window and waits until the window is active
    // (keys and focus then behave as for a user).
    void ShowTabActive(QWidget* tab);
    // Asks the window to close as the window system would; true when it closed.
    bool RequestClose();
    // The window and its dialogs destroyed, as the program's end destroys them.
    void DestroyWindow();
    // "&Export to SFF" from the menu; while the output dialog is up, waits for the tool's end,
    // keeps what the dialog shows and closes it as the user would.
    struct ExportRun {
        bool dialogSeen = false;
        QString shown;  // the text area at the end
    };
    ExportRun ExportFromTheMenu();
    // The Character Sprite folder chosen through its "..." button by a file in it, the PNG
    // list's double-click set to "Add sprite", and the SFF tab brought to the front.
    SffTab* ListCharacterFolderAddingOnDoubleClick(const std::string& fileInIt);
    // The store as a project file would hold it now.
    std::string StoreBytes();
    // The lines the sprite and palette lists show.
    QStringList SpriteLines();
    QStringList PaletteLines();

    TempDir dir;
    std::unique_ptr<WorkingDirectory> cwd;
    // The project as the program has it: changed only through the document, read here.
    ProjectDocument document;
    const Velmora_Data& store = document.store();
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> form;
    std::unique_ptr<OutputDialog> outputDialog;

private:
    void WatchTheExport();
    ExportRun exportRun_;
    int exportTicks_ = 0;
};

class QAbstractItemView;
class QWidget;
class SffTab;
class SpritePreview;

// A click on line row of a list, as the user gives it.
void ClickRow(QAbstractItemView* view, int row);
// A double-click on line row (the click before it included, as a mouse gives them).
void DoubleClickRow(QAbstractItemView* view, int row);
// Presses the left button at from on the preview, moves to to with it held, releases.
void DragSprite(SpritePreview* preview, QPoint from, QPoint to);
// Drags the sprite the SFF tab shows by (dx, dy), from a point 10 pixels inside its
// top-left corner (where the axis fields say it is drawn).
void DragSpriteBy(SffTab* tab, SpritePreview* preview, int dx, int dy);

// The main window's size on a first start: 696 x 480, wider by what its tabs need beyond
// their usual 385 pixels at the desktop's font (the preview keeps its 300).
QSize FirstStartSize(MainWindow* form);

// Waits until the output dialog's tool has ended ("&Close" on); false after ten seconds.
bool WaitForTheTool(OutputDialog* dialog);

// Adds a sprite named name to the project (all its numbers zero).
void AddSpriteTo(ProjectDocument& document, const char* name);
