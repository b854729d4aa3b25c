// The sprite-file maker on a generated hand-drawn character of 240 sprites in 32 colours
// (flat areas, outlines, shading bands, animation frames that differ a little) and on a
// large 1280 x 720 smooth picture:
//   - LZ5's size against zlib at level 9 on the same pixels (--sizes prints the ratios:
//     total, and the spread over the sprites), and the time of each;
//   - building the character (every sprite read, shaped and encoded on both cores) against
//     decoding its sources once with our decoder on the same two threads;
//   - --peak: velmora-sffmake's peak memory building the character, against the largest
//     sprite x 4 + the output's size + 16 MiB;
//   - importing a 2,000-sprite file of such frames (LZ5, one 32-colour palette) as a project,
//     against decoding every sprite and writing PNG files of the same pixels with the same
//     encoder settings, both on both cores.

#include <benchmark/benchmark.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "imaging/png_encoder.h"
#include "imaging/png_indices.h"
#include "imaging/png_writer.h"
#include "platform/file_write.h"
#include "sff/format/sff_reader.h"
#include "sff/format/sff_writer.h"
#include "sff/format/sprite_codecs.h"
#include "sff/maker/definition_file.h"
#include "sff/maker/sff_builder.h"
#include "sff/project/sff_import.h"
#include "sff/sff_v1_writer.h"

namespace {

const std::string kFolder = "/tmp/velmora-sffmake-bench/";

struct Sprite {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

struct Shape {
    double cx, cy, rx, ry;  // an ellipse
    int ramp;               // colours 2 + 4 * ramp .. + 3, dark to light
};

// One frame: body parts as ellipses, drawn back to front, each with an outline (colour 1),
// shading in bands of its ramp lit from the top left, and a few hand-placed details.
Sprite DrawFrame(const std::vector<Shape>& shapes, int width, int height, unsigned detailSeed) {
    Sprite s{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width * height), 0)};
    std::vector<int> owner(s.pixels.size(), -1);
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        const Shape& e = shapes[k];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double dx = (x - e.cx) / e.rx, dy = (y - e.cy) / e.ry;
                const double d = dx * dx + dy * dy;
                if (d > 1) continue;
                const auto i = static_cast<std::size_t>(y * width + x);
                owner[i] = static_cast<int>(k);
                // Light from the top left: bands of the ramp.
                const double light = 0.5 - 0.35 * dx - 0.35 * dy - 0.3 * d;
                const int band = std::clamp(static_cast<int>(light * 4), 0, 3);
                s.pixels[i] = static_cast<uint8_t>(2 + 4 * e.ramp + band);
            }
    }
    // Outlines where a part meets another part or the background.
    std::vector<uint8_t> out = s.pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto i = static_cast<std::size_t>(y * width + x);
            if (owner[i] < 0) continue;
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1 ||
                              owner[i - 1] != owner[i] || owner[i + 1] != owner[i] ||
                              owner[i - static_cast<std::size_t>(width)] != owner[i] ||
                              owner[i + static_cast<std::size_t>(width)] != owner[i];
            if (edge) out[i] = 1;
        }
    std::mt19937 rng(detailSeed);
    for (int k = 0; k < 12; ++k) {
        const auto i = static_cast<std::size_t>(rng() % out.size());
        if (out[i] > 1) out[i] = static_cast<uint8_t>(30 + rng() % 2);
    }
    s.pixels = std::move(out);
    return s;
}

