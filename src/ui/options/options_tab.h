#pragma once
// The "[ Options ]" tab: the preferences kept in the settings file.

#include <QWidget>
#include <string>

class FileDialog;
class Prompts;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QToolButton;
class RadioGroup;

class OptionsTab : public QWidget {
    Q_OBJECT
public:
    OptionsTab(Prompts& prompts, FileDialog& toolDialog, QWidget* parent = nullptr);

    // Flips the check mark of the selected item of optionList.
    void toggleSelectedOption();
    // Lets the user pick the sprmake2 program; toolPathEdit receives its full path.
    void chooseToolPath();

    bool showSplash() const;
    void setShowSplash(bool on);
    bool eighthAxisOrigin() const;
    void setEighthAxisOrigin(bool on);
    // The sprmake2 path as bytes: those read from the settings while unchanged.
    std::string toolPath() const;

    RadioGroup* afterAddSpriteGroup;
    QGroupBox* commonFolderGroup;
    QLineEdit* commonFolderEdit;
    QToolButton* commonFolderButton;
    RadioGroup* pngListDoubleClickGroup;
    QGroupBox* toolPathGroup;
    QLineEdit* toolPathEdit;
    QToolButton* toolPathButton;
    QListWidget* optionList;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isOptionChecked(int item) const;
    void setOptionChecked(int item, bool on);

    Prompts& prompts_;
    FileDialog& toolDialog_;
};
