#pragma once
// A device-independent bitmap as the preview draws it: the 40-byte info header and a
// bottom-up pixel buffer of 24-bit (blue, green, red) or 32-bit (blue, green, red, alpha)
// pixels, each row padded to a multiple of 4 bytes.

#include <cstddef>
#include <cstdint>
#include <memory>

struct BitmapInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;  // positive: rows stored bottom-up
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

class PreviewBitmap {
public:
    // A bitmap of the given size and depth (24 or 32) with its header filled in and every
    // byte zero. nullptr without memory.
    static std::unique_ptr<PreviewBitmap> Create(int32_t width, int32_t height, uint16_t bitCount);

    const BitmapInfoHeader& header() const { return header_; }
    int32_t width() const { return header_.biWidth; }
    int32_t height() const { return header_.biHeight; }
    uint16_t bitCount() const { return header_.biBitCount; }
    // Bytes from one row to the next: ((bitCount x width + 31) / 32) x 4.
    std::size_t stride() const { return stride_; }
    std::size_t sizeBytes() const { return stride_ * static_cast<std::size_t>(header_.biHeight); }
    // The buffer's first row is the image's bottom row.
    uint8_t* bits() { return bits_; }
    const uint8_t* bits() const { return bits_; }
    // The image's row y counted from the top.
    uint8_t* TopDownRow(int32_t y) {
        return bits_ + stride_ * static_cast<std::size_t>(header_.biHeight - 1 - y);
    }

    static std::size_t StrideFor(int32_t width, uint16_t bitCount) {
        return (static_cast<std::size_t>(bitCount) * static_cast<std::size_t>(width) + 31) / 32 * 4;
    }

    ~PreviewBitmap();
    PreviewBitmap(const PreviewBitmap&) = delete;
    PreviewBitmap& operator=(const PreviewBitmap&) = delete;

private:
    PreviewBitmap() = default;
    BitmapInfoHeader header_{};
    std::size_t stride_ = 0;
    // Page memory: large sheets get huge pages, and the buffer comes zero-filled.
    uint8_t* bits_ = nullptr;
};