// 24 animations of 10 frames: each animation its own pose, each frame the parts moved a
// little along their own paths.
std::vector<Sprite> MakeCharacter() {
    std::vector<Sprite> sprites;
    std::mt19937 rng(2024);
    auto uniform = [&rng](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(rng);
    };
    for (int a = 0; a < 24; ++a) {
        const int width = 70 + static_cast<int>(rng() % 60),
                  height = 100 + static_cast<int>(rng() % 40);
        std::vector<Shape> pose;
        // Legs, body, arms, head.
        pose.push_back({width * 0.4, height * 0.78, width * 0.1, height * 0.2, 0});
        pose.push_back({width * 0.6, height * 0.78, width * 0.1, height * 0.2, 0});
        pose.push_back({width * 0.5, height * 0.5, width * 0.22, height * 0.2, 1});
        pose.push_back({width * 0.3, height * 0.5, width * 0.08, height * 0.18, 2});
        pose.push_back({width * 0.7, height * 0.5, width * 0.08, height * 0.18, 2});
        pose.push_back({width * 0.5, height * 0.2, width * 0.15, height * 0.14, 3});
        pose.push_back({width * 0.5, height * 0.1, width * 0.17, height * 0.06, 4});
        std::vector<std::pair<double, double>> path;
        for (std::size_t k = 0; k < pose.size(); ++k)
            path.emplace_back(uniform(-0.6, 0.6), uniform(-0.4, 0.4));
        for (int f = 0; f < 10; ++f) {
            std::vector<Shape> frame = pose;
            for (std::size_t k = 0; k < frame.size(); ++k) {
                frame[k].cx += path[k].first * f;
                frame[k].cy += path[k].second * f;
            }
            sprites.push_back(DrawFrame(frame, width, height, static_cast<unsigned>(a * 10 + f)));
        }
    }
    return sprites;
}

// A smooth picture: a large radial and linear gradient over 32 colours, in bands.
Sprite MakeLarge() {
    Sprite s{1280, 720, std::vector<uint8_t>(1280 * 720)};
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            const double r = std::hypot(x - 500.0, y - 300.0) / 900.0;
            const double v = 0.6 * r + 0.4 * (x + y) / 2000.0;
            s.pixels[static_cast<std::size_t>(y * 1280 + x)] =
                static_cast<uint8_t>(std::clamp(static_cast<int>(v * 32), 0, 31));
        }
    return s;
}

const std::vector<Sprite>& Character() {
    static const std::vector<Sprite> sprites = MakeCharacter();
    return sprites;
}
const Sprite& Large() {
    static const Sprite large = MakeLarge();
    return large;
}

std::size_t Zlib9(const Sprite& s, std::vector<uint8_t>* buffer) {
    uLongf size = compressBound(static_cast<uLong>(s.pixels.size()));
    buffer->resize(size);
    compress2(buffer->data(), &size, s.pixels.data(), static_cast<uLong>(s.pixels.size()), 9);
    return size;
}

std::size_t Lz5(const Sprite& s, std::vector<uint8_t>* buffer) {
    buffer->clear();
    EncodeLz5Body(s.pixels.data(), s.pixels.size(), buffer);
    return buffer->size();
}

// The character as source files and a definition: 32-colour PNG files, one palette.
std::string WriteCharacter() {
    ::mkdir(kFolder.c_str(), 0755);
    const auto& sprites = Character();
    std::vector<uint8_t> palette;
    for (int i = 0; i < 256; ++i)
        palette.insert(palette.end(), {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 3),
                                       static_cast<uint8_t>(255 - i)});
    std::string def = "[Output]\nfilename = " + kFolder +
                      "character.sff\n[Option]\n"
                      "sprite.compress.5 = lz5\nsprite.compress.8 = rle8\nsprite.autocrop = 1\n"
                      "[Pal]\n1,1,pal.png,0,31\n[Option]\nsprite.usepal = 1,1\n[Sprite]\n";
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        PngContent png;
        png.width = sprites[i].width;
        png.height = sprites[i].height;
        png.colorType = PNG_COLOR_TYPE_PALETTE;
        png.samples.assign(sprites[i].pixels.begin(), sprites[i].pixels.end());
        png.palette = palette;
        const std::string name = "s" + std::to_string(i) + ".png";
        WritePng(kFolder + name, png);
        def += std::to_string(i / 10) + "," + std::to_string(i % 10) + "," + name + ",40,100\n";
    }
    PngContent pal;
    pal.colorType = PNG_COLOR_TYPE_PALETTE;
    pal.samples = {0};
    pal.palette = palette;
    WritePng(kFolder + "pal.png", pal);
    std::FILE* f = std::fopen((kFolder + "character.def").c_str(), "wb");
    std::fwrite(def.data(), 1, def.size(), f);
    std::fclose(f);
    return kFolder + "character.def";
}

const std::string& CharacterDefinition() {
    static const std::string path = WriteCharacter();
    return path;
}

void BM_Lz5Character(benchmark::State& state) {
    std::vector<uint8_t> buffer;
    std::size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const Sprite& s : Character()) total += Lz5(s, &buffer);
    }
    state.counters["bytes"] = static_cast<double>(total);
}
BENCHMARK(BM_Lz5Character)->Unit(benchmark::kMillisecond);

