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
#include "platform/file_read.h"
#include "platform/file_write.h"

namespace {

const std::string kFolder = "/tmp/velmora-air-bench/";

// A character's actions as people write them: a title comment, default and own box lists in
// columns, five elements with a flip or a blend now and then, CR LF.
std::string Character(int actions) {
    std::string text = "\xEF\xBB\xBF";
    char line[160];
    for (int a = 0; a < actions; ++a) {
        std::snprintf(line, sizeof line, "; Action number %d\r\n[Begin Action %d]\r\n", a, a);
        text += line;
        text += "Clsn2Default: 2\r\n Clsn2[0] = -13,  0, 16,-79\r\n Clsn2[1] =   4,-79,-13,-93\r\n";
        for (int e = 0; e < 5; ++e) {
            if (e == 2) text += "Clsn1: 1\r\n Clsn1[0] =  15,-70, 40,-60\r\n";
            std::snprintf(line, sizeof line, "%d,%d, 0,0, %d%s\r\n", a, e, 3 + e,
                          e == 3   ? ", H"
                          : e == 4 ? ", ,A"
                                   : "");
            text += line;
        }
        text += "\r\n";
    }
    return text;
}

const std::string& CharacterFile(int actions) {
    static std::string paths[3];
    const int slot = actions == 1000 ? 0 : actions == 20000 ? 1 : 2;
    if (paths[slot].empty()) {
        ::mkdir(kFolder.c_str(), 0755);
        paths[slot] = kFolder + "character-" + std::to_string(actions) + ".air";
        const std::string text = Character(actions);
        const ByteRange range{text.data(), text.size()};
        ReplaceFileSafely(paths[slot], &range, 1, nullptr);
    }
    return paths[slot];
}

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
    const std::string out = kFolder + "written.air";
    for (auto _ : state)
        if (!WriteAirFile(out, file, &reason)) state.SkipWithError(reason.c_str());
}
BENCHMARK(BM_WriteAir)->Unit(benchmark::kMillisecond);

// The same bytes through the same safe writer.
void BM_SafeWrite_Anchor(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    std::string reason;
    ReadWholeFile(CharacterFile(20000).c_str(), kMaxAirFileBytes, &bytes, &reason);
    const std::string out = kFolder + "written.air";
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
