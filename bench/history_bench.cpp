// Undo and Redo at 65,530 sprites, through the project document with the sprite list shown
// over it (offscreen), the list's layout and repaint inside the timed part:
//   - undo of a delete of sprite 0 against the delete itself (target: at most 2 x);
//   - one undo and one redo of a commit that changes the length of sprite 0's name, so that
//     every name behind it moves (target: at most 1 ms each), against the commit itself.

#include <benchmark/benchmark.h>

#include "offscreen_main.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "model/velmora_data.h"
#include "ui/document/project_document.h"
#include "ui/sprites/sprite_list_model.h"
#include "ui/widgets/record_list_view.h"

namespace {

constexpr int kSprites = 65530;

std::unique_ptr<Velmora_Data> MakeProject() {
    auto project = std::make_unique<Velmora_Data>();
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    r.removeLast = 223;
    for (int i = 0; i < kSprites; ++i) {
        char name[128];
        std::snprintf(name, sizeof name,
                      "/home/artist/projects/fighters/hero/sprites/walk_%05d.png", i);
        r.image = static_cast<int16_t>(i);
        project->AddSprite(&r, name);
    }
    return project;
}

// The document with the sprite list over it, as the window has them.
struct Session {
    ProjectDocument document;
    SpriteListModel model{document};
    RecordListView list;

    Session() {
        list.setModel(&model);
        list.resize(200, 400);
        list.show();
        document.adoptProject(MakeProject(), "");
        list.selectRow(0);
        Paint();
    }
    // What the user waits for ends with the list painted: the delayed layout and the
    // repaint of what changed, as the event loop would run them.
    void Paint() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

Session& TheSession() {
    static Session* s = new Session;
    return *s;
}

void BM_DeleteSprite0_Anchor(benchmark::State& state) {
    Session& s = TheSession();
    for (auto _ : state) {
        s.document.deleteSprite(0);
        s.Paint();
        state.PauseTiming();
        s.document.undo();
        s.Paint();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteSprite0_Anchor)->Unit(benchmark::kMillisecond);

void BM_UndoDeleteSprite0(benchmark::State& state) {
    Session& s = TheSession();
    for (auto _ : state) {
        state.PauseTiming();
        s.document.deleteSprite(0);
        s.Paint();
        state.ResumeTiming();
        s.document.undo();
        s.Paint();
    }
}
BENCHMARK(BM_UndoDeleteSprite0)->Unit(benchmark::kMillisecond);

// A commit of sprite 0: numbers and a longer name.
void Commit(Session& s) {
    SpriteRecord r;
    s.document.store().GetSprite(0, &r);
    r.group = 7;
    s.document.replaceSprite(0, r, "/home/artist/projects/fighters/hero/sprites/a_longer_name.png");
}

void BM_CommitSprite0_Anchor(benchmark::State& state) {
    Session& s = TheSession();
    for (auto _ : state) {
        Commit(s);
        s.Paint();
        state.PauseTiming();
        s.document.undo();
        s.Paint();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CommitSprite0_Anchor)->Unit(benchmark::kMicrosecond);

void BM_UndoCommit(benchmark::State& state) {
    Session& s = TheSession();
    for (auto _ : state) {
        state.PauseTiming();
        Commit(s);
        s.Paint();
        state.ResumeTiming();
        s.document.undo();
        s.Paint();
    }
}
BENCHMARK(BM_UndoCommit)->Unit(benchmark::kMicrosecond);

void BM_RedoCommit(benchmark::State& state) {
    Session& s = TheSession();
    Commit(s);
    s.document.undo();
    s.Paint();
    for (auto _ : state) {
        s.document.redo();
        s.Paint();
        state.PauseTiming();
        s.document.undo();
        s.Paint();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RedoCommit)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
