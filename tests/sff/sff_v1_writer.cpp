#include "sff/sff_v1_writer.h"

#include <set>

namespace {

void Put16(std::vector<uint8_t>* b, uint32_t v) {
    b->push_back(static_cast<uint8_t>(v));
    b->push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>* b, uint32_t v) {
    Put16(b, v & 0xFFFFu);
    Put16(b, v >> 16);
}

// The PCX image as the old maker wrote it: the header, rows run-length coded (runs of equal
// values up to 63, never across a row; a run of 2 or more, or a value of 0xC0 and up, as a
// pair), the mark 0x0C and the palette unless the sprite takes the one before.
std::vector<uint8_t> PcxOf(const V1Sprite& s, const std::vector<uint8_t>& shownPalette) {
    const uint16_t line = s.bytesPerLine ? s.bytesPerLine : s.width;
    std::vector<uint8_t> b{10, 5, 1, 8};
    Put16(&b, 0), Put16(&b, 0), Put16(&b, s.width - 1u), Put16(&b, s.height - 1u);
    Put16(&b, 320), Put16(&b, 200);
    b.insert(b.end(), shownPalette.begin(), shownPalette.begin() + 48);
    b.push_back(0);
    b.push_back(1);
    Put16(&b, line), Put16(&b, 1), Put16(&b, s.width), Put16(&b, s.height);
    b.resize(128, 0);
    for (uint16_t y = 0; y < s.height; ++y) {
        std::vector<uint8_t> row(s.pixels.begin() + y * s.width,
                                 s.pixels.begin() + (y + 1) * s.width);
        row.resize(line, 0);
        for (std::size_t x = 0; x < row.size();) {
            std::size_t run = 1;
            while (x + run < row.size() && run < 63 && row[x + run] == row[x]) ++run;
            if (run >= 2 || row[x] >= 0xC0) b.push_back(static_cast<uint8_t>(0xC0 + run));
            b.push_back(row[x]);
            x += run;
        }
    }
    b.push_back(0x0C);
    if (!s.samePalette) b.insert(b.end(), s.palette.begin(), s.palette.end());
    return b;
}

}  // namespace

// The whole file, laid out by the format page's rules for writing.
std::vector<uint8_t> WriteV1(const std::vector<V1Sprite>& sprites) {
    std::vector<uint8_t> f{0x45, 0x6C, 0x65, 0x63, 0x62, 0x79, 0x74, 0x65,
                           0x53, 0x70, 0x72, 0x00, 0,    1,    0,    1};
    std::set<int> groups;
    for (const V1Sprite& s : sprites) groups.insert(s.group);
    Put32(&f, static_cast<uint32_t>(groups.size()));
    Put32(&f, static_cast<uint32_t>(sprites.size()));
    Put32(&f, 512);
    Put32(&f, 32);
    f.resize(512, 0);
    // The colours a PCX header shows: the palette in force (none yet: black).
    std::vector<uint8_t> shown(768, 0);
    for (const V1Sprite& s : sprites) {
        if (!s.samePalette && s.linkTo < 0) shown = s.palette;
        const std::vector<uint8_t> data = s.linkTo >= 0 ? std::vector<uint8_t>() : PcxOf(s, shown);
        const std::size_t at = f.size();
        Put32(&f, static_cast<uint32_t>(at + 32 + data.size()));
        Put32(&f,
              s.linkTo >= 0 ? 0u : static_cast<uint32_t>(data.size() + (s.samePalette ? 768 : 0)));
        Put16(&f, static_cast<uint16_t>(s.axisX)), Put16(&f, static_cast<uint16_t>(s.axisY));
        Put16(&f, static_cast<uint16_t>(s.group)), Put16(&f, static_cast<uint16_t>(s.number));
        Put16(&f, s.linkTo >= 0 ? static_cast<uint16_t>(s.linkTo) : 0);
        f.push_back(s.samePalette ? 1 : 0);
        f.resize(at + 32, 0);
        f.insert(f.end(), data.begin(), data.end());
    }
    return f;
}
