// The .velmp file: header, sprite records, palette records and the used pool, as held.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "model/velmora_data.h"
#include "platform/file_read.h"
#include "platform/file_write.h"
#include "platform/page_buffer.h"

namespace {

constexpr char kMagic[8] = {'V', 'e', 'l', 'm', 'o', 'r', 'a', '\0'};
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

// Every record's name offset must be the start of its own name inside the pool.
template <typename Record>
bool OffsetsValid(const Record* records, uint32_t count, const char* pool, uint32_t poolLength,
                  std::vector<bool>& taken) {
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t o = static_cast<uint32_t>(records[k].nameOffset);
        if (records[k].nameOffset < 0 || o >= poolLength) return false;
        if (o != 0 && pool[o - 1] != '\0') return false;
        if (taken[o]) return false;
        taken[o] = true;
    }
    return true;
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
    if (!ReadAt(fd, &image, sizeof image, 0)) return -1;
    if (std::memcmp(image.magic, kMagic, sizeof kMagic) != 0) return -1;
    int outcome = 1;
    if (image.formatVersion > kFormatVersion) {
        if (image.minReaderVersion > kFormatVersion) return -2;
        outcome = 2;
    }

    const uint32_t spriteCount = image.spriteCount;
    const uint32_t paletteCount = image.paletteCount;
    const uint32_t poolLength = image.poolLength;
    const uint64_t spriteSize = uint64_t{spriteCount} * sizeof(SpriteRecord);
    const uint64_t paletteSize = uint64_t{paletteCount} * sizeof(PaletteRecord);
    const uint64_t need = sizeof image + spriteSize + paletteSize + poolLength;
    if (static_cast<uint64_t>(fileSize) < need) return -1;
    // Name offsets are int32; a pool they cannot address is not one this program wrote.
    if (uint64_t{poolLength} + kPoolGrowSlack > INT32_MAX) return -1;

    const uint32_t spriteSlots = SlotsFor(spriteCount);
    const uint32_t paletteSlots = SlotsFor(paletteCount);
    const uint32_t poolCapacity = poolLength + kPoolGrowSlack;
    Owned<SpriteRecord> sprites(spriteSlots);
    Owned<PaletteRecord> palettes(paletteSlots);
    Owned<char> pool(poolCapacity);
    if (!sprites || !palettes || !pool) return -1;

    off_t at = sizeof image;
    if (!ReadAt(fd, sprites.get(), spriteSize, at)) return -1;
    at += static_cast<off_t>(spriteSize);
    if (!ReadAt(fd, palettes.get(), paletteSize, at)) return -1;
    at += static_cast<off_t>(paletteSize);
    if (!ReadAt(fd, pool.get(), poolLength, at)) return -1;

    // Whatever the record count, a pool that holds bytes ends with a name's zero byte:
    // names added later would otherwise run into the damaged tail.
    if (poolLength > 0 && pool.get()[poolLength - 1] != '\0') return -1;
    if (spriteCount + paletteCount > 0) {
        if (poolLength == 0) return -1;
        std::vector<bool> taken(poolLength, false);
        if (!OffsetsValid(sprites.get(), spriteCount, pool.get(), poolLength, taken) ||
            !OffsetsValid(palettes.get(), paletteCount, pool.get(), poolLength, taken))
            return -1;
    }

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
