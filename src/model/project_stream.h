#pragma once
// A project file read for one pass over its records, without a store: the header is held,
// the records come through two small buffers a slice at a time (the sprites' fields taken
// from a mapped window of their records, where the system maps the file) and the names
// through a window on the pool, so the memory stays about the same however large the
// project. It
// accepts exactly the files ReadProject accepts; a record's name offset is checked when the
// pass first reaches it.

#include <cstdint>
#include <memory>
#include <vector>

#include "model/project_layout.h"
#include "platform/mapped_range.h"

template <typename Record>
struct RecordSlices;

class ProjectStream {
public:
    ProjectStream();
    ~ProjectStream();
    ProjectStream(const ProjectStream&) = delete;
    ProjectStream& operator=(const ProjectStream&) = delete;

    // 1 opened; 2 opened from a newer format that declares itself readable; -1 cannot be
    // opened, not a project file, or a damaged header or pool; -2 newer format this version
    // cannot read. As ReadProject, which refuses the same files.
    int Open(const char* path);

    const ProjectHeader& Header() const { return header_; }
    int GetSpriteCount() const { return header_.spriteCount; }
    int GetPaletteCount() const { return header_.paletteCount; }

    // As the store's: 1 and the fields before the reserved bytes; 0 (destination untouched)
    // outside the list or when the file cannot be read there. Fastest in order.
    int GetSpriteFields(int i, SpriteRecord* dst);
    int GetPalette(int i, PaletteRecord* dst);
    // As the store's GetName: record i's name cut to size - 1 bytes and terminated; 0 when
    // there is no such record, its offset is not inside the pool or the file cannot be read
    // there.
    int GetName(int i, int kind, char* dst, int size, int* length = nullptr);

    // Reads and checks the records the pass has not reached yet. true when every record
    // was read and names a name of its own in the pool, as ReadProject requires.
    bool AllRecordsSound();

private:
    bool TakeNameStart(int32_t offset);
    template <typename Record>
    const Record* Fetch(RecordSlices<Record>& slices, int i);
    // Pool bytes [from, from + count), read into the window when they are not there (the
    // window grows to count when a window would not hold them); nullptr when the file
    // cannot be read there.
    const char* PoolBytes(uint32_t from, uint32_t count);

    int fd_ = -1;
    ProjectHeader header_{};
    // The pool bytes held: [windowStart_, windowStart_ + window_.size()). Names taken in the
    // pool's order need a read a window; names in another order could need one a name, so
    // after a few more reads than the pool has windows the whole pool is held.
    std::vector<char> window_;
    uint32_t windowStart_ = 0;
    uint32_t windowReads_ = 0;
    // One bit a pool byte: a record's name starts there.
    std::vector<uint64_t> taken_;
    bool damaged_ = false;
    std::unique_ptr<RecordSlices<SpriteRecord>> sprites_;
    // Sprite records [mappedFirst_, mappedFirst_ + mappedCount_) mapped, while the system
    // maps them (else they are read).
    bool MappedSpriteFields(uint32_t at, uint32_t n, SpriteRecord* into);
    MappedRange spriteRecords_;
    uint32_t mappedFirst_ = 0;
    uint32_t mappedCount_ = 0;
    bool mapRefused_ = false;
    std::unique_ptr<RecordSlices<PaletteRecord>> palettes_;
};
