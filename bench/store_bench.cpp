// The store, the project file and the definition text with 65,530 sprites named like real
// full paths. Each figure has its plain-I/O anchor in the same run.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_project.h"
#include "export/definition_text.h"
#include "model/velmora_data.h"
#include "platform/page_buffer.h"

namespace {

// Measures how long the project store takes to add, rename, save, load and export its sprites, and
// times bare system calls over the same bytes for comparison. The benchmarks share one filled
// store, built on first use and kept for the rest of the process, so they fetch it before their
// timed loops start. Load benchmarks write their own input file first, then read it back. Two
// measurements need a process without earlier buffers and so bypass the benchmark library: main
// picks them by flag, and the fresh read forks a child for each timing.
constexpr int kSprites = 65530;

// Built once, on the first call, and constant afterwards, so the c_str() pointers handed to the
// store stay valid for the whole process and making the names costs nothing inside later timed
// loops.
const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (int i = 0; i < kSprites; ++i) v.push_back(BenchSpriteName(i));
        return v;
    }();
    return names;
}

void Fill(Velmora_Data& d) {
    const auto& names = Names();
    FillBenchProject(d, kSprites, [&](int i) { return names[i].c_str(); });
}

// The store is filled on the first call and never freed. Callers get a mutable reference to the
// same object, so a change made by one benchmark is seen by those that run after it. Call it
// before timing starts, or the fill is counted too.
Velmora_Data& Filled() {
    static Velmora_Data* d = [] {
        auto* s = new Velmora_Data;
        Fill(*s);
        return s;
    }();
    return *d;
}

std::string TempPath(const char* name) { return std::string("/tmp/velmora-bench-") + name; }

// write may take fewer bytes than asked, so the rest is offered again: of 100 bytes with 60 taken,
// p moves on by 60 and n drops to 40. An error or a zero result aborts the program, since a
// partial file would make the timing meaningless. With n at 0 nothing is written.
void WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w <= 0) std::abort();
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// The anchor for a safe save: temp file, write, fsync, close, rename.
void PlainSafeWrite(const std::string& path, const std::string& bytes) {
    // The temporary file lies in the target's own directory, because rename can replace a file
    // only within one file system.
    std::string tmp = path + ".plain-tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    WriteAll(fd, bytes.data(), bytes.size());
    ::fsync(fd);
    ::close(fd);
    ::rename(tmp.c_str(), path.c_str());
}

// Collects the file in 64 KiB pieces until read returns 0 or fails. A file that can't be opened
// gives an empty string.
std::string FileBytes(const std::string& path) {
    std::string out;
    int fd = ::open(path.c_str(), O_RDONLY);
    char buf[1 << 16];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return out;
}

// Each pass starts from an empty store, so growing its buffers is part of the figure. Creating the
// store and destroying it are kept out by pausing the timer around them.
void BM_AddSprites(benchmark::State& state) {
    const auto& names = Names();
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<Velmora_Data>();
        SpriteRecord r;
        // Clears the padding bytes as well as the fields, so the record holds no indeterminate
        // bytes.
        std::memset(&r, 0, sizeof r);
        state.ResumeTiming();
        for (int i = 0; i < kSprites; ++i) d->AddSprite(&r, names[i].c_str());
        benchmark::DoNotOptimize(d->GetSpriteCount());
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddSprites)->Unit(benchmark::kMillisecond);

// Record 0's name is the pool's first: a new length moves the whole pool and every offset.
void BM_SetSpriteRecord0(benchmark::State& state) {
    Velmora_Data& d = Filled();
    SpriteRecord r;
    d.GetSprite(0, &r);
    const std::string longer = BenchSpriteName(0) + ".bak";
    const std::string shorter = BenchSpriteName(0);
    // Starts with the longer name because the store holds the shorter one. Alternating makes the
    // length change by four characters on each pass; setting the same name again would leave the
    // pool's length as it is. After an odd number of passes the shared store keeps the longer
    // name.
    bool flip = false;
    for (auto _ : state) {
        d.SetSprite(0, &r, (flip ? shorter : longer).c_str());
        flip = !flip;
    }
}
BENCHMARK(BM_SetSpriteRecord0)->Unit(benchmark::kMicrosecond);

