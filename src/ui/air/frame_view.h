#pragma once
// One element of an animation as the game draws it (preview/animation_composer.h): the sprite
// placed by its axis and the element's offset, flipped and blended as the element says, the
// elements around it as onion skin, a pinned reference under them, the collision boxes over
// it (Clsn1 red, Clsn2 blue), a ground line and the axis through the origin, at the preview's
// zoom, facing right or left.
//
// While paused it is edited with the mouse: a drag moves the element's offset; a click in a box
// chooses it; a drag inside the chosen box or on any box's outline moves that box, and the
// handles of the chosen box resize it; a drag with Ctrl draws a new Clsn2 box (Ctrl+Shift: Clsn1);
// Delete removes the chosen box; Alt+arrows nudge the offset (Shift: by ten). Each gesture is told
// once, at its end, as a signal.

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

#include "preview/animation_composer.h"

class FrameView : public QWidget {
    Q_OBJECT
public:
    struct Box {
        int kind = 1;  // 1 or 2
        QRect rect;    // the corners' numbers relative to the origin, normalised (right and
                       // bottom are numbers: the box covers pixels left .. right - 1)
        int list = -1, index = -1;  // where it stands in the action's lists
        bool isDefault = false;     // from a default list
    };
    // A picture drawn tinted under the sprite: an element around the shown one (onion skin)
    // or the pinned reference. Its top-left corner relative to the origin in image pixels.
    struct Ghost {
        QImage picture;  // ARGB32, colour 0 clear
        QPoint corner;
        bool flipH = false, flipV = false;
        int distance = 1;  // 1 to 3 elements away
        int opacity = 50;  // percent
    };
    struct Frame {
        bool shown = false;  // an element is chosen
        QImage sprite;       // null: nothing to draw (see note)
        int axisX = 0, axisY = 0;
        int offsetX = 0, offsetY = 0;
        bool flipH = false, flipV = false;
        SpriteBlend blend;
        bool missing = false;  // the source lacks the sprite: a marked empty frame
        std::vector<Box> boxes;
        int chosenBox = -1;         // index into boxes
        QString note;               // "No sprite 0,9", or why the picture is missing
        QString caption;            // where play stands, in the corner
        std::vector<Ghost> ghosts;  // drawn under the sprite, the farthest first
        Ghost reference;            // under everything; null picture: none
    };

    explicit FrameView(QWidget* parent = nullptr);

    void setFrame(Frame frame);
    const Frame& frame() const { return frame_; }
    // The axis on the widget: a third from the bottom, in the middle.
    QPoint origin() const;
    // Image pixels as squares of zoom screen pixels (the View menu's zoom).
    void setZoom(int zoom);
    int zoom() const { return zoom_; }
    // Everything mirrored about the origin: the character facing left.
    void setFacingLeft(bool left);
    bool facingLeft() const { return facingLeft_; }
    // Where the sprite's top-left corner lands on the widget (its top-right facing left).
    QPoint spriteTopLeft() const;
    // Where a point given in image pixels relative to the origin lands on the widget.
    QPoint toScreen(QPoint scene) const;

    QSize sizeHint() const override { return {300, 300}; }
    // Whether the picture may be edited (paused, an element shown).
    void setDraggable(bool draggable) { draggable_ = draggable; }

signals:
    // The sprite was dragged, or nudged, by whole image pixels (facing and zoom taken out).
    void spriteDragged(int dx, int dy);
    // A box was clicked.
    void boxChosen(int list, int index);
    // The chosen box moved or resized to rect (normalised numbers).
    void boxChanged(int list, int index, QRect rect, bool moved);
    // A new box of kind was drawn.
    void boxDrawn(int kind, QRect rect);
    void deleteBoxRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Gesture { None, Sprite, MoveBox, ResizeBox, DrawBox };
    enum Edge { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

    // The sprite's top-left corner relative to the origin, in image pixels.
    QPoint spriteCorner() const;
    // The drag under way: whole image pixels moved so far, shown before they are an edit.
    QPoint dragDelta() const;
    // A point of the widget in image pixels relative to the origin (not rounded).
    QPointF toScene(QPoint screen) const;
    // The edges of the chosen box within reach of a point (Edge bits), 0 for none.
    int edgesAt(QPoint screen) const;
    // The box under a point, -1 for none: the smallest one it lies in, or the top one whose
    // outline it is near.
    int boxAt(QPoint screen, bool outlineOnly) const;
    // The box at this index is chosen (-1: none), told when it is one.
    void choose(int box);
    // The rectangle the gesture under way gives its box.
    QRect gestureRect() const;
    AnimationScene scene() const;
    // The ghosts' pictures tinted, kept while frames show them: the same element stays onion
    // skin for several ticks and elements, and is tinted once.
    const QImage& tinted(const Ghost& ghost) const;

    Frame frame_;
    int zoom_ = 1;
    bool facingLeft_ = false;
    bool draggable_ = true;
    Gesture gesture_ = Gesture::None;
    int edges_ = 0;
    int drawKind_ = 2;
    QPoint dragFrom_, dragTo_;
    AnimationCanvas canvas_;
    // The zoomed picture, kept from paint to paint in page memory (huge pages where the
    // system gives them: a zoomed view is megabytes written at every tick).
    struct PageMemory {
        void* data = nullptr;
        std::size_t bytes = 0;
        ~PageMemory();
        uint32_t* Reserve(std::size_t wanted);
    } zoomed_;
    struct Tinted {
        qint64 key = 0;
        int opacity = 0;
        QImage picture;
        bool used = false;
    };
    mutable std::vector<Tinted> tinted_;
};
