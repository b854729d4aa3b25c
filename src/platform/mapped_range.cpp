#include "platform/mapped_range.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace {

// The gather running on this thread: where its bytes come from, and where a bus error
// there goes back to.
struct Guard {
    sigjmp_buf resume;
    const char* begin;
    const char* end;
};
// volatile: only the handler reads it, and the compiler must not drop the stores.
thread_local Guard* volatile tGuard = nullptr;

struct sigaction gPrevious {};

void OnBusError(int, siginfo_t* info, void*) {
    Guard* guard = tGuard;
    const char* at = static_cast<const char*>(info->si_addr);
    if (guard && at >= guard->begin && at < guard->end) siglongjmp(guard->resume, 1);
    // Not a gather's: the fault comes again on return and meets what held before.
    sigaction(SIGBUS, &gPrevious, nullptr);
}

void InstallOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        // SA_NODEFER: the jump back leaves the signal unblocked for the next gather.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &gPrevious);
    });
}

}  // namespace

MappedRange::~MappedRange() { Unmap(); }

bool MappedRange::Map(int fd, off_t start, std::size_t length) {
    Unmap();
    if (start < 0 || length == 0) return false;
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0) return false;
    const off_t from = start - start % page;
    const std::size_t lead = static_cast<std::size_t>(start - from);
    void* map = ::mmap(nullptr, lead + length, PROT_READ, MAP_SHARED, fd, from);
    if (map == MAP_FAILED) return false;
    InstallOnce();
    map_ = map;
    mapLength_ = lead + length;
    base_ = static_cast<const char*>(map) + lead;
    length_ = length;
    return true;
}

void MappedRange::Unmap() {
    if (map_) ::munmap(map_, mapLength_);
    map_ = nullptr;
    mapLength_ = length_ = 0;
    base_ = nullptr;
}

bool MappedRange::Gather(std::size_t offset, std::size_t stride, std::size_t size,
                         std::size_t count, void* dst, std::size_t dstStride) const {
    if (count == 0) return true;
    if (!base_ || offset > length_ || size > length_ - offset) return false;
    // The last piece must end inside the range too.
    if (stride != 0 && count - 1 > (length_ - offset - size) / stride) return false;
    Guard guard;
    guard.begin = base_;
    guard.end = base_ + length_;
    if (sigsetjmp(guard.resume, 0) != 0) {
        tGuard = nullptr;
        return false;
    }
    tGuard = &guard;
    const char* from = base_ + offset;
    char* to = static_cast<char*>(dst);
    for (std::size_t k = 0; k < count; ++k)
        std::memcpy(to + k * dstStride, from + k * stride, size);
    tGuard = nullptr;
    return true;
}
