#pragma once
// The steps that shape a sprite's pixels before they are stored: cut to a rectangle, mapped
// through the mirror of reversepng and the removal of a colour range, cut again by autocrop.
// Each works in place: the picture is held once.

#include <cstdint>

#include "imaging/png_indices.h"
#include "sff/maker/definition_file.h"

// What each source value becomes: mirrored (255 - v) when the PNG's palette is reversed,
// then moved down past the removed range a..b (values in it become 0).
struct ColourMapping {
    bool mirror = false;
    bool remove = false;  // a range is removed (255,255, the editor's "8bit", removes nothing)
    uint8_t to[256] = {};
    // The values whose pixels become colour 0 by the removal (0 itself does not count).
    uint8_t removed[256] = {};
};
ColourMapping MakeColourMapping(bool mirror, const BuildOptions& options);

// A rectangle of the picture, inclusive of its left and top.
struct PixelRect {
    int left = 0, top = 0, width = 0, height = 0;
};

// Cuts image's pixels to rect (which lies inside it) and maps them; the pixels then hold
// rect.width x rect.height values. true when a pixel of a removed colour was seen.
bool CutAndMap(IndexedImage* image, const PixelRect& rect, const ColourMapping& mapping);

// The smallest rectangle of width x height pixels holding every pixel that is not 0 (one
// pixel at the top left when there is none), the pixels moved to its size in place.
PixelRect Autocrop(uint8_t* pixels, int width, int height);
