#pragma once
// The project the store, export and whole-program benchmarks share: sprites named like real
// full paths in the character folder, with palettes and colour ranges that change often
// enough to open option blocks.

#include <cstdio>
#include <cstring>
#include <string>

#include "model/velmora_data.h"

inline std::string BenchSpriteName(int i) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "/home/artist/projects/fighters/hero/sprites/%s_%05d.png",
                  i % 3 == 0   ? "stand"
                  : i % 3 == 1 ? "walk_forward"
                               : "hit",
                  i);
    return buf;
}

// Adds `count` sprites named by `name(i)` to an empty store, with the character folder set.
template <typename NameOf>
void FillBenchProject(Velmora_Data& d, int count, NameOf name) {
    ProjectHeader h;
    d.CopyHeader(&h);
    std::strcpy(h.charFolder, "/home/artist/projects/fighters/hero/sprites/");
    d.CopyOptions(&h);
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    for (int i = 0; i < count; ++i) {
        r.group = static_cast<int16_t>(i / 20);
        r.image = static_cast<int16_t>(i % 20);
        r.axisX = 40;
        r.axisY = 100;
        r.palGroup = static_cast<int16_t>(i % 7 == 0 ? -1 : 1);
        r.palNumber = 1;
        r.removeFirst = 0;
        r.removeLast = static_cast<uint8_t>(i % 11 == 0 ? 255 : 223);
        d.AddSprite(&r, std::string(name(i)).c_str());
    }
}
