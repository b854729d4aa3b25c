#include "ui/air/frame_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include "preview/preview_composer.h"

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

QPoint FrameView::Corner(QSize size, int axisX, int axisY, int offsetX, int offsetY, bool flipH,
                         bool flipV) {
    // The axis sits at the sprite's (axisX, axisY); a flip mirrors the picture about it.
    const int left = flipH ? axisX - size.width() + 1 : -axisX;
    const int top = flipV ? axisY - size.height() + 1 : -axisY;
    return {offsetX + left, offsetY + top};
}

QImage FrameView::Tinted(const QImage& picture, int opacityPercent) {
    QImage tinted = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < tinted.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < tinted.width(); ++x) {
            if (qAlpha(row[x]) == 0) continue;
            const uint32_t colour = UnderlayColour(
                static_cast<uint8_t>(qRed(row[x])), static_cast<uint8_t>(qGreen(row[x])),
                static_cast<uint8_t>(qBlue(row[x])), opacityPercent);
            row[x] = (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(qAlpha(row[x])) << 24);
        }
    }
    return tinted;
}

QPoint FrameView::spriteCorner() const {
    return Corner(frame_.sprite.size(), frame_.axisX, frame_.axisY, frame_.offsetX, frame_.offsetY,
                  frame_.flipH, frame_.flipV) +
           dragDelta();
}

QPoint FrameView::dragDelta() const {
    if (!dragging_) return {};
    // Whole image pixels, counted from where the drag began: a slow drag is never lost.
    const QPoint moved = dragTo_ - dragFrom_;
    return {(facingLeft_ ? -moved.x() : moved.x()) / zoom_, moved.y() / zoom_};
}

void FrameView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !draggable_ || !frame_.shown) return;
    dragging_ = true;
    dragFrom_ = dragTo_ = event->position().toPoint();
}

void FrameView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    dragTo_ = event->position().toPoint();
    update();
}

void FrameView::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) return;
    dragTo_ = event->position().toPoint();
    const QPoint delta = dragDelta();
    dragging_ = false;
    update();
    if (!delta.isNull()) emit spriteDragged(delta.x(), delta.y());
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
    for (const Ghost& ghost : frame_.shown ? frame_.ghosts : std::vector<Ghost>())
        p.drawImage(ghost.corner, ghost.picture);
    if (frame_.shown && !frame_.sprite.isNull())
        p.drawImage(spriteCorner(), frame_.sprite.mirrored(frame_.flipH, frame_.flipV));
    // The boxes: flipped with the sprite, placed by the element's offset.
    for (const Box& b : frame_.shown ? frame_.boxes : std::vector<Box>()) {
        QRect r = b.rect;
        if (frame_.flipH) r = QRect(QPoint(-r.right(), r.top()), QPoint(-r.left(), r.bottom()));
        if (frame_.flipV) r = QRect(QPoint(r.left(), -r.bottom()), QPoint(r.right(), -r.top()));
        r.translate(QPoint(frame_.offsetX, frame_.offsetY) + dragDelta());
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
