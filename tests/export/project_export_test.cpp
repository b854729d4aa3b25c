#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "export/definition_text.h"
#include "export/project_export.h"
#include "model/velmora_data.h"
#include "platform/address_sanitizer.h"
#include "test_support.h"

namespace {

constexpr std::size_t kSpriteAt = sizeof(ProjectHeader);

// The export as the window makes it right after opening the file: the store read whole, the
// commits of the shown fields, the definition built from the store.
struct Outcome {
    ProjectExportResult result;
    std::string bytes;  // the definition file's, when written
};

Outcome ThroughTheStore(const std::string& project) {
    Velmora_Data store;
    const int read = store.ReadProject(project.c_str());
    if (read == -2) return {ProjectExportResult::ProjectTooNew, ""};
    if (read != 1 && read != 2) return {ProjectExportResult::ProjectBroken, ""};
    ApplyOpenAndExportCommits(store);
    const DefinitionText text = BuildDefinitionText(store, project);
    if (!text.problem().empty()) return {ProjectExportResult::Refused, ""};
    return {read == 2 ? ProjectExportResult::WrittenFromNewer : ProjectExportResult::Written,
            std::string(text.FileBytes())};
}

// The command line's export; a definition file that was not written keeps its old bytes.
Outcome ThroughExportProjectFile(const std::string& project, const std::string& definition) {
    WriteBytes(definition, "old definition");
    std::string message;
    const ProjectExportResult result = ExportProjectFile(project, definition, &message);
    const std::string bytes = ReadBytes(definition);
    const bool written =
        result == ProjectExportResult::Written || result == ProjectExportResult::WrittenFromNewer;
    if (!written) {
        EXPECT_EQ(bytes, "old definition");
        EXPECT_FALSE(message.empty());
        return {result, ""};
    }
    return {result, bytes};
}

std::string SpriteName(int i) {
    // Some names in the character folder (written bare), some elsewhere, lengths varied.
    if (i % 5 == 0) return "/elsewhere/s" + std::to_string(i) + ".png";
    return "/chars/hero/" + std::string(static_cast<std::size_t>(i % 13), 'x') + "_" +
           std::to_string(i) + ".png";
}

// 1,000 sprites (several of the reader's slices), 30 palettes, options and a folder that
// the Project tab shows otherwise than stored, and a sprite 0 its fields commit otherwise.
std::string SampleProject() {
    Velmora_Data d;
    for (int i = 0; i < 1000; ++i) {
        SpriteRecord r;
        std::memset(&r, 0, sizeof r);
        r.group = static_cast<int16_t>(i / 7);
        r.image = static_cast<int16_t>(i % 7 - 3);
        r.axisX = static_cast<int16_t>(i * 3 - 1500);
        r.axisY = static_cast<int16_t>(-i);
        r.palGroup = static_cast<int16_t>(i == 0 ? -1 : i % 40 < 20 ? 1 : 2);
        r.palNumber = static_cast<int16_t>(i == 0 ? 5 : i / 100);
        r.removeFirst = static_cast<uint8_t>(i == 0 ? 7 : i % 60 < 30 ? 0 : 32);
        r.removeLast = static_cast<uint8_t>(i == 0 ? 9 : i % 60 < 30 ? 223 : 255);
        r.reserved[0] = 0xAB;
        EXPECT_EQ(d.AddSprite(&r, SpriteName(i).c_str()), 1);
    }
    for (int i = 0; i < 30; ++i) {
        PaletteRecord p;
        std::memset(&p, 0, sizeof p);
        p.group = static_cast<int16_t>(i / 4);
        p.number = static_cast<int16_t>(i);
        p.firstColor = static_cast<uint8_t>(i);
        p.lastColor = static_cast<uint8_t>(255 - i);
        const std::string name = (i % 2 ? "/chars/hero/p" : "/pals/p") + std::to_string(i) + ".act";
        EXPECT_EQ(d.AddPalette(&p, name.c_str()), 1);
    }
    TempDir dir;
    const std::string path = dir.File("sample.velmp");
    EXPECT_EQ(d.WriteProject(path.c_str()), 1);
    std::string bytes = ReadBytes(path);
    ProjectHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    std::memset(h.charFolder, 0, sizeof h.charFolder);
    std::strcpy(h.charFolder, "/chars/hero/");
    h.compress5 = 9;  // unknown: shown as the last choice
    h.compress24 = 6;
    h.autocrop = 0x05;            // two low bits 01: set
    h.palReverseAct = 0x02;       // not set
    h.reservedOptions[0] = 0x77;  // not given back
    std::memcpy(bytes.data(), &h, sizeof h);
    return bytes;
}

std::size_t PaletteAt(const std::string& file, int i) {
    ProjectHeader h;
    std::memcpy(&h, file.data(), sizeof h);
    return kSpriteAt + std::size_t{h.spriteCount} * sizeof(SpriteRecord) +
           std::size_t(i) * sizeof(PaletteRecord);
}

int32_t SpriteOffset(const std::string& file, int i) {
    int32_t o;
    std::memcpy(&o, file.data() + kSpriteAt + std::size_t(i) * sizeof(SpriteRecord) + 16, 4);
    return o;
}
void SetSpriteOffset(std::string& file, int i, int32_t o) {
    std::memcpy(file.data() + kSpriteAt + std::size_t(i) * sizeof(SpriteRecord) + 16, &o, 4);
}
void SetPaletteOffset(std::string& file, int i, int32_t o) {
    std::memcpy(file.data() + PaletteAt(file, i) + 8, &o, 4);
}
void SetHeaderByte(std::string& file, std::size_t at, char value) { file[at] = value; }

}  // namespace

