#pragma once
// The "Palette" tab: the palette list, the fields of the edited palette, the colour grid.

#include <QWidget>

class PaletteTab : public QWidget {
    Q_OBJECT
public:
    explicit PaletteTab(QWidget* parent = nullptr) : QWidget(parent) {}

    // Commits the edited palette's fields to the store before a save or an export.
    void commitEditedPalette() {}
};
