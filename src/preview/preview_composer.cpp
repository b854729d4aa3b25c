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
}

void PreviewCanvas::Compose(const PreviewBitmap* sprite, int64_t left, int64_t top, int64_t originX,
                            int64_t originY) {
    if (width_ == 0 || height_ == 0) return;
    std::fill(pixels_.begin(), pixels_.end(), kWhite);

    if (sprite && sprite->width() > 0 && sprite->height() > 0) {
        // The part of the sprite that lies on the canvas, in canvas coordinates.
        const int64_t x0 = std::max<int64_t>(left, 0);
        const int64_t y0 = std::max<int64_t>(top, 0);
        const int64_t x1 = std::min<int64_t>(left + sprite->width(), width_);
        const int64_t y1 = std::min<int64_t>(top + sprite->height(), height_);
        const std::size_t bytesPerPixel = std::size_t{sprite->bitCount()} / 8;
        const uint8_t* bits = sprite->bits();
        for (int64_t y = y0; y < y1; ++y) {
            // The bitmap's rows are stored bottom-up.
            const int64_t sy = y - top;
            const uint8_t* src = bits + sprite->stride() * std::size_t(sprite->height() - 1 - sy) +
                                 std::size_t(x0 - left) * bytesPerPixel;
            uint32_t* dst = &pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x0)];
            for (int64_t x = x0; x < x1; ++x, src += bytesPerPixel)
                *dst++ = 0xFF000000u | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
        }
    }

    if (originX >= 0 && originX < width_)
        for (int y = 0; y < height_; ++y)
            pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(originX)] ^= kColourBits;
    if (originY >= 0 && originY < height_) {
        uint32_t* row = &pixels_[std::size_t(originY) * std::size_t(width_)];
        for (int x = 0; x < width_; ++x) row[x] ^= kColourBits;
    }
}
