/*
 * Holds sprites and palettes in two growable record arrays and their names in one pool of
 * zero-terminated strings, which records refer to by byte offset. Adding puts the name at the
 * pool's end and then the record behind the last one; deleting or renaming moves pool bytes and
 * corrects the offsets of both record kinds, so the pool and the records must change together. The
 * header carries the counts and the capacities of the project, while the slot counters tell how
 * large the buffers really are, which can be more. Most changes check first and answer 0 when
 * refused.
 */
#include "model/velmora_data.h"

#include "platform/page_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Makes room for at least `need` elements. The buffer itself grows geometrically so that
// a long run of adds stays linear; the capacities recorded in the header follow their own
// fixed steps. false (buffer unchanged) without memory.
template <typename T>
bool Reserve(T*& buffer, uint32_t& slots, uint32_t need, uint32_t limit) {
    // The slots may already exceed the recorded capacity, and then growing costs nothing. From 20
    // slots a need of 30 allocates 40, so the step to 40 finds its room ready. The need must not
    // exceed the limit, or the cap below would give fewer slots than asked; the callers check
    // that.
    if (need <= slots) return true;
    uint64_t wanted = std::max<uint64_t>(need, uint64_t{slots} * 2);
    uint32_t newSlots = static_cast<uint32_t>(std::min<uint64_t>(wanted, limit));
    void* grown =
        PageRealloc(buffer, std::size_t{slots} * sizeof(T), std::size_t{newSlots} * sizeof(T));
    if (!grown && newSlots > need) {
        // Try the exact need before giving up.
        newSlots = need;
        grown =
            PageRealloc(buffer, std::size_t{slots} * sizeof(T), std::size_t{newSlots} * sizeof(T));
    }
    if (!grown) return false;
    buffer = static_cast<T*>(grown);
    slots = newSlots;
    return true;
}

// Grows a record array's capacity by one step of 10. false (array unchanged) at the
// 16-bit limit or without memory.
template <typename Record>
bool GrowRecords(Record*& buffer, uint32_t& slots, uint16_t& capacity, uint32_t& bytes) {
    // Added in 32 bits, so that a capacity near the 16-bit end cannot wrap before the comparison.
    uint32_t newCapacity = uint32_t{capacity} + kRecordGrowStep;
    if (newCapacity > kMaxRecordSlots) return false;
    if (!Reserve(buffer, slots, newCapacity, kMaxRecordSlots)) return false;
    capacity = static_cast<uint16_t>(newCapacity);
    // The byte size follows the capacity and not the count: 20 sprite slots give 12800 even when
    // 11 are used.
    bytes = newCapacity * static_cast<uint32_t>(sizeof(Record));
    return true;
}

// Grows a record array's capacity in its steps until `more` records fit behind count.
template <typename Record>
bool ReserveRecords(Record*& buffer, uint32_t& slots, uint16_t& capacity, uint32_t& bytes,
                    uint16_t count, std::size_t more) {
    // With 8 records, a capacity of 10 and 15 more wanted, 23 takes two steps to 30. When a later
    // step fails, the steps already made remain; the records themselves are unchanged.
    while (count + uint64_t{more} > capacity)
        if (!GrowRecords(buffer, slots, capacity, bytes)) return false;
    return true;
}

// Room for the record is made before the name is appended, because after the append nothing can
// fail and no name is left in the pool without a record. The caller's record receives the name
// offset too, or -1 when the pool refuses the name. A refused name can still leave a larger
// capacity behind.
template <typename Record>
int AddRecord(Velmora_Data& store, Record*& buffer, uint32_t& slots, uint16_t& capacity,
              uint32_t& bytes, uint16_t& count, Record* rec, const char* name) {
    if (count >= capacity && !GrowRecords(buffer, slots, capacity, bytes)) return 0;
    rec->nameOffset = store.AppendString(name);
    if (rec->nameOffset == -1) return 0;
    std::memcpy(&buffer[count], rec, sizeof(Record));
    ++count;
    return 1;
}

// Takes one record out and closes the gap towards its new place: moving 1 to 3 turns A B C D into
// A C D B. The name offset travels inside the record, so the pool is not touched. Equal positions
// return 0 like positions outside the list.
template <typename Record>
int MoveRecord(Record* buffer, uint16_t count, int f, int t) {
    if (f == t || f < 0 || t < 0 || f >= count || t >= count) return 0;
    Record kept = buffer[f];
    if (f < t) {
        for (int k = f + 1; k <= t; ++k) buffer[k - 1] = buffer[k];
    } else {
        for (int k = f - 1; k >= t; --k) buffer[k + 1] = buffer[k];
    }
    buffer[t] = kept;
    return 1;
}

