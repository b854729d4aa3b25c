/*
 * Checks a run-length coded PCX image in memory and, when asked, expands it into the caller's
 * pixel buffer. Both entry points read the header first, because the walk over the runs takes its
 * line size and height from it. They share that walk and differ in what they do with a run:
 * scanning drops it, decoding writes it out row by row.
 */
#include "sff/format/pcx_image.h"

#include <algorithm>
#include <cstring>

#include "platform/little_endian.h"

namespace {

// A null reason is allowed and drops the message; the result is false either way, so callers can
// return it directly.
bool Refuse(std::string* reason, const std::string& why) {
    if (reason) *reason = why;
    return false;
}

bool ReadHeader(const uint8_t* data, std::size_t size, PcxImage* image, std::string* reason) {
    // Comes before any field is read; the last one used ends at byte 67.
    if (size < kPcxHeaderBytes) return Refuse(reason, "its PCX header is cut short");
    if (data[0] != 10 || data[2] != 1 || data[3] != 8 || data[65] != 1)
        return Refuse(reason, "its data is no 8-bit one-plane run-length coded PCX image");
    const uint32_t xMin = LoadLe16(data + 4), yMin = LoadLe16(data + 6);
    const uint32_t xMax = LoadLe16(data + 8), yMax = LoadLe16(data + 10);
    if (xMax < xMin || yMax < yMin)
        return Refuse(reason, "its PCX image has no pixels (" + std::to_string(xMin) + "," +
                                  std::to_string(yMin) + " to " + std::to_string(xMax) + "," +
                                  std::to_string(yMax) + ")");
    // The corners are inclusive, so 0 to 319 is 320 pixels and equal corners give one.
    image->width = xMax - xMin + 1;
    image->height = yMax - yMin + 1;
    image->bytesPerLine = LoadLe16(data + 66);
    // Since width is at least 1, this also keeps bytesPerLine above 0, which DecodePcx divides by.
    if (image->bytesPerLine < image->width)
        return Refuse(reason, "its PCX lines hold " + std::to_string(image->bytesPerLine) +
                                  " bytes for " + std::to_string(image->width) + " pixels");
    return true;
}

// Walks the run-length data of image, handing each run (value, first position in the stream
// of bytesPerLine × height, length) to take. false with *reason when the data ends early or
// a run passes the image.
template <typename Take>
bool Walk(const uint8_t* data, std::size_t size, PcxImage* image, std::string* reason, Take take) {
    const uint64_t total = uint64_t{image->bytesPerLine} * image->height;
    uint64_t at = 0;
    std::size_t i = kPcxHeaderBytes;
    while (at < total) {
        if (i >= size) return Refuse(reason, "its PCX data ends before its pixels do");
        const uint8_t b = data[i++];
        uint32_t run = 1;
        uint8_t value = b;
        // The bytes 0xC5 0x07 give five pixels of value 7. 0xC0 gives a run of 0, which moves i
        // but not at.
        if (b >= 0xC0) {
            if (i >= size) return Refuse(reason, "its PCX data ends inside a run");
            run = b & 0x3Fu;
            value = data[i++];
        }
        // Tested before take, so a decoder is not handed positions past the last line. The
        // subtraction cannot wrap, as at is below total here.
        if (run > total - at) return Refuse(reason, "a run of its PCX data passes the image");
        take(value, at, run);
        at += run;
    }
    image->dataEnd = i;
    return true;
}

}  // namespace

bool ScanPcx(const uint8_t* data, std::size_t size, PcxImage* image, std::string* reason) {
    return ReadHeader(data, size, image, reason) &&
           Walk(data, size, image, reason, [](uint8_t, uint64_t, uint32_t) {});
}

bool DecodePcx(const uint8_t* data, std::size_t size, uint8_t* pixels, std::size_t count,
               std::string* reason) {
    PcxImage image;
    if (!ReadHeader(data, size, &image, reason)) return false;
    if (uint64_t{image.width} * image.height != count)
        return Refuse(reason, "its PCX image is " + std::to_string(image.width) + " x " +
                                  std::to_string(image.height) + ", not " + std::to_string(count) +
                                  " pixels");
    const uint32_t line = image.bytesPerLine, width = image.width;
    return Walk(data, size, &image, reason, [=](uint8_t value, uint64_t at, uint32_t run) {
        // The run's part in each row it covers, the bytes past the width dropped.
        while (run > 0) {
            const uint64_t row = at / line;
            const uint32_t column = static_cast<uint32_t>(at % line);
            const uint32_t here = std::min<uint32_t>(run, line - column);
            if (column < width)
                std::memset(pixels + row * width + column, value, std::min(here, width - column));
            at += here;
            run -= here;
        }
    });
}
