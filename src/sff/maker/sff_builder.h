#pragma once
// The build rules: from a read definition to the palettes and sprites of an SFF file.
// Palettes come from ACT, PCX and PNG files; sprites from indexed PNG and 8-bit PCX files,
// cropped, mirrored, with colours removed and edges cut as the options say, stored with 5-bit
// or 8-bit colour in the format chosen for that depth, linked to earlier ones where the
// options say so.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sff/format/sff_file.h"
#include "sff/maker/definition_file.h"
#include "sff/maker/input_files.h"

struct BuildSettings {
    unsigned threads = 0;  // 0: one a core
    // The largest file a build may make: what an SFF file's 32-bit offsets reach (tests set
    // less). The build stops at the sprite that passes it.
    uint64_t largestFile = 0xFFFFFFFFull;
};

// What a build tells as it goes: one line a palette and a sprite, in definition order, and
// its warnings (the definition's first). Called on the thread that called BuildSff.
struct BuildReport {
    std::function<void(const std::string&)> progress;
    std::function<void(const BuildProblem&)> warning;
};

// Builds every palette and sprite. false with *error at the line at fault (a file that cannot
// be read or is of the wrong kind, a palette that was not given, a pixel beyond a 5-bit
// palette, an axis out of range), and *content then unspecified.
bool BuildSff(const Definition& definition, const BuildSettings& settings,
              const BuildReport& report, SffContent* content, BuildProblem* error);

// Counts for a closing line.
struct SffCounts {
    std::size_t sprites = 0, linkedSprites = 0, palettes = 0, linkedPalettes = 0;
};
SffCounts CountSff(const SffContent& content);
