// The AIR file in the core: opening and writing back a generated character of many actions
// against reading it and finding its lines with memchr and writing the same bytes through the
// same safe writer; the element shown at a tick against a plain array lookup.
//   air_bench                       the benchmarks (targets: at most 2x each; the tick lookup
//                                   within 0.2 us)
// BM_OpenAir/N for N = 1,000, 20,000 and 100,000 actions shows the growth (linear: N/1000 x).

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "air/air_file.h"
#include "air/air_io.h"
#include "air_character.h"
#include "platform/file_read.h"
#include "platform/file_write.h"

namespace {

// Opening as the editor opens a file: the bytes read, the lines split and the actions found,
// and the first and the last action read whole (the others are read when they are shown).
void BM_OpenAir(benchmark::State& state) {
    const std::string& path = CharacterFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        AirFile file;
        std::string reason;
        if (!ReadAirFile(path, &file, &reason)) state.SkipWithError(reason.c_str());
        if (file.ActionCount() != static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("not every action was found");
        benchmark::DoNotOptimize(file.Action(0).elements.data());
        benchmark::DoNotOptimize(file.Action(file.ActionCount() - 1).elements.data());
    }
}
BENCHMARK(BM_OpenAir)->Arg(1000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same file read whole, its lines found with memchr (each line's start and length kept,
// as a reader that keeps lines would).
void BM_ReadAndFindLines_Anchor(benchmark::State& state) {
    const std::string& path = CharacterFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        std::string reason;
        if (!ReadWholeFile(path.c_str(), kMaxAirFileBytes, &bytes, &reason))
            state.SkipWithError(reason.c_str());
        std::vector<std::pair<std::size_t, std::size_t>> lines;
        const char* p = reinterpret_cast<const char*>(bytes.data());
        std::size_t at = 0;
        while (at < bytes.size()) {
            const void* nl = std::memchr(p + at, '\n', bytes.size() - at);
            const std::size_t end =
                nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - p) : bytes.size();
            lines.emplace_back(at, end - at);
            at = end + 1;
        }
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_ReadAndFindLines_Anchor)
    ->Arg(1000)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_WriteAir(benchmark::State& state) {
    AirFile file;
    std::string reason;
    ReadAirFile(CharacterFile(20000), &file, &reason);
    const std::string out = kAirBenchFolder + "written.air";
    for (auto _ : state)
        if (!WriteAirFile(out, file, &reason)) state.SkipWithError(reason.c_str());
}
BENCHMARK(BM_WriteAir)->Unit(benchmark::kMillisecond);

// The same bytes through the same safe writer.
void BM_SafeWrite_Anchor(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    std::string reason;
    ReadWholeFile(CharacterFile(20000).c_str(), kMaxAirFileBytes, &bytes, &reason);
    const std::string out = kAirBenchFolder + "written.air";
    for (auto _ : state) {
        const ByteRange range{bytes.data(), bytes.size()};
        if (!ReplaceFileSafely(out, &range, 1, &reason)) state.SkipWithError(reason.c_str());
    }
}
BENCHMARK(BM_SafeWrite_Anchor)->Unit(benchmark::kMillisecond);

// The element shown at each tick of a playing action of eight elements with a Loopstart.
void BM_TickLookup(benchmark::State& state) {
    const AirFile file(
        "[Begin Action 1]\n1,0,0,0,3\n1,1,0,0,4\nLoopstart\n1,2,0,0,2\n1,3,0,0,5\n"
        "1,4,0,0,3\n1,5,0,0,4\n1,6,0,0,2\n1,7,0,0,6\n");
    const AirAction& action = file.actions()[0];
    int64_t tick = 0;
    for (auto _ : state) benchmark::DoNotOptimize(AirTickAt(action, tick++).element);
}
BENCHMARK(BM_TickLookup);

// A plain array index for each tick: the least a lookup can cost.
void BM_ArrayIndex_Anchor(benchmark::State& state) {
    std::vector<int> shown(29);
    for (std::size_t k = 0; k < shown.size(); ++k) shown[k] = static_cast<int>(k % 8);
    std::size_t tick = 0;
    for (auto _ : state) benchmark::DoNotOptimize(shown[tick++ % shown.size()]);
}
BENCHMARK(BM_ArrayIndex_Anchor);

}  // namespace

BENCHMARK_MAIN();
