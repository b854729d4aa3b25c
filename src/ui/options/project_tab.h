#pragma once
// The "Project" tab: a working copy of the project options that reaches the store's
// header only through commitToHeader.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class ProjectDocument;

class ProjectTab : public QWidget {
    Q_OBJECT
public:
    ProjectTab(ProjectDocument& document, QWidget* parent = nullptr);

    // Copies the tab into the header: compression codes, the seven flags and the folder
    // (first 255 bytes). The six reserved option bytes become zero. Returns 1.
    int commitToHeader();
    // Shows the header's folder and options in the tab (a project was opened).
    void showFromHeader();

    // Start choices set by the main window's construction.
    void setStartChoices();
    // New: the compression choices of the start, every option unchecked; the folder stays.
    void resetForNew();

    QLabel* characterFolderLabel;
    QLineEdit* characterFolderEdit;
    QToolButton* characterFolderButton;
    QGroupBox* compressGroup;
    QLabel* compress5Label;
    QComboBox* compress5Combo;
    QLabel* compress8Label;
    QComboBox* compress8Combo;
    QLabel* compress24Label;
    QComboBox* compress24Combo;
    QCheckBox* decompressOnLoadCheck;
    QCheckBox* spriteDetectDuplicateCheck;
    QCheckBox* paletteDetectDuplicateCheck;
    QCheckBox* paletteDiscardDuplicateCheck;
    QCheckBox* autocropCheck;
    QCheckBox* reverseActPaletteCheck;
    QCheckBox* reversePngPaletteCheck;

private:
    ProjectDocument& document_;
};
