/*
 * Checks how a store is written to a project file and read back. The file is a 2272-byte header,
 * then 640-byte sprite records, 12-byte palette records and a pool of zero-terminated names that
 * the records point into by offset. The tests fill a store, write it into a temporary folder or
 * build bytes by hand, load them, and compare names, counts, headers or whole file images. Refused
 * loads must leave the store as it was, and failed writes must leave the old file as it was. An
 * injected file fault lasts beyond the call that sets it, so it has to be switched off again.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstring>
#include <filesystem>
#include <string>

#include "model/velmora_data.h"
#include "platform/file_write.h"
#include "test_support.h"

namespace {

ProjectHeader HeaderOf(const Velmora_Data& d) {
    ProjectHeader h;
    d.CopyHeader(&h);
    return h;
}

// Three sprites and two palettes with their names, a folder and an option changed.
void FillSample(Velmora_Data& d) {
    // CopyOptions takes a whole header image, so the current header is copied first and just the
    // folder and one option are changed in it.
    ProjectHeader image = HeaderOf(d);
    std::strcpy(image.charFolder, "/home/u/chars/hero/");
    image.compress5 = 4;
    d.CopyOptions(&image);
    const char* sprites[] = {"/home/u/chars/hero/stand0.png", "walk.png", "/x/y.png"};
    // The names land in the pool in the order of the adds: sprites at 0, 30 and 39, then the
    // palettes at 48 and 57, 65 bytes in all. Other tests rely on three sprites and two palettes,
    // and on these offsets, so a change here reaches them.
    for (int i = 0; i < 3; ++i) {
        SpriteRecord r;
        // Adding stores the record byte for byte, reserved bytes included, so an uncleared record
        // would carry stray stack bytes into the file.
        std::memset(&r, 0, sizeof r);
        r.group = static_cast<int16_t>(i * 10);
        r.axisX = static_cast<int16_t>(-i);
        r.removeLast = 223;
        // A failing ASSERT returns from this helper and not from the calling test, which then runs
        // on with a half-filled store.
        ASSERT_EQ(d.AddSprite(&r, sprites[i]), 1);
    }
    const char* palettes[] = {"hero.act", "alt.pcx"};
    for (int i = 0; i < 2; ++i) {
        PaletteRecord p;
        std::memset(&p, 0, sizeof p);
        p.group = 1;
        p.number = static_cast<int16_t>(i + 1);
        p.lastColor = 255;
        ASSERT_EQ(d.AddPalette(&p, palettes[i]), 1);
    }
}

// A valid file with the given sections, built by hand (not by the writer under test).
std::string HandMadeFile(const std::vector<SpriteRecord>& sprites,
                         const std::vector<PaletteRecord>& palettes, const std::string& pool) {
    Velmora_Data fresh;
    ProjectHeader h = HeaderOf(fresh);
    // The counts are 16 bits wide: 65535 records still fit, while 65536 would be stored as 0. The
    // capacities stay those of a new store, however many records follow.
    h.spriteCount = static_cast<uint16_t>(sprites.size());
    h.paletteCount = static_cast<uint16_t>(palettes.size());
    h.poolLength = static_cast<uint32_t>(pool.size());
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    for (const auto& s : sprites) bytes.append(reinterpret_cast<const char*>(&s), sizeof s);
    for (const auto& p : palettes) bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
    return bytes + pool;
}

// The offset is stored as given, valid or not; the caller keeps it in step with the pool it
// builds.
SpriteRecord SpriteAt(int32_t offset) {
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    r.nameOffset = offset;
    return r;
}

PaletteRecord PaletteAt(int32_t offset) {
    PaletteRecord r;
    std::memset(&r, 0, sizeof r);
    r.nameOffset = offset;
    return r;
}

// Writes the store out and returns the file's bytes, so one comparison of two snapshots covers
// header, records and pool. The file stays in the test's folder and is overwritten by the next
// snapshot, which matters to a test that counts the folder's entries.
std::string Snapshot(const Velmora_Data& d, const TempDir& dir) {
    std::string path = dir.File("snapshot.velmp");
    EXPECT_EQ(d.WriteProject(path.c_str()), 1);
    return ReadBytes(path);
}

}  // namespace

TEST(ProjectFile, NewProjectIsTheHeaderAlone) {
    TempDir dir;
    Velmora_Data d;
    std::string path = dir.File("new.velmp");
    ASSERT_EQ(d.WriteProject(path.c_str()), 1);
    std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 2272u);
    ProjectHeader expected = HeaderOf(d);
    EXPECT_EQ(std::memcmp(bytes.data(), &expected, 2272), 0);
    EXPECT_EQ(bytes.substr(0, 8), std::string("Velmora\0", 8));
    // Reads a little-endian 16-bit number. The casts to uint8_t keep a byte above 127 from being
    // sign-extended where char is signed.
    auto u16 = [&](std::size_t at) { return uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8; };
    EXPECT_EQ(u16(2064), 10);
    EXPECT_EQ(u16(2066), 10);
    EXPECT_EQ(u16(2200), 1024);
    // The 16 option bytes end the header, from 2256 on. A new store has ones at places 5, 6 and 9
    // of them, hence 2261, 2262 and 2265.
    EXPECT_EQ(bytes[2261], 1);
    EXPECT_EQ(bytes[2262], 1);
    EXPECT_EQ(bytes[2265], 1);
}

TEST(ProjectFile, OneSpriteFileLayout) {
    TempDir dir;
    Velmora_Data d;
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    r.group = 0x0102;
    r.axisY = -2;
    ASSERT_EQ(d.AddSprite(&r, "a.png"), 1);
    std::string path = dir.File("one.velmp");
    ASSERT_EQ(d.WriteProject(path.c_str()), 1);
    std::string bytes = ReadBytes(path);
    // 2272 for the header, 640 for the record and 6 for the name with its terminator.
    ASSERT_EQ(bytes.size(), 2918u);
    // Numbers are little-endian: 0x0102 is stored as 02 01, and -2 as FE FF. Neither pair holds a
    // zero byte, so a plain literal compares whole; the name below needs its length given to keep
    // the terminator.
    EXPECT_EQ(bytes.substr(2272, 2), "\x02\x01");
    EXPECT_EQ(bytes.substr(2278, 2), "\xFE\xFF");
    EXPECT_EQ(bytes.substr(2912), std::string("a.png\0", 6));
    EXPECT_EQ(bytes[2096], 1);
}

TEST(ProjectFile, ReadThenWriteGivesTheSameBytesButCapacities) {
    TempDir dir;
    Velmora_Data d;
    FillSample(d);
    // Grow the pool and the arrays past their reset sizes and leave spare slots.
    std::string longName(200, 'q');
    for (int i = 0; i < 9; ++i) {
        SpriteRecord r;
        std::memset(&r, 0, sizeof r);
        ASSERT_EQ(d.AddSprite(&r, longName.c_str()), 1);
    }
    // Twelve sprites are stored by now. Taking one out leaves eleven in an array that still has 20
    // slots, so the written capacity and count differ.
    ASSERT_EQ(d.DeleteSprite(4), 1);
    std::string first = dir.File("first.velmp");
    ASSERT_EQ(d.WriteProject(first.c_str()), 1);

    Velmora_Data loaded;
    ASSERT_EQ(loaded.ReadProject(first.c_str()), 1);
    std::string second = dir.File("second.velmp");
    ASSERT_EQ(loaded.WriteProject(second.c_str()), 1);

    std::string a = ReadBytes(first), b = ReadBytes(second);
    ASSERT_EQ(a.size(), b.size());
    ProjectHeader ha, hb;
    std::memcpy(&ha, a.data(), sizeof ha);
    std::memcpy(&hb, b.data(), sizeof hb);
    EXPECT_EQ(ha.spriteCapacity, 20);
    // A load sizes the buffers afresh: 11 sprites give 21 slots, 2 palettes give 12, and the pool
    // gets 1024 bytes beyond its used length.
    EXPECT_EQ(hb.spriteCapacity, ha.spriteCount + 10);
    EXPECT_EQ(hb.paletteCapacity, ha.paletteCount + 10);
    EXPECT_EQ(hb.poolCapacity, ha.poolLength + 1024);
    // The value dates from the growth to 20 slots, 20 * 640 = 12800, and survives the load
    // although the array now has 21.
    EXPECT_EQ(hb.spriteBytes, ha.spriteBytes) << "kept as the file had it";
    // Everything else is byte-identical.
    for (std::size_t at : {2064u, 2065u, 2066u, 2067u, 2200u, 2201u, 2202u, 2203u})
        a[at] = b[at] = 0;
    EXPECT_EQ(a, b);

    char name[256];
    ASSERT_EQ(loaded.GetName(1, 0, name, sizeof name), 1);
    EXPECT_STREQ(name, "walk.png");
    ASSERT_EQ(loaded.GetName(1, 1, name, sizeof name), 1);
    EXPECT_STREQ(name, "alt.pcx");
}

TEST(ProjectFile, LoadedStoreKeepsWorking) {
    TempDir dir;
    Velmora_Data d;
    FillSample(d);
    std::string path = dir.File("p.velmp");
    ASSERT_EQ(d.WriteProject(path.c_str()), 1);
    Velmora_Data loaded;
    ASSERT_EQ(loaded.ReadProject(path.c_str()), 1);
    SpriteRecord r;
    loaded.GetSprite(0, &r);
    // The first name shrinks from 29 characters to 1, which pulls everything behind it back by 28
    // bytes, and the delete takes out the 9 bytes of walk.png. The offset of hero.act goes from 48
    // to 11, so the names below read right only if both edits fixed the loaded offsets.
    ASSERT_EQ(loaded.SetSprite(0, &r, "x"), 1);
    ASSERT_EQ(loaded.DeleteSprite(1), 1);
    char name[256];
    loaded.GetName(1, 0, name, sizeof name);
    EXPECT_STREQ(name, "/x/y.png");
    loaded.GetName(0, 1, name, sizeof name);
    EXPECT_STREQ(name, "hero.act");
}

// A format version up to 1 loads with result 1, whatever minReader says, as -128/5 shows. A newer
// format loads with result 2 if its minReader is at most 1, and is refused with -2 otherwise. Both
// bytes are signed.
TEST(ProjectFile, VersionRule) {
    struct Case {
        int8_t formatVersion, minReader;
        int result;
    };
    const Case cases[] = {
        {1, 1, 1}, {0, 1, 1},          {int8_t(-128), 5, 1}, {int8_t(-1), 1, 1}, {2, 1, 2},
        {2, 0, 2}, {2, int8_t(-3), 2}, {2, 2, -2},           {127, 100, -2},
    };
    TempDir dir;
    Velmora_Data source;
    FillSample(source);
    std::string good = dir.File("good.velmp");
    ASSERT_EQ(source.WriteProject(good.c_str()), 1);
    const std::string goodBytes = ReadBytes(good);
    for (const Case& c : cases) {
        std::string bytes = goodBytes;
        // The format version sits right behind the eight magic bytes, the lowest reader version
        // two bytes further on.
        bytes[8] = static_cast<char>(c.formatVersion);
        bytes[10] = static_cast<char>(c.minReader);
        std::string path = dir.File("v.velmp");
        WriteBytes(path, bytes);
        Velmora_Data d;
        const std::string before = Snapshot(d, dir);
        EXPECT_EQ(d.ReadProject(path.c_str()), c.result)
            << int(c.formatVersion) << "/" << int(c.minReader);
        if (c.result > 0) {
            EXPECT_EQ(d.GetSpriteCount(), 3);
            ProjectHeader h = HeaderOf(d);
            EXPECT_EQ(h.formatVersion, c.formatVersion) << "kept for writing back";
            EXPECT_EQ(h.minReaderVersion, c.minReader);
        } else {
            EXPECT_EQ(Snapshot(d, dir), before);
        }
    }
}

TEST(ProjectFile, BrokenFilesAreRefusedAndTheStoreStays) {
    TempDir dir;
    Velmora_Data source;
    FillSample(source);
    std::string good = dir.File("good.velmp");
    ASSERT_EQ(source.WriteProject(good.c_str()), 1);
    const std::string goodBytes = ReadBytes(good);
    // The sizes are spelled out as numbers, so a change to a record's layout fails the next check
    // instead of moving the patches below unnoticed.
    const std::size_t poolAt = 2272 + 3 * 640 + 2 * 12;
    ASSERT_EQ(goodBytes.size(), poolAt + HeaderOf(source).poolLength);

    // Overwrites the name offset, 16 bytes into a sprite record and 8 bytes into a palette record.
    // For sprite 1 that is 2272 + 640 + 16 = 2928; for palette 1 it is 2272 + 1920 + 12 + 8 =
    // 4212.
    auto withSpriteOffset = [&](int record, int32_t offset) {
        std::string b = goodBytes;
        std::memcpy(&b[2272 + std::size_t(record) * 640 + 16], &offset, 4);
        return b;
    };
    auto withPaletteOffset = [&](int record, int32_t offset) {
        std::string b = goodBytes;
        std::memcpy(&b[2272 + 3 * 640 + std::size_t(record) * 12 + 8], &offset, 4);
        return b;
    };
    // The last byte of the file is the zero that ends alt.pcx.
    std::string noTerminator = goodBytes;
    noTerminator.back() = 'x';
    std::string badMagic = goodBytes;
    badMagic[7] = '!';

    struct Case {
        const char* what;
        std::string bytes;
    };
    // Together the cases spell out what a load demands: all bytes that the counts and the pool
    // length promise, the full magic, a pool that ends in a zero even without records, and offsets
    // that hit the start of a name which no other record uses. With a pool of 65 bytes, offset 65
    // is the first one outside.
    const Case cases[] = {
        {"empty file", ""},
        {"cut inside the header", goodBytes.substr(0, 1000)},
        {"header only", goodBytes.substr(0, 2272)},
        {"cut inside the sprites", goodBytes.substr(0, 2272 + 700)},
        {"cut inside the palettes", goodBytes.substr(0, 2272 + 3 * 640 + 5)},
        {"cut inside the pool", goodBytes.substr(0, goodBytes.size() - 1)},
        {"magic without its zero", badMagic},
        {"offset beyond the pool", withSpriteOffset(0, 5000)},
        {"offset at the pool's end", withSpriteOffset(0, int32_t(HeaderOf(source).poolLength))},
        {"negative offset", withSpriteOffset(1, -1)},
        {"offset into the middle of a name", withSpriteOffset(2, 3)},
        {"palette offset into a name", withPaletteOffset(1, 1)},
        {"two sprites share a name", withSpriteOffset(1, 0)},
        {"a palette shares a sprite's name", withPaletteOffset(0, 0)},
        {"last name without terminator", noTerminator},
        {"no records, pool without terminator", HandMadeFile({}, {}, "stray")},
        {"no records, pool of one byte", HandMadeFile({}, {}, "x")},
    };
    for (const Case& c : cases) {
        std::string path = dir.File("broken.velmp");
        WriteBytes(path, c.bytes);
        Velmora_Data d;
        FillSample(d);
        SpriteRecord extra;
        std::memset(&extra, 0, sizeof extra);
        // The broken files are mostly cut or patched copies of the same sample, so the store needs
        // a record of its own; otherwise a load that replaced part of it could go unnoticed.
        ASSERT_EQ(d.AddSprite(&extra, "only-in-memory.png"), 1);
        const std::string before = Snapshot(d, dir);
        ProjectHeader hb = HeaderOf(d);
        EXPECT_EQ(d.ReadProject(path.c_str()), -1) << c.what;
        EXPECT_EQ(Snapshot(d, dir), before) << c.what;
        ProjectHeader ha = HeaderOf(d);
        EXPECT_EQ(std::memcmp(&ha, &hb, sizeof ha), 0) << c.what;
    }
}

TEST(ProjectFile, MissingFileOrFolderIsRefused) {
    TempDir dir;
    Velmora_Data d;
    EXPECT_EQ(d.ReadProject(dir.File("none.velmp").c_str()), -1);
    // A folder can be opened for reading on POSIX systems, so a successful open alone must not
    // count as having found a project.
    EXPECT_EQ(d.ReadProject(dir.path().c_str()), -1);
}

TEST(ProjectFile, FifoAndDevicesAreRefusedWithoutWaiting) {
    TempDir dir;
    const std::string fifo = dir.File("fifo.velmp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Velmora_Data d;
    // Nothing ever writes to the FIFO: a reader that opened it blocking would hang here.
    EXPECT_EQ(d.ReadProject(fifo.c_str()), -1);
    EXPECT_EQ(d.ReadProject("/dev/null"), -1);
    EXPECT_EQ(d.GetSpriteCount(), 0);
}

TEST(ProjectFile, EmptyProjectWithACleanPoolStillLoads) {
    TempDir dir;
    const std::string path = dir.File("e.velmp");
    // Names deleted earlier leave terminated bytes behind: a pool is not empty by rule.
    WriteBytes(path, HandMadeFile({}, {}, std::string("old\0", 4)));
    Velmora_Data d;
    EXPECT_EQ(d.ReadProject(path.c_str()), 1);
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    // The new name goes behind the four leftover bytes, at offset 4, so the delete has to work in
    // a pool whose start belongs to no record.
    ASSERT_EQ(d.AddSprite(&r, "new.png"), 1);
    EXPECT_EQ(d.DeleteSprite(0), 1);
}

TEST(ProjectFile, TrailingBytesAfterThePoolAreIgnored) {
    TempDir dir;
    // The header gives the pool length as 6, so the four extra bytes lie outside everything it
    // describes.
    std::string bytes = HandMadeFile({SpriteAt(0)}, {}, std::string("a.png\0", 6)) + "junk";
    std::string path = dir.File("t.velmp");
    WriteBytes(path, bytes);
    Velmora_Data d;
    EXPECT_EQ(d.ReadProject(path.c_str()), 1);
    char name[256];
    d.GetName(0, 0, name, sizeof name);
    EXPECT_STREQ(name, "a.png");
}

TEST(ProjectFile, NearlyFullRecordListsLoadWhole) {
    TempDir dir;
    // A load normally adds ten spare slots. 65526 is the first count where that passes 16 bits:
    // 65526 + 10 = 65536 would wrap to 0, so the capacity stops at 65535.
    for (uint32_t count : {65526u, 65535u}) {
        std::vector<SpriteRecord> sprites;
        std::vector<PaletteRecord> palettes;
        std::string pool;
        for (uint32_t i = 0; i < count; ++i) {
            sprites.push_back(SpriteAt(int32_t(pool.size())));
            pool += std::string("s\0", 2);
        }
        for (uint32_t i = 0; i < count; ++i) {
            palettes.push_back(PaletteAt(int32_t(pool.size())));
            pool += std::string("p\0", 2);
        }
        std::string path = dir.File("big.velmp");
        WriteBytes(path, HandMadeFile(sprites, palettes, pool));
        Velmora_Data d;
        ASSERT_EQ(d.ReadProject(path.c_str()), 1) << count;
        EXPECT_EQ(uint32_t(d.GetSpriteCount()), count);
        EXPECT_EQ(uint32_t(d.GetPaletteCount()), count);
        ProjectHeader h = HeaderOf(d);
        EXPECT_EQ(h.spriteCapacity, 65535) << "never wraps below the count";
        EXPECT_EQ(h.paletteCapacity, 65535);
        char name[8];
        ASSERT_EQ(d.GetName(int(count) - 1, 1, name, sizeof name), 1);
        EXPECT_STREQ(name, "p");

        // Adds go on until the 16-bit limit, then fail without harm.
        SpriteRecord r = SpriteAt(0);
        // The loaded arrays have 65535 slots, so the first round takes nine more sprites and the
        // second none.
        int added = 0;
        while (d.AddSprite(&r, "n") == 1) ++added;
        EXPECT_EQ(uint32_t(d.GetSpriteCount()), 65535u);
        EXPECT_EQ(uint32_t(added), 65535u - count);
        ASSERT_EQ(d.GetName(int(count) - 1, 0, name, sizeof name), 1);
        EXPECT_STREQ(name, "s");
    }
}

TEST(ProjectFile, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    Velmora_Data d;
    FillSample(d);
    const std::string target = dir.File("keep.velmp");
    WriteBytes(target, "previous project bytes");
    std::filesystem::create_directory(dir.File("folder.velmp"));

    struct Case {
        const char* what;
        std::string path;
        FileFault fault;
        std::size_t after;
    };
    // A whole sample project is 2272 + 1920 + 24 + 65 = 4281 bytes, so the limit of 3000 falls
    // among the sprite records and 2272 exactly behind the header.
    const Case cases[] = {
        {"missing folder", dir.File("no/such/folder.velmp"), FileFault::None, 0},
        {"folder in place of the file", dir.File("folder.velmp"), FileFault::None, 0},
        {"disk full at the start", target, FileFault::DiskFull, 0},
        {"disk full part-way", target, FileFault::DiskFull, 3000},
        {"device stops taking bytes", target, FileFault::ShortWrite, 2272},
        {"flush fails", target, FileFault::SyncFails, 0},
        {"close fails", target, FileFault::CloseFails, 0},
    };
    for (const Case& c : cases) {
        InjectFileFault(c.fault, c.after);
        std::string reason;
        EXPECT_EQ(d.WriteProject(c.path.c_str(), &reason), 0) << c.what;
        // Switched off before anything else touches files. The checks around it are EXPECTs, so a
        // failure cannot skip this line and leave the fault on for later tests.
        InjectFileFault(FileFault::None);
        EXPECT_FALSE(reason.empty()) << c.what;
        EXPECT_EQ(ReadBytes(target), "previous project bytes") << c.what;
        EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.velmp"))) << c.what;
        // No temporary file is left behind.
        std::size_t entries = 0;
        for (auto& e : std::filesystem::directory_iterator(dir.path())) {
            (void)e;
            ++entries;
        }
        // The two are the old project and folder.velmp.
        EXPECT_EQ(entries, 2u) << c.what;
    }
    std::string reason;
    EXPECT_EQ(d.WriteProject(dir.File("no/such/folder.velmp").c_str(), &reason), 0);
    EXPECT_NE(reason.find("No such file or directory"), std::string::npos) << reason;

    // With no fault set, the same store replaces the old file, so the failures above did it no
    // harm.
    ASSERT_EQ(d.WriteProject(target.c_str()), 1);
    EXPECT_EQ(ReadBytes(target).size(), 2272u + 3 * 640 + 2 * 12 + HeaderOf(d).poolLength);
}

TEST(ProjectFile, ReplacingKeepsTheFilesMode) {
    TempDir dir;
    Velmora_Data d;
    const std::string target = dir.File("mode.velmp");
    WriteBytes(target, "old");
    // A mode unlike the usual default for new files: if the write puts a new file in the old one's
    // place, it has to carry the mode over.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(d.WriteProject(target.c_str()), 1);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadBytes(target).size(), 2272u);
}
