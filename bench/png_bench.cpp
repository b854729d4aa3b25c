// Decoding sprite-like PNG files into the preview's bottom-up BGR(A) bitmap:
// LoadPngBitmap against the row-buffer-then-copy method, libpng's simplified API and
// libspng, each producing the same layout with the same checks (CRCs and the zlib
// Adler-32 on), and QImage::load as the call a Qt program would make, in one run.
// --verify tells which peers give exactly LoadPngBitmap's pixels on which file.
//
//   png_bench [benchmark flags]       decode benchmarks (files made in /tmp on first use)
//   png_bench --peak                  each method's decode peak over its bitmap, from a reset
//                                     peak, one fresh process a decode

#include <benchmark/benchmark.h>

#include <png.h>
#include <spng.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QImage>

#include "imaging/png_decoder.h"
#include "imaging/png_writer.h"
#include "platform/file_read.h"

namespace {

const std::string kFolder = "/tmp/velmora-png-bench";

struct Sample {
    const char* name;
    int width, height, colorType, depth;
    bool trns;
};

const Sample kSamples[] = {
    {"pal64_trns", 64, 64, PNG_COLOR_TYPE_PALETTE, 8, true},
    {"pal256", 256, 256, PNG_COLOR_TYPE_PALETTE, 8, false},
    {"rgba512", 512, 512, PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
    {"rgb1024", 1024, 1024, PNG_COLOR_TYPE_RGB, 8, false},
    {"rgba4096", 4096, 4096, PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
    {"rgba16_1024", 1024, 1024, PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
    // A sprite sheet as artists make them: shaded, anti-aliased figures with grain.
    {"sheet_noise", 2048, 1024, PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
};

bool Noisy(const Sample& s) { return std::strcmp(s.name, "sheet_noise") == 0; }

// A small repeatable noise in -1..1.
double Grain(int x, int y) {
    unsigned v = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return static_cast<double>(v % 2001) / 1000.0 - 1.0;
}

std::string PathOf(const Sample& s) { return kFolder + "/" + s.name + ".png"; }

// A sprite-like picture: a few figures with dark outlines and anti-aliased edges over
// flat colour bands; transparent background where there is alpha.
void Picture(int w, int h, int x, int y, double rgba[4]) {
    const double band = std::floor(y * 8.0 / h);
    double r = 40 + band * 20, g = 90 + band * 10, b = 160 - band * 12, a = 0;
    struct Blob {
        double cx, cy, rx, ry;
        double r, g, b;
    };
    const Blob blobs[] = {{0.35, 0.4, 0.22, 0.3, 230, 180, 140},
                          {0.65, 0.55, 0.18, 0.25, 200, 40, 50},
                          {0.5, 0.8, 0.3, 0.1, 60, 60, 200},
                          {0.2, 0.75, 0.08, 0.12, 250, 220, 60}};
    for (const Blob& bl : blobs) {
        const double dx = (x + 0.5 - bl.cx * w) / (bl.rx * w);
        const double dy = (y + 0.5 - bl.cy * h) / (bl.ry * h);
        const double d = std::sqrt(dx * dx + dy * dy);
        const double edge = 1.5 / (bl.rx * w);  // about 1.5 pixels
        const double cover = std::clamp((1.0 - d) / edge, 0.0, 1.0);
        const double outline = std::clamp(1.0 - std::fabs(1.0 - d - 2 * edge) / edge, 0.0, 1.0);
        if (cover <= 0) continue;
        const double shade = 0.75 + 0.25 * (dy < 0 ? 1 : 0);
        double fr = bl.r * shade, fg = bl.g * shade, fb = bl.b * shade;
        fr = fr * (1 - outline) + 20 * outline;
        fg = fg * (1 - outline) + 20 * outline;
        fb = fb * (1 - outline) + 30 * outline;
        r = r * (1 - cover) + fr * cover;
        g = g * (1 - cover) + fg * cover;
        b = b * (1 - cover) + fb * cover;
        a = a * (1 - cover) + 255 * cover;
    }
    rgba[0] = r;
    rgba[1] = g;
    rgba[2] = b;
    rgba[3] = a;
}

void Generate(const Sample& s) {
    PngContent setup;
    setup.width = s.width;
    setup.height = s.height;
    setup.colorType = s.colorType;
    setup.bitDepth = s.depth;
    const int c = Channels(s.colorType);
    setup.samples.reserve(static_cast<std::size_t>(s.width) * s.height * c);
    if (s.colorType == PNG_COLOR_TYPE_PALETTE) {
        // 6 x 7 x 6 colour cube; index 0 is the transparent background.
        for (int i = 0; i < 252; ++i) {
            setup.palette.push_back(static_cast<uint8_t>(i / 42 * 51));
            setup.palette.push_back(static_cast<uint8_t>(i / 6 % 7 * 42));
            setup.palette.push_back(static_cast<uint8_t>(i % 6 * 51));
        }
        if (s.trns) setup.trnsAlpha = {0};
    }
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            double p[4];
            if (Noisy(s)) {
                // Eight by four cells, each a figure of its own, with a little grain.
                const int cw = s.width / 8, ch = s.height / 4;
                Picture(cw, ch, x % cw, y % ch, p);
                const double g = Grain(x, y) * 6;
                for (int k = 0; k < 3; ++k) p[k] = std::clamp(p[k] + g, 0.0, 255.0);
            } else {
                Picture(s.width, s.height, x, y, p);
            }
            if (s.colorType == PNG_COLOR_TYPE_PALETTE) {
                int idx = static_cast<int>(std::lround(p[0] / 51)) * 42 +
                          static_cast<int>(std::lround(p[1] / 42)) * 6 +
                          static_cast<int>(std::lround(p[2] / 51));
                if (s.trns && p[3] < 128) idx = 0;
                setup.samples.push_back(static_cast<uint16_t>(std::clamp(idx, 0, 251)));
                continue;
            }
            for (int k = 0; k < c; ++k) {
                double v = k == 3 ? p[3] : p[k];
                const double max = s.depth == 16 ? 65535.0 : 255.0;
                setup.samples.push_back(
                    static_cast<uint16_t>(std::lround(std::clamp(v, 0.0, 255.0) / 255.0 * max)));
            }
        }
    }
    WritePng(PathOf(s), setup);
}

void EnsureFiles() {
    std::filesystem::create_directories(kFolder);
    for (const Sample& s : kSamples)
        if (!std::filesystem::exists(PathOf(s))) Generate(s);
}

// The method of decoding into separate row buffers and copying each row after.
std::unique_ptr<PreviewBitmap> RowCopyDecode(const char* path) {
    std::FILE* f = OpenRegularFileStream(path);
    if (!f) return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_bytep* rows = nullptr;
    png_uint_32 height = 0;
    std::unique_ptr<PreviewBitmap> out;
    if (setjmp(png_jmpbuf(png))) {
        if (rows)
            for (png_uint_32 y = 0; y < height; ++y) png_free(png, rows[y]);
        png_free(png, rows);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return nullptr;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_palette_to_rgb(png);
    png_set_bgr(png);
    double g = 0;
    png_set_gamma(png, 2.2, png_get_gAMA(png, info, &g) ? g : 0.45455);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    rows = static_cast<png_bytep*>(png_malloc(png, sizeof(png_bytep) * height));
    std::memset(rows, 0, sizeof(png_bytep) * height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = static_cast<png_bytep>(png_malloc(png, rowBytes));
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    out = PreviewBitmap::Create(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                static_cast<uint16_t>(png_get_channels(png, info) * 8));
    for (png_uint_32 y = 0; y < height; ++y) {
        std::memcpy(out->bits() + out->stride() * (height - 1 - y), rows[y], rowBytes);
        png_free(png, rows[y]);
    }
    png_free(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    // Closed once, here or in the error path above: nothing after this can jump there.
    std::fclose(f);
    return out;
}

bool HasAlpha(const char* path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_file(&image, path);
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png_image_free(&image);
    return alpha;
}

// libpng's simplified API, writing bottom-up through a negative row stride. Every peer
// opens its file as LoadPngBitmap does (a regular file only), so that the check is on
// both sides.
std::unique_ptr<PreviewBitmap> SimplifiedDecode(const char* path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::FILE* f = OpenRegularFileStream(path);
    if (!f) return nullptr;
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};
    if (!png_image_begin_read_from_stdio(&image, f)) return nullptr;
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    auto out = PreviewBitmap::Create(static_cast<int32_t>(image.width),
                                     static_cast<int32_t>(image.height), alpha ? 32 : 24);
    const png_int_32 stride = -static_cast<png_int_32>(out->stride());
    // With a negative stride libpng itself starts at the buffer's last row.
    if (!png_image_finish_read(&image, nullptr, out->bits(), stride, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    return out;
}

// libspng to RGB(A)8, then swapped to BGR(A) into the bottom-up rows.
std::unique_ptr<PreviewBitmap> SpngDecode(const char* path, bool alpha) {
    std::FILE* f = OpenRegularFileStream(path);
    if (!f) return nullptr;
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_file(ctx, f);
    spng_ihdr ihdr{};
    spng_get_ihdr(ctx, &ihdr);
    const int fmt = alpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
    auto out = PreviewBitmap::Create(static_cast<int32_t>(ihdr.width),
                                     static_cast<int32_t>(ihdr.height), alpha ? 32 : 24);
    const std::size_t px = alpha ? 4 : 3;
    const std::size_t rowBytes = ihdr.width * px;
    std::vector<uint8_t> row(rowBytes);
    spng_decode_image(ctx, nullptr, 0, fmt, SPNG_DECODE_PROGRESSIVE | SPNG_DECODE_TRNS);
    spng_row_info info{};
    int err;
    do {
        if (spng_get_row_info(ctx, &info)) break;
        err = spng_decode_row(ctx, row.data(), rowBytes);
        uint8_t* dst = out->bits() + out->stride() * (ihdr.height - 1 - info.row_num);
        for (std::size_t i = 0; i < rowBytes; i += px) {
            dst[i] = row[i + 2];
            dst[i + 1] = row[i + 1];
            dst[i + 2] = row[i];
            if (alpha) dst[i + 3] = row[i + 3];
        }
    } while (!err);
    spng_ctx_free(ctx);
    std::fclose(f);
    return out;
}

void Run(benchmark::State& state, const Sample& s, int method) {
    EnsureFiles();
    const std::string path = PathOf(s);
    const bool alpha = HasAlpha(path.c_str());
    for (auto _ : state) {
        std::unique_ptr<PreviewBitmap> b;
        switch (method) {
            case 0:
                b = LoadPngBitmap(path.c_str());
                break;
            case 1:
                b = RowCopyDecode(path.c_str());
                break;
            case 2:
                b = SimplifiedDecode(path.c_str());
                break;
            case 3:
                b = SpngDecode(path.c_str(), alpha);
                break;
            default: {
                QImage image;
                if (!image.load(QString::fromStdString(path))) state.SkipWithError("load failed");
                benchmark::DoNotOptimize(image.constBits());
                continue;
            }
        }
        if (!b) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(b.get());
    }
}

int RegisterAll() {
    const char* methods[] = {"LoadPngBitmap", "RowCopy", "Simplified", "Spng", "QImage"};
    for (const Sample& s : kSamples)
        for (int m = 0; m < 5; ++m)
            benchmark::RegisterBenchmark((std::string(methods[m]) + "/" + s.name).c_str(),
                                         [&s, m](benchmark::State& st) { Run(st, s, m); })
                ->Unit(benchmark::kMillisecond);
    return 0;
}

// Resident memory of this process in KiB: the current figure and the peak since the last
// reset (VmRSS, VmHWM).
long StatusKiB(const char* key) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long value = -1;
    const std::size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0) value = std::strtol(line + n, nullptr, 10);
    std::fclose(f);
    return value;
}

// The peak a decode adds to the process, taken from a peak reset just before it (writing 5
// to clear_refs sets VmHWM to VmRSS): what sits below an earlier peak counts too.
// -1 when the peak cannot be reset.
long DecodePeakKiB(const std::function<bool()>& decode) {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return -1;
    std::fputs("5", f);
    std::fclose(f);
    const long before = StatusKiB("VmRSS:");
    if (!decode()) return -1;
    return StatusKiB("VmHWM:") - before;
}

// Each method's decode peak over its bitmap, every file, each decode in a fresh child
// process (warmed by a small decode of the same method first).
int PeakMemory() {
    // The sample files are made in a process of their own: made here, the heap they grew
    // would be the measuring children's (they start as copies of this one) and their
    // decodes would reuse its pages, showing a peak far below the bitmap.
    const pid_t maker = ::fork();
    if (maker < 0) return 1;
    if (maker == 0) {
        EnsureFiles();
        ::_exit(0);
    }
    int made = 0;
    if (::waitpid(maker, &made, 0) != maker || !WIFEXITED(made) || WEXITSTATUS(made) != 0) return 1;
    const char* names[] = {"LoadPngBitmap", "RowCopy", "Simplified", "Spng"};
    std::printf("%-12s %12s", "file", "bitmap KiB");
    for (const char* n : names) std::printf(" %14s", n);
    std::printf("   (decode peak / bitmap, from a reset peak)\n");
    for (const Sample& s : kSamples) {
        const std::string path = PathOf(s);
        const bool alpha = HasAlpha(path.c_str());
        const std::size_t bitmap =
            PreviewBitmap::StrideFor(s.width, alpha ? 32 : 24) * static_cast<std::size_t>(s.height);
        std::printf("%-12s %12zu", s.name, bitmap / 1024);
        for (int m = 0; m < 4; ++m) {
            auto decode = [&](const char* file) -> std::unique_ptr<PreviewBitmap> {
                switch (m) {
                    case 0:
                        return LoadPngBitmap(file);
                    case 1:
                        return RowCopyDecode(file);
                    case 2:
                        return SimplifiedDecode(file);
                    default:
                        return SpngDecode(file, alpha);
                }
            };
            int pipeFds[2];
            if (::pipe(pipeFds) != 0) return 1;
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(pipeFds[0]);
                decode(PathOf(kSamples[0]).c_str());
                std::unique_ptr<PreviewBitmap> kept;
                const long kib = DecodePeakKiB([&] {
                    kept = decode(path.c_str());
                    return kept != nullptr;
                });
                const ssize_t written = ::write(pipeFds[1], &kib, sizeof kib);
                ::_exit(written == sizeof kib ? 0 : 1);
            }
            ::close(pipeFds[1]);
            long kib = -1;
            if (::read(pipeFds[0], &kib, sizeof kib) != sizeof kib) kib = -1;
            ::close(pipeFds[0]);
            ::waitpid(child, nullptr, 0);
            std::printf(" %14.3f", kib < 0 ? -1.0 : double(kib) * 1024.0 / double(bitmap));
        }
        std::printf("\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--peak") == 0) return PeakMemory();
    if (argc == 2 && std::strcmp(argv[1], "--files") == 0) {
        EnsureFiles();
        for (const Sample& s : kSamples)
            std::printf("%s %ju bytes\n", PathOf(s).c_str(),
                        static_cast<uintmax_t>(std::filesystem::file_size(PathOf(s))));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--verify") == 0) {
        // Every method must give the same bitmap as LoadPngBitmap.
        EnsureFiles();
        const char* peers[] = {"RowCopy", "Simplified", "Spng"};
        for (const Sample& s : kSamples) {
            const std::string path = PathOf(s);
            auto ref = LoadPngBitmap(path.c_str());
            std::unique_ptr<PreviewBitmap> others[] = {
                RowCopyDecode(path.c_str()), SimplifiedDecode(path.c_str()),
                SpngDecode(path.c_str(), HasAlpha(path.c_str()))};
            for (int k = 0; k < 3; ++k) {
                const auto& o = others[k];
                std::size_t diff = 0;
                const std::size_t used =
                    static_cast<std::size_t>(ref->width()) * ref->bitCount() / 8;
                if (!o || o->bitCount() != ref->bitCount()) {
                    diff = used * static_cast<std::size_t>(ref->height());
                } else {
                    for (int32_t y = 0; y < ref->height(); ++y)
                        for (std::size_t i = 0; i < used; ++i)
                            diff += ref->bits()[ref->stride() * y + i] !=
                                    o->bits()[o->stride() * y + i];
                }
                // One line a file and peer: "file peer differing-bytes".
                std::printf("%s %s %zu\n", s.name, peers[k], diff);
            }
        }
        return 0;
    }
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
