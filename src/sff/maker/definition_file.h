#pragma once
// The definition file as a sprite-file maker reads it: "[Output]", "[Option]", "[Pal]" and
// "[Sprite]" sections in any order, read top to bottom, options holding for the lines that
// follow them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sff/maker/build_problem.h"

// The options in force for one palette or sprite line.
struct BuildOptions {
    std::string inputDir;   // empty: the definition file's folder
    uint8_t compress5 = 0;  // SffFormat: raw, LZ5 or RLE5
    uint8_t compress8 = 0;  // raw or RLE8
    bool decompressOnLoad = false;
    bool spriteDetectDuplicates = false;
    bool autocrop = false;
    bool palDetectDuplicates = false;
    bool palDiscardDuplicates = false;
    bool palReverseAct = false;
    bool palReversePng = false;
    bool useOwnPalette = true;  // sprite.usepal = -1
    int16_t usePalGroup = 0, usePalNumber = 0;
    bool removeColors = false;  // sprite.removecolors = a,b
    int removeFirst = 0, removeLast = 0;
};

struct CropRectangle {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // inclusive, in the source image
};

struct DefinitionPalette {
    int line = 0;
    int16_t group = 0, number = 0;
    std::string file;
    int first = 0, last = 0;
    BuildOptions options;
};

struct DefinitionSprite {
    int line = 0;
    int16_t group = 0, number = 0;
    std::string file;
    int axisX = 0, axisY = 0;
    bool cropped = false;
    CropRectangle crop;
    BuildOptions options;  // with the line's own "? usepal = ..." applied
};

struct Definition {
    std::string path;        // as given; messages name it
    std::string folder;      // its folder, with a final "/" (empty: the current folder)
    std::string outputFile;  // [Output] filename, as written
    std::vector<DefinitionPalette> palettes;
    std::vector<DefinitionSprite> sprites;
    std::vector<BuildProblem> warnings;  // about lines of the definition
};

// Reads the text of a definition file named `path` (for messages and its folder). false with
// *error at the line that cannot be read, has an unknown section or key, a value out of range
// or lacks the output file; *out is then unspecified.
bool ParseDefinition(std::string_view text, const std::string& path, Definition* out,
                     BuildProblem* error);

// The same from the file; a file that cannot be read gives a DefinitionFile problem.
bool ReadDefinitionFile(const std::string& path, Definition* out, BuildProblem* error);
