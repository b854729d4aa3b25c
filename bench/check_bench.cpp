// The project check over 65,530 sprites naming 2,000 distinct PNG files of sprite sizes
// (40 to 320 pixels a side, indexed and RGBA), against its anchor: decoding each distinct
// file once with LoadPngBitmap on one thread. Both read warm files.
//
//   check_bench [benchmark flags]   (files made in /tmp on first use)

#include <benchmark/benchmark.h>

#include <png.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "check/project_check.h"
#include "imaging/png_decoder.h"
#include "imaging/png_writer.h"

namespace {

const std::string kFolder = "/tmp/velmora-check-bench";
constexpr int kFiles = 2000;
constexpr int kSprites = 65530;

std::string FileName(int i) { return kFolder + "/frame" + std::to_string(i) + ".png"; }

// A figure on a transparent ground: an ellipse with shading, as a sprite frame is.
PngContent Frame(int i) {
    PngContent c;
    c.width = 40 + (i * 37) % 281;
    c.height = 40 + (i * 53) % 281;
    const bool indexed = i % 4 != 0;
    c.colorType = indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA;
    if (indexed) {
        for (int e = 0; e < 256; ++e) {
            c.palette.push_back(static_cast<uint8_t>(e));
            c.palette.push_back(static_cast<uint8_t>(255 - e));
            c.palette.push_back(static_cast<uint8_t>((e * 7) & 255));
        }
        c.trnsAlpha = {0};
    }
    const double cx = c.width / 2.0, cy = c.height / 2.0;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const double dx = (x - cx) / cx, dy = (y - cy) / cy;
            const double d = dx * dx + dy * dy;
            const bool inside = d < 0.8;
            const int shade = inside ? 1 + static_cast<int>((1.0 - d) * 200 + (x ^ y) % 7) : 0;
            if (indexed) {
                c.samples.push_back(static_cast<uint16_t>(shade));
            } else {
                for (int k = 0; k < 3; ++k) c.samples.push_back(static_cast<uint16_t>(shade));
                c.samples.push_back(inside ? 255 : 0);
            }
        }
    }
    return c;
}

void MakeFiles() {
    const std::string done = kFolder + "/complete";
    if (std::filesystem::exists(done)) return;
    std::filesystem::create_directories(kFolder);
    for (int i = 0; i < kFiles; ++i) WritePng(FileName(i), Frame(i));
    std::ofstream(done) << "2000 frames\n";
}

const CheckInput& Project() {
    static const CheckInput input = [] {
        MakeFiles();
        CheckInput in;
        in.sprites.resize(kSprites);
        for (int i = 0; i < kSprites; ++i) {
            CheckedRecord& s = in.sprites[static_cast<std::size_t>(i)];
            s.group = static_cast<int16_t>(i / 100);
            s.number = static_cast<int16_t>(i % 100);
            s.palGroup = -1;
            s.name = FileName(i % kFiles);
        }
        return in;
    }();
    return input;
}

void BM_CheckProject(benchmark::State& state) {
    const CheckInput& input = Project();
    for (auto _ : state) {
        std::vector<ProjectProblem> problems;
        CheckProject(input, &problems, nullptr, static_cast<unsigned>(state.range(0)));
        if (!problems.empty()) state.SkipWithError("the fixture has problems");
        benchmark::DoNotOptimize(problems.data());
    }
}
// 0: one thread a core; 1: one thread.
BENCHMARK(BM_CheckProject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeEachFileOnce_Anchor(benchmark::State& state) {
    Project();
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            auto bitmap = LoadPngBitmap(FileName(i).c_str());
            if (!bitmap) state.SkipWithError("a frame does not decode");
            benchmark::DoNotOptimize(bitmap.get());
        }
    }
}
BENCHMARK(BM_DecodeEachFileOnce_Anchor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
