// The AIR tab with a character of 20,000 actions, offscreen, against the core alone:
//   BM_OpenInTab        Open AIR as the window does it: the file read, the three lists reset,
//                       the first action and element chosen (the tab hidden: no paint)
//   BM_OpenInCore_Anchor the same file read by the core (its first action read whole)
//                       target: the tab at most 1.5 x the core
//   BM_OpenAndPaint/N   the same with the tab shown and painted, for N = 1,000 and 20,000
//                       actions: the paint is the same for both (only the rows in sight)
//   BM_ScrollToTheEnd   the action list scrolled from the first action to the last, painted
//   BM_EditTime         one element's time typed on action 10,000: the step, the lists read
//                       again, painted; against BM_EditTimeInCore_Anchor, the core's edit alone

#include <benchmark/benchmark.h>

#include "offscreen_main.h"

#include <QApplication>
#include <QTableView>
#include <cstring>
#include <memory>
#include <string>

#include "air/air_file.h"
#include "air/air_io.h"
#include "air_character.h"
#include "ui/air/air_models.h"
#include "ui/air/air_tab.h"
#include "ui/document/air_document.h"

namespace {

constexpr int kActions = 20000;

struct Tab {
    AirDocument document;
    AirTab tab{document};
    explicit Tab(bool shown = true) {
        tab.resize(385, 420);
        if (shown) tab.show();
    }
};

void OpenInTab(benchmark::State& state, int actions, bool shown) {
    const std::string& path = CharacterFile(actions);
    Tab t(shown);
    for (auto _ : state) {
        std::string reason;
        if (!t.document.openFile(path, &reason)) state.SkipWithError(reason.c_str());
        QApplication::processEvents();
    }
    if (t.tab.actionView()->model()->rowCount() != actions)
        state.SkipWithError("not every action is listed");
}

void BM_OpenInTab(benchmark::State& state) { OpenInTab(state, kActions, false); }
BENCHMARK(BM_OpenInTab)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);

void BM_OpenAndPaint(benchmark::State& state) {
    OpenInTab(state, static_cast<int>(state.range(0)), true);
}
BENCHMARK(BM_OpenAndPaint)
    ->Arg(1000)
    ->Arg(kActions)
    ->MinWarmUpTime(0.5)
    ->Unit(benchmark::kMillisecond);

void BM_OpenInCore_Anchor(benchmark::State& state) {
    const std::string& path = CharacterFile(kActions);
    // As an editor must: the file open before stays until the next one is read whole (a
    // file that cannot be read leaves it as it was).
    std::unique_ptr<AirFile> open;
    for (auto _ : state) {
        auto file = std::make_unique<AirFile>();
        std::string reason;
        if (!ReadAirFile(path, file.get(), &reason)) state.SkipWithError(reason.c_str());
        benchmark::DoNotOptimize(file->Action(0).elements.data());
        open = std::move(file);
    }
}
BENCHMARK(BM_OpenInCore_Anchor)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);

void BM_ScrollToTheEnd(benchmark::State& state) {
    Tab t;
    std::string reason;
    t.document.openFile(CharacterFile(kActions), &reason);
    QTableView* view = t.tab.actionView();
    bool atEnd = false;
    for (auto _ : state) {
        atEnd = !atEnd;
        view->scrollTo(view->model()->index(atEnd ? kActions - 1 : 0, 0));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ScrollToTheEnd)->Unit(benchmark::kMillisecond);

void BM_EditTime(benchmark::State& state) {
    Tab t;
    std::string reason;
    t.document.openFile(CharacterFile(kActions), &reason);
    t.tab.showPlace({10000, 1});
    AirElementModel* elements = t.tab.elementModel();
    int time = 0;
    for (auto _ : state) {
        elements->setData(elements->index(1, AirElementModel::Time), QString::number(++time % 50),
                          Qt::EditRole);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_EditTime)->Unit(benchmark::kMillisecond);

void BM_EditTimeInCore_Anchor(benchmark::State& state) {
    AirFile file;
    std::string reason;
    ReadAirFile(CharacterFile(kActions), &file, &reason);
    int time = 0;
    for (auto _ : state) {
        const AirFile::Edit edit = file.SetElementValue(10000, 1, kElementTime, ++time % 50);
        benchmark::DoNotOptimize(file.Action(10000).elements.data());
        benchmark::DoNotOptimize(edit.first);
    }
}
BENCHMARK(BM_EditTimeInCore_Anchor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
