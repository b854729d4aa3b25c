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
CanvasRect SpriteArea(const PreviewBitmap* sprite, int64_t left, int64_t top, int zoom, int width,
                      int height) {
    if (!sprite || sprite->width() <= 0 || sprite->height() <= 0) return {};
    const int64_t x0 = std::max<int64_t>(left, 0);
    const int64_t y0 = std::max<int64_t>(top, 0);
    const int64_t x1 = std::min<int64_t>(left + int64_t{sprite->width()} * zoom, width);
    const int64_t y1 = std::min<int64_t>(top + int64_t{sprite->height()} * zoom, height);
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
                                  int64_t originX, int64_t originY, int zoom) {
    if (width_ == 0 || height_ == 0) return {};
    zoom = std::max(zoom, 1);
    const CanvasRect spriteArea = SpriteArea(sprite, left, top, zoom, width_, height_);
    const bool sameOrigin =
        composed_ && originX == lastOriginX_ && originY == lastOriginY_ && zoom == lastZoom_;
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
    lastZoom_ = zoom;
    if (!area.empty()) ComposeArea(area, sprite, left, top, originX, originY, zoom);
    return area;
}

void PreviewCanvas::ComposeArea(const CanvasRect& area, const PreviewBitmap* sprite, int64_t left,
                                int64_t top, int64_t originX, int64_t originY, int zoom) {
    const std::size_t width = std::size_t(width_);
    for (int y = area.y; y < area.y + area.h; ++y) {
        uint32_t* row = &pixels_[std::size_t(y) * width + std::size_t(area.x)];
        std::fill(row, row + area.w, kWhite);
    }

    // Only the sprite's part inside the area: the area may be a piece of the canvas.
    CanvasRect s = SpriteArea(sprite, left, top, zoom, width_, height_);
    {
        const int x0 = std::max(s.x, area.x), y0 = std::max(s.y, area.y);
        const int x1 = std::min(s.x + s.w, area.x + area.w);
        const int y1 = std::min(s.y + s.h, area.y + area.h);
        s = x1 > x0 && y1 > y0 ? CanvasRect{x0, y0, x1 - x0, y1 - y0} : CanvasRect{};
    }
    if (!s.empty()) {
        const std::size_t bytesPerPixel = std::size_t{sprite->bitCount()} / 8;
        const uint8_t* bits = sprite->bits();
        const auto colour = [](const uint8_t* src) {
            return 0xFF000000u | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
        };
        for (int64_t y = s.y; y < s.y + s.h; ++y) {
            uint32_t* dst = &pixels_[std::size_t(y) * width + std::size_t(s.x)];
            const int64_t sy = (y - top) / zoom;
            if (y > s.y && (y - top) % zoom != 0) {
                // The same image row as the line above.
                std::memcpy(dst, dst - width, std::size_t(s.w) * sizeof *dst);
                continue;
            }
            // The bitmap's rows are stored bottom-up.
            const int64_t sx = (s.x - left) / zoom;
            const uint8_t* src = bits + sprite->stride() * std::size_t(sprite->height() - 1 - sy) +
                                 std::size_t(sx) * bytesPerPixel;
            if (zoom == 1) {
                for (int x = 0; x < s.w; ++x, src += bytesPerPixel) *dst++ = colour(src);
                continue;
            }
            // The first image pixel may be cut by the area's left edge.
            int run = zoom - int((s.x - left) % zoom);
            for (int x = 0; x < s.w; src += bytesPerPixel) {
                const uint32_t c = colour(src);
                const int n = std::min(run, s.w - x);
                std::fill(dst, dst + n, c);
                dst += n;
                x += n;
                run = zoom;
            }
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
