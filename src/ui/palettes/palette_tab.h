#pragma once
// The "Palette" tab: the palette list with its scroll bar, delete and show-colours
// buttons, the colour grid, and the fields of the edited palette with "&Add palette".
//
// Setting a field or the scroll bar from code runs its handler at once, as a user's change
// would; the operations below are ordered with that in mind.

#include <QImage>
#include <QWidget>
#include <vector>

#include "imaging/palette_files.h"
#include "model/project_layout.h"

class FileDialog;
class FindBar;
class PaletteListModel;
class ProjectDocument;
class Prompts;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class FileFollower;
class QToolButton;
class RecordEditor;
class RecordListView;
class Velmora_Data;

class PaletteTab : public QWidget {
    Q_OBJECT
public:
    PaletteTab(ProjectDocument& document, Prompts& prompts, FileDialog& paletteFileDialog,
               QWidget* parent = nullptr);

    // Commits the edited palette's fields to the store before a save or an export.
    void commitEditedPalette();
    // Before Undo and Redo: commits the edited palette's fields when the user changed them
    // since the tab last filled them, so that the change is a step of its own.
    void commitTypedEdits();

    void showPalette(int i);
    void commitPaletteFields(int i);
    // "&Add palette". false when the store refused it (nothing changed then).
    bool addPaletteFromFields();
    // Adds one palette for each file, in the given order: each added from the fields, then
    // given its file as a commit gives it; all of it one step. false when the store refused
    // one (the palettes added before it stay).
    bool addPalettesTakingFiles(const std::vector<std::string>& paths);
    void deleteSelectedPalette();
    // Reads the selected palette's file and draws its colours in the grid. The file whose
    // colours the grid shows is followed on the disk: written again or replaced by another
    // program, its new colours are drawn (a file that cannot be read then leaves the grid
    // as it is, without a message).
    void showSelectedColours();
    void presetFiveBit();
    void presetEightBit();
    void showPaletteInfo();

    // The find bar above the list: "&Find..." opens it; "Find &Next" and "Find &Previous"
    // select the next or previous line that matches its text.
    void openFind();
    void findAgain(bool forward);
    // Record row selected and shown, as a click on its line would (a problem's record).
    void goToRecord(int row);
    int editedPaletteIndex() const;
    PaletteListModel* paletteModel() const { return paletteModel_; }
    // The grid as shown; composed once per show.
    const QImage& colourGrid() const { return gridImage_; }
    int gridCompositions() const { return gridCompositions_; }

signals:
    // The followed palette file changed on the disk and its colours are drawn.
    void paletteFileReloaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // "&Add palette", selecting the line after the one selected, or the new palette itself.
    bool addPalette(bool selectTheNewOne);
    void createFields(QWidget* panel);
    void createList(QGroupBox* group);
    void bindEvents();
    void setTabOrder();
    const Velmora_Data& store() const;
    // New: the fields at their defaults; the list is empty already.
    void clearForNew();
    int32_t fieldValue(const QLineEdit* field) const;
    // The record the fields describe (numbers narrowed as the store keeps them).
    void fieldsToRecord(PaletteRecord* record) const;
    // What the fields hold now becomes what the tab filled them with.
    void rememberShownFields();
    bool fieldsEditedSinceShown() const;
    void chooseFile();
    void drawColourGrid();

    ProjectDocument& document_;
    Prompts& prompts_;
    FileDialog& paletteFileDialog_;
    PaletteListModel* paletteModel_;
    // The palette list, its scroll bar and the edited palette.
    RecordEditor* palettes_ = nullptr;
    PaletteImage shownPalette_{};
    FileFollower* shownFile_;
    std::vector<uint32_t> gridPixels_;
    QImage gridImage_;  // wraps gridPixels_
    int gridCompositions_ = 0;
    // The fields as the tab last filled them (shown, added, committed).
    PaletteRecord shownFields_{};
    std::string shownName_;
    QLineEdit* fileEdit_ = nullptr;
    QToolButton* fileButton_ = nullptr;
    QLineEdit* groupEdit_ = nullptr;
    QLineEdit* numberEdit_ = nullptr;
    QLineEdit* startColorEdit_ = nullptr;
    QLineEdit* endColorEdit_ = nullptr;
    QToolButton* fiveBitButton_ = nullptr;
    QToolButton* eightBitButton_ = nullptr;
    QPushButton* addPaletteButton_ = nullptr;
    QPushButton* infoButton_ = nullptr;  // hidden
    QGroupBox* paletteGroup_ = nullptr;
    QScrollBar* paletteScrollBar_ = nullptr;
    RecordListView* paletteList_ = nullptr;
    QToolButton* deleteButton_ = nullptr;
    QToolButton* showColoursButton_ = nullptr;
    QLabel* colourGridLabel_ = nullptr;
    FindBar* findBar_ = nullptr;
};
