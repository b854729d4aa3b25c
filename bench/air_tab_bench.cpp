// The AIR tab with a character of 20,000 actions, offscreen, against the core alone:
//   BM_OpenInTab        Open AIR as the window does it: the file read, the three lists reset,
//                       the first action and element chosen, the tab painted
//   BM_OpenInCore_Anchor the same file read by the core (its first action read whole)
//                       target: the tab at most 1.5 x the core
//   BM_ScrollToTheEnd   the action list scrolled from the first action to the last, painted
//   BM_EditTime         one element's time typed on action 10,000: the step, the lists read
//                       again, painted; against BM_EditTimeInCore_Anchor, the core's edit alone

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QTableView>
#include <cstring>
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
    Tab() {
        tab.resize(385, 420);
        tab.show();
    }
};

void BM_OpenInTab(benchmark::State& state) {
    const std::string& path = CharacterFile(kActions);
    Tab t;
    for (auto _ : state) {
        std::string reason;
        if (!t.document.openFile(path, &reason)) state.SkipWithError(reason.c_str());
        QApplication::processEvents();
        benchmark::DoNotOptimize(t.tab.grab().cacheKey());
    }
    if (t.tab.actionView()->model()->rowCount() != kActions)
        state.SkipWithError("not every action is listed");
}
BENCHMARK(BM_OpenInTab)->Unit(benchmark::kMillisecond);

void BM_OpenInCore_Anchor(benchmark::State& state) {
    const std::string& path = CharacterFile(kActions);
    for (auto _ : state) {
        AirFile file;
        std::string reason;
        if (!ReadAirFile(path, &file, &reason)) state.SkipWithError(reason.c_str());
        benchmark::DoNotOptimize(file.Action(0).elements.data());
    }
}
BENCHMARK(BM_OpenInCore_Anchor)->Unit(benchmark::kMillisecond);

void BM_ScrollToTheEnd(benchmark::State& state) {
    Tab t;
    std::string reason;
    t.document.openFile(CharacterFile(kActions), &reason);
    QTableView* view = t.tab.actionView();
    bool atEnd = false;
    for (auto _ : state) {
        atEnd = !atEnd;
        view->scrollTo(view->model()->index(atEnd ? kActions - 1 : 0, 0));
        benchmark::DoNotOptimize(view->viewport()->grab().cacheKey());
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
        benchmark::DoNotOptimize(t.tab.grab().cacheKey());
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

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
