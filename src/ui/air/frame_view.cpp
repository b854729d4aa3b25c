#include "ui/air/frame_view.h"

#include <QPainter>
#include <QPalette>

FrameView::FrameView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(60, 60);
}

void FrameView::setFrame(Frame frame) {
    frame_ = std::move(frame);
    update();
}

QPoint FrameView::origin() const { return {width() / 2, height() * 2 / 3}; }

QPoint FrameView::spriteTopLeft() const {
    // The axis sits at the sprite's (axisX, axisY); a flip mirrors the picture about it.
    const QSize size = frame_.sprite.size();
    const int left = frame_.flipH ? frame_.axisX - size.width() + 1 : -frame_.axisX;
    const int top = frame_.flipV ? frame_.axisY - size.height() + 1 : -frame_.axisY;
    return origin() + QPoint(frame_.offsetX + left, frame_.offsetY + top);
}

void FrameView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QPoint o = origin();
    if (frame_.shown && !frame_.sprite.isNull()) {
        const QImage picture = frame_.sprite.mirrored(frame_.flipH, frame_.flipV);
        p.drawImage(spriteTopLeft(), picture);
    }
    // The boxes: flipped with the sprite, placed by the element's offset.
    for (const Box& b : frame_.shown ? frame_.boxes : std::vector<Box>()) {
        QRect r = b.rect;
        if (frame_.flipH) r = QRect(QPoint(-r.right(), r.top()), QPoint(-r.left(), r.bottom()));
        if (frame_.flipV) r = QRect(QPoint(r.left(), -r.bottom()), QPoint(r.right(), -r.top()));
        r.translate(o + QPoint(frame_.offsetX, frame_.offsetY));
        const QColor colour = b.kind == 1 ? QColor(220, 40, 40) : QColor(40, 90, 230);
        p.setPen(colour);
        QColor fill = colour;
        fill.setAlpha(40);
        p.setBrush(fill);
        p.drawRect(r);
    }
    p.setPen(palette().text().color());
    p.drawLine(0, o.y(), width(), o.y());
    p.drawLine(o.x(), 0, o.x(), height());
    if (!frame_.caption.isEmpty())
        p.drawText(rect().adjusted(6, 6, -6, -6), Qt::AlignBottom | Qt::AlignLeft, frame_.caption);
    if (frame_.shown && !frame_.note.isEmpty())
        p.drawText(rect().adjusted(6, 6, -6, -6), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap,
                   frame_.note);
}
