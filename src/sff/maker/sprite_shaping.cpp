/*
 * Turns decoded palette indices into the pixels to be stored, shrinking them inside one buffer.
 * The value table is built first, then applied while the rectangle is cut, and the border of 0 is
 * trimmed last, so colours removed to 0 count as border too. Neither cutting step resizes the
 * buffer or updates the image's size: the caller carries the new width and height and drops the
 * tail.
 */
#include "sff/maker/sprite_shaping.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

ColourMapping MakeColourMapping(bool mirror, const BuildOptions& o) {
    ColourMapping m;
    m.mirror = mirror;
    // The editor's "8bit (use 0-255)" is 255,255: a range from 255 removes nothing.
    m.remove = o.removeColors && o.removeFirst != 255;
    for (int v = 0; v < 256; ++v) {
        int index = mirror ? 255 - v : v;
        m.removed[v] = m.remove && index >= o.removeFirst && index <= o.removeLast && index != 0;
        // With 32..47 removed, 50 becomes 50 - 16 = 34 and 40 becomes 0; mirrored, 205 is first
        // turned into 50.
        if (m.remove && index > o.removeLast)
            index -= o.removeLast - o.removeFirst + 1;
        else if (m.remove && index >= o.removeFirst)
            index = 0;
        m.to[v] = static_cast<uint8_t>(index);
    }
    return m;
}

bool CutAndMap(IndexedImage* image, const PixelRect& rect, const ColourMapping& mapping) {
    uint8_t* p = image->pixels.data();
    const auto width = static_cast<std::size_t>(image->width);
    const auto w = static_cast<std::size_t>(rect.width);
    // Nothing mirrored, removed or cut: every pixel stays where and what it is.
    if (!mapping.mirror && !mapping.remove && rect.left == 0 && rect.top == 0 && w == width)
        return false;
    uint8_t anyRemoved = 0;
    // Row by row from the top: a row's new place never lies after its old one.
    for (int y = 0; y < rect.height; ++y) {
        const uint8_t* from = p + static_cast<std::size_t>(y + rect.top) * width +
                              static_cast<std::size_t>(rect.left);
        uint8_t* to = p + static_cast<std::size_t>(y) * w;
        for (std::size_t x = 0; x < w; ++x) {
            const uint8_t v = from[x];
            anyRemoved |= mapping.removed[v];
            to[x] = mapping.to[v];
        }
    }
    return anyRemoved != 0;
}

PixelRect Autocrop(uint8_t* p, int w, int h) {
    int minX = w, maxX = -1, minY = h, maxY = -1;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = p + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        int first = 0;
        while (first < w && row[first] == 0) ++first;
        // Skipping an empty row also guarantees that the backward scan below stops at a pixel that
        // is not 0.
        if (first == w) continue;
        int last = w - 1;
        while (row[last] == 0) --last;
        minX = std::min(minX, first);
        maxX = std::max(maxX, last);
        minY = std::min(minY, y);
        maxY = y;
    }
    // Otherwise an empty 4-wide picture would get width -1 - 4 + 1 = -4.
    if (maxX < 0) minX = maxX = minY = maxY = 0;  // nothing but colour 0: one pixel stays
    const PixelRect kept{minX, minY, maxX - minX + 1, maxY - minY + 1};
    // Top row first, so no row is overwritten before it moves; source and target may overlap,
    // hence memmove.
    for (int y = 0; y < kept.height; ++y)
        std::memmove(p + static_cast<std::size_t>(y) * static_cast<std::size_t>(kept.width),
                     p + static_cast<std::size_t>(y + minY) * static_cast<std::size_t>(w) +
                         static_cast<std::size_t>(minX),
                     static_cast<std::size_t>(kept.width));
    return kept;
}