template <typename Record>
int DeleteRecords(Velmora_Data& store, int kind, Record* buffer, uint16_t& count, int first,
                  int n) {
    // Written as a subtraction because first + n could overflow for large arguments.
    if (first < 0 || n < 1 || first > count - n) return 0;
    // Every name is checked before anything changes, so a damaged offset in the middle of the
    // range refuses the deletion with the store as it was.
    for (int k = first; k < first + n; ++k)
        if (store.GetNameLength(k, kind) < 0) return 0;
    bool together = false;
    if (n > 1) {
        try {
            std::vector<int32_t> names(static_cast<std::size_t>(n));
            for (int k = 0; k < n; ++k)
                names[static_cast<std::size_t>(k)] = buffer[first + k].nameOffset;
            // RemoveStrings allocates its tables before it moves a byte, so running out of memory
            // there leaves the pool and the offsets intact for the loop below.
            together = store.RemoveStrings(std::move(names)) == 1;
        } catch (const std::bad_alloc&) {
            // No memory for the pass over all of them: one name at a time below.
        }
    }
    // From the last: each removal moves the offsets of the records still to go.
    if (!together)
        for (int k = first + n - 1; k >= first; --k) store.RemoveString(buffer[k].nameOffset);
    // The names had to go first, since their offsets are read from the records overwritten here.
    // The capacity is kept for later adds.
    std::memmove(buffer + first, buffer + first + n,
                 std::size_t(count - first - n) * sizeof(Record));
    count = static_cast<uint16_t>(count - n);
    return 1;
}

// Copies at most size - 1 bytes of a text that ends at a zero byte or at limit.
std::size_t CopyText(const char* src, std::size_t limit, char* dst, int size) {
    // The size must be at least 1, which the callers test; a size of 0 would wrap to a huge limit.
    std::size_t n = std::min(limit, static_cast<std::size_t>(size) - 1);
    if (const void* end = std::memchr(src, '\0', n))
        n = static_cast<std::size_t>(static_cast<const char*>(end) - src);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
    return n;
}

}  // namespace

Velmora_Data::Velmora_Data() {
    // Reset writes only the fields it names, so the reserved bytes and the folder need this zero
    // start.
    std::memset(&header_, 0, sizeof header_);
    Reset();
}

Velmora_Data::~Velmora_Data() { ReleaseBuffers(); }

void Velmora_Data::ReleaseBuffers() {
    // The sizes come from the slot counters, because a buffer can be larger than the capacity in
    // the header.
    PageFree(sprites_, std::size_t{spriteSlots_} * sizeof(SpriteRecord));
    PageFree(palettes_, std::size_t{paletteSlots_} * sizeof(PaletteRecord));
    PageFree(pool_, poolSlots_);
    sprites_ = nullptr;
    palettes_ = nullptr;
    pool_ = nullptr;
    spriteSlots_ = paletteSlots_ = poolSlots_ = 0;
}

void Velmora_Data::Reset() {
    // The new buffers first: when one cannot be had, the store is left empty and whole
    // (no buffers, every count and capacity zero), never with counts over freed memory.
    auto* sprites = static_cast<SpriteRecord*>(PageAlloc(kRecordGrowStep * sizeof(SpriteRecord)));
    auto* palettes =
        static_cast<PaletteRecord*>(PageAlloc(kRecordGrowStep * sizeof(PaletteRecord)));
    auto* pool = static_cast<char*>(PageAlloc(kPoolGrowSlack));
    ReleaseBuffers();
    const bool gotAll = sprites && palettes && pool;
    if (gotAll) {
        sprites_ = sprites;
        palettes_ = palettes;
        pool_ = pool;
        spriteSlots_ = paletteSlots_ = kRecordGrowStep;
        poolSlots_ = kPoolGrowSlack;
    } else {
        PageFree(sprites, kRecordGrowStep * sizeof(SpriteRecord));
        PageFree(palettes, kRecordGrowStep * sizeof(PaletteRecord));
        PageFree(pool, kPoolGrowSlack);
    }
    std::memcpy(header_.magic, kProjectMagic, sizeof kProjectMagic);
    header_.formatVersion = 1;
    header_.formatRevision = 0;
    header_.minReaderVersion = 1;
    header_.spriteCapacity = gotAll ? kRecordGrowStep : 0;
    header_.spriteCount = 0;
    header_.paletteCapacity = gotAll ? kRecordGrowStep : 0;
    header_.paletteCount = 0;
    // The byte sizes start at 0 although the first slots exist; GrowRecords sets them at the first
    // growth.
    header_.spriteBytes = 0;
    header_.paletteBytes = 0;
    header_.poolCapacity = gotAll ? kPoolGrowSlack : 0;
    header_.poolLength = 0;
    // Thrown only after the header agrees with the empty store. The options below then keep the
    // values they had.
    if (!gotAll) throw std::bad_alloc();

    header_.compress5 = 0;
    header_.compress8 = 0;
    header_.compress24 = 0;
    header_.decompressOnLoad = 0;
    header_.sprDetectDuplicates = 0;
    header_.autocrop = 1;
    header_.palDiscardDuplicates = 1;
    header_.palReverseAct = 0;
    header_.palReversePng = 0;
    header_.palDetectDuplicates = 1;
}

