// A tool that prints 10 MB, run in the output dialog until the whole output has been shown
// and "&Close" is on; against cat of the same 10 MB into a pipe, read to its end (target:
// at most 2 x that + 1 s).
//
//   output_bench [benchmark flags]

#include <benchmark/benchmark.h>

#include "offscreen_main.h"

#include <QApplication>
#include <QPushButton>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/child_process.h"
#include "silent_prompts.h"
#include "ui/prompts/prompts.h"
#include "ui/widgets/object_names.h"
#include "ui/window/output_dialog.h"

namespace {

constexpr std::size_t kPrinted = std::size_t{10} << 20;
const std::string kFolder = "/tmp/velmora-output-bench";

// The stand-in tool's script, and a file of the same bytes for cat.
void MakeFiles() {
    std::filesystem::create_directories(kFolder);
    std::ofstream(kFolder + "/print.def") << "#standin\nout " << kPrinted << " A\n";
    if (std::filesystem::exists(kFolder + "/printed.txt") &&
        std::filesystem::file_size(kFolder + "/printed.txt") == kPrinted)
        return;
    std::ofstream(kFolder + "/printed.txt") << std::string(kPrinted, 'A');
}

void BM_ToolPrinting10MB(benchmark::State& state) {
    MakeFiles();
    SilentPrompts prompts;
    OutputDialog dialog(prompts);
    auto* close = FindPart<QPushButton>(&dialog, "closeButton");
    for (auto _ : state) {
        dialog.setCommand(kFolder + "/print.def", STANDIN_TOOL_PATH);
        dialog.startRun();
        dialog.show();
        while (!close->isEnabled()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        dialog.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ToolPrinting10MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatIntoAPipe_Anchor(benchmark::State& state) {
    MakeFiles();
    std::vector<char> buffer(65536);
    for (auto _ : state) {
        ToolProcess cat;
        cat.CreatePipe();
        if (!cat.Start("cat", kFolder + "/printed.txt")) state.SkipWithError("no cat");
        cat.CloseWriteEnd();
        std::size_t total = 0, got = 0;
        for (;;) {
            const ToolProcess::Poll p = cat.Read(buffer.data(), buffer.size(), &got);
            if (p == ToolProcess::Poll::End) break;
            total += got;
        }
        cat.CloseReadEnd();
        if (total != kPrinted) state.SkipWithError("short");
    }
}
BENCHMARK(BM_CatIntoAPipe_Anchor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
