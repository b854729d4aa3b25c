#include "preview/preview_composer.h"

#include <algorithm>
#include <cstring>

#include "imaging/preview_bitmap.h"

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kColourBits = 0x00FFFFFFu;
}  // namespace

void PreviewCanvas::Resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.resize(std::size_t(width_) * std::size_t(height_));
    composed_ = false;
}

namespace {

// The sprite's part of a width x height canvas.
CanvasRect SpriteArea(const PreviewBitmap* sprite, int64_t left, int64_t top, int width,
                      int height) {
    if (!sprite || sprite->width() <= 0 || sprite->height() <= 0) return {};
    const int64_t x0 = std::max<int64_t>(left, 0);
    const int64_t y0 = std::max<int64_t>(top, 0);
    const int64_t x1 = std::min<int64_t>(left + sprite->width(), width);
    const int64_t y1 = std::min<int64_t>(top + sprite->height(), height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

CanvasRect Union(const CanvasRect& a, const CanvasRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

CanvasRect PreviewCanvas::Compose(const PreviewBitmap* sprite, int64_t left, int64_t top,
                                  int64_t originX, int64_t originY) {
    if (width_ == 0 || height_ == 0) return {};
    const CanvasRect spriteArea = SpriteArea(sprite, left, top, width_, height_);
    const bool sameOrigin = composed_ && originX == lastOriginX_ && originY == lastOriginY_;
    if (sameOrigin && !spriteChanged_ && left == lastLeft_ && top == lastTop_) return {};
    CanvasRect area{0, 0, width_, height_};
    if (sameOrigin) area = Union(lastSprite_, spriteArea);
    composed_ = true;
    spriteChanged_ = false;
    lastSprite_ = spriteArea;
    lastLeft_ = left;
    lastTop_ = top;
    lastOriginX_ = originX;
    lastOriginY_ = originY;
    if (!area.empty()) ComposeArea(area, sprite, left, top, originX, originY);
    return area;
}

void PreviewCanvas::ComposeArea(const CanvasRect& area, const PreviewBitmap* sprite, int64_t left,
                                int64_t top, int64_t originX, int64_t originY) {
    const std::size_t width = std::size_t(width_);
    for (int y = area.y; y < area.y + area.h; ++y) {
        uint32_t* row = &pixels_[std::size_t(y) * width + std::size_t(area.x)];
        std::fill(row, row + area.w, kWhite);
    }

    const CanvasRect s = SpriteArea(sprite, left, top, width_, height_);
    if (!s.empty()) {
        const std::size_t bytesPerPixel = std::size_t{sprite->bitCount()} / 8;
        const uint8_t* bits = sprite->bits();
        for (int64_t y = s.y; y < s.y + s.h; ++y) {
            // The bitmap's rows are stored bottom-up.
            const int64_t sy = y - top;
            const uint8_t* src = bits + sprite->stride() * std::size_t(sprite->height() - 1 - sy) +
                                 std::size_t(s.x - left) * bytesPerPixel;
            uint32_t* dst = &pixels_[std::size_t(y) * width + std::size_t(s.x)];
            for (int x = 0; x < s.w; ++x, src += bytesPerPixel)
                *dst++ = 0xFF000000u | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
        }
    }

    // The crosshair's pieces inside the area; where they cross, inverted twice.
    if (originX >= area.x && originX < area.x + area.w)
        for (int y = area.y; y < area.y + area.h; ++y)
            pixels_[std::size_t(y) * width + std::size_t(originX)] ^= kColourBits;
    if (originY >= area.y && originY < area.y + area.h) {
        uint32_t* row = &pixels_[std::size_t(originY) * width];
        for (int x = area.x; x < area.x + area.w; ++x) row[x] ^= kColourBits;
    }
}
