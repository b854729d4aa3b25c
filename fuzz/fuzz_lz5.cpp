// libFuzzer target: LZ5 encoded and decoded back. The input shapes the pixels: random bytes,
// or, by its first byte, rows that repeat a row above at some distance, long runs and
// several 16,384-pixel blocks, all values below 32 (LZ5 holds 5-bit colours). The decoder
// must give every pixel back: a change of the encoder's prices that writes a packet the
// decoder reads another way is found here.

#include <cstdint>
#include <string>
#include <vector>

#include "sff/format/sprite_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::vector<uint8_t> pixels;
    const uint8_t shape = data[0];
    data += 1;
    size -= 1;
    if (shape < 64) {
        for (std::size_t i = 0; i < size; ++i) pixels.push_back(data[i] & 31);
    } else {
        // Width from the second byte; the rest paints rows, each starting as a copy of the
        // row `distance` above (as wide, mostly transparent sprites are) with a few changes,
        // and runs of one colour; grown past several blocks.
        const std::size_t width = 8 + data[0] * 3u;
        const std::size_t rows = 3 + (shape & 63) * 2u;
        pixels.assign(width * rows, 0);
        std::size_t at = 1;
        for (std::size_t y = 0; y < rows; ++y) {
            uint8_t* row = &pixels[y * width];
            const std::size_t distance = 1 + (at < size ? data[at] % 4 : 0);
            if (y >= distance)
                std::copy(row - distance * width, row - distance * width + width, row);
            for (int k = 0; k < 3 && at + 2 < size; ++k, at += 3) {
                const std::size_t x = data[at] * width / 256;
                const std::size_t length = data[at + 1] % 64;
                for (std::size_t i = x; i < width && i < x + length; ++i)
                    row[i] = static_cast<uint8_t>(data[at + 2] & 31);
            }
        }
        // Several blocks: the picture again, one pixel changed each time.
        const std::size_t one = pixels.size();
        while (pixels.size() < 3 * 16384 + 100 && one > 0) {
            pixels.insert(pixels.end(), pixels.begin(),
                          pixels.begin() + static_cast<std::ptrdiff_t>(one));
            pixels[pixels.size() - 1 - (pixels.size() % one)] ^= 1;
        }
    }
    if (pixels.empty()) return 0;
    std::vector<uint8_t> encoded;
    EncodeSpriteData(kSffLz5, pixels.data(), pixels.size(), &encoded);
    std::vector<uint8_t> decoded(pixels.size());
    std::string reason;
    if (!DecodeSpriteData(kSffLz5, encoded.data(), encoded.size(), decoded.size(), decoded.data(),
                          &reason) ||
        decoded != pixels)
        __builtin_trap();
    return 0;
}
