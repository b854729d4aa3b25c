#pragma once
// Pieces the sprite and palette tabs share: the record scroll bar, the coloured field
// panel with its rows of captions and fields, and a small drawn icon.

#include <QColor>
#include <QIcon>
#include <QString>
#include <functional>
#include <initializer_list>

class QFrame;
class QGridLayout;
class QKeyEvent;
class QPainter;
class QScrollBar;
class QWidget;

// A horizontal scroll bar that picks a record: in the tab order, one record per click on
// an arrow or in the trough, disabled over 0..0 until there are records.
QScrollBar* MakeRecordScrollBar(QWidget* parent, const QString& name);
// Sets the range 0..count-1 and the position without running the change handling, and
// enables the bar when there are records.
void SetRecordScrollBarQuietly(QScrollBar* bar, int count, int position);

// A panel filled with colour inside a one-pixel border of borderColour, its captions in
// captionColour.
QFrame* MakeFieldPanel(QWidget* parent, const QString& name, const QColor& colour,
                       const QColor& captionColour, const QColor& borderColour);

// Rows of a caption and a field (and an optional small button beside the field) in a
// panel's grid.
class FieldRows {
public:
    FieldRows(QWidget* panel, Qt::Alignment captionAlignment);
    void add(const char* caption, QWidget* field, QWidget* beside = nullptr);
    QGridLayout* grid() const { return grid_; }
    int next() { return row_++; }

private:
    QWidget* panel_;
    QGridLayout* grid_;
    Qt::Alignment captionAlignment_;
    int row_ = 0;
};

// A 16 x 16 icon drawn at twice the size, sharp at a device scale of 2 too.
QIcon DrawnIcon(const std::function<void(QPainter&)>& draw);

// Undo or Redo: keys that a record field leaves to the window, so that they reach the
// project's history (a field that accepts them would undo only its own typing).
bool IsHistoryShortcut(const QKeyEvent* key);

// The tab order of a tab: each widget followed by the next.
void SetTabOrder(std::initializer_list<QWidget*> order);
