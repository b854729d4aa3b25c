#pragma once
// The "SFF" tab: the sprite list and the fields of the edited sprite.

#include <QWidget>

class QComboBox;

class SffTab : public QWidget {
    Q_OBJECT
public:
    explicit SffTab(QWidget* parent = nullptr);

    // Start choice set by the main window's construction: "5bit (use 224-255)".
    void setStartChoices();
    // Commits the edited sprite's fields to the store before a save or an export.
    void commitEditedSprite() {}

    QComboBox* colorModeCombo;
};
