#pragma once
// Fixed layouts of the project header and the two record kinds. These structures are
// both the in-memory form held by the store and the byte layout of the .velmp file, so
// every size and offset is pinned at compile time below.

#include <cstddef>
#include <cstdint>

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "The project layouts are little-endian dumps; a big-endian host needs byte swapping."
#endif

constexpr std::size_t kHeaderSize = 2272;
constexpr std::size_t kSpriteRecordSize = 640;
constexpr std::size_t kPaletteRecordSize = 12;
constexpr std::size_t kHeaderPathSize = 256;
constexpr std::size_t kHeaderPathSlots = 6;
constexpr std::size_t kMaxNameLength = 255;  // names travel through 256-byte areas
// The first eight bytes of every project file.
constexpr char kProjectMagic[8] = {'V', 'e', 'l', 'm', 'o', 'r', 'a', '\0'};

// The compression codes a project stores (compress5, compress8, compress24): the SFF file's
// own format codes, so that a project's option is the format the maker writes.
enum CompressionCode : uint8_t {
    kCompressNone = 0,
    kCompressRle8 = 2,
    kCompressRle5 = 3,
    kCompressLz5 = 4,
    kCompressRle16 = 6,  // true colour: accepted, and nothing a version 2.00 file holds
    kCompressRle24 = 7,
};

struct ProjectHeader {
    char magic[8];
    int8_t formatVersion;
    int8_t formatRevision;
    int8_t minReaderVersion;
    uint8_t reserved11[5];
    char charFolder[256];
    uint8_t reservedPaths[1792];
    uint16_t spriteCapacity;
    uint16_t paletteCapacity;
    uint8_t reserved2068[28];
    uint16_t spriteCount;
    uint16_t paletteCount;
    uint8_t reserved2100[92];
    uint32_t spriteBytes;
    uint32_t paletteBytes;
    uint32_t poolCapacity;
    uint32_t poolLength;
    uint8_t reserved2208[48];
    uint8_t compress5;
    uint8_t compress8;
    uint8_t compress24;
    uint8_t decompressOnLoad;
    uint8_t sprDetectDuplicates;
    uint8_t autocrop;
    uint8_t palDiscardDuplicates;
    uint8_t palReverseAct;
    uint8_t palReversePng;
    uint8_t palDetectDuplicates;
    uint8_t reservedOptions[6];
};

struct SpriteRecord {
    int16_t group;
    int16_t image;
    int16_t axisX;
    int16_t axisY;
    int16_t palGroup;  // -1: the sprite uses its own palette
    int16_t palNumber;
    uint8_t removeFirst;
    uint8_t removeLast;
    uint8_t padding[2];
    int32_t nameOffset;
    uint8_t reserved[620];
};

struct PaletteRecord {
    int16_t group;
    int16_t number;
    uint8_t firstColor;
    uint8_t lastColor;
    uint8_t padding[2];
    int32_t nameOffset;
};

// Offsets of the option bytes copied by CopyOptions (ten options and six reserved bytes).
constexpr std::size_t kOptionsOffset = 2256;
constexpr std::size_t kOptionsSize = 16;

// A flag byte counts as set when its two low bits hold exactly 1.
constexpr bool FlagIsSet(uint8_t b) { return (b & 3) == 1; }

static_assert(sizeof(ProjectHeader) == kHeaderSize);
static_assert(offsetof(ProjectHeader, magic) == 0);
static_assert(offsetof(ProjectHeader, formatVersion) == 8);
static_assert(offsetof(ProjectHeader, formatRevision) == 9);
static_assert(offsetof(ProjectHeader, minReaderVersion) == 10);
static_assert(offsetof(ProjectHeader, charFolder) == 16);
static_assert(offsetof(ProjectHeader, reservedPaths) == 272);
static_assert(offsetof(ProjectHeader, spriteCapacity) == 2064);
static_assert(offsetof(ProjectHeader, paletteCapacity) == 2066);
static_assert(offsetof(ProjectHeader, spriteCount) == 2096);
static_assert(offsetof(ProjectHeader, paletteCount) == 2098);
static_assert(offsetof(ProjectHeader, spriteBytes) == 2192);
static_assert(offsetof(ProjectHeader, paletteBytes) == 2196);
static_assert(offsetof(ProjectHeader, poolCapacity) == 2200);
static_assert(offsetof(ProjectHeader, poolLength) == 2204);
static_assert(offsetof(ProjectHeader, compress5) == kOptionsOffset);
static_assert(offsetof(ProjectHeader, compress8) == 2257);
static_assert(offsetof(ProjectHeader, compress24) == 2258);
static_assert(offsetof(ProjectHeader, decompressOnLoad) == 2259);
static_assert(offsetof(ProjectHeader, sprDetectDuplicates) == 2260);
static_assert(offsetof(ProjectHeader, autocrop) == 2261);
static_assert(offsetof(ProjectHeader, palDiscardDuplicates) == 2262);
static_assert(offsetof(ProjectHeader, palReverseAct) == 2263);
static_assert(offsetof(ProjectHeader, palReversePng) == 2264);
static_assert(offsetof(ProjectHeader, palDetectDuplicates) == 2265);
static_assert(offsetof(ProjectHeader, reservedOptions) == 2266);

static_assert(sizeof(SpriteRecord) == kSpriteRecordSize);
static_assert(offsetof(SpriteRecord, group) == 0);
static_assert(offsetof(SpriteRecord, image) == 2);
static_assert(offsetof(SpriteRecord, axisX) == 4);
static_assert(offsetof(SpriteRecord, axisY) == 6);
static_assert(offsetof(SpriteRecord, palGroup) == 8);
static_assert(offsetof(SpriteRecord, palNumber) == 10);
static_assert(offsetof(SpriteRecord, removeFirst) == 12);
static_assert(offsetof(SpriteRecord, removeLast) == 13);
static_assert(offsetof(SpriteRecord, nameOffset) == 16);
static_assert(offsetof(SpriteRecord, reserved) == 20);

static_assert(sizeof(PaletteRecord) == kPaletteRecordSize);
static_assert(offsetof(PaletteRecord, group) == 0);
static_assert(offsetof(PaletteRecord, number) == 2);
static_assert(offsetof(PaletteRecord, firstColor) == 4);
static_assert(offsetof(PaletteRecord, lastColor) == 5);
static_assert(offsetof(PaletteRecord, nameOffset) == 8);
