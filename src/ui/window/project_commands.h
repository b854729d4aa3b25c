#pragma once
// The commands of the "&File" menu that tie the windows to the project document: saving
// (Save, Save As, the save questions and the close question), Open, New and the export.

#include <functional>
#include <string>

struct FileDialogs;
class Preferences;
class OutputDialog;
class QWidget;
class PaletteTab;
class ProjectDocument;
class ProjectTab;
class Prompts;
class RecentProjects;
class SffTab;

class ProjectCommands {
public:
    // The tabs whose fields every save and export commits first, and the Options tab that
    // names sprmake2.
    ProjectCommands(ProjectDocument& document, Prompts& prompts, FileDialogs& dialogs,
                    RecentProjects& recent, ProjectTab& projectTab, SffTab& sffTab,
                    PaletteTab& paletteTab, const Preferences& preferences);

    // The output dialog, created hidden after the main window has come up.
    void setOutputDialog(OutputDialog* dialog) { outputDialog_ = dialog; }
    // The window that the import's progress dialog belongs to.
    void setDialogParent(QWidget* parent) { dialogParent_ = parent; }
    // Asked after the project's save question by Open, New and Import (the AIR file's);
    // false stops the command.
    void setAirQuestion(std::function<bool()> question) { airQuestion_ = std::move(question); }
    // How long an import runs before its progress dialog shows.
    void setImportProgressDelay(int ms) { importProgressDelayMs_ = ms; }

    // 1 when the project was written; 0 when the dialog was cancelled or the file could
    // not be written (the user is told why, the old file and the current path stay).
    int saveCurrentProject(bool askForName);
    void saveProject() { saveCurrentProject(false); }
    void saveProjectAs() { saveCurrentProject(true); }
    // "&Open Project...": loads a project file into the store and every tab.
    void openProject();
    // Open after the dialog: the save question, then the file read into every tab (a
    // project named on the command line opens this way).
    void openProjectFile(const std::string& path);
    // A project named on the command line: opened as openProjectFile opens it, or, when no
    // such file exists, the user is told so.
    void openNamedProject(const std::string& path);
    // A project chosen under "Open &Recent": opened as openNamedProject opens it; one that
    // no longer exists also leaves the list.
    void openRecentProject(const std::string& path);
    // "&Import SFF...": the save question as Open asks it, the sprite file, the folder to
    // make the project in; then the import, with a progress dialog, and the project opened.
    // true when a project was imported and opened.
    bool importSff();
    // "&New": an empty project, every field at its default; the next Save asks for a name.
    void newProject();
    // "&Export to SFF": writes the definition file and runs sprmake2 on it.
    void exportDefinition();
    // Every close request asks here: false refuses the close (always while an import runs).
    bool askToSaveBeforeClosing();

private:
    // The save question of Open and New: false when the command is to stop.
    bool offerToSave();
    // The same, asked only when the project holds any sprite or palette.
    bool offerToSaveFilledProject();
    // Open without the question: the file read into every tab, or the user told why not.
    bool loadProjectFile(const std::string& path);
    // Before anything is saved or exported, the fields being edited on the SFF and Palette
    // tabs reach the store, so that what is written is what the user sees; the Project tab
    // reaches the header.
    void commitEdits();

    ProjectDocument& document_;
    Prompts& prompts_;
    FileDialogs& dialogs_;
    RecentProjects& recent_;
    ProjectTab& projectTab_;
    SffTab& sffTab_;
    PaletteTab& paletteTab_;
    const Preferences& preferences_;
    OutputDialog* outputDialog_ = nullptr;
    QWidget* dialogParent_ = nullptr;
    int importProgressDelayMs_ = 400;
    bool importing_ = false;
    std::function<bool()> airQuestion_;
};