void BM_WriteProject(benchmark::State& state) {
    Velmora_Data& d = Filled();
    const std::string path = TempPath("project.velmp");
    for (auto _ : state) {
        if (d.WriteProject(path.c_str()) != 1) state.SkipWithError("write failed");
    }
    // The size is taken once, after the loop, so reading the file back isn't timed.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileBytes(path).size()));
}
BENCHMARK(BM_WriteProject)->Unit(benchmark::kMillisecond);

void BM_PlainSafeWrite_Anchor(benchmark::State& state) {
    Velmora_Data& d = Filled();
    const std::string path = TempPath("plain.velmp");
    // The store writes the file once to supply the exact bytes. The timed passes then replace that
    // same path, so the rename meets an existing target, as a repeated save does.
    d.WriteProject(path.c_str());
    const std::string bytes = FileBytes(path);
    for (auto _ : state) PlainSafeWrite(path, bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_PlainSafeWrite_Anchor)->Unit(benchmark::kMillisecond);

void BM_ReadProject(benchmark::State& state) {
    const std::string path = TempPath("read.velmp");
    Filled().WriteProject(path.c_str());
    // Lives across the passes, so after the first one each read goes into a store that already
    // holds a project.
    Velmora_Data d;
    for (auto _ : state) {
        if (d.ReadProject(path.c_str()) != 1) state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_ReadProject)->Unit(benchmark::kMillisecond);

// Reads the whole file into buf with plain read calls.
void PlainRead(const std::string& path, char* buf, std::size_t size) {
    int fd = ::open(path.c_str(), O_RDONLY);
    std::size_t got = 0;
    // Goes on after short reads and stops early at the end of the file or on an error, leaving the
    // rest of buf as it was.
    while (got < size) {
        ssize_t n = ::read(fd, buf + got, size - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// The anchor for loading: the same bytes read plainly into a fresh buffer.
void BM_PlainRead_Anchor(benchmark::State& state) {
    const std::string path = TempPath("read.velmp");
    Filled().WriteProject(path.c_str());
    const std::size_t size = FileBytes(path).size();
    for (auto _ : state) {
        // Allocated inside the loop, so obtaining and releasing the memory counts towards the
        // figure.
        std::unique_ptr<char[]> buf(new char[size]);
        PlainRead(path, buf.get(), size);
        benchmark::DoNotOptimize(buf.get());
    }
}
BENCHMARK(BM_PlainRead_Anchor)->Unit(benchmark::kMillisecond);

// The fair anchor for loading: the same sections read plainly into buffers obtained the
// way the store obtains them (page buffers of the same sizes, released the same way),
// without the checks.
void BM_PlainReadPageBuffers_Anchor(benchmark::State& state) {
    const std::string path = TempPath("read.velmp");
    Filled().WriteProject(path.c_str());
    ProjectHeader h;
    // The counts and the pool length come from the store that has just written the file, so they
    // describe its sections exactly.
    Filled().CopyHeader(&h);
    // Widened to size_t before multiplying, so the product is computed in that type.
    const std::size_t spriteBytes = std::size_t{h.spriteCount} * sizeof(SpriteRecord);
    // Ten spare slots, capped at 65535: with 65530 sprites the sum is 65540, so 65535 slots are
    // allocated. Only spriteBytes are read into them, and the spare slots stay untouched.
    const std::size_t spriteSlots = std::min<std::size_t>(h.spriteCount + 10u, 65535u);
    const std::size_t paletteSlots = std::min<std::size_t>(h.paletteCount + 10u, 65535u);
    const std::size_t paletteBytes = std::size_t{h.paletteCount} * sizeof(PaletteRecord);
    const std::size_t poolCapacity = h.poolLength + 1024u;
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ProjectHeader image;
        if (::pread(fd, &image, sizeof image, 0) != sizeof image) std::abort();
        auto* sprites = static_cast<char*>(PageAlloc(spriteSlots * sizeof(SpriteRecord)));
        auto* palettes = static_cast<char*>(PageAlloc(paletteSlots * sizeof(PaletteRecord)));
        auto* pool = static_cast<char*>(PageAlloc(poolCapacity));
        // The sections follow one another without gaps: header, sprites, palettes, name pool. at
        // is advanced by the size of each section read, and pread takes it explicitly, so the
        // descriptor's own position plays no part.
        off_t at = sizeof image;
        if (::pread(fd, sprites, spriteBytes, at) != static_cast<ssize_t>(spriteBytes))
            std::abort();
        at += static_cast<off_t>(spriteBytes);
        if (::pread(fd, palettes, paletteBytes, at) != static_cast<ssize_t>(paletteBytes))
            std::abort();
        at += static_cast<off_t>(paletteBytes);
        if (::pread(fd, pool, h.poolLength, at) != static_cast<ssize_t>(h.poolLength)) std::abort();
        ::close(fd);
        benchmark::DoNotOptimize(sprites);
        // Each buffer is released with the size it was allocated with, not the smaller number of
        // bytes read. The release is inside the timed loop.
        PageFree(sprites, spriteSlots * sizeof(SpriteRecord));
        PageFree(palettes, paletteSlots * sizeof(PaletteRecord));
        PageFree(pool, poolCapacity);
    }
}
BENCHMARK(BM_PlainReadPageBuffers_Anchor)->Unit(benchmark::kMillisecond);

// The floor for loading: the same bytes read into a buffer that is already in memory.
void BM_PlainReadReused_Anchor(benchmark::State& state) {
    const std::string path = TempPath("read.velmp");
    Filled().WriteProject(path.c_str());
    const std::size_t size = FileBytes(path).size();
    std::unique_ptr<char[]> buf(new char[size]);
    // Writing to the buffer before the loop makes the system supply its pages now; otherwise the
    // first pass would pay for that.
    std::memset(buf.get(), 0, size);
    for (auto _ : state) {
        PlainRead(path, buf.get(), size);
        benchmark::DoNotOptimize(buf.get());
    }
}
BENCHMARK(BM_PlainReadReused_Anchor)->Unit(benchmark::kMillisecond);

void BM_BuildAndWriteDefinition(benchmark::State& state) {
    Velmora_Data& d = Filled();
    const std::string path = TempPath("hero.def");
    std::string error;
    for (auto _ : state) {
        // text is destroyed at the end of each pass, so releasing its buffers is timed along with
        // building and writing.
        DefinitionText text =
            BuildDefinitionText(d, "/home/artist/projects/fighters/hero/hero.velmp");
        if (!WriteDefinitionFile(path, text, &error)) state.SkipWithError(error.c_str());
    }
}
BENCHMARK(BM_BuildAndWriteDefinition)->Unit(benchmark::kMillisecond);

void BM_PlainDefinitionWrite_Anchor(benchmark::State& state) {
    // Copied into a string of its own, because the temporary text ends with this statement.
    const std::string bytes(BuildDefinitionText(Filled(), "/x/hero.velmp").FileBytes());
    const std::string path = TempPath("plain.def");
    for (auto _ : state) {
        // Truncates and rewrites the file in place, with no fsync or rename, so this is the cost
        // of the bare write.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        WriteAll(fd, bytes.data(), bytes.size());
        ::close(fd);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_PlainDefinitionWrite_Anchor)->Unit(benchmark::kMillisecond);

}  // namespace

// The first definition build of a process, when no buffer of an earlier build is there to
// be reused: the build and write, then a plain write of the same bytes, each timed once.
int FirstDefinition() {
    // Filled before t0, so building the store isn't counted.
    Velmora_Data& d = Filled();
    const std::string path = TempPath("first.def");
    std::string error;
    const auto t0 = std::chrono::steady_clock::now();
    {
        DefinitionText text =
            BuildDefinitionText(d, "/home/artist/projects/fighters/hero/hero.velmp");
        if (!WriteDefinitionFile(path, text, &error)) return 1;
    }
    const auto t1 = std::chrono::steady_clock::now();
    // Read back between the two timed spans, so it counts in neither.
    const std::string bytes = FileBytes(path);
    const std::string plain = TempPath("first-plain.def");
    const auto t2 = std::chrono::steady_clock::now();
    int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    WriteAll(fd, bytes.data(), bytes.size());
    ::close(fd);
    const auto t3 = std::chrono::steady_clock::now();
    const double build = std::chrono::duration<double, std::milli>(t1 - t0).count();
    const double write = std::chrono::duration<double, std::milli>(t3 - t2).count();
    std::printf("first build+write %.3f ms, plain write %.3f ms: %.2fx\n", build, write,
                build / write);
    return 0;
}

// Runs work in a new child and returns the milliseconds it reports, -1 on a failure.
double TimedInChild(const std::function<double()>& work) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const double ms = work();
        (void)!::write(pipeFds[1], &ms, sizeof ms);
        // Skips static destructors and the flushing of stdio buffers copied from the parent, which
        // could print pending output twice.
        _exit(0);
    }
    ::close(pipeFds[1]);
    double ms = -1;
    if (::read(pipeFds[0], &ms, sizeof ms) != sizeof ms) ms = -1;
    ::close(pipeFds[0]);
    ::waitpid(pid, nullptr, 0);
    return ms;
}

double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// ReadProject in a process that has never held a project (every buffer page fresh), against
// mapping the same file privately and reading a byte of every page of it, each in a child of
// its own, alternating; medians of the runs.
int FreshRead(int runs) {
    const std::string path = TempPath("fresh.velmp");
    // The store is filled and written in a child, so the parent never holds a project that later
    // children would inherit. The returned number serves as a status here: 0 for success, -1 for
    // failure.
    if (TimedInChild([&] { return Filled().WriteProject(path.c_str()) == 1 ? 0.0 : -1.0; }) != 0)
        return 1;
    std::vector<double> read, mapped;
    for (int r = 0; r < runs; ++r) {
        read.push_back(TimedInChild([&] {
            const auto t0 = std::chrono::steady_clock::now();
            Velmora_Data d;
            if (d.ReadProject(path.c_str()) != 1) return -1.0;
            // Evaluated before d is destroyed, so releasing the store isn't counted.
            return Since(t0);
        }));
        mapped.push_back(TimedInChild([&] {
            const auto t0 = std::chrono::steady_clock::now();
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            const off_t size = ::lseek(fd, 0, SEEK_END);
            // The mapping outlives the closed descriptor and is left to the child's exit.
            void* map = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE,
                               MAP_PRIVATE, fd, 0);
            ::close(fd);
            if (map == MAP_FAILED) return -1.0;
            // volatile forces each read to happen. One byte per 4096 is enough to touch a page: a
            // file of 10,000 bytes is read at 0, 4096 and 8192.
            const auto* bytes = static_cast<const volatile char*>(map);
            long sum = 0;
            for (off_t at = 0; at < size; at += 4096) sum += bytes[at];
            benchmark::DoNotOptimize(sum);
            return Since(t0);
        }));
    }
    for (auto* v : {&read, &mapped}) {
        // A single failed run discards the whole measurement. The exact comparison works because
        // -1.0 passes through the pipe unchanged.
        if (std::find(v->begin(), v->end(), -1.0) != v->end()) return 1;
        std::sort(v->begin(), v->end());
    }
    // Index size / 2 of the sorted times: with 7 runs that is index 3, the middle one; with 8 it
    // is index 4, the upper of the two middle ones.
    const double r = read[read.size() / 2], m = mapped[mapped.size() / 2];
    std::printf(
        "fresh process: ReadProject %.2f ms, private mapping read %.2f ms: %.2fx (%d runs)\n", r, m,
        r / m, runs);
    return 0;
}

int main(int argc, char** argv) {
    // Handled before the library starts, because a benchmark run earlier in this process would
    // leave buffers behind and the build would no longer be the first.
    if (argc == 2 && std::strcmp(argv[1], "--first-definition") == 0) return FirstDefinition();
    if (argc >= 2 && std::strcmp(argv[1], "--fresh-read") == 0)
        return FreshRead(argc > 2 ? std::atoi(argv[2]) : 7);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
