#pragma once
// The "[ Options ]" tab: the preferences kept in the settings file.

#include <QWidget>

class FileDialog;
class Prompts;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class RadioGroup;

class OptionsTab : public QWidget {
    Q_OBJECT
public:
    OptionsTab(Prompts& prompts, FileDialog& toolDialog, QWidget* parent = nullptr);

    // Flips the check mark of the selected item of CheckListBox1.
    void CheckListBox1Click();
    // Lets the user pick the sprmake2 program; Edit15 receives its full path.
    void Button8Click();

    bool ShowSplash() const;
    void SetShowSplash(bool on);
    bool Disp18Axis() const;
    void SetDisp18Axis(bool on);
    QString ToolPath() const;

    RadioGroup* RadioGroup1;
    QGroupBox* GroupBox4;
    QLineEdit* Edit3;
    QPushButton* Button3;
    RadioGroup* RadioGroup2;
    QGroupBox* GroupBox6;
    QLineEdit* Edit15;
    QPushButton* Button8;
    QListWidget* CheckListBox1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Checked(int item) const;
    void SetChecked(int item, bool on);

    Prompts& prompts_;
    FileDialog& toolDialog_;
};
