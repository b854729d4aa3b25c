#pragma once
// How the Project and SFF tabs show a stored header and sprite in their controls, and what
// they give back when the controls are committed. The tabs and the export without the
// window both go through these, so a project exported right after opening it reads as the
// window would have committed it.

#include <cstdint>
#include <string>

#include "model/project_layout.h"

// The Project tab's controls: the list items chosen, the check boxes, the folder field.
struct ShownOptions {
    int compress5Item = 0;   // none, lz5, rle5
    int compress8Item = 0;   // none, rle8
    int compress24Item = 0;  // none, rle16, rle24
    bool decompressOnLoad = false;
    bool spriteDetectDuplicates = false;
    bool paletteDetectDuplicates = false;
    bool paletteDiscardDuplicates = false;
    bool autocrop = false;
    bool reverseActPalette = false;
    bool reversePngPalette = false;
};

// The controls for a stored header: an unknown compression code shows as the last item, a
// flag is checked when its two low bits read 1.
ShownOptions ShowOptions(const ProjectHeader& stored);

// The header image a commit gives the store: the options and the folder (its bytes cut at
// a character boundary to fit), every other byte zero.
ProjectHeader CommitOptions(const ShownOptions& shown, const std::string& folder);

// The header image the Project tab gives back for a stored header shown and committed
// unchanged.
ProjectHeader OptionsAsShown(const ProjectHeader& stored);

// The SFF tab's colour-mode items and the colour range each removes.
struct ColourMode {
    uint8_t removeFirst, removeLast;
};
constexpr ColourMode kColourModes[] = {{32, 255}, {0, 223}, {255, 255}};
constexpr int kColourModeCount = 3;

// The SFF tab's palette and colour-mode controls for a stored sprite.
struct ShownSpritePalette {
    bool ownPalette = false;  // the palette fields then show 0 and 0
    int16_t paletteGroup = 0;
    int16_t paletteNumber = 0;
    int colourModeItem = 2;
    bool unknownColourRange = false;  // a range no item stands for (shown as 8 bit)
};

ShownSpritePalette ShowSpritePalette(const SpriteRecord& stored);

// Writes the controls' palette and colour range into a sprite. "Use own's" gives palette
// group -1 and number -1, or number 0 for a new sprite; an item out of range means 8 bit.
void CommitSpritePalette(const ShownSpritePalette& shown, bool forAdd, SpriteRecord* sprite);

// A stored sprite shown and committed unchanged.
void CommitShownSprite(SpriteRecord* sprite);