int Velmora_Data::GetSprite(int i, SpriteRecord* dst) const {
    if (i < 0 || i >= header_.spriteCount) return 0;
    std::memcpy(dst, &sprites_[i], sizeof(SpriteRecord));
    return 1;
}

int Velmora_Data::GetSpriteFields(int i, SpriteRecord* dst) const {
    if (i < 0 || i >= header_.spriteCount) return 0;
    // Passes go up the list; records are 640 bytes apart, too far for the hardware to guess.
    if (i + 8 < header_.spriteCount) __builtin_prefetch(&sprites_[i + 8]);
    // Copies the 20 bytes before the reserved area; the other 620 bytes of the destination keep
    // what they held.
    std::memcpy(dst, &sprites_[i], offsetof(SpriteRecord, reserved));
    return 1;
}

int Velmora_Data::GetPalette(int i, PaletteRecord* dst) const {
    if (i < 0 || i >= header_.paletteCount) return 0;
    std::memcpy(dst, &palettes_[i], sizeof(PaletteRecord));
    return 1;
}

// The name offset in src is ignored, and the record's padding and reserved bytes stay. The fields
// are written before the name is replaced, so a 0 caused by the name comes with the new fields
// already in place. The record's own offset stays valid, as ReplaceString moves only later ones.
int Velmora_Data::SetSprite(int i, const SpriteRecord* src, const char* name) {
    if (i < 0 || i >= header_.spriteCount) return 0;
    SpriteRecord& r = sprites_[i];
    r.group = src->group;
    r.image = src->image;
    r.axisX = src->axisX;
    r.axisY = src->axisY;
    r.palGroup = src->palGroup;
    r.palNumber = src->palNumber;
    r.removeFirst = src->removeFirst;
    r.removeLast = src->removeLast;
    return ReplaceString(r.nameOffset, name);
}

int Velmora_Data::SetPalette(int i, const PaletteRecord* src, const char* name) {
    if (i < 0 || i >= header_.paletteCount) return 0;
    PaletteRecord& r = palettes_[i];
    r.group = src->group;
    r.number = src->number;
    r.firstColor = src->firstColor;
    r.lastColor = src->lastColor;
    return ReplaceString(r.nameOffset, name);
}

int Velmora_Data::AddSprite(SpriteRecord* rec, const char* name) {
    return AddRecord(*this, sprites_, spriteSlots_, header_.spriteCapacity, header_.spriteBytes,
                     header_.spriteCount, rec, name);
}

int Velmora_Data::AddPalette(PaletteRecord* rec, const char* name) {
    return AddRecord(*this, palettes_, paletteSlots_, header_.paletteCapacity, header_.paletteBytes,
                     header_.paletteCount, rec, name);
}

int Velmora_Data::ReserveSprite(std::size_t nameLength) { return ReserveSprites(&nameLength, 1); }

int Velmora_Data::ReservePalette(std::size_t nameLength) { return ReservePalettes(&nameLength, 1); }

// After a 1, adding that many sprites with names of these lengths needs no further memory. After a
// 0 the record array may have grown already.
int Velmora_Data::ReserveSprites(const std::size_t* nameLengths, std::size_t count) {
    if (!ReserveRecords(sprites_, spriteSlots_, header_.spriteCapacity, header_.spriteBytes,
                        header_.spriteCount, count))
        return 0;
    return ReservePool(nameLengths, count) ? 1 : 0;
}

