#include "platform/page_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_PLAIN_HEAP 1
#endif
#endif

#ifndef VELMORA_PLAIN_HEAP
#include <sys/mman.h>
#include <unistd.h>
#endif

#ifdef VELMORA_PLAIN_HEAP

void* PageAlloc(std::size_t bytes) { return std::calloc(bytes ? bytes : 1, 1); }

void* PageRealloc(void* p, std::size_t oldBytes, std::size_t newBytes) {
    void* q = std::realloc(p, newBytes ? newBytes : 1);
    if (q && newBytes > oldBytes) std::memset(static_cast<char*>(q) + oldBytes, 0, newBytes - oldBytes);
    return q;
}

void PageFree(void* p, std::size_t) { std::free(p); }

#else

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Past this size a buffer is mapped in whole, aligned huge pages.
constexpr std::size_t kHugeFrom = std::size_t{64} << 10;

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

std::size_t MappedSize(std::size_t bytes) {
    static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    if (bytes == 0) bytes = 1;
    return bytes > kHugeFrom ? RoundUp(bytes, kHugePage) : RoundUp(bytes, page);
}

// A placeholder range with a huge-page-aligned stretch of `mapped` bytes inside; the rest
// of the placeholder is given back. nullptr on failure.
char* ReserveAligned(std::size_t mapped) {
    std::size_t span = mapped + kHugePage;
    void* r = ::mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (r == MAP_FAILED) return nullptr;
    char* base = static_cast<char*>(r);
    char* aligned = reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(base), kHugePage));
    if (aligned > base) ::munmap(base, static_cast<std::size_t>(aligned - base));
    char* tail = aligned + mapped;
    char* end = base + span;
    if (end > tail) ::munmap(tail, static_cast<std::size_t>(end - tail));
    return aligned;
}

}  // namespace

void* PageAlloc(std::size_t bytes) {
    std::size_t mapped = MappedSize(bytes);
    if (mapped < kHugePage) {
        void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? nullptr : p;
    }
    char* at = ReserveAligned(mapped);
    if (!at) return nullptr;
    void* p = ::mmap(at, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (p == MAP_FAILED) {
        ::munmap(at, mapped);
        return nullptr;
    }
    (void)::madvise(p, mapped, MADV_HUGEPAGE);
    return p;
}

void* PageRealloc(void* p, std::size_t oldBytes, std::size_t newBytes) {
    std::size_t oldMapped = MappedSize(oldBytes);
    std::size_t newMapped = MappedSize(newBytes);
    // Bytes past the caller's size are kept zero, so that growing never has to clear.
    if (newBytes < oldBytes)
        std::memset(static_cast<char*>(p) + newBytes, 0, std::min(oldBytes, newMapped) - newBytes);
    if (oldMapped == newMapped) return p;
    if (newMapped < kHugePage) {
        void* q = ::mremap(p, oldMapped, newMapped, MREMAP_MAYMOVE);
        return q == MAP_FAILED ? nullptr : q;
    }
    // Move the pages (no copy) to an aligned place so that the new part gets huge pages.
    char* at = ReserveAligned(newMapped);
    if (!at) return nullptr;
    void* q = ::mremap(p, oldMapped, newMapped, MREMAP_MAYMOVE | MREMAP_FIXED, at);
    if (q == MAP_FAILED) {
        ::munmap(at, newMapped);
        return nullptr;
    }
    (void)::madvise(q, newMapped, MADV_HUGEPAGE);
    return q;
}

void PageFree(void* p, std::size_t bytes) {
    if (p) ::munmap(p, MappedSize(bytes));
}

#endif

namespace {
char* g_spare = nullptr;
std::size_t g_spareCapacity = 0;
}  // namespace

void ByteBuffer::Release() {
    if (!data_) return;
    if (capacity_ > g_spareCapacity) {
        PageFree(g_spare, g_spareCapacity);
        g_spare = data_;
        g_spareCapacity = capacity_;
    } else {
        PageFree(data_, capacity_);
    }
    data_ = nullptr;
    size_ = capacity_ = 0;
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = other.data_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.data_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    return *this;
}

void ByteBuffer::Reserve(std::size_t bytes) {
    if (bytes <= capacity_) return;
    std::size_t wanted = std::max(bytes, capacity_ * 2);
    if (!data_ && g_spare && g_spareCapacity >= bytes) {
        data_ = g_spare;
        capacity_ = g_spareCapacity;
        g_spare = nullptr;
        g_spareCapacity = 0;
        return;
    }
    void* p = data_ ? PageRealloc(data_, capacity_, wanted) : PageAlloc(wanted);
    if (!p) throw std::bad_alloc();
    data_ = static_cast<char*>(p);
    capacity_ = wanted;
}
