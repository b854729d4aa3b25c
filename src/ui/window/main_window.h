#pragma once
// The main window: frame, menu, splitter and tabs, and the file dialogs. What it does for
// saving, settings, export and Open/New lives beside it in main_window_saving.cpp,
// main_window_settings.cpp, main_window_export.cpp and main_window_project.cpp.

#include <QMainWindow>
#include <memory>
#include <string>

#include "ui/window/file_dialog.h"

class AirTab;
class OptionsTab;
class OutputDialog;
class PaletteTab;
class ProjectDocument;
enum class RecordKind;
class ProjectTab;
class Prompts;
class QAction;
class QScrollArea;
class QSplitter;
class QTabWidget;
class SffTab;
class SplashScreen;
class SpritePreview;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Records the working directory as the startup folder and sets the start choices.
    MainWindow(ProjectDocument& document, Prompts& prompts, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The output dialog, created hidden after the main window has come up.
    void setOutputDialog(OutputDialog* dialog) { outputDialog_ = dialog; }

    // Settings and splash, once before the window first comes up.
    void loadSettingsAndSplash();
    // Every close request passes here: may ask to save; false refuses the close. When
    // the close may go on, the settings are written.
    bool confirmClose();
    // The close went through: the event loop ends.
    void quitApplication();

    void exitProgram();
    void showVersionInfo();
    void saveProject();
    void saveProjectAs();
    // "&Export to SFF": writes the definition file and runs sprmake2 on it.
    void exportDefinition();
    // "&Open Project...": loads a project file into the store and every tab.
    void openProject();
    // Open after the dialog: the save question, then the file read into every tab (a
    // project named on the command line opens this way).
    void openProjectFile(const std::string& path);
    // "&New": an empty project, every field at its default; the next Save asks for a name.
    void newProject();
    // The save question of Open and New: false when the command is to stop.
    bool offerToSave();
    // "&Undo" and "&Redo": the fields the user changed are committed first (a step of
    // their own), then one step is taken back or made again and its record shown.
    void undo();
    void redo();

    // 1 when the project was written; 0 when the dialog was cancelled or the file could
    // not be written (the user is told why, the old file and the current path stay).
    int saveCurrentProject(bool askForName);

    // The working folder at start, as the system's bytes.
    const std::string& startupFolder() const { return startupFolder_; }
    const std::string& currentProjectPath() const;
    ProjectDocument& document() const { return document_; }
    // Where "Velmora.ini" lies: the startup folder, a separator, the name.
    std::string settingsPath() const;

    ProjectTab* projectTab() const { return projectTab_; }
    SffTab* sffTab() const { return sffTab_; }
    PaletteTab* paletteTab() const { return paletteTab_; }
    AirTab* airTab() const { return airTab_; }
    OptionsTab* optionsTab() const { return optionsTab_; }
    SplashScreen* splash() const { return splash_.get(); }
    SpritePreview* preview() const { return preview_; }

    // The "..." buttons of the character sprite folder (which then lists its PNG files)
    // and of the common sprite folder.
    void chooseCharacterFolder();
    void chooseCommonFolder();

    QTabWidget* tabWidget;
    QSplitter* splitter;
    QScrollArea* previewArea;

    QAction* newAction;
    QAction* openProjectAction;
    QAction* saveProjectAction;
    QAction* saveProjectAsAction;
    QAction* exportAction;
    QAction* exitAction;
    QAction* undoAction;
    QAction* redoAction;
    QAction* versionInfoAction;

    FileDialog spriteFileDialog;
    FileDialog projectSaveDialog;
    FileDialog folderChoiceDialog;
    FileDialog paletteFileDialog;
    FileDialog projectOpenDialog;
    FileDialog definitionSaveDialog;
    FileDialog toolDialog;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createTabs();
    void buildMenu();
    // Before anything is saved or exported, the fields being edited on the SFF and
    // Palette tabs reach the store, so that what is written is what the user sees.
    void commitPendingEdits();
    // Undo and Redo start here: the other tab's edits first, so that those of the tab in
    // front are the step taken back.
    void commitTypedEdits();
    // The tab that holds the record a step of the history concerns comes to the front.
    void showStepTab(RecordKind kind);
    void storeSettings();
    // A window size from the settings made usable: no smaller than the layout needs, no
    // larger than the screen's available area (the layout's minimum wins on a tiny screen).
    QSize fitToScreen(QSize wanted) const;

    ProjectDocument& document_;
    Prompts& prompts_;
    std::string startupFolder_;
    bool shown_ = false;

    ProjectTab* projectTab_;
    SffTab* sffTab_;
    PaletteTab* paletteTab_;
    AirTab* airTab_;
    OptionsTab* optionsTab_;
    SpritePreview* preview_;
    OutputDialog* outputDialog_ = nullptr;
    std::unique_ptr<SplashScreen> splash_;
};
