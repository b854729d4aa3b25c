#pragma once
// The "[ Options ]" tab: edits the preferences. Its controls and the preferences follow
// each other both ways.

#include <QWidget>
#include <string>

class FileDialog;
class Preferences;
class Prompts;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QToolButton;
class RadioGroup;

class OptionsTab : public QWidget {
    Q_OBJECT
public:
    // The sprite-file maker that comes with the editor, for a window program in
    // programFolder: beside it (a build tree) or in bin/ beside lib/velmora/ (an install);
    // empty when neither holds one.
    static QString spriteMakerFor(const QString& programFolder);
    // folderChoiceDialog: the dialog the common sprite folder is chosen in (shared with the
    // character sprite folder of the Project tab).
    OptionsTab(Preferences& preferences, Prompts& prompts, FileDialog& toolDialog,
               FileDialog& folderChoiceDialog, QWidget* parent = nullptr);

    // Flips the check mark of the selected item of the option list.
    void toggleSelectedOption();
    // Lets the user pick the sprmake2 program; its field receives the full path.
    void chooseToolPath();
    // Lets the user pick the common sprite folder by a file in it: the file's folder
    // without its final separator.
    void chooseCommonFolder();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isOptionChecked(int item) const;
    void setOptionChecked(int item, bool on);
    // The controls and the preferences kept in step.
    void followPreferences();

    Preferences& preferences_;
    Prompts& prompts_;
    FileDialog& toolDialog_;
    FileDialog& folderChoiceDialog_;
    RadioGroup* afterAddSpriteGroup_ = nullptr;
    QGroupBox* commonFolderGroup_ = nullptr;
    QLineEdit* commonFolderEdit_ = nullptr;
    QToolButton* commonFolderButton_ = nullptr;
    RadioGroup* pngListDoubleClickGroup_ = nullptr;
    QGroupBox* toolPathGroup_ = nullptr;
    QLineEdit* toolPathEdit_ = nullptr;
    QToolButton* toolPathButton_ = nullptr;
    QListWidget* optionList_ = nullptr;
};
