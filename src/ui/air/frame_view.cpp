/*
 * Draws an animation frame with its onion skin and boxes, and turns mouse and key input into
 * signals that ask for changes. setFrame stores what to show; scene() makes layers and boxes of
 * it, adding the drag under way, and paintEvent has them composed at one buffer pixel per image
 * pixel before enlarging. A press picks a gesture, moves update its end point, and the release
 * emits the result. Input changes nothing in the stored frame but the chosen box, so an edit lasts
 * only once setFrame brings it back.
 */
#include "ui/air/frame_view.h"

#include "platform/page_buffer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace {

// Rounds down for negative values too, where / alone rounds towards zero: -7 by 2 gives -3 with a
// remainder and differing signs, so the result is -4. paintEvent needs this left of and above the
// origin.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Handles of the chosen box reach this far on the screen.
constexpr int kHandleReach = 4;

// Points into the image without copying, so the image must be 32-bit and outlive the result. The
// last value is the line length in pixels, not bytes.
AnimationPicture PictureOf(const QImage& image) {
    if (image.isNull()) return {};
    return {reinterpret_cast<const uint32_t*>(image.constBits()), image.width(), image.height(),
            static_cast<std::size_t>(image.bytesPerLine() / 4)};
}

// A picture already in the format is returned as it is and keeps its cacheKey(), by which tinted()
// finds the tinted copy.
QImage AsArgb(QImage image) {
    if (image.isNull() || image.format() == QImage::Format_ARGB32) return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A ghost drawn from its picture tinted already.
AnimationLayer GhostLayer(const FrameView::Ghost& g, const QImage& tinted) {
    AnimationLayer layer;
    layer.picture = PictureOf(tinted);
    layer.left = g.corner.x();
    layer.top = g.corner.y();
    layer.flipH = g.flipH;
    layer.flipV = g.flipV;
    return layer;
}

}  // namespace

FrameView::PageMemory::~PageMemory() {
    if (data) PageFree(data, bytes);
}

uint32_t* FrameView::PageMemory::Reserve(std::size_t wanted) {
    // The block only grows, so repaints at one size reuse it. If growing fails, data and bytes
    // keep their values, and bytes stays the size that PageFree is given.
    if (wanted > bytes) {
        void* grown = data ? PageRealloc(data, bytes, wanted) : PageAlloc(wanted);
        if (!grown) return nullptr;
        data = grown;
        bytes = wanted;
    }
    return static_cast<uint32_t*>(data);
}

FrameView::FrameView(QWidget* parent) : QWidget(parent) {
    // Qt does not clear the widget before painting, so paintEvent has to cover all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(60, 60);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);  // the cursor shows what a press would do
}

void FrameView::setFrame(Frame frame) {
    frame_ = std::move(frame);
    // The composer reads 32-bit pixels; pictures come so from the sprites' cache.
    frame_.sprite = AsArgb(std::move(frame_.sprite));
    for (Ghost& g : frame_.ghosts) g.picture = AsArgb(std::move(g.picture));
    frame_.reference.picture = AsArgb(std::move(frame_.reference.picture));
    // The tinted pictures this frame does not show go.
    for (Tinted& t : tinted_) t.used = false;
    // Runs after the conversion above, since the keys compared are those of the converted
    // pictures. An entry must match in both key and opacity to be kept.
    auto mark = [this](const Ghost& g) {
        for (Tinted& t : tinted_)
            if (t.key == g.picture.cacheKey() && t.opacity == g.opacity) t.used = true;
    };
    for (const Ghost& g : frame_.ghosts) mark(g);
    if (!frame_.reference.picture.isNull()) mark(frame_.reference);
    tinted_.erase(
        std::remove_if(tinted_.begin(), tinted_.end(), [](const Tinted& t) { return !t.used; }),
        tinted_.end());
    // chosenBox serves as an index into boxes, with -1 for none: when three boxes are left, 3 is
    // no longer valid.
    if (frame_.chosenBox >= static_cast<int>(frame_.boxes.size())) frame_.chosenBox = -1;
    update();
}

QPoint FrameView::origin() const { return {width() / 2, height() * 2 / 3}; }

void FrameView::setZoom(int zoom) {
    // dragDelta(), toScene() and paintEvent divide by the zoom, so it must be at least 1.
    zoom_ = zoom < 1 ? 1 : zoom;
    update();
}