// The command line's export reads the records a slice at a time instead of the whole
// store: it must write the same bytes, and refuse the same files, as the window's.
TEST(ProjectExport, StreamedExportMatchesTheStoresByteForByteAndRefusesTheSameFiles) {
    TempDir dir;
    const std::string good = SampleProject();
    ProjectHeader h;
    std::memcpy(&h, good.data(), sizeof h);
    const std::size_t poolAt = PaletteAt(good, h.paletteCount);

    struct Case {
        const char* what;
        std::string file;
    };
    std::vector<Case> cases;
    cases.push_back({"sample", good});
    {
        std::string f = good;  // a newer format that declares itself readable
        SetHeaderByte(f, offsetof(ProjectHeader, formatVersion), 2);
        cases.push_back({"newer, readable", f});
        SetHeaderByte(f, offsetof(ProjectHeader, minReaderVersion), 2);
        cases.push_back({"newer, not readable", f});
    }
    {
        std::string f = good;  // a folder whose 255th byte starts a two-byte character
        std::memset(f.data() + 16, 'a', 256);
        f[16 + 254] = '\xC3';
        f[16 + 255] = '\xA9';
        cases.push_back({"folder cut inside a character", f});
    }
    {
        Velmora_Data empty;
        const std::string path = dir.File("empty.velmp");
        ASSERT_EQ(empty.WriteProject(path.c_str()), 1);
        cases.push_back({"empty project", ReadBytes(path)});
    }
    {
        Velmora_Data d;  // a name over 255 bytes, past the first slice, and a line break
        SpriteRecord r;
        std::memset(&r, 0, sizeof r);
        for (int i = 0; i < 600; ++i)
            d.AddSprite(&r, i == 500 ? std::string(300, 'n').c_str() : "a.png");
        const std::string path = dir.File("long.velmp");
        ASSERT_EQ(d.WriteProject(path.c_str()), 1);
        cases.push_back({"name over 255 bytes", ReadBytes(path)});
        PaletteRecord p;
        std::memset(&p, 0, sizeof p);
        Velmora_Data e;
        e.AddPalette(&p, "a\nb.act");
        ASSERT_EQ(e.WriteProject(path.c_str()), 1);
        cases.push_back({"line break in a palette name", ReadBytes(path)});
    }
    {
        // Names filling several of the reader's pool windows, taken in the pool's order, in
        // the reverse order (records reversed in the file) and damaged in a late window.
        Velmora_Data d;
        SpriteRecord r;
        std::memset(&r, 0, sizeof r);
        for (int i = 0; i < 2000; ++i) {
            r.group = static_cast<int16_t>(i);
            const std::string name =
                "/chars/hero/" + std::string(180, char('a' + i % 26)) + std::to_string(i) + ".png";
            ASSERT_EQ(d.AddSprite(&r, name.c_str()), 1);
        }
        const std::string path = dir.File("wide.velmp");
        ASSERT_EQ(d.WriteProject(path.c_str()), 1);
        std::string f = ReadBytes(path);
        ProjectHeader wide;
        std::memcpy(&wide, f.data(), sizeof wide);
        ASSERT_GT(wide.poolLength, 3u * 256 * 1024 / 2);
        cases.push_back({"names across windows", f});
        std::string reversed = f;
        for (std::size_t i = 0; i < 2000; ++i)
            std::memcpy(reversed.data() + kSpriteAt + i * sizeof(SpriteRecord),
                        f.data() + kSpriteAt + (1999 - i) * sizeof(SpriteRecord),
                        sizeof(SpriteRecord));
        cases.push_back({"names in reverse order", reversed});
        SetSpriteOffset(f, 1900, SpriteOffset(f, 1900) + 1);
        cases.push_back({"inside a name in a late window", f});
        SetSpriteOffset(reversed, 1900, SpriteOffset(reversed, 5));
        cases.push_back({"reverse order, a shared name", reversed});
    }
    // Damage, at the start, in a later slice and at the very end of each record list.
    auto damaged = [&](const char* what, auto change) {
        std::string f = good;
        change(f);
        cases.push_back({what, f});
    };
    damaged("sprite 0 inside a name", [&](std::string& f) { SetSpriteOffset(f, 0, 1); });
    damaged("sprite 700 inside a name",
            [&](std::string& f) { SetSpriteOffset(f, 700, SpriteOffset(f, 700) + 2); });
    damaged("sprite 999 shares sprite 3's name",
            [&](std::string& f) { SetSpriteOffset(f, 999, SpriteOffset(f, 3)); });
    damaged("palette 29 shares sprite 500's name",
            [&](std::string& f) { SetPaletteOffset(f, 29, SpriteOffset(f, 500)); });
    damaged("sprite 450 negative", [&](std::string& f) { SetSpriteOffset(f, 450, -4); });
    damaged("palette 0 at the pool's end",
            [&](std::string& f) { SetPaletteOffset(f, 0, static_cast<int32_t>(h.poolLength)); });
    damaged("pool without its last zero",
            [&](std::string& f) { f[poolAt + h.poolLength - 1] = 'z'; });
    damaged("one byte short", [&](std::string& f) { f.pop_back(); });
    damaged("not a project", [&](std::string& f) { f[0] = 'X'; });
    damaged("pool beyond int32", [&](std::string& f) {
        const uint32_t huge = 0x7FFFFF00u;
        std::memcpy(f.data() + offsetof(ProjectHeader, poolLength), &huge, 4);
    });

    int written = 0, refused = 0;
    for (const Case& c : cases) {
        const std::string project = dir.File("p.velmp");
        WriteBytes(project, c.file);
        const Outcome store = ThroughTheStore(project);
        const Outcome streamed = ThroughExportProjectFile(project, dir.File("p.def"));
        EXPECT_EQ(static_cast<int>(streamed.result), static_cast<int>(store.result)) << c.what;
        EXPECT_EQ(streamed.bytes, store.bytes) << c.what;
        if (store.result == ProjectExportResult::Written ||
            store.result == ProjectExportResult::WrittenFromNewer)
            ++written;
        if (store.result == ProjectExportResult::ProjectBroken) ++refused;
    }
    // The table holds what it says: files of every outcome.
    EXPECT_EQ(written, 6);
    EXPECT_EQ(refused, 12);
}

