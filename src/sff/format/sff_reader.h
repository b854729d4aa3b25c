#pragma once
// Reading SFF files of version 2.00 and 2.01, and of version 1.01 (sff_v1_reader.h) into the
// same structures. Every offset and length is checked against the file before it is used: a
// damaged file is refused with a reason, never read outside.

#include <cstdint>
#include <string>
#include <vector>

#include "sff/format/sff_file.h"

struct SffFile {
    int majorVersion = 2;  // 1 for a file of version 1.01
    int minorVersion = 0;  // 0 for 2.00, 1 for 2.01 and 1.01
    // Version 1.01: the palettes the file stores (a sprite's own), equal ones counted each
    // time; the palette nodes are the distinct ones.
    std::size_t storedPalettes = 0;
    std::vector<SffPaletteNode> palettes;
    std::vector<SffSpriteNode> sprites;
    std::vector<uint8_t> bytes;  // the whole file
    uint32_t firstBlockOffset = 0, firstBlockLength = 0;
    uint32_t secondBlockOffset = 0, secondBlockLength = 0;
};

// Parses a whole file held in memory (taken over by *file). false with *reason when it is no
// SFF file of version 2, a node or block lies outside the file, a palette's or sprite's data
// lies outside its block, a link does not name an earlier unlinked node, or a sprite names a
// palette that does not exist.
bool ParseSff(std::vector<uint8_t> bytes, SffFile* file, std::string* reason);

// "1.01", "2.00" or "2.01".
std::string SffVersionText(const SffFile& file);

// Reads and parses the file at path (a regular file only), of either version.
bool ReadSffFile(const std::string& path, SffFile* file, std::string* reason);

// The pixels of sprite i (of its link target for a linked sprite): width x height palette
// indices. false with *reason for data that does not decode to exactly that many pixels, or a
// PNG-format sprite (not decoded here).
bool SffSpritePixels(const SffFile& file, std::size_t i, std::vector<uint8_t>* pixels,
                     std::string* reason);

// The colours of palette i (of its link target when linked): red, green, blue and a fourth
// byte, four bytes a colour.
std::vector<uint8_t> SffPaletteColours(const SffFile& file, std::size_t i);