void FrameView::setFacingLeft(bool left) {
    facingLeft_ = left;
    update();
}

QPoint FrameView::spriteCorner() const {
    const CornerPoint c =
        SpriteCorner(frame_.sprite.width(), frame_.sprite.height(), frame_.axisX, frame_.axisY,
                     frame_.offsetX, frame_.offsetY, frame_.flipH, frame_.flipV);
    return QPoint(static_cast<int>(c.x), static_cast<int>(c.y)) +
           (gesture_ == Gesture::Sprite ? dragDelta() : QPoint());
}

QPoint FrameView::dragDelta() const {
    // Whole image pixels, counted from where the drag began: a slow drag is never lost.
    const QPoint moved = dragTo_ - dragFrom_;
    // Scene x runs against screen x when facing left. At zoom 3 a move of 8 pixels to the right
    // gives 2, or -2 facing left.
    return {(facingLeft_ ? -moved.x() : moved.x()) / zoom_, moved.y() / zoom_};
}

QPoint FrameView::toScreen(QPoint scene) const {
    // With the origin at (200, 100) and zoom 3, scene point (10, -5) lands at (230, 85), or at
    // (170, 85) facing left.
    return origin() + QPoint((facingLeft_ ? -1 : 1) * zoom_ * scene.x(), zoom_ * scene.y());
}

QPoint FrameView::spriteTopLeft() const { return toScreen(spriteCorner()); }

// The reverse of toScreen(), kept in fractions so that hit tests can work within less than an
// image pixel.
QPointF FrameView::toScene(QPoint screen) const {
    const QPoint d = screen - origin();
    return {(facingLeft_ ? -d.x() : d.x()) / double(zoom_), d.y() / double(zoom_)};
}

int FrameView::edgesAt(QPoint screen) const {
    if (frame_.chosenBox < 0) return 0;
    const QRect r = frame_.boxes[static_cast<std::size_t>(frame_.chosenBox)].rect;
    const QPointF at = toScene(screen);
    // The reach is fixed on the screen, so it shrinks in the scene as the zoom grows: 4 units at
    // zoom 1, half a unit at zoom 8.
    const double reach = double(kHandleReach) / zoom_;
    auto near = [reach](double a, double b) { return std::abs(a - b) <= reach; };
    const bool across = at.x() >= r.left() - reach && at.x() <= r.right() + reach;
    const bool down = at.y() >= r.top() - reach && at.y() <= r.bottom() + reach;
    int edges = 0;
    // On a box so narrow that both sides are in reach the left wins, as the top does below, so
    // opposite edges are never grabbed together. A corner sets one bit of each pair.
    if (down && near(at.x(), r.left()))
        edges |= kLeft;
    else if (down && near(at.x(), r.right()))
        edges |= kRight;
    if (across && near(at.y(), r.top()))
        edges |= kTop;
    else if (across && near(at.y(), r.bottom()))
        edges |= kBottom;
    return edges;
}

// Gives an index into frame_.boxes, or -1. The outline search stops at the topmost hit; the inside
// search goes on to the smallest area, and its strict comparison leaves a tie to the box drawn
// later.
int FrameView::boxAt(QPoint screen, bool outlineOnly) const {
    const QPointF at = toScene(screen);
    const double reach = double(kHandleReach) / zoom_;
    auto inside = [&at](const QRect& r, double grow) {
        return at.x() >= r.left() - grow && at.x() <= r.right() + grow &&
               at.y() >= r.top() - grow && at.y() <= r.bottom() + grow;
    };
    // At zoom 2 the reach is 2, so a box no more than 4 wide or high has no hollow middle and
    // counts as outline throughout.
    auto hit = [&](const QRect& r) {
        if (!outlineOnly) return inside(r, 0);
        // Near its outline: inside the box grown by the reach, not inside it shrunk by it.
        return inside(r, reach) &&
               !(r.width() > 2 * reach && r.height() > 2 * reach && inside(r, -reach));
    };
    // The last drawn lies on top; inside, the smallest box is the one meant.
    int found = -1;
    for (int i = static_cast<int>(frame_.boxes.size()) - 1; i >= 0; --i) {
        const QRect& r = frame_.boxes[std::size_t(i)].rect;
        if (!hit(r)) continue;
        if (outlineOnly) return i;
        if (found < 0 ||
            qint64(r.width()) * r.height() < qint64(frame_.boxes[std::size_t(found)].rect.width()) *
                                                 frame_.boxes[std::size_t(found)].rect.height())
            found = i;
    }
    return found;
}