void BM_Zlib9Character_Anchor(benchmark::State& state) {
    std::vector<uint8_t> buffer;
    std::size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const Sprite& s : Character()) total += Zlib9(s, &buffer);
    }
    state.counters["bytes"] = static_cast<double>(total);
}
BENCHMARK(BM_Zlib9Character_Anchor)->Unit(benchmark::kMillisecond);

void BM_Lz5Large(benchmark::State& state) {
    std::vector<uint8_t> buffer;
    for (auto _ : state) state.counters["bytes"] = static_cast<double>(Lz5(Large(), &buffer));
}
BENCHMARK(BM_Lz5Large)->Unit(benchmark::kMillisecond);

void BM_Zlib9Large_Anchor(benchmark::State& state) {
    std::vector<uint8_t> buffer;
    for (auto _ : state) state.counters["bytes"] = static_cast<double>(Zlib9(Large(), &buffer));
}
BENCHMARK(BM_Zlib9Large_Anchor)->Unit(benchmark::kMillisecond);

// The definition built again and again on two threads.
void BuildOnTwoThreads(benchmark::State& state, const Definition& def) {
    BuildSettings settings;
    settings.threads = 2;
    BuildProblem error;
    for (auto _ : state) {
        SffContent content;
        if (!BuildSff(def, settings, BuildReport(), &content, &error))
            state.SkipWithError(BuildProblemText(error).c_str());
        benchmark::DoNotOptimize(content.sprites.data());
    }
}

void BM_BuildCharacter(benchmark::State& state) {
    Definition def;
    BuildProblem error;
    if (!ReadDefinitionFile(CharacterDefinition(), &def, &error))
        state.SkipWithError(BuildProblemText(error).c_str());
    BuildOnTwoThreads(state, def);
}
BENCHMARK(BM_BuildCharacter)->Unit(benchmark::kMillisecond)->UseRealTime();

// The planning and storing of many sprite lines, each naming one tiny picture (a link by
// name after the first, so that nothing is encoded) and a palette given in [Pal]: what grows
// with the count of lines alone. Linear: 64,000 lines take about 8 times 8,000.
void BM_BuildManyLines(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    ::mkdir(kFolder.c_str(), 0755);
    PngContent png;
    png.width = png.height = 4;
    png.colorType = PNG_COLOR_TYPE_PALETTE;
    for (int i = 0; i < 256; ++i) png.palette.insert(png.palette.end(), {uint8_t(i), 0, 0});
    png.samples.assign(16, 1);
    WritePng(kFolder + "tiny.png", png);
    std::string text =
        "[Output]\nfilename = many.sff\n[Pal]\n1,1,tiny.png,0,255\n[Option]\n"
        "sprite.usepal = 1,1\n[Sprite]\n";
    for (int i = 0; i < lines; ++i)
        text += std::to_string(i / 1000) + "," + std::to_string(i % 1000) + ",tiny.png,0,0\n";
    Definition def;
    BuildProblem error;
    if (!ParseDefinition(text, kFolder + "many.def", &def, &error))
        state.SkipWithError(BuildProblemText(error).c_str());
    BuildOnTwoThreads(state, def);
}
BENCHMARK(BM_BuildManyLines)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same sources decoded once each, on the same two threads, and dropped.
void BM_DecodeSources_Anchor(benchmark::State& state) {
    CharacterDefinition();
    const std::size_t n = Character().size();
    for (auto _ : state) {
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            IndexedImage image;
            std::string reason;
            for (std::size_t i; (i = next.fetch_add(1)) < n;)
                LoadPngIndices((kFolder + "s" + std::to_string(i) + ".png").c_str(), &image,
                               &reason);
        };
        std::thread other(work);
        work();
        other.join();
    }
}
BENCHMARK(BM_DecodeSources_Anchor)->Unit(benchmark::kMillisecond)->UseRealTime();

