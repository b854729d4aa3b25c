#pragma once
// The "Project" tab: a working copy of the project options that reaches the store's
// header only through CommitProjectTab.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Velmora_Data;

class ProjectTab : public QWidget {
    Q_OBJECT
public:
    ProjectTab(Velmora_Data& store, QWidget* parent = nullptr);

    // Copies the tab into the header: compression codes, the seven flags and the folder
    // (first 255 bytes). The six reserved option bytes become zero. Returns 1.
    int CommitProjectTab();
    // Shows the header's folder and options in the tab.
    void ShowProjectTab();

    // Start choices set by the main window's construction.
    void SetStartChoices();

    QLabel* Label16;
    QLineEdit* Edit11;
    QPushButton* Button6;
    QGroupBox* GroupBox5;
    QLabel* Label17;
    QComboBox* ComboBox1;
    QLabel* Label18;
    QComboBox* ComboBox2;
    QLabel* Label19;
    QComboBox* ComboBox3;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox10;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox6;
    QCheckBox* CheckBox7;

private:
    Velmora_Data& store_;
};