// Gives the chosen box as the gesture would leave it, or the box being drawn. Painting and release
// both use it, so the rectangle emitted is worked out just like the one shown.
QRect FrameView::gestureRect() const {
    const QPointF from = toScene(dragFrom_), to = toScene(dragTo_);
    auto round = [](double v) { return static_cast<int>(std::lround(v)); };
    QRect r = frame_.chosenBox >= 0 ? frame_.boxes[std::size_t(frame_.chosenBox)].rect : QRect();
    int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    switch (gesture_) {
        case Gesture::MoveBox:
            return r.translated(dragDelta());
        case Gesture::ResizeBox:
            if (edges_ & kLeft) left = round(to.x());
            if (edges_ & kRight) right = round(to.x());
            if (edges_ & kTop) top = round(to.y());
            if (edges_ & kBottom) bottom = round(to.y());
            break;
        case Gesture::DrawBox:
            left = round(from.x()), top = round(from.y());
            right = round(to.x()), bottom = round(to.y());
            break;
        default:
            return r;
    }
    // Normalised; a box is at least a pixel each way.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // The grabbed side gives way: a left edge dragged from 10 onto the right one at 20 ends at 19.
    // A drawn box may still be empty here; the release checks for that.
    if (gesture_ == Gesture::ResizeBox) {
        if (right == left) (edges_ & kLeft) ? --left : ++right;
        if (bottom == top) (edges_ & kTop) ? --top : ++bottom;
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The order of the tests matters. A point on an edge of the chosen box also passes the outline
// test, so resizing has to be tried before moving or it could not be reached.
void FrameView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !draggable_ || !frame_.shown) return;
    dragFrom_ = dragTo_ = event->position().toPoint();
    if (event->modifiers() & Qt::ControlModifier) {
        gesture_ = Gesture::DrawBox;
        drawKind_ = (event->modifiers() & Qt::ShiftModifier) ? 1 : 2;
        return;
    }
    if ((edges_ = edgesAt(dragFrom_)) != 0) {
        gesture_ = Gesture::ResizeBox;
        return;
    }
    // Inside the chosen box, or on the outline of any: the box moves.
    const int chosen = frame_.chosenBox;
    const int outlined = boxAt(dragFrom_, true);
    // When the chosen box is the one boxAt() finds inside, it stays chosen even if another's
    // outline passes there. Otherwise the outlined box is chosen first, because the move acts on
    // chosenBox.
    if ((chosen >= 0 && boxAt(dragFrom_, false) == chosen) || outlined >= 0) {
        if (chosen < 0 || boxAt(dragFrom_, false) != chosen) choose(outlined);
        gesture_ = Gesture::MoveBox;
        return;
    }
    // Anywhere else the sprite moves; a click without a move chooses the box under it.
    gesture_ = Gesture::Sprite;
}

// Choosing the present box again does nothing, and clearing the choice repaints without a signal.
// The signal carries the box's list and its place there, not its position in frame_.boxes.
void FrameView::choose(int box) {
    if (box == frame_.chosenBox) return;
    frame_.chosenBox = box;
    update();
    if (box < 0) return;
    const Box& b = frame_.boxes[std::size_t(box)];
    emit boxChosen(b.list, b.index);
}

void FrameView::mouseMoveEvent(QMouseEvent* event) {
    if (gesture_ == Gesture::None) {
        // The cursor says what a press would do.
        const int edges = draggable_ ? edgesAt(event->position().toPoint()) : 0;
        const bool across = edges & (kLeft | kRight), down = edges & (kTop | kBottom);
        // Top left and bottom right share the falling diagonal. Facing left mirrors the box on the
        // screen, so the two diagonal cursors change places.
        const bool falling =
            ((edges & kLeft) && (edges & kTop)) || ((edges & kRight) && (edges & kBottom));
        setCursor(across && down
                      ? (falling != facingLeft_ ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor)
                  : across ? Qt::SizeHorCursor
                  : down   ? Qt::SizeVerCursor
                           : Qt::ArrowCursor);
        return;
    }
    dragTo_ = event->position().toPoint();
    update();
}

