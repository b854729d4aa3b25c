/*
 * Checks the store in memory: sprite and palette records in two growing arrays, and their names
 * packed without gaps in one shared pool. Since a record holds just an offset into that pool, each
 * rename, delete or move must keep the offsets of both kinds in step. The helpers rebuild the pool
 * from records and names, or gather the whole state in one string, so that stores can be compared.
 * Other tests cover growth, the 16-bit limits and allocation failures; an injected failure stays
 * on until it is switched off with -1.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "model/velmora_data.h"
#include "platform/page_buffer.h"

namespace {

ProjectHeader HeaderOf(const Velmora_Data& d) {
    ProjectHeader h;
    d.CopyHeader(&h);
    return h;
}

std::string Pool(const Velmora_Data& d) {
    // The used pool as the records' offsets and names describe it; a byte that no name
    // covers shows as '?', so gaps and overlaps show up.
    ProjectHeader h = HeaderOf(d);
    // Starts from poolLength bytes of '?' and lays each name with its zero at its record's offset.
    // A name that runs past the used length makes the string longer, and one that overlaps another
    // overwrites it, so both spoil the comparison. Names are read through a 256-byte buffer: one
    // longer than 255 characters shows its first 255, a zero and then '?'.
    std::string out;
    std::vector<std::pair<int32_t, std::string>> names;
    char buf[256];
    for (int i = 0; i < d.GetSpriteCount(); ++i) {
        SpriteRecord r;
        d.GetSprite(i, &r);
        d.GetName(i, 0, buf, sizeof buf);
        names.emplace_back(r.nameOffset, buf);
    }
    for (int i = 0; i < d.GetPaletteCount(); ++i) {
        PaletteRecord r;
        d.GetPalette(i, &r);
        d.GetName(i, 1, buf, sizeof buf);
        names.emplace_back(r.nameOffset, buf);
    }
    out.assign(h.poolLength, '?');
    for (auto& [offset, name] : names) {
        // Adding the character '\0' keeps the terminator in the string; a "\0" literal would add
        // nothing.
        out.replace(static_cast<std::size_t>(offset), name.size() + 1, name + '\0');
    }
    return out;
}

SpriteRecord Sprite(int16_t group, int16_t image = 0) {
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    r.group = group;
    r.image = image;
    return r;
}

PaletteRecord Palette(int16_t group, int16_t number = 0) {
    PaletteRecord r;
    std::memset(&r, 0, sizeof r);
    r.group = group;
    r.number = number;
    return r;
}

std::string NameOf(const Velmora_Data& d, int i, int kind = 0) {
    // The preset text shows in the failure output if GetName refuses and leaves the buffer alone.
    // Names longer than 255 characters come back cut.
    char buf[256] = "untouched";
    EXPECT_EQ(d.GetName(i, kind, buf, sizeof buf), 1);
    return buf;
}

// AddSprites numbers the groups from 0 in the order of the names, so this list tells where each
// original sprite ended up.
std::vector<int16_t> Groups(const Velmora_Data& d) {
    std::vector<int16_t> out;
    for (int i = 0; i < d.GetSpriteCount(); ++i) {
        SpriteRecord r;
        d.GetSprite(i, &r);
        out.push_back(r.group);
    }
    return out;
}

void AddSprites(Velmora_Data& d, const std::vector<std::string>& names) {
    // The groups restart at 0 on every call, so a second call on the same store repeats numbers.
    for (std::size_t i = 0; i < names.size(); ++i) {
        SpriteRecord r = Sprite(static_cast<int16_t>(i));
        ASSERT_EQ(d.AddSprite(&r, names[i].c_str()), 1);
    }
}

}  // namespace

TEST(VelmoraData, NewStoreIsEmptyWithResetHeader) {
    Velmora_Data d;
    ProjectHeader h = HeaderOf(d);
    EXPECT_EQ(std::memcmp(h.magic, "Velmora\0", 8), 0);
    EXPECT_EQ(h.formatVersion, 1);
    EXPECT_EQ(h.formatRevision, 0);
    EXPECT_EQ(h.minReaderVersion, 1);
    EXPECT_EQ(d.GetSpriteCount(), 0);
    EXPECT_EQ(d.GetPaletteCount(), 0);
    EXPECT_EQ(h.spriteCapacity, 10);
    EXPECT_EQ(h.paletteCapacity, 10);
    EXPECT_EQ(h.poolCapacity, 1024u);
    EXPECT_EQ(h.poolLength, 0u);
    // The byte sizes stay 0 although ten slots exist; they are first set when an array grows.
    EXPECT_EQ(h.spriteBytes, 0u);
    EXPECT_EQ(h.paletteBytes, 0u);
    const uint8_t options[16] = {0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    // Compares 16 bytes from compress5 on, across several fields, so it also pins their order in
    // the header.
    EXPECT_EQ(std::memcmp(&h.compress5, options, 16), 0);
    char folder[256] = "x";
    EXPECT_EQ(d.GetHeaderPath(0, folder, sizeof folder), 1);
    EXPECT_STREQ(folder, "");
    // A brand-new store has nothing but these fields set.
    ProjectHeader zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(h.reservedPaths, zero.reservedPaths, sizeof zero.reservedPaths), 0);
}

TEST(VelmoraData, ResetKeepsCharFolderAndRestoresTheRest) {
    Velmora_Data d;
    ProjectHeader image = HeaderOf(d);
    std::strcpy(image.charFolder, "/home/u/chars/");
    image.compress5 = 4;
    image.autocrop = 0;
    image.reservedOptions[2] = 9;
    // CopyOptions is the way to get a folder and option bytes into the store; Reset then treats
    // them differently, keeping the folder and the reserved bytes but restoring compress5 and
    // autocrop.
    d.CopyOptions(&image);
    AddSprites(d, {"a.png", "b.png"});
    PaletteRecord p = Palette(1);
    ASSERT_EQ(d.AddPalette(&p, "p.act"), 1);

    d.Reset();
    ProjectHeader h = HeaderOf(d);
    EXPECT_STREQ(h.charFolder, "/home/u/chars/");
    EXPECT_EQ(d.GetSpriteCount(), 0);
    EXPECT_EQ(d.GetPaletteCount(), 0);
    EXPECT_EQ(h.poolLength, 0u);
    EXPECT_EQ(h.compress5, 0);
    EXPECT_EQ(h.autocrop, 1);
    EXPECT_EQ(h.reservedOptions[2], 9) << "Reset leaves the reserved option bytes alone";
}

TEST(VelmoraData, EleventhSpriteGrowsTheArrayKeepingRecords) {
    Velmora_Data d;
    std::vector<std::string> names;
    for (int i = 0; i < 11; ++i) names.push_back("s" + std::to_string(i) + ".png");
    AddSprites(d, names);
    ProjectHeader h = HeaderOf(d);
    // The array grows in steps of ten slots: the eleventh sprite takes it from 10 to 20, and 20 *
    // 640 = 12800 bytes. The palette array has not grown yet, so its size is still 0. Later it
    // reaches 20 * 12 = 240.
    EXPECT_EQ(h.spriteCapacity, 20);
    EXPECT_EQ(h.spriteBytes, 12800u);
    EXPECT_EQ(h.paletteBytes, 0u);
    for (int i = 0; i < 11; ++i) {
        SpriteRecord r;
        ASSERT_EQ(d.GetSprite(i, &r), 1);
        EXPECT_EQ(r.group, i);
        EXPECT_EQ(NameOf(d, i), names[i]);
    }

    for (int i = 0; i < 11; ++i) {
        PaletteRecord p = Palette(static_cast<int16_t>(i));
        ASSERT_EQ(d.AddPalette(&p, "p"), 1);
    }
    h = HeaderOf(d);
    EXPECT_EQ(h.paletteCapacity, 20);
    EXPECT_EQ(h.paletteBytes, 240u);
}

TEST(VelmoraData, AddCopiesTheWholeRecordAndReportsTheOffset) {
    Velmora_Data d;
    SpriteRecord r = Sprite(7, 3);
    r.axisX = -5;
    r.palGroup = -1;
    r.removeFirst = 32;
    r.removeLast = 255;
    // The last byte of the 640-byte record, so a copy that stops short would lose it.
    r.reserved[619] = 0xAB;
    ASSERT_EQ(d.AddSprite(&r, "hero.png"), 1);
    EXPECT_EQ(r.nameOffset, 0);
    SpriteRecord second = Sprite(8);
    ASSERT_EQ(d.AddSprite(&second, ""), 1);
    // AddSprite writes the offset into the caller's record. "hero.png" and its zero take bytes 0
    // to 8, so the next name starts at 9, even an empty one, which still takes one byte.
    EXPECT_EQ(second.nameOffset, 9);

    SpriteRecord back;
    ASSERT_EQ(d.GetSprite(0, &back), 1);
    // The whole records can be compared because r received its offset from the add too.
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
    EXPECT_EQ(NameOf(d, 1), "") << "an empty name reads back empty";
}

TEST(VelmoraData, AppendStringGrowsThePoolPastTheNeed) {
    Velmora_Data d;
    std::string big(1024, 'x');
    // 1024 characters and the zero need 1025 bytes, one more than a new pool has. The empty string
    // then starts at 1025 and brings the length to 1026.
    EXPECT_EQ(d.AppendString(big.c_str()), 0);
    EXPECT_EQ(HeaderOf(d).poolCapacity, 2048u);
    EXPECT_EQ(d.AppendString(""), 1025);
    EXPECT_EQ(HeaderOf(d).poolLength, 1026u);
}

TEST(VelmoraData, ReplaceLongerNameMovesTheTailAndFixesOffsets) {
    Velmora_Data d;
    AddSprites(d, {"a.png", "b.png"});
    SpriteRecord r;
    d.GetSprite(0, &r);
    ASSERT_EQ(HeaderOf(d).poolLength, 12u);

    // The name grows from 6 to 8 bytes with its zero, so b.png moves from offset 6 to 8 and the
    // pool from 12 to 14 bytes.
    ASSERT_EQ(d.SetSprite(0, &r, "abc.png"), 1);
    EXPECT_EQ(Pool(d), std::string("abc.png\0b.png\0", 14));
    SpriteRecord second;
    d.GetSprite(1, &second);
    EXPECT_EQ(second.nameOffset, 8);
    EXPECT_EQ(HeaderOf(d).poolLength, 14u);
    EXPECT_EQ(NameOf(d, 1), "b.png");
}

TEST(VelmoraData, ReplaceWithEqualOrSameLengthNameMovesNoOffset) {
    Velmora_Data d;
    AddSprites(d, {"a.png", "b.png"});
    SpriteRecord r;
    d.GetSprite(0, &r);
    ASSERT_EQ(d.SetSprite(0, &r, "a.png"), 1);
    ASSERT_EQ(d.SetSprite(0, &r, "z.bmp"), 1);
    SpriteRecord second;
    d.GetSprite(1, &second);
    EXPECT_EQ(second.nameOffset, 6);
    EXPECT_EQ(Pool(d), std::string("z.bmp\0b.png\0", 12));
}

TEST(VelmoraData, ReplaceShorterNameAndPaletteOffsetsFollow) {
    Velmora_Data d;
    AddSprites(d, {"long-name.png"});
    PaletteRecord p = Palette(1, 2);
    ASSERT_EQ(d.AddPalette(&p, "pal.act"), 1);
    // "long-name.png" takes 13 characters and a zero. The pool is shared, so the palette's name
    // follows directly behind the sprite's.
    EXPECT_EQ(p.nameOffset, 14);

    SpriteRecord r;
    d.GetSprite(0, &r);
    r.axisX = 44;
    ASSERT_EQ(d.SetSprite(0, &r, "s.png"), 1);
    PaletteRecord back;
    d.GetPalette(0, &back);
    // The new name takes 6 bytes instead of 14, so the palette's offset falls by 8. Renaming a
    // sprite must correct palette offsets as well.
    EXPECT_EQ(back.nameOffset, 6);
    EXPECT_EQ(NameOf(d, 0, 1), "pal.act");
    d.GetSprite(0, &r);
    EXPECT_EQ(r.axisX, 44);
    EXPECT_EQ(r.nameOffset, 0);
}

// Unlike an add, a set copies the named fields one by one. Padding and reserved bytes stay as
// stored, and the offset in the passed record is ignored, so a caller cannot redirect a record's
// name by passing 1234.
TEST(VelmoraData, SetKeepsPaddingOffsetAndReservedBytes) {
    Velmora_Data d;
    SpriteRecord r = Sprite(1);
    r.reserved[0] = 7;
    r.padding[1] = 3;
    ASSERT_EQ(d.AddSprite(&r, "a"), 1);
    SpriteRecord src = Sprite(2, 3);
    src.reserved[0] = 99;
    src.padding[1] = 99;
    src.nameOffset = 1234;
    src.palGroup = 4;
    src.palNumber = 5;
    src.removeFirst = 6;
    src.removeLast = 7;
    ASSERT_EQ(d.SetSprite(0, &src, "a"), 1);
    SpriteRecord back;
    d.GetSprite(0, &back);
    EXPECT_EQ(back.group, 2);
    EXPECT_EQ(back.image, 3);
    EXPECT_EQ(back.palGroup, 4);
    EXPECT_EQ(back.palNumber, 5);
    EXPECT_EQ(back.removeFirst, 6);
    EXPECT_EQ(back.removeLast, 7);
    EXPECT_EQ(back.reserved[0], 7);
    EXPECT_EQ(back.padding[1], 3);
    EXPECT_EQ(back.nameOffset, 0);

    PaletteRecord p = Palette(1);
    p.padding[0] = 8;
    ASSERT_EQ(d.AddPalette(&p, "p"), 1);
    PaletteRecord ps = Palette(9, 8);
    ps.firstColor = 16;
    ps.lastColor = 31;
    ps.padding[0] = 1;
    ASSERT_EQ(d.SetPalette(0, &ps, "pal"), 1);
    PaletteRecord pb;
    d.GetPalette(0, &pb);
    EXPECT_EQ(pb.group, 9);
    EXPECT_EQ(pb.number, 8);
    EXPECT_EQ(pb.firstColor, 16);
    EXPECT_EQ(pb.lastColor, 31);
    EXPECT_EQ(pb.padding[0], 8);
    EXPECT_EQ(NameOf(d, 0, 1), "pal");
}

TEST(VelmoraData, DeleteFirstOfThreeClosesTheGap) {
    Velmora_Data d;
    AddSprites(d, {"a", "bb", "c"});
    // The names take 2 + 3 + 2 bytes. Deleting the first moves the offsets 2 and 5 down to 0 and
    // 3; the array keeps its ten slots.
    ASSERT_EQ(HeaderOf(d).poolLength, 7u);
    ASSERT_EQ(d.DeleteSprite(0), 1);
    EXPECT_EQ(d.GetSpriteCount(), 2);
    EXPECT_EQ(Groups(d), (std::vector<int16_t>{1, 2}));
    SpriteRecord r0, r1;
    d.GetSprite(0, &r0);
    d.GetSprite(1, &r1);
    EXPECT_EQ(r0.nameOffset, 0);
    EXPECT_EQ(r1.nameOffset, 3);
    EXPECT_EQ(HeaderOf(d).poolLength, 5u);
    EXPECT_EQ(HeaderOf(d).spriteCapacity, 10);
    EXPECT_EQ(Pool(d), std::string("bb\0c\0", 5));
}

TEST(VelmoraData, DeletingEverythingEmptiesThePool) {
    Velmora_Data d;
    AddSprites(d, {"one.png", "two.png", "three.png"});
    PaletteRecord p = Palette(1);
    ASSERT_EQ(d.AddPalette(&p, "p.act"), 1);
    ASSERT_EQ(d.DeleteSprite(2), 1);  // the last name sits at the pool's end
    // The four names take 8 + 8 + 10 + 6 = 32 bytes. Without the ten of three.png 22 are left, and
    // p.act moves from offset 26 to 16.
    EXPECT_EQ(HeaderOf(d).poolLength, 22u);
    ASSERT_EQ(d.DeleteSprite(1), 1);
    ASSERT_EQ(d.DeletePalette(0), 1);
    ASSERT_EQ(d.DeleteSprite(0), 1);
    EXPECT_EQ(HeaderOf(d).poolLength, 0u);
    EXPECT_EQ(d.GetSpriteCount(), 0);
    EXPECT_EQ(d.GetPaletteCount(), 0);
}

TEST(VelmoraData, DeleteOutsideTheListChangesNothing) {
    Velmora_Data d;
    AddSprites(d, {"a"});
    // With one sprite, index 1 is the first outside the list. The palette list is empty, so even 0
    // is refused there.
    for (int i : {-1, 1, 100}) {
        EXPECT_EQ(d.DeleteSprite(i), 0) << i;
        EXPECT_EQ(d.DeletePalette(i), 0) << i;
    }
    EXPECT_EQ(d.DeletePalette(0), 0);
    EXPECT_EQ(d.GetSpriteCount(), 1);
}

// Sprites and palettes added in turn, with names of every length renamed now and then, so
// that the names lie in the pool in no order of the records.
void BuildMixed(Velmora_Data& d, unsigned seed) {
    // The same seed gives the same steps, so two stores built with it start out equal. A test can
    // then change each in its own way and compare the results.
    std::mt19937 rng(seed);
    // Gives 0 to 11 copies of one letter, so empty names occur too.
    auto name = [&rng] { return std::string(rng() % 12, static_cast<char>('a' + rng() % 26)); };
    // Of the five draws, 0 and 1 add a sprite, 2 adds a palette, 3 renames a sprite and 4 renames
    // a palette. A 3 without any sprites falls through to the palette branch, and a step with
    // nothing to rename does nothing.
    for (int k = 0; k < 80; ++k) {
        const auto what = rng() % 5;
        if (what <= 1) {
            SpriteRecord r = Sprite(static_cast<int16_t>(k));
            ASSERT_EQ(d.AddSprite(&r, name().c_str()), 1);
        } else if (what == 2) {
            PaletteRecord p = Palette(static_cast<int16_t>(k));
            ASSERT_EQ(d.AddPalette(&p, name().c_str()), 1);
        } else if (what == 3 && d.GetSpriteCount() > 0) {
            const int i = static_cast<int>(rng() % static_cast<unsigned>(d.GetSpriteCount()));
            SpriteRecord r;
            d.GetSprite(i, &r);
            ASSERT_EQ(d.SetSprite(i, &r, name().c_str()), 1);
        } else if (d.GetPaletteCount() > 0) {
            const int i = static_cast<int>(rng() % static_cast<unsigned>(d.GetPaletteCount()));
            PaletteRecord p;
            d.GetPalette(i, &p);
            ASSERT_EQ(d.SetPalette(i, &p, name().c_str()), 1);
        }
    }
}

// Everything a store holds: the header, each record's bytes and the pool its names make.
std::string Everything(const Velmora_Data& d) {
    // The header brings in capacities, byte sizes and pool length, so two equal results also mean
    // that both stores grew alike.
    const ProjectHeader h = HeaderOf(d);
    std::string out(reinterpret_cast<const char*>(&h), sizeof h);
    for (int i = 0; i < d.GetSpriteCount(); ++i) {
        SpriteRecord r;
        d.GetSprite(i, &r);
        out.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    for (int i = 0; i < d.GetPaletteCount(); ++i) {
        PaletteRecord p;
        d.GetPalette(i, &p);
        out.append(reinterpret_cast<const char*>(&p), sizeof p);
    }
    return out + Pool(d);
}

TEST(VelmoraData, DeletingARangeEqualsDeletingItsRecordsOneByOne) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        Velmora_Data together, single;
        BuildMixed(together, seed);
        BuildMixed(single, seed);
        std::mt19937 rng(seed);
        // Even seeds delete sprites, odd ones palettes.
        const int kind = static_cast<int>(seed % 2);
        const int count = kind == 0 ? together.GetSpriteCount() : together.GetPaletteCount();
        if (count == 0) continue;
        const int first = static_cast<int>(rng() % static_cast<unsigned>(count));
        // With count - first records left from first on, n lies between 1 and that number, so the
        // range stays inside the list. For 10 records and first 7, n is 1 to 3.
        const int n = 1 + static_cast<int>(rng() % static_cast<unsigned>(count - first));
        ASSERT_EQ(kind == 0 ? together.DeleteSprites(first, n) : together.DeletePalettes(first, n),
                  1);
        // The index stays the same because the records behind a deleted one move down into its
        // place.
        for (int k = 0; k < n; ++k)
            ASSERT_EQ(kind == 0 ? single.DeleteSprite(first) : single.DeletePalette(first), 1);
        EXPECT_EQ(Everything(together), Everything(single));
    }
    // A range that reaches outside the list changes nothing.
    Velmora_Data d;
    BuildMixed(d, 7);
    const std::string before = Everything(d);
    const int sprites = d.GetSpriteCount();
    // A range is taken whole or not at all: the one that starts at the last sprite with length 2
    // has a valid first record, yet deletes nothing. A length of 0 or less is refused too.
    for (auto [first, n] : {std::pair{-1, 2}, {0, 0}, {sprites - 1, 2}, {sprites, 1}, {0, -3}})
        EXPECT_EQ(d.DeleteSprites(first, n), 0) << first << "," << n;
    EXPECT_EQ(Everything(d), before);
}

TEST(VelmoraData, MoveSpriteReordersAsATakeAndInsert) {
    struct Case {
        int from, to, result;
        std::vector<int16_t> order;
    };
    // The target is the index the record has after the move, not the gap it is put into: 1 to 3
    // leaves B at index 3 with two records closing up before it. Equal or outside indices return 0
    // and change nothing.
    const Case cases[] = {
        {1, 3, 1, {0, 2, 3, 1, 4}},  // A B C D E -> A C D B E
        {3, 1, 1, {0, 3, 1, 2, 4}},  // A B C D E -> A D B C E
        {2, 3, 1, {0, 1, 3, 2, 4}},  // neighbours swap
        {3, 2, 1, {0, 1, 3, 2, 4}}, {0, 4, 1, {1, 2, 3, 4, 0}},  {2, 2, 0, {0, 1, 2, 3, 4}},
        {5, 0, 0, {0, 1, 2, 3, 4}}, {0, -1, 0, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        Velmora_Data d;
        AddSprites(d, {"A", "B", "C", "D", "E"});
        EXPECT_EQ(d.MoveSprite(c.from, c.to), c.result) << c.from << "->" << c.to;
        EXPECT_EQ(Groups(d), c.order) << c.from << "->" << c.to;
        // The names travel with the records.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(NameOf(d, i), std::string(1, char('A' + c.order[i])));
    }
}

TEST(VelmoraData, GetNameCutsAndRefusesBadRequests) {
    Velmora_Data d;
    AddSprites(d, {"abcdef"});
    char buf[4] = "xyz";
    // The size counts the terminator, so four bytes take three characters. A cut name still
    // returns 1; GetNameLength tells the full length.
    EXPECT_EQ(d.GetName(0, 0, buf, 4), 1);
    EXPECT_STREQ(buf, "abc");

    for (int kind : {-1, 2}) {
        char untouched[8] = "keep";
        EXPECT_EQ(d.GetName(0, kind, untouched, 8), 0);
        EXPECT_STREQ(untouched, "keep");
    }
    char untouched[8] = "keep";
    EXPECT_EQ(d.GetName(0, 1, untouched, 8), 0) << "no palette 0";
    EXPECT_EQ(d.GetName(1, 0, untouched, 8), 0) << "no sprite 1";
    EXPECT_STREQ(untouched, "keep");
}

TEST(VelmoraData, CopyOptionsTakesOptionsAndFolderOnly) {
    Velmora_Data d;
    ProjectHeader image;
    // Any field copied by mistake would show up as 0x5A.
    std::memset(&image, 0x5A, sizeof image);  // everything else must be ignored
    image.compress5 = 3;
    image.compress8 = 2;
    image.compress24 = 7;
    for (uint8_t& b : image.reservedOptions) b = 0;
    std::string longFolder(300, 'f');
    // Fills all 256 bytes of the folder with 'f'. CopyOptions has to put the zero into the last
    // one itself, or reading the folder would run on into the next field.
    std::memcpy(image.charFolder, longFolder.data(), sizeof image.charFolder);  // no terminator

    // Seed the store's reserved option bytes to see that zeros overwrite them.
    ProjectHeader seed = HeaderOf(d);
    std::memset(seed.reservedOptions, 0xEE, 6);
    d.CopyOptions(&seed);

    EXPECT_EQ(d.CopyOptions(&image), 1);
    ProjectHeader h = HeaderOf(d);
    EXPECT_EQ(h.compress5, 3);
    EXPECT_EQ(h.compress8, 2);
    EXPECT_EQ(h.compress24, 7);
    // The flag byte is stored as it came; the store does not reduce it to 0 or 1.
    EXPECT_EQ(h.decompressOnLoad, 0x5A);
    for (uint8_t b : h.reservedOptions) EXPECT_EQ(b, 0);
    EXPECT_EQ(std::string(h.charFolder, 255), std::string(255, 'f'));
    EXPECT_EQ(h.charFolder[255], 0);
    EXPECT_EQ(h.spriteCapacity, 10) << "bookkeeping untouched";
    EXPECT_EQ(h.reservedPaths[0], 0);

    char path[256];
    d.GetHeaderPath(0, path, sizeof path);
    EXPECT_EQ(std::strlen(path), 255u);
    char small[10];
    d.GetHeaderPath(0, small, sizeof small);
    // Ten bytes hold nine characters and the zero.
    EXPECT_STREQ(small, "fffffffff");
    EXPECT_EQ(d.GetHeaderPath(6, small, sizeof small), 0);
    EXPECT_EQ(d.GetHeaderPath(-1, small, sizeof small), 0);
}

TEST(VelmoraData, NamesLongerThan255BytesAreKeptWhole) {
    // A file written elsewhere may hold them; the window cuts only what the user typed.
    Velmora_Data d;
    const std::string longName(300, 'n');
    SpriteRecord r = Sprite(1);
    ASSERT_EQ(d.AddSprite(&r, longName.c_str()), 1);
    // The length is not bound by the caller's buffer, while GetName cuts at its size. A caller
    // that needs the whole name asks for the length first and makes room for one byte more.
    EXPECT_EQ(d.GetNameLength(0, 0), 300);
    EXPECT_EQ(HeaderOf(d).poolLength, 301u);
    EXPECT_EQ(NameOf(d, 0), std::string(255, 'n')) << "a 256-byte area gets the first 255";

    SpriteRecord changed = Sprite(9);
    const std::string longer(400, 'm');
    EXPECT_EQ(d.SetSprite(0, &changed, longer.c_str()), 1);
    EXPECT_EQ(d.GetNameLength(0, 0), 400);
    PaletteRecord p = Palette(1);
    EXPECT_EQ(d.AddPalette(&p, longName.c_str()), 1);
    EXPECT_EQ(d.GetNameLength(0, 1), 300);
}

TEST(VelmoraData, MovePaletteReordersAsMoveSpriteDoes) {
    Velmora_Data d;
    for (int16_t g = 0; g < 4; ++g) {
        PaletteRecord p = Palette(g);
        ASSERT_EQ(d.AddPalette(&p, std::string(1, char('A' + g)).c_str()), 1);
    }
    EXPECT_EQ(d.MovePalette(3, 1), 1);  // A B C D -> A D B C
    EXPECT_EQ(d.MovePalette(1, 1), 0);
    EXPECT_EQ(d.MovePalette(4, 0), 0);
    const char* expected = "ADBC";
    for (int i = 0; i < 4; ++i) {
        PaletteRecord p;
        d.GetPalette(i, &p);
        // Both the group and the name follow from the expected letter, so a record that moved
        // without its name fails one of the two checks.
        EXPECT_EQ(p.group, expected[i] - 'A');
        EXPECT_EQ(NameOf(d, i, 1), std::string(1, expected[i]));
    }
}

TEST(VelmoraData, ReserveGrowsAsTheAddWouldAndTheAddThenNeedsNoMemory) {
    // Ten sprites fill the first array; a name of 1500 bytes passes the first pool.
    const std::string name(1500, 'x');
    Velmora_Data reserved, plain;
    AddSprites(reserved, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    AddSprites(plain, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    // The length is given without the terminator. The eleventh slot and 20 + 1501 = 1521 pool
    // bytes both go beyond a new store, so the array and the pool must grow here.
    ASSERT_EQ(reserved.ReserveSprite(name.size()), 1);
    // 0 makes the next page allocation fail, so the add succeeds only if it asks for none. The
    // EXPECT lets the test reach the line that switches the failure off.
    InjectPageAllocFailure(0);
    SpriteRecord r = Sprite(10);
    EXPECT_EQ(reserved.AddSprite(&r, name.c_str()), 1) << "no allocation left to fail";
    InjectPageAllocFailure(-1);
    SpriteRecord q = Sprite(10);
    ASSERT_EQ(plain.AddSprite(&q, name.c_str()), 1);
    const ProjectHeader a = HeaderOf(reserved), b = HeaderOf(plain);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "capacities and sizes as an add alone";
    EXPECT_EQ(Pool(reserved), Pool(plain));

    // For several adds: the capacities end where the adds one by one would take them.
    Velmora_Data many, oneByOne;
    AddSprites(many, {"a", "b", "c", "d", "e", "f", "g", "h"});
    AddSprites(oneByOne, {"a", "b", "c", "d", "e", "f", "g", "h"});
    const std::vector<std::string> names{"i", std::string(700, 'j'), "k", std::string(900, 'l'),
                                         "m"};
    std::vector<std::size_t> lengths;
    for (const std::string& n : names) lengths.push_back(n.size());
    // Five sprites on top of eight need a second step of ten slots, and the names bring the pool
    // from 16 to 1624 bytes. The capacities depend on when each growth happens, so the reserve has
    // to follow the adds in turn rather than size the total at once.
    ASSERT_EQ(many.ReserveSprites(lengths.data(), lengths.size()), 1);
    InjectPageAllocFailure(0);
    for (const std::string& n : names) {
        SpriteRecord s = Sprite(1);
        EXPECT_EQ(many.AddSprite(&s, n.c_str()), 1) << "no allocation left to fail";
    }
    InjectPageAllocFailure(-1);
    for (const std::string& n : names) {
        SpriteRecord s = Sprite(1);
        ASSERT_EQ(oneByOne.AddSprite(&s, n.c_str()), 1);
    }
    EXPECT_EQ(Everything(many), Everything(oneByOne));

    Velmora_Data palettes;
    ASSERT_EQ(palettes.ReservePalette(0), 1);
    EXPECT_EQ(HeaderOf(palettes).paletteCapacity, 10) << "room already: nothing grows";

    // At the record limit the reserve fails as the add would.
    Velmora_Data full;
    SpriteRecord e = Sprite(0);
    for (int i = 0; i < 65530; ++i) ASSERT_EQ(full.AddSprite(&e, ""), 1);
    // Steps of ten lead to 65530 slots; the next would be 65540, which a 16-bit capacity cannot
    // hold.
    EXPECT_EQ(full.ReserveSprite(0), 0);
    Velmora_Data nearlyFull;
    for (int i = 0; i < 65529; ++i) ASSERT_EQ(nearlyFull.AddSprite(&e, ""), 1);
    const std::size_t two[] = {0, 0};
    // 65529 sprites leave one free slot in the 65530, so one more fits without growth and two do
    // not.
    EXPECT_EQ(nearlyFull.ReserveSprites(two, 1), 1);
    EXPECT_EQ(nearlyFull.ReserveSprites(two, 2), 0) << "the second would pass the limit";
    Velmora_Data starved;
    InjectPageAllocFailure(0);
    EXPECT_EQ(starved.ReserveSprite(5000), 0) << "no memory for the pool";
    InjectPageAllocFailure(-1);
    // A failed reserve must leave the recorded capacity at the old value, since the old pool is
    // still in use.
    EXPECT_EQ(HeaderOf(starved).poolCapacity, 1024u);
}

TEST(VelmoraData, NameLengthAndSwap) {
    Velmora_Data a, b;
    AddSprites(a, {"one.png", ""});
    EXPECT_EQ(a.GetNameLength(0, 0), 7);
    // An empty name has length 0, while -1 stands for a missing record or an unknown kind, so the
    // two stay apart.
    EXPECT_EQ(a.GetNameLength(1, 0), 0);
    EXPECT_EQ(a.GetNameLength(2, 0), -1);
    EXPECT_EQ(a.GetNameLength(0, 1), -1);
    EXPECT_EQ(a.GetNameLength(0, 2), -1);
    PaletteRecord p = Palette(5);
    ASSERT_EQ(b.AddPalette(&p, "b.act"), 1);
    // Exchanges everything, counts, records and names alike, between the two stores.
    a.Swap(b);
    EXPECT_EQ(a.GetSpriteCount(), 0);
    EXPECT_EQ(a.GetPaletteCount(), 1);
    EXPECT_EQ(NameOf(a, 0, 1), "b.act");
    EXPECT_EQ(b.GetSpriteCount(), 2);
    EXPECT_EQ(NameOf(b, 0), "one.png");
    // Each goes on working with the buffers it took.
    AddSprites(a, {"x"});
    EXPECT_EQ(NameOf(a, 0), "x");
}

TEST(VelmoraData, StringOperationsRefuseOffsetsThatAreNotNameStarts) {
    Velmora_Data d;
    AddSprites(d, {"abc", "de"});
    const std::string before = Pool(d);
    // The pool is "abc", "de" and their zeros, so names start at 0 and 4. Offsets 1 and 2 lie
    // inside a name, 3 is a terminator, and 7 is the used length, the first byte outside.
    for (int offset : {1, 2, 3, 7, 100, -1, -100000}) {
        EXPECT_EQ(d.RemoveString(offset), 0) << offset;
        EXPECT_EQ(d.ReplaceString(offset, "zzzzzz"), 0) << offset;
    }
    EXPECT_EQ(Pool(d), before);
    EXPECT_EQ(HeaderOf(d).poolLength, 7u);
    EXPECT_EQ(d.ReplaceString(4, "xyz"), 1);
    EXPECT_EQ(NameOf(d, 1), "xyz");
}

TEST(VelmoraData, AddBeyondTheSixteenBitLimitFailsWithoutHarm) {
    Velmora_Data d;
    SpriteRecord r = Sprite(0);
    // Each empty name takes one byte, so a sprite's offset equals its index; the last check relies
    // on that.
    for (int i = 0; i < 65530; ++i) ASSERT_EQ(d.AddSprite(&r, ""), 1) << i;
    ProjectHeader h = HeaderOf(d);
    EXPECT_EQ(h.spriteCapacity, 65530);
    EXPECT_EQ(h.spriteBytes, 65530u * 640u);
    EXPECT_EQ(h.poolLength, 65530u);

    SpriteRecord extra = Sprite(1);
    // Steps of ten end at 65530 slots here, below the 65535 that a loaded project can reach. The
    // refused add must not leave its name in the pool, where no record would own it.
    EXPECT_EQ(d.AddSprite(&extra, "extra.png"), 0);
    h = HeaderOf(d);
    EXPECT_EQ(d.GetSpriteCount(), 65530);
    EXPECT_EQ(h.spriteCapacity, 65530);
    EXPECT_EQ(h.poolLength, 65530u) << "no name was appended";
    SpriteRecord last;
    ASSERT_EQ(d.GetSprite(65529, &last), 1);
    EXPECT_EQ(last.nameOffset, 65529);
}

TEST(VelmoraData, ResetWithoutMemoryLeavesAnEmptyWholeStore) {
    // The first, second or third of Reset's buffers cannot be had.
    for (int succeed = 0; succeed < 3; ++succeed) {
        Velmora_Data d;
        // Twelve sprites push the array past its first size, so Reset starts from a store that has
        // already grown.
        AddSprites(d, {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png", "g.png", "h.png",
                       "i.png", "j.png", "k.png", "l.png"});
        PaletteRecord p;
        std::memset(&p, 0, sizeof p);
        ASSERT_EQ(d.AddPalette(&p, "a.act"), 1);
        // Lets this many page allocations succeed and fails the next, so the three rounds stop
        // Reset at its first, second and third buffer.
        InjectPageAllocFailure(succeed);
        EXPECT_THROW(d.Reset(), std::bad_alloc) << succeed;
        // Has to come before the adds below, which need memory to grow the emptied store.
        InjectPageAllocFailure(-1);
        EXPECT_EQ(d.GetSpriteCount(), 0);
        EXPECT_EQ(d.GetPaletteCount(), 0);
        ProjectHeader h;
        d.CopyHeader(&h);
        EXPECT_EQ(h.poolLength, 0u);
        SpriteRecord r;
        // The count, not leftover record bytes, decides what can be read after the failed Reset.
        EXPECT_EQ(d.GetSprite(0, &r), 0);
        // It goes on working: adds grow the arrays again, and the names read back.
        AddSprites(d, {"again.png"});
        char name[256];
        ASSERT_EQ(d.GetName(0, 0, name, sizeof name), 1);
        EXPECT_STREQ(name, "again.png");
    }
}