int Velmora_Data::ReservePalettes(const std::size_t* nameLengths, std::size_t count) {
    if (!ReserveRecords(palettes_, paletteSlots_, header_.paletteCapacity, header_.paletteBytes,
                        header_.paletteCount, count))
        return 0;
    return ReservePool(nameLengths, count) ? 1 : 0;
}

bool Velmora_Data::ReservePool(const std::size_t* nameLengths, std::size_t count) {
    // AppendString's test and growth for each name in turn, then one growth to where the
    // last of them would have taken the pool.
    uint64_t length = header_.poolLength;
    uint64_t capacity = header_.poolCapacity;
    for (std::size_t k = 0; k < count; ++k) {
        const uint64_t n = nameLengths[k];
        if (length + n + kPoolGrowSlack > INT32_MAX) return false;
        if (length + n + 1 > capacity) capacity = length + n + kPoolGrowSlack;
        // The extra byte is the terminator: names of 2 and 1 bytes take 5 bytes of the pool.
        length += n + 1;
    }
    return capacity == header_.poolCapacity || GrowPool(static_cast<uint32_t>(capacity));
}

int Velmora_Data::DeleteSprite(int i) { return DeleteSprites(i, 1); }

int Velmora_Data::DeletePalette(int i) { return DeletePalettes(i, 1); }

int Velmora_Data::DeleteSprites(int first, int count) {
    // The kind must match the array, as the name check looks the records up by kind: 0 for
    // sprites, 1 for palettes.
    return DeleteRecords(*this, 0, sprites_, header_.spriteCount, first, count);
}

int Velmora_Data::DeletePalettes(int first, int count) {
    return DeleteRecords(*this, 1, palettes_, header_.paletteCount, first, count);
}

int Velmora_Data::MoveSprite(int f, int t) {
    return MoveRecord(sprites_, header_.spriteCount, f, t);
}

int Velmora_Data::MovePalette(int f, int t) {
    return MoveRecord(palettes_, header_.paletteCount, f, t);
}

int Velmora_Data::GetName(int i, int kind, char* dst, int size, int* length) const {
    if (size < 1) return 0;
    int32_t offset;
    if (kind == 0) {
        if (i < 0 || i >= header_.spriteCount) return 0;
        offset = sprites_[i].nameOffset;
    } else if (kind == 1) {
        if (i < 0 || i >= header_.paletteCount) return 0;
        offset = palettes_[i].nameOffset;
    } else {
        return 0;
    }
    // As unsigned, a negative offset becomes larger than any pool length and is refused below. An
    // offset equal to the length passes and gives an empty name.
    uint32_t o = static_cast<uint32_t>(offset);
    if (o > header_.poolLength) return 0;
    std::size_t n = CopyText(pool_ + o, header_.poolLength - o, dst, size);
    if (length) *length = static_cast<int>(n);
    return 1;
}

// Returns 0 for an empty name and -1 when there is no such record or its offset is not the start
// of a terminated name.
int Velmora_Data::GetNameLength(int i, int kind) const {
    int32_t offset;
    if (kind == 0) {
        if (i < 0 || i >= header_.spriteCount) return -1;
        offset = sprites_[i].nameOffset;
    } else if (kind == 1) {
        if (i < 0 || i >= header_.paletteCount) return -1;
        offset = palettes_[i].nameOffset;
    } else {
        return -1;
    }
    return static_cast<int>(NameLengthAt(offset));
}

// The header must travel with the buffers, since its counts describe them. Only plain values
// change hands, so nothing can fail.
void Velmora_Data::Swap(Velmora_Data& other) noexcept {
    std::swap(header_, other.header_);
    std::swap(sprites_, other.sprites_);
    std::swap(palettes_, other.palettes_);
    std::swap(pool_, other.pool_);
    std::swap(spriteSlots_, other.spriteSlots_);
    std::swap(paletteSlots_, other.paletteSlots_);
    std::swap(poolSlots_, other.poolSlots_);
}

int Velmora_Data::GetHeaderPath(int slot, char* dst, int size) const {
    if (slot < 0 || slot >= static_cast<int>(kHeaderPathSlots) || size < 1) return 0;
    // Slot 2 begins at 1040 and slot 5 at 1808, ending at 2064 where the capacities begin. The 256
    // bytes from 528 fit twice before slot 2 and belong to no slot.
    std::size_t offset = slot == 0 ? 16 : slot == 1 ? 272 : std::size_t(slot) * 256 + 528;
    const char* base = reinterpret_cast<const char*>(&header_);
    CopyText(base + offset, kMaxNameLength, dst, size);
    return 1;
}