void FrameView::mouseReleaseEvent(QMouseEvent* event) {
    if (gesture_ == Gesture::None || event->button() != Qt::LeftButton) return;
    dragTo_ = event->position().toPoint();
    // The results are read before gesture_ is cleared, since gestureRect() depends on it. It is
    // cleared before any signal, so that a handler which sets a new frame does not get the old
    // drag added on top.
    const Gesture gesture = gesture_;
    const QPoint delta = dragDelta();
    const QRect rect = gestureRect();
    gesture_ = Gesture::None;
    update();
    switch (gesture) {
        case Gesture::Sprite:
            // The delta counts whole image pixels, so at zoom 4 a slip of 3 screen pixels is still
            // a click.
            if (!delta.isNull())
                emit spriteDragged(delta.x(), delta.y());
            else if (boxAt(dragTo_, false) >= 0)
                choose(boxAt(dragTo_, false));
            break;
        case Gesture::MoveBox:
        case Gesture::ResizeBox: {
            const Box& b = frame_.boxes[std::size_t(frame_.chosenBox)];
            if (rect != b.rect) emit boxChanged(b.list, b.index, rect, gesture == Gesture::MoveBox);
            break;
        }
        case Gesture::DrawBox:
            // A drawn box without width or height is dropped, so a plain Ctrl click adds nothing.
            if (rect.left() != rect.right() && rect.top() != rect.bottom())
                emit boxDrawn(drawKind_, rect);
            break;
        default:
            break;
    }
}

void FrameView::keyPressEvent(QKeyEvent* event) {
    const bool editable = draggable_ && frame_.shown;
    if (editable && event->key() == Qt::Key_Delete && frame_.chosenBox >= 0) {
        emit deleteBoxRequested();
        return;
    }
    if (editable && (event->modifiers() & Qt::AltModifier)) {
        const int step = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
        // On the picture the arrows go the way the character faces.
        const int ahead = facingLeft_ ? -step : step;
        // Facing left, the right arrow sends -1 in scene x, which toScreen() turns into a move to
        // the right.
        switch (event->key()) {
            case Qt::Key_Left:
                emit spriteDragged(-ahead, 0);
                return;
            case Qt::Key_Right:
                emit spriteDragged(ahead, 0);
                return;
            case Qt::Key_Up:
                emit spriteDragged(0, -step);
                return;
            case Qt::Key_Down:
                emit spriteDragged(0, step);
                return;
            default:
                break;
        }
    }
    QWidget::keyPressEvent(event);
}

// Finds or makes the tinted copy for this picture and opacity. cacheKey() changes when the pixels
// do, so an old tint is not taken for a new picture.
const QImage& FrameView::tinted(const Ghost& ghost) const {
    const qint64 key = ghost.picture.cacheKey();
    for (const Tinted& t : tinted_)
        if (t.key == key && t.opacity == ghost.opacity) return t.picture;
    QImage picture(ghost.picture.size(), QImage::Format_ARGB32);
    TintPicture(PictureOf(ghost.picture), animation_colour::kBackground, ghost.opacity,
                reinterpret_cast<uint32_t*>(picture.bits()));
    // A later push_back may move the entries, but an image's pixels stay where they are, so
    // pointers already held by a scene's layers remain good.
    tinted_.push_back({key, ghost.opacity, std::move(picture), true});
    return tinted_.back().picture;
}

// Layers go from the bottom up: reference, ghosts, sprite. They point into images owned by frame_
// and tinted_, so the scene has to be composed before either changes.
AnimationScene FrameView::scene() const {
    AnimationScene scene;
    if (!frame_.shown) return scene;
    if (!frame_.reference.picture.isNull())
        scene.layers.push_back(GhostLayer(frame_.reference, tinted(frame_.reference)));
    for (const Ghost& g : frame_.ghosts) scene.layers.push_back(GhostLayer(g, tinted(g)));
    if (!frame_.sprite.isNull()) {
        AnimationLayer layer;
        layer.picture = PictureOf(frame_.sprite);
        const QPoint corner = spriteCorner();
        layer.left = corner.x();
        layer.top = corner.y();
        layer.flipH = frame_.flipH;
        layer.flipV = frame_.flipV;
        layer.blend = frame_.blend;
        scene.layers.push_back(layer);
    }
    if (frame_.missing) {
        scene.missing = true;
        const QPoint moved = gesture_ == Gesture::Sprite ? dragDelta() : QPoint();
        scene.missingFrame = MissingFrame(frame_.offsetX + moved.x(), frame_.offsetY + moved.y());
    }
    for (int i = 0; i < static_cast<int>(frame_.boxes.size()); ++i) {
        const Box& b = frame_.boxes[std::size_t(i)];
        // The box being dragged is shown as it would become, while frame_ keeps the old rectangle
        // for the comparison at release.
        const bool changing = i == frame_.chosenBox &&
                              (gesture_ == Gesture::MoveBox || gesture_ == Gesture::ResizeBox);
        const QRect r = changing ? gestureRect() : b.rect;
        scene.boxes.push_back({b.kind, r.left(), r.top(), r.right(), r.bottom()});
    }
    if (gesture_ == Gesture::DrawBox) {
        const QRect r = gestureRect();
        scene.boxes.push_back({drawKind_, r.left(), r.top(), r.right(), r.bottom()});
    }
    return scene;
}

