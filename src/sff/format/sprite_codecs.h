#pragma once
// The pixel formats of SFF sprites: raw, RLE8, RLE5 and LZ5. Pixels are palette indices,
// rows top to bottom, one stream. Every format but raw starts with 4 bytes holding the
// decoded size; the encoders here write that prefix, the body encoders do not.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The format codes of a sprite node.
enum SffFormat : uint8_t {
    kSffRaw = 0,
    kSffRle8 = 2,
    kSffRle5 = 3,
    kSffLz5 = 4,
    kSffPng8 = 10,
    kSffPng24 = 11,
    kSffPng32 = 12,
    // Not stored in any version 2 file: a version 1.01 sprite's PCX image (pcx_image.h), as
    // the reader of that version describes its sprites.
    kSffPcx = 0xF1,
};

// "raw", "rle8", "rle5", "lz5", "png8", "png24", "png32"; "format N" for others.
std::string SffFormatName(uint8_t format);

// The stream bodies, appended to *out. RLE8 takes any byte; RLE5 and LZ5 hold 5-bit colours:
// their pixels must be below 32, as a 5-bit sprite's are.
void EncodeRle8Body(const uint8_t* pixels, std::size_t count, std::vector<uint8_t>* out);
void EncodeRle5Body(const uint8_t* pixels, std::size_t count, std::vector<uint8_t>* out);
void EncodeLz5Body(const uint8_t* pixels, std::size_t count, std::vector<uint8_t>* out);

// The data a sprite node points to: the pixels as they are for raw, else the size prefix
// and the body. Replaces *out. The format must be raw, RLE8, RLE5 or LZ5.
void EncodeSpriteData(uint8_t format, const uint8_t* pixels, std::size_t count,
                      std::vector<uint8_t>* out);

// Decodes a sprite's data (with its size prefix where the format has one) into exactly
// `count` pixels. false with *reason when the format is not decodable here, the prefix is
// not `count`, the data ends before the pixels do, a run or copy would pass the end or a copy
// reaches before the first pixel. Never reads outside data[0, size).
bool DecodeSpriteData(uint8_t format, const uint8_t* data, std::size_t size, std::size_t count,
                      uint8_t* pixels, std::string* reason);
