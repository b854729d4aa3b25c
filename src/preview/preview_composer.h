#pragma once
// Composing the sprite preview into a 32-bit pixel buffer: a white fill, the sprite copied
// opaque with its top-left corner at a given point (clipped, alpha ignored), each of its
// pixels a square of zoom × zoom (1: unscaled), and the axis crosshair drawn by inverting
// one column and one row, so that the pixel where they cross keeps its colour. Only the
// visible part of the sprite is touched.

#include <cstddef>
#include <cstdint>
#include <vector>

class PreviewBitmap;

// A part of the canvas, in pixels; empty when w or h is 0.
struct CanvasRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// A picture drawn under the sprite at the same zoom, with its top-left corner at (left,
// top): tinted blue by its brightness and faded towards the white background to
// opacityPercent, so that it is never taken for the sprite. It shows through the sprite's
// fully transparent pixels, and its own leave the white background.
struct CanvasUnderlay {
    const PreviewBitmap* bitmap = nullptr;
    int64_t left = 0, top = 0;
    int opacityPercent = 50;
};

// The colour a pixel of an underlay is drawn in over white: dark blue where it is dark,
// light blue where it is light, at the opacity given.
uint32_t UnderlayColour(uint8_t red, uint8_t green, uint8_t blue, int opacityPercent);

// A top-down buffer of 0xFFRRGGBB pixels, as a QImage of format RGB32 reads it.
class PreviewCanvas {
public:
    // Resizes to width x height (negative sizes count as 0). The contents are undefined
    // until the next Compose.
    void Resize(int width, int height);

    // Fills, draws the sprite (when given) with its top-left corner at (left, top), each
    // pixel zoom × zoom (at least 1), and inverts column originX and row originY (where
    // they lie inside the canvas). The
    // pixels come out as a compose of the whole canvas would make them, but only the part
    // that can differ from the last compose is composed again (the sprite's place then and
    // now, when the origin and the zoom stayed; nothing when the same sprite stays at the
    // same place); that part is returned.
    // An underlay, when given, is drawn first; any change of it composes the whole canvas.
    // seeThrough: the sprite's fully transparent pixels show what lies under them even
    // with no underlay (as they do over one).
    CanvasRect Compose(const PreviewBitmap* sprite, int64_t left, int64_t top, int64_t originX,
                       int64_t originY, int zoom = 1, const CanvasUnderlay& underlay = {},
                       bool seeThrough = false);

    // The sprite's pixels are not those of the last compose (another bitmap, or none): the
    // next compose draws its place even when it did not move.
    void SpriteChanged() { spriteChanged_ = true; }
    // The same for the underlay's pixels.
    void UnderlayChanged() { underlayChanged_ = true; }

    int width() const { return width_; }
    int height() const { return height_; }
    const uint32_t* pixels() const { return pixels_.data(); }
    uint32_t pixel(int x, int y) const {
        return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    }
    // Bytes from one row to the next.
    std::size_t stride() const { return std::size_t(width_) * 4; }

private:
    // Composes within area only.
    void ComposeArea(const CanvasRect& area, const PreviewBitmap* sprite, int64_t left, int64_t top,
                     int64_t originX, int64_t originY, int zoom, const CanvasUnderlay& underlay,
                     bool seeThrough);

    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
    // What the last compose drew: whether there was one since the last resize, the
    // sprite's part of the canvas and the origin.
    bool composed_ = false;
    CanvasRect lastSprite_;
    int64_t lastLeft_ = 0, lastTop_ = 0, lastOriginX_ = 0, lastOriginY_ = 0;
    int lastZoom_ = 1;
    bool spriteChanged_ = true;
    CanvasUnderlay lastUnderlay_;
    bool underlayChanged_ = false;
    bool lastSeeThrough_ = false;
};
