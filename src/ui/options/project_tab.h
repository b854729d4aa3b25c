#pragma once
// The "Project" tab: a working copy of the project options that reaches the store's
// header only through commitToHeader.

#include <QWidget>
#include <string>

#include "model/project_layout.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class FileDialog;
class ProjectDocument;
class Prompts;

class ProjectTab : public QWidget {
    Q_OBJECT
public:
    // folderChoiceDialog: the dialog the character sprite folder is chosen in.
    ProjectTab(ProjectDocument& document, Prompts& prompts, FileDialog& folderChoiceDialog,
               QWidget* parent = nullptr);

    // Copies the tab into the header: compression codes, the seven flags and the folder
    // (first 255 bytes). The six reserved option bytes become zero. Returns 1.
    int commitToHeader();
    // The header image a commit would give the store now.
    ProjectHeader shownOptions() const;
    // Shows the header's folder and options in the tab (a project was opened).
    void showFromHeader();

    // Start choices set by the main window's construction.
    void setStartChoices();
    // New: the compression choices of the start, every option unchecked; the folder stays.
    void resetForNew();

    // The "..." beside the folder: the folder (with its final separator) of a file chosen
    // in it; characterFolderChosen follows.
    void chooseCharacterFolder();
    // The character sprite folder as the field holds it, as bytes.
    // The folder becomes the character sprite folder as the "..." button's choice makes it:
    // the field shows it and characterFolderChosen says so.
    void setCharacterFolder(const std::string& folder);
    std::string characterFolder() const;

signals:
    // The user chose the character sprite folder: its PNG files are to be listed.
    void characterFolderChosen(const std::string& folder);
    // A control changed: shownOptions() tells what a commit would store now.
    void optionsEdited();

private:
    ProjectDocument& document_;
    Prompts& prompts_;
    FileDialog& folderChoiceDialog_;
    QLabel* characterFolderLabel_ = nullptr;
    QLineEdit* characterFolderEdit_ = nullptr;
    QToolButton* characterFolderButton_ = nullptr;
    QGroupBox* compressGroup_ = nullptr;
    QLabel* compress5Label_ = nullptr;
    QComboBox* compress5Combo_ = nullptr;
    QLabel* compress8Label_ = nullptr;
    QComboBox* compress8Combo_ = nullptr;
    QLabel* compress24Label_ = nullptr;
    QComboBox* compress24Combo_ = nullptr;
    QCheckBox* decompressOnLoadCheck_ = nullptr;
    QCheckBox* spriteDetectDuplicateCheck_ = nullptr;
    QCheckBox* paletteDetectDuplicateCheck_ = nullptr;
    QCheckBox* paletteDiscardDuplicateCheck_ = nullptr;
    QCheckBox* autocropCheck_ = nullptr;
    QCheckBox* reverseActPaletteCheck_ = nullptr;
    QCheckBox* reversePngPaletteCheck_ = nullptr;
};
