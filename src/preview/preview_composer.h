#pragma once
// Composing the sprite preview into a 32-bit pixel buffer: a white fill, the sprite copied
// unscaled and opaque with its top-left corner at a given point (clipped, alpha ignored),
// and the axis crosshair drawn by inverting one column and one row, so that the pixel
// where they cross keeps its colour. Only the visible rows of the sprite are touched.

#include <cstddef>
#include <cstdint>
#include <vector>

class PreviewBitmap;

// A top-down buffer of 0xFFRRGGBB pixels, as a QImage of format RGB32 reads it.
class PreviewCanvas {
public:
    // Resizes to width x height (negative sizes count as 0). The contents are undefined
    // until the next Compose.
    void Resize(int width, int height);

    // Fills, draws the sprite (when given) with its top-left corner at (left, top) and
    // inverts column originX and row originY (where they lie inside the canvas).
    void Compose(const PreviewBitmap* sprite, int64_t left, int64_t top, int64_t originX,
                 int64_t originY);

    int width() const { return width_; }
    int height() const { return height_; }
    const uint32_t* pixels() const { return pixels_.data(); }
    uint32_t pixel(int x, int y) const {
        return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    }
    // Bytes from one row to the next.
    std::size_t stride() const { return std::size_t(width_) * 4; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
};
