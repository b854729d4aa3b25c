#pragma once
// The small pictures of the record tabs' buttons, drawn at 16 x 16 (sharp at a device scale
// of 2 too): the list buttons of both tabs, the axis-origin buttons and the palette's
// magnifier.

#include <QIcon>
#include <QString>

class QToolButton;
class QWidget;

enum class Glyph {
    Cross,       // delete a sprite
    BlackCross,  // delete a palette
    TwoFigures,  // duplicate
    First,
    Up,
    Down,
    Last,
    OriginCentre,
    OriginUpperLeft,
    OriginBottom,
    Magnifier  // show a palette's colours
};

QIcon GlyphIcon(Glyph glyph);

// A tool button showing the glyph, in the tab order.
QToolButton* GlyphButton(QWidget* parent, Glyph glyph, const QString& tip);