// 2,000 sprites: the character's frames over and over, each with a few pixels of its own.
const std::string& ImportFile() {
    static const std::string path = [] {
        ::mkdir(kFolder.c_str(), 0755);
        SffContent content;
        std::vector<uint8_t> colours;
        for (int i = 0; i < 32; ++i)
            colours.insert(colours.end(), {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 3),
                                           static_cast<uint8_t>(255 - i), 0});
        content.AddPalette({1, 1, 32}, colours);
        for (int i = 0; i < 2000; ++i) {
            Sprite s = Character()[static_cast<std::size_t>(i) % Character().size()];
            for (int k = 0; k < 4; ++k)
                s.pixels[static_cast<std::size_t>(i * 31 + k * 97) % s.pixels.size()] ^= 3;
            SffSpriteNode node;
            node.group = static_cast<int16_t>(i / 10);
            node.number = static_cast<int16_t>(i % 10);
            node.width = static_cast<uint16_t>(s.width);
            node.height = static_cast<uint16_t>(s.height);
            node.format = kSffLz5;
            node.depth = 5;
            EncodeSpriteData(kSffLz5, s.pixels.data(), s.pixels.size(),
                             &content.spriteData[content.AddSprite(node, {})]);
        }
        std::string error;
        if (!WriteSffFile(kFolder + "import.sff", &content, nullptr, &error))
            std::fprintf(stderr, "%s\n", error.c_str());
        return kFolder + "import.sff";
    }();
    return path;
}

void RemoveImported(const std::string& folder) {
    const std::string command = "rm -rf '" + folder + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "cannot remove %s\n", folder.c_str());
}

// ImportSff of file into folder, on two threads.
void RunImport(benchmark::State& state, const std::string& file, const std::string& folder) {
    for (auto _ : state) {
        state.PauseTiming();
        RemoveImported(folder);
        state.ResumeTiming();
        SffImportControl control;
        SffImportSummary summary;
        std::string reason;
        if (ImportSff(file, folder, 2, &control, &summary, &reason) != SffImportResult::Imported)
            state.SkipWithError(reason.c_str());
    }
}

// The anchor of an import: the same file read, every sprite decoded and written as a PNG file
// of the same pixels and palette entries at the same settings, on the same two threads.
void DecodeAndWritePngs(benchmark::State& state, const std::string& path,
                        const std::string& folder) {
    for (auto _ : state) {
        state.PauseTiming();
        RemoveImported(folder);
        state.ResumeTiming();
        ::mkdir(folder.c_str(), 0777);
        SffFile file;
        std::string reason;
        if (!ReadSffFile(path, &file, &reason)) state.SkipWithError(reason.c_str());
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            std::vector<uint8_t> pixels, png;
            uint8_t table[256 * 3] = {};
            std::string why;
            for (std::size_t i; (i = next.fetch_add(1)) < file.sprites.size();) {
                const SffSpriteNode& n = file.sprites[i];
                const int entries = file.palettes[n.paletteIndex].colourCount;
                const std::vector<uint8_t> rgba = SffPaletteColours(file, n.paletteIndex);
                for (std::size_t k = 0; k < static_cast<std::size_t>(entries); ++k)
                    std::memcpy(&table[3 * k], &rgba[4 * k], 3);
                SffSpritePixels(file, i, &pixels, &why);
                EncodeIndexedPng(pixels.data(), n.width, n.height, table, entries, &png, &why);
                const ByteRange range{png.data(), png.size()};
                WriteNewFile(folder + "/" + std::to_string(i) + ".png", &range, 1, &why);
            }
        };
        std::thread other(work);
        work();
        other.join();
    }
}

