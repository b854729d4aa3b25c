#pragma once
// The one project held in memory: header, sprite records, palette records and the pool
// of their file names. Every read hands out a copy; nothing outside sees the buffers.

#include <cstdint>
#include <string>
#include <vector>

#include "model/project_layout.h"

// Hard limit of the 16-bit counts and capacities.
constexpr uint32_t kMaxRecordSlots = 65535;
constexpr uint32_t kRecordGrowStep = 10;
constexpr uint32_t kPoolGrowSlack = 1024;

class Velmora_Data;

// Record i's whole name (kind 0 sprite, 1 palette), whatever its length; empty when the
// record has none or its name cannot be read.
std::string WholeName(const Velmora_Data& store, int kind, int i);

class Velmora_Data {
public:
    // An empty project, as after Reset. Throws std::bad_alloc when the first buffers
    // cannot be had.
    Velmora_Data();
    ~Velmora_Data();
    Velmora_Data(const Velmora_Data&) = delete;
    Velmora_Data& operator=(const Velmora_Data&) = delete;

    // Empty project; charFolder, reserved bytes and unused path slots keep their bytes.
    void Reset();

    int GetSpriteCount() const { return header_.spriteCount; }
    int GetPaletteCount() const { return header_.paletteCount; }

    // 1 and a copy of record i; 0 (destination untouched) for an index outside the list.
    int GetSprite(int i, SpriteRecord* dst) const;
    int GetPalette(int i, PaletteRecord* dst) const;
    // As GetSprite, but copies only the fields before the 620 reserved bytes, which stay
    // as they were in *dst. For passes over every record.
    int GetSpriteFields(int i, SpriteRecord* dst) const;

    // Copies the numeric fields into record i, then replaces its name. 0 when the name
    // cannot be stored (no memory) or i is outside the list; the numeric fields are changed
    // all the same when i is valid. A name of any length is kept whole (a file written
    // elsewhere may hold names longer than the window's 255 bytes).
    int SetSprite(int i, const SpriteRecord* src, const char* name);
    int SetPalette(int i, const PaletteRecord* src, const char* name);

    // Appends a copy of the record with its name; rec->nameOffset receives the stored
    // offset (-1 when the name could not be stored). 0 when the list is full (65,535
    // records, or no memory to grow) or the name cannot be stored; the list is then
    // unchanged.
    int AddSprite(SpriteRecord* rec, const char* name);
    int AddPalette(PaletteRecord* rec, const char* name);

    // Grows the record array and the pool as AddSprite (AddPalette) would grow them, so
    // that the next add of one record with a name of nameLength bytes needs no memory and
    // cannot fail. 0 at the record limit or without memory (what had grown stays grown, as
    // after a failed add).
    int ReserveSprite(std::size_t nameLength);
    int ReservePalette(std::size_t nameLength);
    // The same for the next count adds, the k-th with a name of nameLengths[k] bytes: the
    // capacities end as those adds one by one would leave them.
    int ReserveSprites(const std::size_t* nameLengths, std::size_t count);
    int ReservePalettes(const std::size_t* nameLengths, std::size_t count);

    // 0 for an index outside the list or a name that cannot be removed.
    int DeleteSprite(int i);
    int DeletePalette(int i);
    // Deletes count records from first on; 0 (nothing changed) when one of them is outside
    // the list or has a name that cannot be removed.
    int DeleteSprites(int first, int count);
    int DeletePalettes(int first, int count);

    // Moves record f to index t. 0 when f equals t or either is outside the list.
    int MoveSprite(int f, int t);
    int MovePalette(int f, int t);

    // kind 0: sprite i's name, kind 1: palette i's, cut to size - 1 bytes and terminated.
    // 0 (destination untouched) for another kind, an index outside the list, size < 1 or
    // an offset beyond the pool's used part.
    // *length, when given, receives the length of the copied text.
    int GetName(int i, int kind, char* dst, int size, int* length = nullptr) const;

    // Length of record i's name (kind 0 sprite, 1 palette); -1 for another kind, an index
    // outside the list or an offset that is not the start of a name in the pool.
    int GetNameLength(int i, int kind) const;

    // Text of path slot 0..5, cut to size - 1 bytes (at most 255) and terminated.
    // 0 for another slot or size < 1.
    int GetHeaderPath(int slot, char* dst, int size) const;

    // Copies the 2272 header bytes; returns dst.
    void* CopyHeader(void* dst) const;

    // Takes the 16 option bytes and the charFolder text (at most 255 bytes, zero-filled)
    // from a header image. Returns 1.
    int CopyOptions(const void* headerImage);

    // Pool operations behind the record operations. They never touch bytes outside the
    // pool's used part, whatever an offset holds.
    // Offset of the stored name, or -1 when the pool cannot grow.
    int AppendString(const char* name);
    // 0 when offset is not the start of a name in the pool.
    int RemoveString(int offset);
    // Removes the names starting at these offsets in one pass (one name named twice goes
    // once), the offsets behind them moved as RemoveString moves them; 0 (nothing changed)
    // when one is not the start of a name in the pool. Throws std::bad_alloc without
    // memory for its own lists (RemoveString needs none).
    int RemoveStrings(std::vector<int32_t> offsets);
    // 0 when offset is not the start of a name in the pool or the pool cannot grow.
    int ReplaceString(int offset, const char* name);

    // Project file. WriteProject: 1 when every byte reached the disk and the file was
    // put in place; 0 otherwise, with the previous file untouched and the reason (errno
    // text) in *reason when given.
    int WriteProject(const char* path, std::string* reason = nullptr) const;
    // 1 loaded; 2 loaded from a newer format that declares itself readable; -1 cannot be
    // opened, not a project file, or damaged; -2 newer format this version cannot read.
    // On -1 and -2 the store is exactly as before.
    int ReadProject(const char* path);

    // Exchanges the whole projects of two stores: headers and buffers.
    void Swap(Velmora_Data& other) noexcept;

private:
    void ReleaseBuffers();
    bool GrowPool(uint32_t newCapacity);
    // Room for names of these lengths appended one after another at the pool's end, grown
    // to what AppendString would have grown it to by the last of them.
    bool ReservePool(const std::size_t* nameLengths, std::size_t count);
    // Length of the name starting at offset, or -1 when offset is not the start of a
    // terminated name in the used part of the pool.
    long NameLengthAt(int offset) const;
    void ShiftOffsetsAfter(uint32_t offset, int64_t delta);

    ProjectHeader header_;
    SpriteRecord* sprites_ = nullptr;
    PaletteRecord* palettes_ = nullptr;
    char* pool_ = nullptr;
    // Elements the buffers can hold; at least the header's capacities, often more.
    uint32_t spriteSlots_ = 0;
    uint32_t paletteSlots_ = 0;
    uint32_t poolSlots_ = 0;
};
