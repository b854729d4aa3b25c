/*
 * Builds the widgets and small helpers that the record tabs are put together from. The scroll bar
 * starts disabled over 0..0, and SetRecordScrollBarQuietly later fits it to the number of records
 * without emitting signals. Panels carry their colours in a palette and paint their own border,
 * while FieldRows fills a panel's grid from the top down. Objects made here are handed to Qt
 * parents, which delete them.
 */
#include "ui/widgets/record_editor_parts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalBlocker>

#include "ui/widgets/layout_constants.h"

namespace {

// Qt's scroll bars invert their keys so that Up moves a vertical bar up; on a horizontal one
// that makes Left go forwards. Left and Right go back and forwards here (mirrored for a
// right-to-left layout); Up, Down and the page keys keep Qt's handling.
class ArrowKeysFollowTheBar : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key, so the scroll bar's own inverted handling does not run as
    // well; false passes the event on untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Left && key != Qt::Key_Right) return false;
        auto* bar = static_cast<QScrollBar*>(watched);
        // Left in a left-to-right layout gives true != false, a step back; in a right-to-left
        // layout it gives true != true, a step forward.
        const bool back = (key == Qt::Key_Left) != bar->isRightToLeft();
        bar->triggerAction(back ? QAbstractSlider::SliderSingleStepSub
                                : QAbstractSlider::SliderSingleStepAdd);
        return true;
    }
};

}  // namespace

QScrollBar* MakeRecordScrollBar(QWidget* parent, const QString& name) {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    // The bar is the filter's parent too, so both go together, and the filter's cast to QScrollBar
    // holds because it is installed on nothing else.
    bar->installEventFilter(new ArrowKeysFollowTheBar(bar));
    bar->setObjectName(name);
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->setRange(0, 0);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setEnabled(false);
    return bar;
}

void SetRecordScrollBarQuietly(QScrollBar* bar, int count, int position) {
    // Blocks the bar's signals until the function returns, so valueChanged handlers do not see the
    // half-set state.
    const QSignalBlocker quiet(bar);
    // The range comes before the value, which setValue clamps to it: position 7 of 10 records
    // would be cut short while the old range still ended at 4.
    bar->setRange(0, count > 0 ? count - 1 : 0);
    bar->setValue(count > 0 ? position : 0);
    bar->setEnabled(count > 0);
}

namespace {

// A box frame drawn in a colour of its own: a plain frame takes the caption colour.
class BorderedPanel : public QFrame {
public:
    BorderedPanel(QWidget* parent, const QColor& border) : QFrame(parent), border_(border) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(border_);
        // A one-pixel outline reaches one pixel past the rectangle's width and height; less 1
        // each, the right and bottom edges stay inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QColor border_;
};

}  // namespace

QFrame* MakeFieldPanel(QWidget* parent, const QString& name, const QColor& colour,
                       const QColor& captionColour, const QColor& borderColour) {
    auto* panel = new BorderedPanel(parent, borderColour);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Box);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, colour);
    colours.setColor(QPalette::WindowText, captionColour);
    panel->setPalette(colours);
    // paintEvent draws the outline alone, so the Window colour shows only if Qt fills the
    // background first.
    panel->setAutoFillBackground(true);
    return panel;
}

FieldRows::FieldRows(QWidget* panel, Qt::Alignment captionAlignment)
    : panel_(panel), grid_(new QGridLayout(panel)), captionAlignment_(captionAlignment) {
    grid_->setHorizontalSpacing(layout::kColumnSpacing);
    grid_->setVerticalSpacing(layout::kCheckSpacing);
}

void FieldRows::add(const char* caption, QWidget* field, QWidget* beside) {
    auto* label = new QLabel(QString::fromLatin1(caption), panel_);
    label->setAlignment(captionAlignment_ | Qt::AlignVCenter);
    // An "&" in the caption makes a shortcut that moves the focus to the buddy, which is the field
    // even when a button stands beside it.
    label->setBuddy(field);
    grid_->addWidget(label, row_, 0);
    if (beside) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(2);
        pair->addWidget(field, 1);
        pair->addWidget(beside, 0);
        grid_->addLayout(pair, row_, 1);
    } else {
        grid_->addWidget(field, row_, 1);
    }
    ++row_;
}

QIcon DrawnIcon(const std::function<void(QPainter&)>& draw) {
    // 32 pixels at a ratio of 2 give draw a 16 x 16 coordinate space.
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pixmap);
}

bool IsHistoryShortcut(const QKeyEvent* key) {
    return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo);
}

void SetTabOrder(std::initializer_list<QWidget*> order) {
    QWidget* previous = nullptr;
    for (QWidget* w : order) {
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}
