#pragma once
// What the maker finds wrong with a definition or the files it names, as values: what kind
// of problem, at which line, about which palette or sprite, with which numbers. The words
// are made from them here alone, for the maker's own lines and for the preview's note.

#include <cstdint>
#include <string>

enum class BuildProblemKind : uint8_t {
    DefinitionLine,  // the definition itself (a line it cannot read): `text` says what
    DefinitionFile,  // the definition file cannot be read: `text` says why
    TooManySprites,  // more nodes than an SFF file numbers
    TooManyPalettes,
    NotOpened,           // the named file cannot be opened: `text` says why
    NotAPaletteFile,     // neither ACT, PCX nor PNG
    PaletteUnreadable,   // of a palette file's kind, but not read as one
    NoPalette,           // a palette file that holds none
    ImageUnreadable,     // `text`: the image reader's reason
    FileUnreadable,      // opened, but its bytes not read (a duplicate's hash)
    PaletteNotGiven,     // numbers: the usepal group and number
    CropOutside,         // numbers: crop x1, y1, image width, height
    RemovedColours,      // numbers: the first and last removed colour
    AxisOutOfRange,      // the stored axis does not fit 16 bits
    AxisAfterCutting,    // numbers: x, y of the axis after the crop (when `numbered`)
    PixelBeyondPalette,  // numbers: the pixel index, the palette's colours, its group, number
    OwnPaletteShadowed,  // numbers: the line of the [Pal] palette of the same numbers
    FileTooLarge,        // past what an SFF file's offsets reach
    NoMemory,
};

enum class BuildSubject : uint8_t { None, Palette, Sprite };

struct BuildProblem {
    BuildProblemKind kind = BuildProblemKind::DefinitionLine;
    bool warning = false;
    int line = 0;  // 0: the file as a whole
    BuildSubject subject = BuildSubject::None;
    int16_t group = 0, number = 0;  // the subject's numbers
    std::string file;         // the subject's file as the definition spells it; empty: unnamed
    int64_t numbers[4] = {};  // by kind, as above
    bool numbered = false;    // AxisAfterCutting with its numbers
    bool ownPalette = false;  // PixelBeyondPalette: of the sprite's own palette
    std::string text;         // by kind, as above
};

// The problem alone: "pixel index 40 is beyond the 32 colours of palette 1,1".
std::string BuildProblemText(const BuildProblem& problem);

// The problem about its subject: "sprite 0,3 hero.png: pixel index 40 ...", or the text alone
// for a problem of no palette or sprite.
std::string BuildProblemAbout(const BuildProblem& problem);

// A whole line as the maker prints it: "PATH:LINE: warning: sprite 0,3 hero.png: ..." ("PATH:
// ..." for the whole file; "warning: " only for a warning).
std::string BuildProblemLine(const BuildProblem& problem, const std::string& definitionPath);

// "1 colour", "32 colours": the maker's words for a palette's size.
std::string ColourCount(int64_t count);
