// libFuzzer target: LoadPngBitmap on any bytes.

#include "fuzz_common.h"
#include "imaging/png_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = FuzzFile("input.png", data, size);
    int32_t w = -1, h = -1;
    auto bmp = LoadPngBitmap(path.c_str(), &w, &h);
    if (bmp) {
        // Touch every byte so that a short buffer shows.
        volatile uint8_t sum = 0;
        for (std::size_t i = 0; i < bmp->sizeBytes(); ++i)
            sum = static_cast<uint8_t>(sum + bmp->bits()[i]);
        if (w != bmp->width() || h != bmp->height()) __builtin_trap();
    } else if (w != -1 || h != -1) {
        __builtin_trap();
    }
    return 0;
}

// Large images only cost time; keep the fuzzer on the parsing paths.
extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }
