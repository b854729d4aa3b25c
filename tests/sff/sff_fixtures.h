#pragma once
// Small characters for the sprite-file tests: colour tables, indexed PNG and 8-bit PCX
// sources, running velmora-sffmake, and reading back what a file holds.

#include <cstdint>
#include <string>
#include <vector>

#include "sff/format/sff_reader.h"
#include "test_support.h"

using Bytes = std::vector<uint8_t>;

// Colour i of the files' own table: (i, salt, 255 - i), easy to tell apart.
Bytes Table(int salt);

// An indexed PNG (or a greyscale one, colorType PNG_COLOR_TYPE_GRAY) of w x h pixels.
void WriteIndexedPng(const std::string& path, int w, int h, const Bytes& pixels, const Bytes& table,
                     int colorType = 3);

// An 8-bit PCX: run-length rows of an even bytes-per-line (one extra byte for odd widths),
// the marker 12 and the table.
void WritePcx(const std::string& path, int w, int h, const Bytes& pixels, const Bytes& table);

struct ProgramRun {
    int status = -1;
    std::string output;  // standard output and error together
};

// Runs velmora-sffmake with args (as a shell would split them) in a folder.
ProgramRun Sffmake(const std::string& folder, const std::string& args);
inline ProgramRun Sffmake(const TempDir& dir, const std::string& args) {
    return Sffmake(dir.path(), args);
}

// Sprite i's pixels, through any link.
Bytes Pixels(const SffFile& f, std::size_t i);

// Colour k of a palette as stored: red, green, blue.
Bytes Colour(const SffFile& f, std::size_t palette, std::size_t k);
