#pragma once
// "PNG File List": the PNG files of the character sprite folder, with the "Char" and
// "Common" toggles below them. A double-click hands the chosen file's whole path on.

#include <QGroupBox>
#include <string>

class FileFollower;
class NameListModel;
class QListView;
class QToolButton;

class PngFileList : public QGroupBox {
    Q_OBJECT
public:
    explicit PngFileList(QWidget* parent = nullptr);

    // Lists the PNG files of folder (the character sprite folder's bytes, taken as typed:
    // the pattern is the folder followed by "*.png"). The list then follows the folder on
    // the disk: files added, removed or renamed there show, the selected name and the
    // scrolled position kept.
    void fill(const std::string& folder);
    // The whole path of line row (the folder that was listed and the name); empty when
    // there is no such line.
    std::string pathOf(int row) const;
    NameListModel* model() const { return model_; }
    // The list and the hidden common list, in the order the Tab key visits them.
    QWidget* firstInTabOrder() const;
    QWidget* lastInTabOrder() const;

signals:
    // Line row was double-clicked.
    void fileChosen(int row);
    // A folder was dropped on the list (its path with a final separator).
    void folderDropped(const std::string& folder);
    // The listed folder changed on the disk and the list shows it as it now is.
    void refreshed();

private:
    void refresh();

    NameListModel* model_;
    FileFollower* folder_;
    // The pattern that was listed, with its folder in full.
    std::string listedPattern_;
    // The folder whose PNG files are listed, as it was when listed.
    std::string listedFolder_;
    QListView* list_;
    // The common folder's list: never filled, shown only by "Common", which stays off.
    QListView* commonList_;
    QToolButton* characterButton_;
    QToolButton* commonButton_;
};
