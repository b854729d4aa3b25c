#include "preview/preview_composer.h"

#include <algorithm>
#include <cstring>

#include "imaging/preview_bitmap.h"

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kColourBits = 0x00FFFFFFu;
}  // namespace

uint32_t UnderlayColour(uint8_t red, uint8_t green, uint8_t blue, int opacityPercent) {
    // Dark blue (0, 40, 160) to light blue (200, 220, 255) by brightness, then towards white.
    const int grey = (77 * red + 150 * green + 29 * blue) >> 8;
    const int opacity = std::clamp(opacityPercent, 0, 100);
    auto channel = [grey, opacity](int dark, int light) {
        const int tinted = dark + (light - dark) * grey / 255;
        return uint32_t(255 - (255 - tinted) * opacity / 100);
    };
    return 0xFF000000u | channel(0, 200) << 16 | channel(40, 220) << 8 | channel(160, 255);
}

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

CanvasRect Intersection(const CanvasRect& a, const CanvasRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return x1 > x0 && y1 > y0 ? CanvasRect{x0, y0, x1 - x0, y1 - y0} : CanvasRect{};
}

// Draws the part s of a bitmap placed at (left, top), each pixel zoom x zoom, in the
// colours colour(blue-green-red bytes) gives; a colour of 0 leaves the pixel as it is.
template <typename Colour>
void DrawScaled(uint32_t* pixels, std::size_t width, const CanvasRect& s,
                const PreviewBitmap* bitmap, int64_t left, int64_t top, int zoom, Colour colour,
                bool copyRows = true) {
    if (s.empty()) return;
    const std::size_t bytesPerPixel = std::size_t{bitmap->bitCount()} / 8;
    const uint8_t* bits = bitmap->bits();
    for (int64_t y = s.y; y < s.y + s.h; ++y) {
        uint32_t* dst = &pixels[std::size_t(y) * width + std::size_t(s.x)];
        if (copyRows && y > s.y && (y - top) % zoom != 0) {
            // The same image row as the line above.
            std::memcpy(dst, dst - width, std::size_t(s.w) * sizeof *dst);
            continue;
        }
        // The bitmap's rows are stored bottom-up.
        const int64_t sy = (y - top) / zoom;
        const int64_t sx = (s.x - left) / zoom;
        const uint8_t* src = bits + bitmap->stride() * std::size_t(bitmap->height() - 1 - sy) +
                             std::size_t(sx) * bytesPerPixel;
        if (zoom == 1) {
            for (int x = 0; x < s.w; ++x, src += bytesPerPixel, ++dst)
                if (const uint32_t c = colour(src)) *dst = c;
            continue;
        }
        // The first image pixel may be cut by the part's left edge.
        int run = zoom - int((s.x - left) % zoom);
        for (int x = 0; x < s.w; src += bytesPerPixel) {
            const uint32_t c = colour(src);
            const int n = std::min(run, s.w - x);
            if (c != 0) std::fill(dst, dst + n, c);
            dst += n;
            x += n;
            run = zoom;
        }
    }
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
                                  int64_t originX, int64_t originY, int zoom,
                                  const CanvasUnderlay& underlay, bool seeThrough) {
    if (width_ == 0 || height_ == 0) return {};
    zoom = std::max(zoom, 1);
    const CanvasRect spriteArea = SpriteArea(sprite, left, top, zoom, width_, height_);
    const bool sameUnderlay =
        !underlayChanged_ && underlay.bitmap == lastUnderlay_.bitmap &&
        (!underlay.bitmap ||
         (underlay.left == lastUnderlay_.left && underlay.top == lastUnderlay_.top &&
          underlay.opacityPercent == lastUnderlay_.opacityPercent));
    const bool sameOrigin = composed_ && originX == lastOriginX_ && originY == lastOriginY_ &&
                            zoom == lastZoom_ && sameUnderlay && seeThrough == lastSeeThrough_;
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
    lastUnderlay_ = underlay;
    underlayChanged_ = false;
    lastSeeThrough_ = seeThrough;
    if (!area.empty())
        ComposeArea(area, sprite, left, top, originX, originY, zoom, underlay, seeThrough);
    return area;
}

void PreviewCanvas::ComposeArea(const CanvasRect& area, const PreviewBitmap* sprite, int64_t left,
                                int64_t top, int64_t originX, int64_t originY, int zoom,
                                const CanvasUnderlay& underlay, bool seeThrough) {
    const std::size_t width = std::size_t(width_);
    for (int y = area.y; y < area.y + area.h; ++y) {
        uint32_t* row = &pixels_[std::size_t(y) * width + std::size_t(area.x)];
        std::fill(row, row + area.w, kWhite);
    }

    // Only the parts inside the area: the area may be a piece of the canvas.
    if (underlay.bitmap) {
        const int percent = underlay.opacityPercent;
        const CanvasRect u = Intersection(
            area, SpriteArea(underlay.bitmap, underlay.left, underlay.top, zoom, width_, height_));
        // The colour depends on the brightness alone: one table for the 256 of them.
        uint32_t byGrey[256];
        for (int g = 0; g < 256; ++g)
            byGrey[g] = UnderlayColour(uint8_t(g), uint8_t(g), uint8_t(g), percent);
        // Its own fully transparent pixels leave the background white.
        const bool alpha = underlay.bitmap->bitCount() == 32;
        DrawScaled(
            pixels_.data(), width, u, underlay.bitmap, underlay.left, underlay.top, zoom,
            [&byGrey, alpha](const uint8_t* p) {
                return alpha && p[3] == 0 ? 0u : byGrey[(77 * p[2] + 150 * p[1] + 29 * p[0]) >> 8];
            });
    }
    // Over an underlay, the sprite's fully transparent pixels let it show. A row of the
    // sprite is the one above again only when the underlay's rows change at the same lines
    // (their tops a whole number of image pixels apart, as the preview places them).
    // Without an underlay the sprite is opaque, alpha ignored.
    const CanvasRect s = Intersection(area, SpriteArea(sprite, left, top, zoom, width_, height_));
    if ((underlay.bitmap || seeThrough) && sprite && sprite->bitCount() == 32) {
        const bool aligned = !underlay.bitmap || (top - underlay.top) % zoom == 0;
        DrawScaled(
            pixels_.data(), width, s, sprite, left, top, zoom,
            [](const uint8_t* p) {
                return p[3] == 0 ? 0u
                                 : 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            },
            aligned);
    } else {
        DrawScaled(pixels_.data(), width, s, sprite, left, top, zoom, [](const uint8_t* p) {
            return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        });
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
