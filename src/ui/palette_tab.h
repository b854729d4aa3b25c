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

class FileDialog;
class PaletteListModel;
class Prompts;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QToolButton;
class RecordListView;
class Velmora_Data;

class PaletteTab : public QWidget {
    Q_OBJECT
public:
    PaletteTab(Velmora_Data& store, Prompts& prompts, FileDialog& paletteFileDialog,
               QWidget* parent = nullptr);

    // Commits the edited palette's fields to the store before a save or an export.
    void commitEditedPalette();

    void showPalette(int i);
    void commitPaletteFields(int i);
    void selectPalette(int p);
    // "&Add palette". false when the store refused it (nothing changed then).
    bool addPaletteFromFields();
    void deleteSelectedPalette();
    // Reads the selected palette's file and draws its colours in the grid.
    void showSelectedColours();
    void presetFiveBit();
    void presetEightBit();
    void showPaletteInfo();

    // Open: the list rebuilt from the store, palette 0 shown once (the scroll bar set up
    // without running its change handling).
    void reloadFromStore();
    // New: the list emptied, the fields at their defaults. The store is emptied after.
    void clearForNew();

    int editedPaletteIndex() const { return editedPaletteIndex_; }
    PaletteListModel* paletteModel() const { return paletteModel_; }
    // The grid as shown; composed once per show.
    const QImage& colourGrid() const { return gridImage_; }
    int gridCompositions() const { return gridCompositions_; }

    QLineEdit* fileEdit;
    QToolButton* fileButton;
    QLineEdit* groupEdit;
    QLineEdit* numberEdit;
    QLineEdit* startColorEdit;
    QLineEdit* endColorEdit;
    QToolButton* fiveBitButton;
    QToolButton* eightBitButton;
    QPushButton* addPaletteButton;
    QPushButton* infoButton;  // hidden
    QGroupBox* paletteGroup;
    QScrollBar* paletteScrollBar;
    RecordListView* paletteList;
    QToolButton* deleteButton;
    QToolButton* showColoursButton;
    QLabel* colourGridLabel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createFields(QWidget* panel);
    void createList(QGroupBox* group);
    void bindEvents();
    void setTabOrder();
    int32_t fieldValue(const QLineEdit* field) const;
    void chooseFile();
    void drawColourGrid();
    void resetScrollBar(int count, int position);

    Velmora_Data& store_;
    Prompts& prompts_;
    FileDialog& paletteFileDialog_;
    PaletteListModel* paletteModel_;
    int editedPaletteIndex_ = -1;
    PaletteImage shownPalette_{};
    std::vector<uint32_t> gridPixels_;
    QImage gridImage_;  // wraps gridPixels_
    int gridCompositions_ = 0;
};