// The export's memory does not grow with the record section: 40,000 sprites take about
// what 2,000 take, plus their names and the definition text.
TEST(ProjectExport, MemoryStaysFlatAsTheProjectGrows) {
#ifdef VELMORA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's own memory hides the figure";
#endif
    TempDir dir;
    long peak[2] = {0, 0};
    std::size_t text[2] = {0, 0}, pool[2] = {0, 0};
    const int counts[2] = {2000, 40000};
    for (int k = 0; k < 2; ++k) {
        const std::string project = dir.File("big.velmp");
        {
            // Released before the child is made, which starts with this process's pages.
            Velmora_Data d;
            SpriteRecord r;
            std::memset(&r, 0, sizeof r);
            for (int i = 0; i < counts[k]; ++i) d.AddSprite(&r, SpriteName(i).c_str());
            ASSERT_EQ(d.WriteProject(project.c_str()), 1);
            ProjectHeader h;
            d.CopyHeader(&h);
            pool[k] = h.poolLength;
        }
        const std::string definition = dir.File("big.def");
        peak[k] = ChildPeakKiB([&] {
            return ExportProjectFile(project, definition, nullptr) == ProjectExportResult::Written
                       ? 0
                       : 1;
        });
        ASSERT_GT(peak[k], 0);
        text[k] = ReadBytes(definition).size();
    }
    const long grownKiB = peak[1] - peak[0];
    const long namesKiB = static_cast<long>((text[1] - text[0] + pool[1] - pool[0]) / 1024);
    // The record section grew by 24 MB; reading it whole would show here.
    EXPECT_LT(grownKiB, namesKiB + 4096) << peak[0] << " KiB, then " << peak[1] << " KiB";
}