void* Velmora_Data::CopyHeader(void* dst) const {
    std::memcpy(dst, &header_, sizeof header_);
    return dst;
}

int Velmora_Data::CopyOptions(const void* headerImage) {
    const char* image = static_cast<const char*>(headerImage);
    std::memcpy(reinterpret_cast<char*>(&header_) + kOptionsOffset, image + kOptionsOffset,
                kOptionsSize);
    const char* folder = image + offsetof(ProjectHeader, charFolder);
    std::size_t n = 0;
    while (n < kMaxNameLength && folder[n] != '\0') ++n;
    // Cleared in full first, so that a shorter folder leaves no tail of the old one in the header.
    std::memset(header_.charFolder, 0, sizeof header_.charFolder);
    std::memcpy(header_.charFolder, folder, n);
    return 1;
}

bool Velmora_Data::GrowPool(uint32_t newCapacity) {
    if (!Reserve(pool_, poolSlots_, newCapacity, INT32_MAX)) return false;
    // Records the size asked for, while Reserve may have allocated more.
    header_.poolCapacity = newCapacity;
    return true;
}

// A name starts at offset 0 or right behind a zero byte. In a pool holding "ab" and "c", 5 bytes
// with terminators, offset 0 gives 2 and offset 3 gives 1, while 1 lies inside a name and 5 is
// past the end, so both give -1.
long Velmora_Data::NameLengthAt(int offset) const {
    uint32_t o = static_cast<uint32_t>(offset);
    uint32_t used = header_.poolLength;
    if (offset < 0 || o >= used) return -1;
    if (o != 0 && pool_[o - 1] != '\0') return -1;
    const void* end = std::memchr(pool_ + o, '\0', used - o);
    if (!end) return -1;
    return static_cast<const char*>(end) - (pool_ + o);
}

// Strictly greater, so the record whose own name is removed or replaced keeps its offset. Both
// lists are walked because they share the pool.
void Velmora_Data::ShiftOffsetsAfter(uint32_t offset, int64_t delta) {
    for (uint32_t k = 0; k < header_.spriteCount; ++k) {
        if (static_cast<uint32_t>(sprites_[k].nameOffset) > offset)
            sprites_[k].nameOffset = static_cast<int32_t>(sprites_[k].nameOffset + delta);
    }
    for (uint32_t k = 0; k < header_.paletteCount; ++k) {
        if (static_cast<uint32_t>(palettes_[k].nameOffset) > offset)
            palettes_[k].nameOffset = static_cast<int32_t>(palettes_[k].nameOffset + delta);
    }
}

// The new name's offset is the old pool length. The name must not point into the pool, as growing
// may move the buffer before the copy.
int Velmora_Data::AppendString(const char* name) {
    std::size_t n = std::strlen(name);
    uint64_t start = header_.poolLength;
    // Offsets are stored as int32: the pool never grows past what they can address.
    if (start + n + kPoolGrowSlack > INT32_MAX) return -1;
    if (start + n + 1 > header_.poolCapacity &&
        !GrowPool(static_cast<uint32_t>(start + n + kPoolGrowSlack)))
        return -1;
    std::memcpy(pool_ + start, name, n + 1);
    header_.poolLength = static_cast<uint32_t>(start + n + 1);
    return static_cast<int>(start);
}

// With "ab", "c" and "de" in the pool, removing offset 3 takes 2 bytes: the offset 5 becomes 3 and
// the length falls from 8 to 6.
int Velmora_Data::RemoveString(int offset) {
    long m = NameLengthAt(offset);
    if (m < 0) return 0;
    uint32_t o = static_cast<uint32_t>(offset);
    uint32_t removed = static_cast<uint32_t>(m) + 1;
    ShiftOffsetsAfter(o, -static_cast<int64_t>(removed));
    std::memmove(pool_ + o, pool_ + o + removed, header_.poolLength - (o + removed));
    header_.poolLength -= removed;
    return 1;
}

