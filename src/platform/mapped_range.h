#pragma once
// Part of a regular file mapped for reading, for passes that take a few bytes of each of
// many records: no byte is copied that the pass does not take, where reading the file would
// copy every byte of it. A file cut short by another program while it is mapped makes the
// system raise a bus error on the lost pages; reads go through Gather, which turns that into
// a failed read instead of the end of the program.

#include <sys/types.h>
#include <cstddef>

class MappedRange {
public:
    MappedRange() = default;
    ~MappedRange();
    MappedRange(const MappedRange&) = delete;
    MappedRange& operator=(const MappedRange&) = delete;

    // Maps bytes [start, start + length) of the file open on fd (the range mapped before,
    // if any, goes). false when the system will not map it; the caller then reads instead.
    bool Map(int fd, off_t start, std::size_t length);
    void Unmap();
    bool mapped() const { return base_ != nullptr; }

    // Copies count pieces of size bytes, the k-th from offset + k * stride in the range, to
    // dst + k * dstStride. false when the range does not reach that far or the file no
    // longer holds the bytes (what was copied before then stays copied).
    bool Gather(std::size_t offset, std::size_t stride, std::size_t size, std::size_t count,
                void* dst, std::size_t dstStride) const;

private:
    void* map_ = nullptr;         // what the system mapped, from a page boundary
    std::size_t mapLength_ = 0;   // its length
    const char* base_ = nullptr;  // the range's first byte
    std::size_t length_ = 0;
};
