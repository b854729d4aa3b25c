#pragma once
// A generated character's AIR file of many actions, written once a run, for the benchmarks of
// the AIR file in the core and on its tab.

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/file_write.h"

inline const std::string kAirBenchFolder = "/tmp/velmora-air-bench/";

// A character's actions as people write them: a title comment, default and own box lists in
// columns, five elements with a flip or a blend now and then, CR LF.
inline std::string Character(int actions) {
    std::string text = "\xEF\xBB\xBF";
    char line[160];
    for (int a = 0; a < actions; ++a) {
        std::snprintf(line, sizeof line, "; Action number %d\r\n[Begin Action %d]\r\n", a, a);
        text += line;
        text += "Clsn2Default: 2\r\n Clsn2[0] = -13,  0, 16,-79\r\n Clsn2[1] =   4,-79,-13,-93\r\n";
        for (int e = 0; e < 5; ++e) {
            if (e == 2) text += "Clsn1: 1\r\n Clsn1[0] =  15,-70, 40,-60\r\n";
            std::snprintf(line, sizeof line, "%d,%d, 0,0, %d%s\r\n", a, e, 3 + e,
                          e == 3   ? ", H"
                          : e == 4 ? ", ,A"
                                   : "");
            text += line;
        }
        text += "\r\n";
    }
    return text;
}

inline const std::string& CharacterFile(int actions) {
    static std::string paths[3];
    const int slot = actions == 1000 ? 0 : actions == 20000 ? 1 : 2;
    if (paths[slot].empty()) {
        ::mkdir(kAirBenchFolder.c_str(), 0755);
        paths[slot] = kAirBenchFolder + "character-" + std::to_string(actions) + ".air";
        const std::string text = Character(actions);
        const ByteRange range{text.data(), text.size()};
        ReplaceFileSafely(paths[slot], &range, 1, nullptr);
    }
    return paths[slot];
}
