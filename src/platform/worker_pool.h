#pragma once
// Work on every core: work(i) for each i of 0..count-1, taken in order by up to `threads`
// threads (the calling one among them). A thread that cannot be started leaves its share to
// the others; a stop flag that turns true ends the work at the next item.

#include <atomic>
#include <cstddef>
#include <functional>

// threads 0: one a core this process may use; never more than count. Returns false when
// stop ended it early (some items then were not worked on).
bool ForEachOnThreads(std::size_t count, unsigned threads, const std::atomic<bool>* stop,
                      const std::function<void(std::size_t)>& work);

// The same with state of each thread's own: every thread first calls makeWork once, and the
// function it returns (holding that thread's buffers, say) works on that thread's items.
using ItemWork = std::function<void(std::size_t)>;
bool ForEachOnThreadsWith(std::size_t count, unsigned threads, const std::atomic<bool>* stop,
                          const std::function<ItemWork()>& makeWork);
