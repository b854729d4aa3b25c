#pragma once
// Zero-filled heap buffers for large, growing arrays. Buffers of several MiB come straight
// from the kernel and are marked for huge pages: on virtual machines a page fault costs
// microseconds, and a store of 65,000 sprites touches 42 MB. Sanitizer builds use the
// ordinary heap so that every access stays checked.

#include <cstddef>

// A zero-filled buffer of at least `bytes` bytes, or nullptr.
void* PageAlloc(std::size_t bytes);

// Grows or shrinks the buffer to `newBytes`, keeping the first min(old, new) bytes and
// zero-filling what is added. nullptr on failure, the old buffer then unchanged.
void* PageRealloc(void* p, std::size_t oldBytes, std::size_t newBytes);

// true when a buffer of this size is a huge-page mapping rather than heap memory.
bool PageBufferIsMapped(std::size_t bytes);

// Releases a buffer of PageAlloc/PageRealloc; `bytes` is the size last asked for.
void PageFree(void* p, std::size_t bytes);

#ifdef VELMORA_FAULT_INJECTION
// Fault injection, in test builds only: after `succeedFirst` more successful
// PageAlloc/PageRealloc calls, every further one fails as if memory were exhausted; -1 ends
// the fault.
void InjectPageAllocFailure(int succeedFirst);
#endif

// A growable byte string on page buffers, for texts of many megabytes. The buffers of the
// last two destroyed are kept for the next ones, so that building a large text again does
// not fault in fresh pages. Not for use from several threads.
class ByteBuffer {
public:
    ByteBuffer() = default;
    ~ByteBuffer() { Release(); }
    ByteBuffer(ByteBuffer&& other) noexcept
        : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
        other.data_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    void Reserve(std::size_t bytes);
    void Append(const char* p, std::size_t n) {
        if (size_ + n > capacity_) Reserve(size_ + n);
        __builtin_memcpy(data_ + size_, p, n);
        size_ += n;
    }
    void Append(char c) {
        if (size_ == capacity_) Reserve(size_ + 1);
        data_[size_++] = c;
    }
    // Room for n more bytes; the caller writes them and hands back its end with SetEnd.
    char* Room(std::size_t n) {
        if (size_ + n > capacity_) Reserve(size_ + n);
        return data_ + size_;
    }
    void SetEnd(const char* end) { size_ = static_cast<std::size_t>(end - data_); }

private:
    void Release();

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// A growable array of plain values on a ByteBuffer.
template <typename T>
class PageArray {
public:
    std::size_t size() const { return bytes_.size() / sizeof(T); }
    T operator[](std::size_t i) const {
        T v;
        __builtin_memcpy(&v, bytes_.data() + i * sizeof(T), sizeof(T));
        return v;
    }
    void push_back(T v) { bytes_.Append(reinterpret_cast<const char*>(&v), sizeof(T)); }
    void reserve(std::size_t n) { bytes_.Reserve(n * sizeof(T)); }

private:
    ByteBuffer bytes_;
};