void BM_ImportSff(benchmark::State& state) { RunImport(state, ImportFile(), kFolder + "imported"); }
BENCHMARK(BM_ImportSff)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeAndWritePng_Anchor(benchmark::State& state) {
    DecodeAndWritePngs(state, ImportFile(), kFolder + "anchor");
}
BENCHMARK(BM_DecodeAndWritePng_Anchor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The character's frames as a version 1.01 file, as the old maker wrote them: 240 sprites of
// 8-bit PCX images, a palette stored with every eighth sprite, the others taking the one
// before.
const std::string& ImportFileV1() {
    static const std::string path = [] {
        ::mkdir(kFolder.c_str(), 0755);
        std::vector<V1Sprite> sprites;
        for (std::size_t i = 0; i < 240; ++i) {
            const Sprite& s = Character()[i % Character().size()];
            V1Sprite v;
            v.group = static_cast<int16_t>(i / 10);
            v.number = static_cast<int16_t>(i % 10);
            v.width = static_cast<uint16_t>(s.width);
            v.height = static_cast<uint16_t>(s.height);
            v.pixels = s.pixels;
            v.samePalette = i % 8 != 0;
            if (!v.samePalette)
                for (int k = 0; k < 768; ++k)
                    v.palette.push_back(static_cast<uint8_t>((k * 5 + i) % 64 * 255 / 63));
            sprites.push_back(std::move(v));
        }
        const std::vector<uint8_t> bytes = WriteV1(sprites);
        const ByteRange range{bytes.data(), bytes.size()};
        std::string error;
        if (!ReplaceFileSafely(kFolder + "old.sff", &range, 1, &error))
            std::fprintf(stderr, "%s\n", error.c_str());
        return kFolder + "old.sff";
    }();
    return path;
}

void BM_ImportSffV1(benchmark::State& state) {
    RunImport(state, ImportFileV1(), kFolder + "imported-v1");
}
BENCHMARK(BM_ImportSffV1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeV1AndWritePng_Anchor(benchmark::State& state) {
    DecodeAndWritePngs(state, ImportFileV1(), kFolder + "anchor-v1");
}
BENCHMARK(BM_DecodeV1AndWritePng_Anchor)->Unit(benchmark::kMillisecond)->UseRealTime();

int PrintSizes() {
    std::vector<uint8_t> a, b;
    std::vector<double> ratios;
    std::size_t lz5 = 0, zlib = 0, pixels = 0;
    for (const Sprite& s : Character()) {
        const std::size_t x = Lz5(s, &a), y = Zlib9(s, &b);
        lz5 += x;
        zlib += y;
        pixels += s.pixels.size();
        ratios.push_back(static_cast<double>(x) / static_cast<double>(y));
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf(
        "character: %zu sprites, %zu pixels; LZ5 %zu bytes (%.1f %% of the pixels), zlib -9 %zu: "
        "%.3fx in total; per sprite min %.3f, median %.3f, max %.3f (target at most 1.05x)\n",
        Character().size(), pixels, lz5,
        100.0 * static_cast<double>(lz5) / static_cast<double>(pixels), zlib,
        static_cast<double>(lz5) / static_cast<double>(zlib), ratios.front(),
        ratios[ratios.size() / 2], ratios.back());
    const std::size_t x = Lz5(Large(), &a), y = Zlib9(Large(), &b);
    std::printf("large 1280 x 720: LZ5 %zu bytes, zlib -9 %zu: %.3fx\n", x, y,
                static_cast<double>(x) / static_cast<double>(y));
    return 0;
}

// The PNG writer's zlib level against the files' size and the time: the character's
// sprites as they are (32 colours) and with their indices spread over 256 colours.
int PrintPngLevels() {
    uint8_t table[768];
    for (int i = 0; i < 768; ++i) table[i] = static_cast<uint8_t>(i * 5);
    for (const int spread : {1, 8}) {
        std::printf("%s\n", spread == 1 ? "character, 32 colours" : "character, 256 colours");
        std::vector<uint8_t> png, pixels;
        double nineBytes = 0, nineMs = 0;
        for (const int level : {9, 1, 2, 3, 4, 5, 6, 7, 8}) {
            std::size_t bytes = 0;
            std::string why;
            const auto start = std::chrono::steady_clock::now();
            for (int round = 0; round < 3; ++round)
                for (const Sprite& s : Character()) {
                    pixels.resize(s.pixels.size());
                    for (std::size_t k = 0; k < pixels.size(); ++k)
                        pixels[k] = static_cast<uint8_t>(s.pixels[k] * spread % 256);
                    EncodeIndexedPng(pixels.data(), static_cast<uint32_t>(s.width),
                                     static_cast<uint32_t>(s.height), table, 256, &png, &why,
                                     level);
                    if (round == 0) bytes += png.size();
                }
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count() /
                3;
            if (level == 9) nineBytes = static_cast<double>(bytes), nineMs = ms;
            std::printf("  level %d: %9zu bytes (%.3fx level 9's), %8.1f ms (%.2fx)\n", level,
                        bytes, static_cast<double>(bytes) / nineBytes, ms, ms / nineMs);
        }
    }
    return 0;
}

// The maker run on def in folder, its output output: its peak, exit status and the output's
// size.
struct MakerRun {
    double peakMiB = 0;
    int status = -1;
    long long outputBytes = 0;
};

MakerRun RunMaker(const char* program, const std::string& def, const std::string& folder,
                  const std::string& output) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        // The output file is named relative to the folder the maker runs in.
        if (::chdir(folder.c_str()) != 0) _exit(127);
        ::execl(program, program, "-q", def.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    struct stat st {};
    ::stat(output.c_str(), &st);
    return {static_cast<double>(usage.ru_maxrss) / 1024.0, WEXITSTATUS(status),
            static_cast<long long>(st.st_size)};
}

int PrintPeak(const char* program) {
    const MakerRun run =
        RunMaker(program, CharacterDefinition(), kFolder, kFolder + "character.sff");
    std::size_t largest = 0;
    for (const Sprite& s : Character()) largest = std::max(largest, s.pixels.size());
    const double allowed =
        (4.0 * static_cast<double>(largest) + static_cast<double>(run.outputBytes)) / 1024.0 /
            1024.0 +
        16;
    std::printf(
        "velmora-sffmake peak %.1f MiB (exit %d); allowed %.1f MiB (largest sprite %zu "
        "pixels, output %lld bytes): %.2f of the allowance\n",
        run.peakMiB, run.status, allowed, largest, run.outputBytes, run.peakMiB / allowed);
    return 0;
}

// The maker's peak on definitions of 1,000, 20,000 and 65,530 sprite lines, each naming a
// 24 x 24 picture of its own (so that every sprite is stored, about 0.2 KB of output each),
// against the allowance: the largest sprite × 4 + the output + 16 MiB.
int PrintPeakAtScale(const char* program) {
    const std::string folder = kFolder + "scale/";
    ::mkdir(kFolder.c_str(), 0755);
    ::mkdir(folder.c_str(), 0755);
    constexpr int kMost = 65530, kSide = 24;
    PngContent png;
    png.width = png.height = kSide;
    png.colorType = PNG_COLOR_TYPE_PALETTE;
    for (int i = 0; i < 256; ++i)
        png.palette.insert(png.palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
    for (int i = 0; i < kMost; ++i) {
        const std::string name = folder + std::to_string(i) + ".png";
        struct stat st {};
        if (::stat(name.c_str(), &st) == 0) continue;
        png.samples.assign(kSide * kSide, 0);
        // A figure of its own: a few bands whose places the number decides.
        for (int y = 2; y < kSide - 2; ++y)
            for (int x = 2 + (i + y) % 5; x < kSide - 2 - (i / 7 + y) % 4; ++x)
                png.samples[static_cast<std::size_t>(y * kSide + x)] =
                    static_cast<uint16_t>(1 + (i * 13 + x * 3 + y / 3) % 200);
        WritePng(name, png);
    }
    for (const int lines : {1000, 20000, kMost}) {
        std::string text =
            "[Output]\nfilename = scale.sff\n[Pal]\n1,1,0.png,0,255\n[Option]\n"
            "sprite.usepal = 1,1\nsprite.compress.8 = rle8\n[Sprite]\n";
        for (int i = 0; i < lines; ++i)
            text += std::to_string(i / 1000) + "," + std::to_string(i % 1000) + "," +
                    std::to_string(i) + ".png,0,0\n";
        const std::string def = folder + "scale.def";
        FILE* f = std::fopen(def.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        const MakerRun run = RunMaker(program, def, folder, folder + "scale.sff");
        const double outputMiB = static_cast<double>(run.outputBytes) / 1024.0 / 1024.0;
        const double allowed = 4.0 * kSide * kSide / 1024.0 / 1024.0 + outputMiB + 16;
        const double peak = run.peakMiB;
        std::printf(
            "%6d sprites: peak %.1f MiB (exit %d), output %.1f MiB, allowed %.1f MiB: "
            "%.2f of the allowance (target at most 1); %.2f KiB a sprite over 16 MiB\n",
            lines, peak, run.status, outputMiB, allowed, peak / allowed,
            (peak - 16) * 1024.0 / lines);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--sizes") == 0) return PrintSizes();
    if (argc > 1 && std::strcmp(argv[1], "--png-levels") == 0) return PrintPngLevels();
    if (argc > 1 && std::strcmp(argv[1], "--peak") == 0) return PrintPeak(VELMORA_SFFMAKE_PATH);
    if (argc > 1 && std::strcmp(argv[1], "--peak-at-scale") == 0)
        return PrintPeakAtScale(VELMORA_SFFMAKE_PATH);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
