/*
 * Paints small button pictures with QPainter calls and wraps them as icons and tool buttons.
 * GlyphButton takes its picture from GlyphIcon, which hands DrawnIcon a callback; the callback
 * runs DrawGlyph, where a switch picks the shapes. Coordinates lie in a 16 x 16 space with y
 * growing downwards, so the middle is (8, 8). Nothing is kept between calls: an icon is painted
 * anew for each request.
 */
#include "ui/widgets/glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "ui/widgets/record_editor_parts.h"

namespace {

void DrawCross(QPainter& p, const QColor& colour) {
    p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void DrawMagnifier(QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 60), 1.6));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    p.setPen(QPen(QColor(120, 80, 40), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    p.setPen(QPen(QColor(0, 120, 0), 1.4));
    p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
    p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
}

void DrawGlyph(QPainter& p, Glyph glyph) {
    // Defaults for the arrow glyphs, which use this pen and brush as they are. A case that needs
    // another look sets its own before drawing.
    p.setPen(QPen(QColor(40, 40, 120), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(40, 40, 120));
    // A filled triangle with its tip at (8, tipY) and its base 5 units away: dir 1 puts the base
    // below the tip (pointing up), -1 above it. arrow(4, 1) has its tip at y 4 and its base at y
    // 9.
    auto arrow = [&p](double tipY, double dir) {
        QPainterPath path;
        path.moveTo(8, tipY);
        path.lineTo(8 - 5, tipY + 5 * dir);
        path.lineTo(8 + 5, tipY + 5 * dir);
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (glyph) {
        case Glyph::Cross:
            DrawCross(p, QColor(180, 30, 30));
            break;
        case Glyph::BlackCross:
            DrawCross(p, Qt::black);
            break;
        case Glyph::Magnifier:
            DrawMagnifier(p);
            break;
        case Glyph::TwoFigures:
            // Without this the default brush would fill the heads.
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(5.5, 5), 2, 2);
            p.drawLine(QPointF(5.5, 7), QPointF(5.5, 12));
            p.drawEllipse(QPointF(10.5, 5), 2, 2);
            p.drawLine(QPointF(10.5, 7), QPointF(10.5, 12));
            break;
        case Glyph::First:
            // The first triangle's base is at y 7, where the second one's tip starts, so the two
            // stack without a gap. Last mirrors this about y 8.
            arrow(2, 1);
            arrow(7, 1);
            break;
        case Glyph::Up:
            arrow(4, 1);
            // The shaft starts at y 8, inside the triangle whose base is at y 9, so that no gap
            // shows between them.
            p.drawLine(QPointF(8, 8), QPointF(8, 13));
            break;
        case Glyph::Down:
            arrow(12, -1);
            p.drawLine(QPointF(8, 3), QPointF(8, 8));
            break;
        case Glyph::Last:
            arrow(9, -1);
            arrow(14, -1);
            break;
        case Glyph::OriginCentre:
        case Glyph::OriginUpperLeft:
        case Glyph::OriginBottom: {
            // A square with a cross where the origin lies.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Qt::black, 1));
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            const QPointF at = glyph == Glyph::OriginCentre      ? QPointF(8, 8)
                               : glyph == Glyph::OriginUpperLeft ? QPointF(5, 5)
                                                                 : QPointF(8, 11);
            p.drawLine(QPointF(at.x(), 2), QPointF(at.x(), 14));
            p.drawLine(QPointF(2, at.y()), QPointF(14, at.y()));
            break;
        }
    }
}

}  // namespace

QIcon GlyphIcon(Glyph glyph) {
    return DrawnIcon([glyph](QPainter& p) { DrawGlyph(p, glyph); });
}

QToolButton* GlyphButton(QWidget* parent, Glyph glyph, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setIcon(GlyphIcon(glyph));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}