// Removes many names with one walk over the records instead of one for each name. Taking offsets 0
// and 3 from "ab", "c", "de" gives removedBefore 0, 3, 5, so the offset 5 becomes 0 and 3 bytes
// remain.
int Velmora_Data::RemoveStrings(std::vector<int32_t> offsets) {
    std::sort(offsets.begin(), offsets.end(),
              [](int32_t a, int32_t b) { return uint32_t(a) < uint32_t(b); });
    // A repeated offset would have its bytes counted twice.
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    // removedBefore[k]: the bytes of the names before the k-th removed one.
    std::vector<uint32_t> ends(offsets.size()), removedBefore(offsets.size() + 1, 0);
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        const long m = NameLengthAt(offsets[k]);
        // Nothing has been changed yet, so one bad offset refuses the whole call.
        if (m < 0) return 0;
        ends[k] = static_cast<uint32_t>(offsets[k]) + static_cast<uint32_t>(m) + 1;
        removedBefore[k + 1] = removedBefore[k] + static_cast<uint32_t>(m) + 1;
    }
    if (offsets.empty()) return 1;
    // Every offset after a removed name's start moves back by the bytes removed before
    // it, as ShiftOffsetsAfter moves them for one name.
    auto shift = [&](int32_t& offset) {
        // Finds how many removed names start before this offset; a removed name's own start does
        // not count itself.
        const auto at =
            std::lower_bound(offsets.begin(), offsets.end(), offset,
                             [](int32_t a, int32_t b) { return uint32_t(a) < uint32_t(b); });
        const uint32_t by = removedBefore[static_cast<std::size_t>(at - offsets.begin())];
        offset = static_cast<int32_t>(int64_t{offset} - by);
    };
    for (uint32_t k = 0; k < header_.spriteCount; ++k) shift(sprites_[k].nameOffset);
    for (uint32_t k = 0; k < header_.paletteCount; ++k) shift(palettes_[k].nameOffset);
    // The bytes between the removed names close up.
    uint32_t write = static_cast<uint32_t>(offsets[0]);
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        // The kept bytes behind a removed name reach to the next removed one, or to the pool's end
        // after the last. Neighbouring removed names leave nothing to move.
        const uint32_t next =
            k + 1 < offsets.size() ? static_cast<uint32_t>(offsets[k + 1]) : header_.poolLength;
        std::memmove(pool_ + write, pool_ + ends[k], next - ends[k]);
        write += next - ends[k];
    }
    header_.poolLength = write;
    return 1;
}

// Replacing "ab" at 0 by "abcd" in front of "c" gives d = 2: the tail moves from 3 to 5, the
// length goes from 5 to 7 and the offset 3 becomes 5. A shorter name gives a negative d and pulls
// the tail back.
int Velmora_Data::ReplaceString(int offset, const char* name) {
    long m = NameLengthAt(offset);
    if (m < 0) return 0;
    uint32_t o = static_cast<uint32_t>(offset);
    std::size_t n = std::strlen(name);
    if (static_cast<std::size_t>(m) == n) {
        // Equal length, equal or not: overwrite in place, no offset moves.
        std::memcpy(pool_ + o, name, n + 1);
        return 1;
    }
    int64_t d = static_cast<int64_t>(n) - m;
    int64_t newLength = int64_t{header_.poolLength} + d;
    if (newLength + int64_t{kPoolGrowSlack} > INT32_MAX) return 0;
    // Everything that can fail comes before the first byte moves, so a 0 leaves the pool and the
    // offsets unchanged.
    if (newLength >= int64_t{header_.poolCapacity} &&
        !GrowPool(static_cast<uint32_t>(newLength + kPoolGrowSlack)))
        return 0;
    uint32_t tail = o + static_cast<uint32_t>(m) + 1;
    // The tail moves before the name is written, as a longer name would overwrite it, and before
    // the length changes, as the old length tells how much to move.
    std::memmove(pool_ + o + n + 1, pool_ + tail, header_.poolLength - tail);
    header_.poolLength = static_cast<uint32_t>(newLength);
    ShiftOffsetsAfter(o, d);
    std::memcpy(pool_ + o, name, n + 1);
    return 1;
}

// Sized from the name itself, so no fixed buffer cuts it. A missing record and an empty name both
// give an empty string.
std::string WholeName(const Velmora_Data& store, int kind, int i) {
    const int length = store.GetNameLength(i, kind);
    if (length <= 0) return std::string();
    // One byte more than the name, for the terminator GetName writes; the resize below drops it.
    std::string name(static_cast<std::size_t>(length) + 1, '\0');
    store.GetName(i, kind, name.data(), length + 1);
    name.resize(static_cast<std::size_t>(length));
    return name;
}