void FrameView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPoint o = origin();
    // The image pixels the widget shows, composed one buffer pixel each, then each made a
    // square of the zoom here and drawn unscaled: Qt's scaling of a whole view costs more than
    // composing it.
    const int64_t left = FloorDiv(-o.x(), zoom_), top = FloorDiv(-o.y(), zoom_);
    const int columns = static_cast<int>(FloorDiv(width() - o.x() + zoom_ - 1, zoom_) - left);
    const int rows = static_cast<int>(FloorDiv(height() - o.y() + zoom_ - 1, zoom_) - top);
    canvas_.Compose(scene(), left, top, columns, rows, facingLeft_);
    const uint32_t* pixels = canvas_.pixels();
    // Each image pixel becomes zoom by zoom pixels of 4 bytes, so the memory needed grows with the
    // square of the zoom. At zoom 1 the canvas is drawn directly.
    if (zoom_ > 1) {
        uint32_t* zoomed = zoomed_.Reserve(std::size_t(canvas_.width()) * canvas_.height() * 4 *
                                           std::size_t(zoom_) * std::size_t(zoom_));
        if (!zoomed) return;  // no memory: nothing drawn this time
        ZoomPixels(canvas_, zoom_, zoomed);
        pixels = zoomed;
    }
    // Wraps the buffer without copying it, so the canvas or zoomed_ must stay as it is until
    // drawImage is done.
    const QImage picture(reinterpret_cast<const uchar*>(pixels), columns * zoom_, rows * zoom_,
                         qsizetype{columns} * zoom_ * 4, QImage::Format_RGB32);
    // Every pixel opaque: copied, not blended.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(
        QPoint(o.x() + static_cast<int>(left) * zoom_, o.y() + static_cast<int>(top) * zoom_),
        picture);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The ground line and the axis through the origin.
    p.setPen(QColor(40, 40, 40));
    p.drawLine(0, o.y(), width(), o.y());
    p.drawLine(o.x(), 0, o.x(), height());
    // The chosen box's handles: its corners and the middles of its edges.
    if (frame_.shown && frame_.chosenBox >= 0 && gesture_ != Gesture::DrawBox) {
        const bool changing = gesture_ == Gesture::MoveBox || gesture_ == Gesture::ResizeBox;
        const QRect r = changing ? gestureRect() : frame_.boxes[std::size_t(frame_.chosenBox)].rect;
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        // Three places each way make nine points, at 10, 20 and 30 for edges 10 and 30; the point
        // in the middle both ways is left out.
        const int xs[] = {r.left(), (r.left() + r.right()) / 2, r.right()};
        const int ys[] = {r.top(), (r.top() + r.bottom()) / 2, r.bottom()};
        for (int x : xs)
            for (int y : ys)
                if (x != xs[1] || y != ys[1])
                    p.drawRect(QRect(toScreen({x, y}) - QPoint(3, 3), QSize(6, 6)));
    }
    p.setPen(Qt::black);
    // The caption is drawn even when no element is shown; the note needs one.
    if (!frame_.caption.isEmpty())
        p.drawText(rect().adjusted(6, 6, -6, -6),
                   Qt::AlignBottom | Qt::AlignLeft | Qt::TextWordWrap, frame_.caption);
    if (frame_.shown && !frame_.note.isEmpty())
        p.drawText(rect().adjusted(6, 6, -6, -6), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap,
                   frame_.note);
}
