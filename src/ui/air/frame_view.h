#pragma once
// One element of an animation as the game draws it: the sprite placed by its axis and the
// element's offset, flipped as the element says, with the collision boxes it gets drawn over
// it (Clsn1 red, Clsn2 blue) around the axis cross, at the preview's zoom, facing right or
// left.

#include <QImage>
#include <QString>
#include <QWidget>
#include <vector>

class FrameView : public QWidget {
    Q_OBJECT
public:
    struct Box {
        int kind = 1;  // 1 or 2
        QRect rect;    // relative to the axis, normalised
    };
    // An element around the shown one (onion skin): its picture already flipped and tinted,
    // its top-left corner relative to the origin in image pixels.
    struct Ghost {
        QImage picture;
        QPoint corner;
        int distance = 1;  // 1 to 3 elements away
    };
    struct Frame {
        bool shown = false;  // an element is chosen
        QImage sprite;       // null: nothing to draw (see note)
        int axisX = 0, axisY = 0;
        int offsetX = 0, offsetY = 0;
        bool flipH = false, flipV = false;
        std::vector<Box> boxes;
        QString note;               // "No sprite 0,9", or why the picture is missing
        QString caption;            // where play stands, in the corner
        std::vector<Ghost> ghosts;  // drawn under the sprite, the farthest first
    };

    // Where a sprite of size with this axis, the element's offset and flips has its top-left
    // corner, relative to the origin, in image pixels.
    static QPoint Corner(QSize size, int axisX, int axisY, int offsetX, int offsetY, bool flipH,
                         bool flipV);
    // A picture as onion skin: each pixel that shows tinted blue by its brightness and
    // lightened to the opacity (as the SFF tab's reference sprite), clear ones left clear.
    static QImage Tinted(const QImage& picture, int opacityPercent);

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

    QSize sizeHint() const override { return {300, 300}; }
    // Whether the sprite may be dragged (paused, an element shown).
    void setDraggable(bool draggable) { draggable_ = draggable; }

signals:
    // The sprite was dragged by whole image pixels (facing and zoom taken out); once, at the
    // drag's end.
    void spriteDragged(int dx, int dy);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The sprite's top-left corner relative to the origin, in image pixels.
    QPoint spriteCorner() const;

    Frame frame_;
    // The drag under way: image pixels moved so far, shown before they are an edit.
    QPoint dragDelta() const;

    int zoom_ = 1;
    bool facingLeft_ = false;
    bool draggable_ = true;
    bool dragging_ = false;
    QPoint dragFrom_, dragTo_;
};
