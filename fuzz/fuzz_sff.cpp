// libFuzzer target: the SFF reader and every sprite's decoder on any bytes; with a first byte
// of 0, the rest as a definition file's text, and an SFF's sprite data as each pixel format.

#include <string>
#include <vector>

#include "fuzz_common.h"
#include "sff/format/sff_reader.h"
#include "sff/format/sprite_codecs.h"
#include "sff/maker/definition_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if (data[0] == 0) {
        Definition d;
        BuildProblem error;
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        // A refusal names its line.
        if (!ParseDefinition(text, "fuzz.def", &d, &error) && error.line <= 0) __builtin_trap();
        return 0;
    }
    if (data[0] < 5 && size > 2) {
        // A stream of each format decoded into a small sprite: never outside either buffer.
        static const uint8_t formats[] = {kSffRaw, kSffRle8, kSffRle5, kSffLz5};
        std::vector<uint8_t> pixels(data[1] * 7u);
        std::string reason;
        DecodeSpriteData(formats[data[0] - 1], data + 2, size - 2, pixels.size(), pixels.data(),
                         &reason);
        return 0;
    }
    SffFile file;
    std::string reason;
    if (!ParseSff(std::vector<uint8_t>(data, data + size), &file, &reason)) return 0;
    std::vector<uint8_t> pixels;
    for (std::size_t i = 0; i < file.sprites.size(); ++i) {
        SffSpritePixels(file, i, &pixels, &reason);
    }
    for (std::size_t i = 0; i < file.palettes.size(); ++i) SffPaletteColours(file, i);
    return 0;
}
