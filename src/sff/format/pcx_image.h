#pragma once
// The sprite data of a version 1.01 sprite file: an 8-bit, one-plane, run-length coded PCX
// image. A byte of 0xC0 or more repeats the byte after it (its low six bits) times, any other
// byte is one pixel; rows of "bytes per line" pixels, of which the first `width` are the
// image's.

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t kPcxHeaderBytes = 128;

struct PcxImage {
    uint32_t width = 0, height = 0;
    uint32_t bytesPerLine = 0;
    std::size_t dataEnd = 0;  // one past the last byte of the run-length data
};

// Reads the header of the PCX image in data[0, size) and walks its run-length data, storing
// nothing, to where it ends. false with *reason for a PCX that is not 8-bit one-plane
// run-length coded, a size of no pixels, bytes per line below the width, data that ends
// before width × height pixels do, or a run that goes past the image.
bool ScanPcx(const uint8_t* data, std::size_t size, PcxImage* image, std::string* reason);

// The image's width × height pixels (count of them), rows top-down, into pixels. The same
// checks as ScanPcx; never reads outside data[0, size).
bool DecodePcx(const uint8_t* data, std::size_t size, uint8_t* pixels, std::size_t count,
               std::string* reason);
