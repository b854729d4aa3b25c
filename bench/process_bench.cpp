// Whole programs as the user starts them, a fresh process for every run: `velmora --export`
// of 1,000 and 65,530 sprites against `cat` of the project and a copy of a file the size of
// the definition. The peak memory of each run is the child's own (wait4's ru_maxrss); the
// benchmark process stays small so that its pages, copied at the fork, stay below it.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_project.h"
#include "platform/file_read.h"
#include "platform/file_write.h"

namespace {

std::string ProjectPath(int sprites) {
    return "/tmp/velmora-process-bench-" + std::to_string(sprites) + ".velmp";
}
std::string DefinitionPath(int sprites) {
    return "/tmp/velmora-process-bench-" + std::to_string(sprites) + ".def";
}
// A file of the definition's bytes, the anchors' source.
std::string ReferencePath(int sprites) { return DefinitionPath(sprites) + ".reference"; }
std::string CopyPath(int sprites) { return DefinitionPath(sprites) + ".copy"; }

// This program, for the copy anchor.
std::string SelfPath() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    return n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
}

struct ChildRun {
    double ms = 0;
    long peakKiB = 0;
    bool ok = false;
};

// Runs the program with standard output on /dev/null and waits for it.
ChildRun Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return run;
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid) return run;
    run.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

long FileSize(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    return static_cast<long>(size);
}

// Runs the programs one after another as one timed step, reporting the time and the
// largest peak among them.
void RunSteps(benchmark::State& state, const std::vector<std::vector<std::string>>& steps) {
    long peak = 0;
    for (auto _ : state) {
        double ms = 0;
        for (const auto& step : steps) {
            const ChildRun run = Spawn(step);
            if (!run.ok) {
                state.SkipWithError((step[0] + " failed").c_str());
                return;
            }
            ms += run.ms;
            peak = std::max(peak, run.peakKiB);
        }
        state.SetIterationTime(ms / 1000.0);
    }
    const int sprites = static_cast<int>(state.range(0));
    state.counters["peak_kib"] = static_cast<double>(peak);
    state.counters["definition_bytes"] = static_cast<double>(FileSize(ReferencePath(sprites)));
    state.counters["project_bytes"] = static_cast<double>(FileSize(ProjectPath(sprites)));
}

void BM_Export(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RunSteps(state, {{VELMORA_PROGRAM_PATH, "--export", ProjectPath(n), DefinitionPath(n)}});
}
BENCHMARK(BM_Export)->Arg(1000)->Arg(65530)->UseManualTime()->Unit(benchmark::kMillisecond);

// Reading the project and copying a file of the definition's size.
void BM_CatAndCopy_Anchor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RunSteps(state, {{"/bin/cat", ProjectPath(n)}, {"/bin/cp", ReferencePath(n), CopyPath(n)}});
}
BENCHMARK(BM_CatAndCopy_Anchor)
    ->Arg(1000)
    ->Arg(65530)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same with the copy's bytes flushed to the disk by dd, 512 bytes a write.
void BM_CatAndSyncedCopy_Anchor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RunSteps(state, {{"/bin/cat", ProjectPath(n)},
                     {"/bin/dd", "if=" + ReferencePath(n), "of=" + CopyPath(n), "conv=fsync",
                      "status=none"}});
}
BENCHMARK(BM_CatAndSyncedCopy_Anchor)
    ->Arg(1000)
    ->Arg(65530)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same with the copy written exactly as the export writes its file: read whole, then a
// temporary file beside the target (unnamed where the file system allows), fsync, rename
// over the target, fsync of the folder; in large blocks. The copy runs as a program of its
// own, this one started with --safe-copy.
void BM_CatAndSafeCopy_Anchor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RunSteps(state, {{"/bin/cat", ProjectPath(n)},
                     {SelfPath(), "--safe-copy", ReferencePath(n), CopyPath(n)}});
}
BENCHMARK(BM_CatAndSafeCopy_Anchor)
    ->Arg(1000)
    ->Arg(65530)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --safe-copy SOURCE TARGET.
int SafeCopy(const char* source, const char* target) {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!ReadWholeFile(source, std::size_t{1} << 30, &bytes, &reason)) return 1;
    const ByteRange range{bytes.data(), bytes.size()};
    return ReplaceFileSafely(target, &range, 1, &reason) ? 0 : 1;
}

// Writes the two projects and their definitions in a child, so that this process never
// holds a store.
bool MakeFiles() {
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        for (const int n : {1000, 65530}) {
            Velmora_Data d;
            FillBenchProject(d, n, [](int i) { return BenchSpriteName(i); });
            if (d.WriteProject(ProjectPath(n).c_str()) != 1) _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    for (const int n : {1000, 65530}) {
        if (!Spawn({VELMORA_PROGRAM_PATH, "--export", ProjectPath(n), ReferencePath(n)}).ok)
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--safe-copy") return SafeCopy(argv[2], argv[3]);
    if (!MakeFiles()) {
        std::fprintf(stderr, "process_bench: cannot write the benchmark's projects\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
