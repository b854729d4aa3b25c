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

void FrameView::setZoom(int zoom) {
    zoom_ = zoom < 1 ? 1 : zoom;
    update();
}

void FrameView::setFacingLeft(bool left) {
    facingLeft_ = left;
    update();
}

QPoint FrameView::spriteCorner() const {
    // The axis sits at the sprite's (axisX, axisY); a flip mirrors the picture about it.
    const QSize size = frame_.sprite.size();
    const int left = frame_.flipH ? frame_.axisX - size.width() + 1 : -frame_.axisX;
    const int top = frame_.flipV ? frame_.axisY - size.height() + 1 : -frame_.axisY;
    return {frame_.offsetX + left, frame_.offsetY + top};
}

QPoint FrameView::spriteTopLeft() const {
    const QPoint corner = spriteCorner();
    return origin() + QPoint((facingLeft_ ? -1 : 1) * zoom_ * corner.x(), zoom_ * corner.y());
}

void FrameView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QPoint o = origin();
    // Image pixels about the origin: each a sharp square of the zoom, everything mirrored
    // about the origin when the character faces left.
    p.save();
    p.translate(o);
    p.scale(facingLeft_ ? -zoom_ : zoom_, zoom_);
    if (frame_.shown && !frame_.sprite.isNull())
        p.drawImage(spriteCorner(), frame_.sprite.mirrored(frame_.flipH, frame_.flipV));
    // The boxes: flipped with the sprite, placed by the element's offset.
    for (const Box& b : frame_.shown ? frame_.boxes : std::vector<Box>()) {
        QRect r = b.rect;
        if (frame_.flipH) r = QRect(QPoint(-r.right(), r.top()), QPoint(-r.left(), r.bottom()));
        if (frame_.flipV) r = QRect(QPoint(r.left(), -r.bottom()), QPoint(r.right(), -r.top()));
        r.translate(frame_.offsetX, frame_.offsetY);
        const QColor colour = b.kind == 1 ? QColor(220, 40, 40) : QColor(40, 90, 230);
        QPen pen(colour);
        pen.setCosmetic(true);  // one screen pixel at any zoom
        p.setPen(pen);
        QColor fill = colour;
        fill.setAlpha(40);
        p.setBrush(fill);
        p.drawRect(r);
    }
    p.restore();
    p.setPen(palette().text().color());
    p.drawLine(0, o.y(), width(), o.y());
    p.drawLine(o.x(), 0, o.x(), height());
    if (!frame_.caption.isEmpty())
        p.drawText(rect().adjusted(6, 6, -6, -6), Qt::AlignBottom | Qt::AlignLeft, frame_.caption);
    if (frame_.shown && !frame_.note.isEmpty())
        p.drawText(rect().adjusted(6, 6, -6, -6), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap,
                   frame_.note);
}
