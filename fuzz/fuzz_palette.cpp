// libFuzzer target: ReadPaletteFile on any bytes, as each of the three kinds.

#include "fuzz_common.h"
#include "imaging/palette_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* names[] = {"input.png", "input.PCX", "input.act", "input.bin"};
    const std::string path = FuzzFile(names[data[0] % 4], data + 1, size - 1);
    PaletteImage image;
    const int r = ReadPaletteFile(path.c_str(), &image);
    if (r < -2 || r > 1) __builtin_trap();
    if (r == 1) {
        for (const auto& e : image.entries)
            if (e[3] != 0) __builtin_trap();
    }
    return 0;
}
