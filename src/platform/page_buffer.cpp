#include "platform/page_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/address_sanitizer.h"

#ifdef VELMORA_ADDRESS_SANITIZER
#define VELMORA_PLAIN_HEAP 1
#endif

#ifndef VELMORA_PLAIN_HEAP
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {
#ifdef VELMORA_FAULT_INJECTION
int g_allocsBeforeFailure = -1;

// false when an injected fault says this allocation fails.
bool AllocationAllowed() {
    if (g_allocsBeforeFailure < 0) return true;
    if (g_allocsBeforeFailure == 0) return false;
    --g_allocsBeforeFailure;
    return true;
}
#else
constexpr bool AllocationAllowed() { return true; }
#endif
}  // namespace

#ifdef VELMORA_FAULT_INJECTION
void InjectPageAllocFailure(int succeedFirst) { g_allocsBeforeFailure = succeedFirst; }
#endif

#ifdef VELMORA_PLAIN_HEAP

void* PageAlloc(std::size_t bytes) {
    if (!AllocationAllowed()) return nullptr;
    return std::calloc(bytes ? bytes : 1, 1);
}

void* PageRealloc(void* p, std::size_t oldBytes, std::size_t newBytes) {
    if (!AllocationAllowed()) return nullptr;
    void* q = std::realloc(p, newBytes ? newBytes : 1);
    if (q && newBytes > oldBytes)
        std::memset(static_cast<char*>(q) + oldBytes, 0, newBytes - oldBytes);
    return q;
}

void PageFree(void* p, std::size_t) { std::free(p); }

bool PageBufferIsMapped(std::size_t) { return false; }

#else

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Past this size a buffer is mapped in whole, aligned huge pages; below it, the heap. Huge
// pages pay only for buffers of several MiB: a smaller one would hold a whole 2 MiB page.
constexpr std::size_t kHugeFrom = std::size_t{4} << 20;

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// Mapped buffers are whole huge pages.
std::size_t MappedSize(std::size_t bytes) { return RoundUp(bytes, kHugePage); }

// A placeholder range with a huge-page-aligned stretch of `mapped` bytes inside; the rest
// of the placeholder is given back. nullptr on failure.
char* ReserveAligned(std::size_t mapped) {
    std::size_t span = mapped + kHugePage;
    void* r = ::mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (r == MAP_FAILED) return nullptr;
    char* base = static_cast<char*>(r);
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(base);
    char* aligned = base + (RoundUp(at, kHugePage) - at);
    if (aligned > base) ::munmap(base, static_cast<std::size_t>(aligned - base));
    char* tail = aligned + mapped;
    char* end = base + span;
    if (end > tail) ::munmap(tail, static_cast<std::size_t>(end - tail));
    return aligned;
}

// Set VELMORA_PAGE_BUFFERS=heap to keep every buffer on the heap (no huge pages), for
// measuring what the mappings bring.
bool HeapOnly() {
    static const bool heapOnly = [] {
        const char* v = std::getenv("VELMORA_PAGE_BUFFERS");
        return v && std::strcmp(v, "heap") == 0;
    }();
    return heapOnly;
}

// Small buffers live on the ordinary heap, which reuses its memory without new faults.
bool OnHeap(std::size_t bytes) { return bytes <= kHugeFrom || HeapOnly(); }

void* MapAligned(std::size_t mapped) {
    char* at = ReserveAligned(mapped);
    if (!at) return nullptr;
    void* p =
        ::mmap(at, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (p == MAP_FAILED) {
        ::munmap(at, mapped);
        return nullptr;
    }
    (void)::madvise(p, mapped, MADV_HUGEPAGE);
    return p;
}

}  // namespace

void* PageAlloc(std::size_t bytes) {
    if (!AllocationAllowed()) return nullptr;
    if (OnHeap(bytes)) return std::calloc(bytes ? bytes : 1, 1);
    return MapAligned(MappedSize(bytes));
}

void* PageRealloc(void* p, std::size_t oldBytes, std::size_t newBytes) {
    if (!AllocationAllowed()) return nullptr;
    if (OnHeap(oldBytes) && OnHeap(newBytes)) {
        void* q = std::realloc(p, newBytes ? newBytes : 1);
        if (q && newBytes > oldBytes)
            std::memset(static_cast<char*>(q) + oldBytes, 0, newBytes - oldBytes);
        return q;
    }
    if (OnHeap(oldBytes) || OnHeap(newBytes)) {
        // Between the heap and the page mappings: a fresh buffer and one copy.
        void* q = PageAlloc(newBytes);
        if (!q) return nullptr;
        std::memcpy(q, p, std::min(oldBytes, newBytes));
        PageFree(p, oldBytes);
        return q;
    }
    std::size_t oldMapped = MappedSize(oldBytes);
    std::size_t newMapped = MappedSize(newBytes);
    // Bytes past the caller's size are kept zero, so that growing never has to clear.
    if (newBytes < oldBytes)
        std::memset(static_cast<char*>(p) + newBytes, 0, std::min(oldBytes, newMapped) - newBytes);
    if (oldMapped == newMapped) return p;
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

bool PageBufferIsMapped(std::size_t bytes) { return !OnHeap(bytes); }

void PageFree(void* p, std::size_t bytes) {
    if (!p) return;
    if (OnHeap(bytes))
        std::free(p);
    else
        ::munmap(p, MappedSize(bytes));
}

#endif

namespace {

// The buffers of the last ByteBuffers destroyed, largest kept, for the next ones.
struct Spare {
    char* data = nullptr;
    std::size_t capacity = 0;
};
Spare g_spares[2];

}  // namespace

void ByteBuffer::Release() {
    if (!data_) return;
    Spare* smallest = &g_spares[0];
    for (Spare& s : g_spares)
        if (s.capacity < smallest->capacity) smallest = &s;
    if (capacity_ > smallest->capacity) {
        PageFree(smallest->data, smallest->capacity);
        smallest->data = data_;
        smallest->capacity = capacity_;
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
    if (!data_) {
        // The smallest spare that is large enough.
        Spare* best = nullptr;
        for (Spare& s : g_spares)
            if (s.data && s.capacity >= bytes && (!best || s.capacity < best->capacity)) best = &s;
        if (best) {
            data_ = best->data;
            capacity_ = best->capacity;
            *best = Spare{};
            return;
        }
    }
    void* p = data_ ? PageRealloc(data_, capacity_, wanted) : PageAlloc(wanted);
    if (!p) throw std::bad_alloc();
    data_ = static_cast<char*>(p);
    capacity_ = wanted;
}
