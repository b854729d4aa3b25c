/*
 * Spreads numbered items over the calling thread and its helpers, each drawing its next index from
 * one shared counter, so a slow item holds up only the thread working on it.
 */
#include "platform/worker_pool.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/cores.h"

bool ForEachOnThreads(std::size_t count, unsigned threads, const std::atomic<bool>* stop,
                      const std::function<void(std::size_t)>& work) {
    return ForEachOnThreadsWith(count, threads, stop, [&work] { return work; });
}

bool ForEachOnThreadsWith(std::size_t count, unsigned threads, const std::atomic<bool>* stop,
                          const std::function<ItemWork()>& makeWork) {
    std::atomic<std::size_t> next{0};
    auto run = [&] {
        const ItemWork work = makeWork();
        for (;;) {
            if (stop && stop->load(std::memory_order_relaxed)) return;
            // Each index goes to exactly one thread; relaxed order is enough because only the
            // number must be unique.
            const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count) return;
            work(i);
        }
    };
    if (threads == 0) threads = UsableCores();
    threads =
        static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(count, 1)));
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error&) {
            break;  // no more threads: the others do the work
        }
    }
    run();
    // run refers to this call's locals, so the helpers must end before they do.
    for (std::thread& helper : helpers) helper.join();
    return !(stop && stop->load());
}
