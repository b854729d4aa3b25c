/*
 * Reads a source picture into palette indices and a palette. ReadSourceImage chooses the decoder
 * by the file's first eight bytes, not its extension: PNG files go to LoadPngIndices by path,
 * while PCX files are loaded whole for DecodePcx. DecodePcx checks the header before it sizes the
 * pixel buffer, then expands the run-length data. On failure *reason holds the text, and *kind may
 * already be set.
 */
#include "sff/maker/source_image.h"

#include <unistd.h>
#include <cstring>

#include "imaging/png_decoder.h"
#include "platform/file_read.h"
#include "platform/little_endian.h"

namespace {

constexpr std::size_t kPcxHeader = 128;
constexpr std::size_t kPcxPalette = 768;

}  // namespace

bool DecodePcx(const uint8_t* data, std::size_t size, IndexedImage* image, std::string* reason) {
    *image = IndexedImage();
    // This minimum keeps the header reads below in bounds and the palette from overlapping the
    // header.
    if (size < kPcxHeader + kPcxPalette || data[0] != 0x0A) {
        *reason = "not a PCX file";
        return false;
    }
    if (data[3] != 8 || data[65] != 1) {
        *reason = "a PCX image of " + std::to_string(data[65]) + " plane(s) at " +
                  std::to_string(data[3]) + " bits, not 8-bit indexed";
        return false;
    }
    const unsigned xMin = LoadLe16(data + 4), yMin = LoadLe16(data + 6);
    const unsigned xMax = LoadLe16(data + 8), yMax = LoadLe16(data + 10);
    const std::size_t bytesPerLine = LoadLe16(data + 66);
    if (xMax < xMin || yMax < yMin) {
        *reason = "the PCX header's image rectangle is empty";
        return false;
    }
    // Both corners belong to the image: xMin 0 and xMax 319 give a width of 320.
    const std::size_t width = xMax - xMin + 1, height = yMax - yMin + 1;
    if (width > kMaxBitmapSide || height > kMaxBitmapSide) {
        *reason = "larger than 16384 x 16384 pixels";
        return false;
    }
    // This also rules out a bytesPerLine of 0, which ++column would never equal, so no row would
    // end.
    if (bytesPerLine < width) {
        *reason = "the PCX rows are shorter than the image is wide";
        return false;
    }
    image->width = static_cast<int32_t>(width);
    image->height = static_cast<int32_t>(height);
    image->pixels.resize(width * height);
    const uint8_t* in = data + kPcxHeader;
    // The last 768 bytes are the palette and must not be read as pixels.
    const uint8_t* const end = data + size - kPcxPalette;
    // The run-length stream runs across rows; each row is bytesPerLine bytes of it.
    std::size_t row = 0, column = 0;
    while (row < height) {
        if (in >= end) {
            *reason = "the PCX image data ends early";
            *image = IndexedImage();
            return false;
        }
        unsigned count = 1;
        uint8_t value = *in++;
        // The low six bits are the run length: 0xC5 0x07 gives five pixels of 7. A pixel of 0xC0
        // or more therefore needs a run of its own, such as 0xC1 0xC8. 0xC0 itself takes the next
        // byte and writes nothing.
        if (value >= 0xC0) {
            count = value & 0x3Fu;
            if (in >= end) {
                *reason = "the PCX image data ends early";
                *image = IndexedImage();
                return false;
            }
            value = *in++;
        }
        // A run may continue into the next row; the row test drops what would pass the last one.
        for (; count > 0 && row < height; --count) {
            // Padding is counted but not stored: with width 5 and bytesPerLine 6, each sixth byte
            // is skipped.
            if (column < width) image->pixels[row * width + column] = value;
            if (++column == bytesPerLine) {
                column = 0;
                ++row;
            }
        }
    }
    const uint8_t* palette = data + size - kPcxPalette;
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) image->palette[i][c] = palette[3 * i + c];
    image->paletteEntries = 256;
    return true;
}

bool ReadSourceImage(const std::string& path, IndexedImage* image, SourceKind* kind,
                     std::string* reason) {
    const int fd = OpenRegularFile(path.c_str());
    if (fd < 0) {
        *reason = "cannot be opened";
        return false;
    }
    uint8_t head[8] = {};
    const bool headRead = ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head);
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (headRead && std::memcmp(head, kPng, sizeof kPng) == 0) {
        ::close(fd);
        *kind = SourceKind::Png;
        return LoadPngIndices(path.c_str(), image, reason);
    }
    // A file shorter than eight bytes is refused here too.
    if (!headRead || head[0] != 0x0A) {
        ::close(fd);
        *reason = "not an indexed PNG or 8-bit PCX file";
        return false;
    }
    ::close(fd);
    *kind = SourceKind::Pcx;
    // A PCX file holds at least a byte for every 63 pixels: no real one is larger than the
    // bitmap limit.
    std::vector<uint8_t> bytes;
    return ReadWholeFile(path.c_str(), kMaxBitmapBytes, &bytes, reason) &&
           DecodePcx(bytes.data(), bytes.size(), image, reason);
}
