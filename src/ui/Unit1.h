#pragma once
// The main window: frame, menu, splitter, tabs, file dialogs, and the commands that tie
// the tabs to the store (saving, settings, export).

#include <QMainWindow>
#include <memory>
#include <string>

#include "ui/file_dialog.h"

class AirTab;
class OptionsTab;
class PaletteTab;
class ProjectTab;
class Prompts;
class QAction;
class QScrollArea;
class QSplitter;
class QTabWidget;
class SffTab;
class TForm2;
class TForm3;
class Velmora_Data;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Records the working directory as startupFolder and sets the start choices.
    TForm1(Velmora_Data& store, Prompts& prompts, QWidget* parent = nullptr);
    ~TForm1() override;

    // The output dialog, created hidden after the main window has come up.
    void SetOutputDialog(TForm2* dialog) { form2_ = dialog; }

    // Settings and splash, once before the window first comes up.
    void FormShow();
    // Every close request passes here; false refuses the close.
    bool FormCloseQuery();
    // The close went through: the event loop ends.
    void FormClose();

    void Exit1Click();
    void VersionInfo1Click();
    void SaveProject1Click();
    void SaveProjectAs1Click();
    void GenerateSFF1Click();

    // 1 when the project was written; 0 when the dialog was cancelled or the file could
    // not be written (the user is told why, the old file and the current path stay).
    int SaveCurrentProject(bool askForName);

    const QString& startupFolder() const { return startupFolder_; }
    const std::string& currentProjectPath() const { return currentProjectPath_; }
    // Where "Velmora.ini" lies: startupFolder, a separator, the name.
    std::string SettingsPath() const;

    ProjectTab* projectTab() const { return projectTab_; }
    SffTab* sffTab() const { return sffTab_; }
    OptionsTab* optionsTab() const { return optionsTab_; }
    TForm3* splash() const { return splash_.get(); }

    QTabWidget* PageControl1;
    QSplitter* Splitter1;
    QScrollArea* ScrollBox1;
    QWidget* TabSheet5;  // "Project"
    QWidget* TabSheet1;  // "SFF"
    QWidget* TabSheet3;  // "Palette"
    QWidget* TabSheet2;  // "AIR"
    QWidget* TabSheet4;  // "[ Options ]"

    QAction* New1;
    QAction* OpenProject1;
    QAction* SaveProject1;
    QAction* SaveProjectAs1;
    QAction* GenerateSFF1;
    QAction* Exit1;
    QAction* VersionInfo1;

    FileDialog OpenDlgSpr;
    FileDialog SaveDlgProject;
    FileDialog OpenDlgCharFold;
    FileDialog OpenDialogCommonFold;
    FileDialog OpenDlgProject;
    FileDialog SaveDialog1;
    FileDialog OpenDlgTools;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenu();
    // Before anything is saved or exported, the fields being edited on the SFF and
    // Palette tabs reach the store, so that what is written is what the user sees.
    void CommitPendingEdits();
    void StoreSettings();

    Velmora_Data& store_;
    Prompts& prompts_;
    QString startupFolder_;
    std::string currentProjectPath_;
    bool shown_ = false;

    ProjectTab* projectTab_;
    SffTab* sffTab_;
    PaletteTab* paletteTab_;
    AirTab* airTab_;
    OptionsTab* optionsTab_;
    TForm2* form2_ = nullptr;
    std::unique_ptr<TForm3> splash_;
};
