// The .velmp file: header, sprite records, palette records and the used pool, as held.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "model/project_stream.h"
#include "model/velmora_data.h"
#include "platform/file_read.h"
#include "platform/file_write.h"
#include "platform/page_buffer.h"

namespace {

constexpr int8_t kFormatVersion = 1;

// A page buffer that is released unless the store takes it over.
template <typename T>
class Owned {
public:
    explicit Owned(std::size_t count)
        : bytes_(count * sizeof(T)), p_(static_cast<T*>(PageAlloc(bytes_))) {}
    ~Owned() { PageFree(p_, bytes_); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T* release() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }

private:
    std::size_t bytes_;
    T* p_;
};

class FileCloser {
public:
    explicit FileCloser(int fd) : fd_(fd) {}
    ~FileCloser() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    int fd_;
};

// Reads exactly n bytes at offset; false on a short file or a read error.
bool ReadAt(int fd, void* dst, std::size_t n, off_t offset) {
    char* p = static_cast<char*>(dst);
    while (n > 0) {
        ssize_t got = ::pread(fd, p, n, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

// Slots for count records plus the growth step, within the 16-bit limit.
uint32_t SlotsFor(uint32_t count) { return std::min(count + kRecordGrowStep, kMaxRecordSlots); }

// The two rules a file's pool and names must meet, for the store's read and the streamed
// one alike.
// A pool that holds bytes ends with a name's zero byte: names added later would otherwise
// run into the damaged tail.
bool PoolEndsWithAName(uint32_t poolLength, char lastByte) {
    return poolLength == 0 || lastByte == '\0';
}

// A record's name starts inside the pool, at its first byte or right after another name's
// zero byte. byteAt(i) gives the pool's byte i, or -1 when it cannot be read. (That no two
// records share a start each reader checks its own way.)
template <typename ByteAt>
bool NameStartsAt(int32_t offset, uint32_t poolLength, ByteAt byteAt) {
    const uint32_t o = static_cast<uint32_t>(offset);
    if (offset < 0 || o >= poolLength) return false;
    return o == 0 || byteAt(o - 1) == '\0';
}

// Checks that every record's name offset is the start of a name inside the pool and that
// no two records share one. A name start's preceding byte is its neighbour's zero
// terminator: a taken start is marked there (zero becomes one), so a second record with the
// same offset finds the mark, without a table as large as the pool. The marked offsets are
// kept so that the marks can be taken back.
class NameStartCheck {
public:
    NameStartCheck(char* pool, uint32_t poolLength, uint32_t records)
        : pool_(pool), poolLength_(poolLength) {
        marked_.clear();
        marked_.reserve(records);
    }

    template <typename Record>
    bool Take(const Record* records, uint32_t count) {
        for (uint32_t k = 0; k < count; ++k) {
            const int32_t offset = records[k].nameOffset;
            // A start taken already reads as inside a name: its zero byte is marked.
            if (!NameStartsAt(offset, poolLength_, [this](uint32_t i) { return int{pool_[i]}; }))
                return false;
            const uint32_t o = static_cast<uint32_t>(offset);
            if (o == 0) {
                if (firstTaken_) return false;
                firstTaken_ = true;
            } else {
                pool_[o - 1] = 1;
                marked_.push_back(o);
            }
        }
        return true;
    }

    // Puts the zero bytes back.
    void ClearMarks() {
        for (const uint32_t o : marked_) pool_[o - 1] = '\0';
        marked_.clear();
    }

private:
    char* pool_;
    uint32_t poolLength_;
    bool firstTaken_ = false;
    // Kept from one load to the next: its memory is warm and its capacity fits.
    static thread_local std::vector<uint32_t> marked_;
};
thread_local std::vector<uint32_t> NameStartCheck::marked_;

// Records are read and checked a slice at a time, while the slice is still in the cache:
// checking 42 MB of records after reading them all costs a cache and TLB miss each. Read
// straight into huge pages, a slice is one huge page: fewer reads, and one TLB entry.
constexpr std::size_t kSliceBytes = std::size_t{256} * 1024;
constexpr std::size_t kDirectSliceBytes = std::size_t{2} << 20;

template <typename Record>
bool ReadAndCheckRecords(int fd, Record* records, uint32_t count, off_t at, NameStartCheck& check) {
    // A buffer of small pages is filled through a small buffer that stays mapped and
    // cached, checked there, then copied into place: the first touch of each fresh small
    // page from user space is dear on virtual machines, and the copy touches each page once
    // where reading and then checking would touch it twice. Huge pages have no such cost:
    // they are read into directly.
    static thread_local std::vector<unsigned char> slice(kSliceBytes);
    const bool direct = PageBufferIsMapped(std::size_t{count} * sizeof(Record));
    const uint32_t perSlice =
        static_cast<uint32_t>((direct ? kDirectSliceBytes : kSliceBytes) / sizeof(Record));
    for (uint32_t first = 0; first < count; first += perSlice) {
        const uint32_t n = std::min(perSlice, count - first);
        const std::size_t bytes = std::size_t{n} * sizeof(Record);
        void* into = direct ? static_cast<void*>(records + first) : slice.data();
        if (!ReadAt(fd, into, bytes, at + static_cast<off_t>(std::size_t{first} * sizeof(Record))))
            return false;
        if (!direct) std::memcpy(records + first, slice.data(), bytes);
        if (!check.Take(static_cast<const Record*>(into), n)) return false;
    }
    return true;
}

// Reads and checks the header: 1, 2 (a newer format that declares itself readable), -1 (not
// a project file, or sections the file cannot hold) or -2 (a newer format this version
// cannot read).
int ReadCheckedHeader(int fd, off_t fileSize, ProjectHeader* image) {
    if (!ReadAt(fd, image, sizeof *image, 0)) return -1;
    if (std::memcmp(image->magic, kProjectMagic, sizeof kProjectMagic) != 0) return -1;
    int outcome = 1;
    if (image->formatVersion > kFormatVersion) {
        if (image->minReaderVersion > kFormatVersion) return -2;
        outcome = 2;
    }
    const uint64_t need = sizeof *image + uint64_t{image->spriteCount} * sizeof(SpriteRecord) +
                          uint64_t{image->paletteCount} * sizeof(PaletteRecord) + image->poolLength;
    if (static_cast<uint64_t>(fileSize) < need) return -1;
    // Name offsets are int32; a pool they cannot address is not one this program wrote.
    if (uint64_t{image->poolLength} + kPoolGrowSlack > INT32_MAX) return -1;
    return outcome;
}

off_t SpritesAt() { return sizeof(ProjectHeader); }
off_t PalettesAt(const ProjectHeader& h) {
    return SpritesAt() + static_cast<off_t>(std::size_t{h.spriteCount} * sizeof(SpriteRecord));
}
off_t PoolAt(const ProjectHeader& h) {
    return PalettesAt(h) + static_cast<off_t>(std::size_t{h.paletteCount} * sizeof(PaletteRecord));
}

// Reads the pool's poolLength bytes into pool, and checks how it ends.
bool ReadCheckedPool(int fd, const ProjectHeader& h, char* pool) {
    if (!ReadAt(fd, pool, h.poolLength, PoolAt(h))) return false;
    return PoolEndsWithAName(h.poolLength, h.poolLength == 0 ? '\0' : pool[h.poolLength - 1]);
}

}  // namespace

int Velmora_Data::WriteProject(const char* path, std::string* reason) const {
    const ByteRange ranges[] = {
        {&header_, sizeof header_},
        {sprites_, std::size_t{header_.spriteCount} * sizeof(SpriteRecord)},
        {palettes_, std::size_t{header_.paletteCount} * sizeof(PaletteRecord)},
        {pool_, header_.poolLength},
    };
    return ReplaceFileSafely(path, ranges, 4, reason) ? 1 : 0;
}

int Velmora_Data::ReadProject(const char* path) {
    off_t fileSize = 0;
    const int fd = OpenRegularFile(path, &fileSize);
    if (fd < 0) return -1;
    FileCloser closer(fd);

    ProjectHeader image;
    const int outcome = ReadCheckedHeader(fd, fileSize, &image);
    if (outcome < 0) return outcome;
    const uint32_t spriteCount = image.spriteCount;
    const uint32_t paletteCount = image.paletteCount;
    const uint32_t spriteSlots = SlotsFor(spriteCount);
    const uint32_t paletteSlots = SlotsFor(paletteCount);
    const uint32_t poolCapacity = image.poolLength + kPoolGrowSlack;
    Owned<SpriteRecord> sprites(spriteSlots);
    Owned<PaletteRecord> palettes(paletteSlots);
    Owned<char> pool(poolCapacity);
    if (!sprites || !palettes || !pool) return -1;

    // The pool first, so that each slice of records can be checked against it as it comes.
    if (!ReadCheckedPool(fd, image, pool.get())) return -1;
    NameStartCheck check(pool.get(), image.poolLength, spriteCount + paletteCount);
    // On a failure the buffers, marks and all, are released unused.
    if (!ReadAndCheckRecords(fd, sprites.get(), spriteCount, SpritesAt(), check)) return -1;
    if (!ReadAndCheckRecords(fd, palettes.get(), paletteCount, PalettesAt(image), check)) return -1;
    check.ClearMarks();

    ReleaseBuffers();
    sprites_ = sprites.release();
    palettes_ = palettes.release();
    pool_ = pool.release();
    header_ = image;
    header_.spriteCapacity = static_cast<uint16_t>(spriteSlots);
    header_.paletteCapacity = static_cast<uint16_t>(paletteSlots);
    header_.poolCapacity = poolCapacity;
    spriteSlots_ = spriteSlots;
    paletteSlots_ = paletteSlots;
    poolSlots_ = poolCapacity;
    return outcome;
}

// One kind of record of a ProjectStream: where it starts in the file, and the slice of it
// held in memory. Records before checkedEnd have had their name offsets taken.
template <typename Record>
struct RecordSlices {
    RecordSlices(off_t start, uint32_t records)
        : at(start), total(records), held(std::max<std::size_t>(1, kSliceBytes / sizeof(Record))) {}
    off_t at;
    uint32_t total;
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t checkedEnd = 0;
    std::vector<Record> held;
};

ProjectStream::ProjectStream() = default;

ProjectStream::~ProjectStream() {
    if (fd_ >= 0) ::close(fd_);
}

int ProjectStream::Open(const char* path) {
    spriteRecords_.Unmap();
    if (fd_ >= 0) ::close(fd_);
    damaged_ = false;
    off_t fileSize = 0;
    fd_ = OpenRegularFile(path, &fileSize);
    if (fd_ < 0) return -1;
    ProjectHeader image;
    const int outcome = ReadCheckedHeader(fd_, fileSize, &image);
    if (outcome < 0) return outcome;
    // The pool's last byte, as ReadProject checks it; the rest is read as the names are.
    char last = '\0';
    if (image.poolLength > 0 && (!ReadAt(fd_, &last, 1, PoolAt(image) + image.poolLength - 1) ||
                                 !PoolEndsWithAName(image.poolLength, last)))
        return -1;
    window_.clear();
    windowStart_ = 0;
    windowReads_ = 0;
    taken_.assign((std::size_t{image.poolLength} + 63) / 64, 0);
    sprites_ = std::make_unique<RecordSlices<SpriteRecord>>(SpritesAt(), image.spriteCount);
    mappedFirst_ = mappedCount_ = 0;
    mapRefused_ = false;
    palettes_ =
        std::make_unique<RecordSlices<PaletteRecord>>(PalettesAt(image), image.paletteCount);
    header_ = image;
    return outcome;
}

const char* ProjectStream::PoolBytes(uint32_t from, uint32_t count) {
    if (from >= windowStart_ && from - windowStart_ + std::size_t{count} <= window_.size())
        return window_.data() + (from - windowStart_);
    const uint32_t length = header_.poolLength;
    const uint32_t windows = static_cast<uint32_t>(length / kSliceBytes) + 1;
    const bool whole = ++windowReads_ > 2 * windows + 16;
    windowStart_ = whole ? 0 : from;
    window_.resize(
        whole ? length
              : std::min<std::size_t>(std::max<std::size_t>(kSliceBytes, count), length - from));
    if (!ReadAt(fd_, window_.data(), window_.size(), PoolAt(header_) + windowStart_)) {
        window_.clear();
        damaged_ = true;
        return nullptr;
    }
    return window_.data() + (from - windowStart_);
}

// A record's name must start where NameStartsAt says, where no other record's name starts.
bool ProjectStream::TakeNameStart(int32_t offset) {
    // The byte before the name is read through the window, so that the name is held too.
    if (!NameStartsAt(offset, header_.poolLength, [this](uint32_t i) {
            const char* byte = PoolBytes(i, 1);
            return byte ? int{*byte} : -1;
        }))
        return false;
    const uint32_t o = static_cast<uint32_t>(offset);
    uint64_t& word = taken_[o / 64];
    const uint64_t bit = uint64_t{1} << (o % 64);
    if (word & bit) return false;
    word |= bit;
    return true;
}

// A sprite's fields are its first bytes, and the reserved bytes behind them nine tenths of
// the file: from mapped records only the fields are taken. The map is a window of records
// that moves with the pass, so that the pages held stay few however large the project.
constexpr uint32_t kMappedSprites = 6400;  // 4,096,000 bytes

bool ProjectStream::MappedSpriteFields(uint32_t at, uint32_t n, SpriteRecord* into) {
    const std::size_t size = sizeof(SpriteRecord);
    if (!mapRefused_ && (at < mappedFirst_ || at + n > mappedFirst_ + mappedCount_)) {
        mappedCount_ = std::max(n, std::min(kMappedSprites, sprites_->total - at));
        mappedFirst_ = at;
        mapRefused_ = !spriteRecords_.Map(fd_, SpritesAt() + static_cast<off_t>(at * size),
                                          mappedCount_ * size);
        if (mapRefused_) mappedCount_ = 0;
    }
    if (mapRefused_)
        return ReadAt(fd_, into, n * size, SpritesAt() + static_cast<off_t>(at * size));
    return spriteRecords_.Gather((at - mappedFirst_) * size, size, offsetof(SpriteRecord, reserved),
                                 n, into, size);
}

// Record i through its slice buffer, reading the slice that starts at i when i is not held.
// A slice read in order after the last one has its name offsets taken.
template <typename Record>
const Record* ProjectStream::Fetch(RecordSlices<Record>& s, int i) {
    if (fd_ < 0 || i < 0 || static_cast<uint32_t>(i) >= s.total) return nullptr;
    const uint32_t at = static_cast<uint32_t>(i);
    if (at < s.first || at >= s.first + s.count) {
        s.count = 0;
        const uint32_t n = std::min(static_cast<uint32_t>(s.held.size()), s.total - at);
        bool read = false;
        if constexpr (std::is_same_v<Record, SpriteRecord>) {
            read = MappedSpriteFields(at, n, s.held.data());
        } else {
            read = ReadAt(fd_, s.held.data(), std::size_t{n} * sizeof(Record),
                          s.at + static_cast<off_t>(std::size_t{at} * sizeof(Record)));
        }
        if (!read) {
            damaged_ = true;
            return nullptr;
        }
        s.first = at;
        s.count = n;
        if (at <= s.checkedEnd && at + n > s.checkedEnd) {
            for (uint32_t k = s.checkedEnd - at; k < n; ++k)
                if (!TakeNameStart(s.held[k].nameOffset)) damaged_ = true;
            s.checkedEnd = at + n;
        }
    }
    return &s.held[at - s.first];
}

int ProjectStream::GetSpriteFields(int i, SpriteRecord* dst) {
    const SpriteRecord* r = sprites_ ? Fetch(*sprites_, i) : nullptr;
    if (!r) return 0;
    std::memcpy(dst, r, offsetof(SpriteRecord, reserved));
    return 1;
}

int ProjectStream::GetPalette(int i, PaletteRecord* dst) {
    const PaletteRecord* r = palettes_ ? Fetch(*palettes_, i) : nullptr;
    if (!r) return 0;
    std::memcpy(dst, r, sizeof *r);
    return 1;
}

int ProjectStream::GetName(int i, int kind, char* dst, int size, int* length) {
    if (size < 1) return 0;
    int32_t offset;
    if (kind == 0) {
        const SpriteRecord* r = sprites_ ? Fetch(*sprites_, i) : nullptr;
        if (!r) return 0;
        offset = r->nameOffset;
    } else if (kind == 1) {
        const PaletteRecord* r = palettes_ ? Fetch(*palettes_, i) : nullptr;
        if (!r) return 0;
        offset = r->nameOffset;
    } else {
        return 0;
    }
    const uint32_t o = static_cast<uint32_t>(offset);
    if (o > header_.poolLength) return 0;
    std::size_t n =
        std::min<std::size_t>(header_.poolLength - o, static_cast<std::size_t>(size) - 1);
    const char* name = n > 0 ? PoolBytes(o, static_cast<uint32_t>(n)) : "";
    if (!name) return 0;
    if (const void* end = std::memchr(name, '\0', n))
        n = static_cast<std::size_t>(static_cast<const char*>(end) - name);
    std::memcpy(dst, name, n);
    dst[n] = '\0';
    if (length) *length = static_cast<int>(n);
    return 1;
}

bool ProjectStream::AllRecordsSound() {
    if (fd_ < 0 || !sprites_ || !palettes_) return false;
    for (uint32_t i = sprites_->checkedEnd; i < sprites_->total && !damaged_;
         i = sprites_->checkedEnd)
        if (!Fetch(*sprites_, static_cast<int>(i))) break;
    for (uint32_t i = palettes_->checkedEnd; i < palettes_->total && !damaged_;
         i = palettes_->checkedEnd)
        if (!Fetch(*palettes_, static_cast<int>(i))) break;
    return !damaged_;
}
