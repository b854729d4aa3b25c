// The SFF tab in the real window, offscreen, with 65,530 sprites named like real paths:
// selecting sprites, dragging the preview, filling the list, "&Add Sprite", listing a
// folder and finding a line, each against an anchor doing the bare work in the same run;
// and dropping 9,000 files on the list of an empty project, and undoing it (time targets).
//
//   sff_bench [benchmark flags]
//   sff_bench --peak        peak memory of a 4096 x 4096 sprite in a 1920 x 1080 preview

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <png.h>
#include <sys/resource.h>
#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_project.h"
#include "imaging/png_decoder.h"
#include "imaging/png_writer.h"
#include "model/velmora_data.h"
#include "silent_prompts.h"
#include "ui/document/project_document.h"
#include "ui/prompts/prompts.h"
#include "ui/settings/preferences.h"
#include "ui/sprites/sff_tab.h"
#include "ui/sprites/sprite_list_model.h"
#include "ui/sprites/sprite_preview.h"
#include "ui/widgets/find_bar.h"
#include "ui/widgets/line_match.h"
#include "ui/widgets/object_names.h"
#include "ui/widgets/record_list_view.h"
#include "ui/widgets/text_codec.h"
#include "ui/window/main_window.h"
#include "ui/window/project_commands.h"

namespace {

const std::string kFolder = "/tmp/velmora-sff-bench";
constexpr int kSprites = 65530;

struct Picture {
    const char* name;
    int size;
    int colorType;
};
const Picture kPictures[] = {{"pal256", 256, PNG_COLOR_TYPE_PALETTE},
                             {"rgb1024", 1024, PNG_COLOR_TYPE_RGB},
                             {"rgba4096", 4096, PNG_COLOR_TYPE_RGB_ALPHA}};

std::string PicturePath(const Picture& p, char copy) {
    return kFolder + "/" + p.name + "_" + copy + ".png";
}

// Two different files of each size, with some structure for the compressor.
void MakePictures() {
    std::filesystem::create_directories(kFolder);
    for (const Picture& p : kPictures) {
        for (char copy : {'a', 'b'}) {
            if (std::filesystem::exists(PicturePath(p, copy))) continue;
            PngContent c;
            c.width = c.height = p.size;
            c.colorType = p.colorType;
            const int channels = Channels(p.colorType);
            if (p.colorType == PNG_COLOR_TYPE_PALETTE)
                for (int i = 0; i < 256; ++i)
                    c.palette.insert(c.palette.end(),
                                     {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
            c.samples.resize(std::size_t(p.size) * p.size * channels);
            for (int y = 0; y < p.size; ++y)
                for (int x = 0; x < p.size; ++x)
                    for (int k = 0; k < channels; ++k)
                        c.samples[(std::size_t(y) * p.size + x) * channels + k] =
                            uint16_t((x / 7 + y / 5 + k * 40 + (copy == 'b' ? 17 : 0)) & 0xFF);
            WritePng(PicturePath(p, copy), c);
        }
    }
}

// A project of kSprites sprites whose first few name the bench pictures.
std::unique_ptr<Velmora_Data> MakeProject() {
    auto project = std::make_unique<Velmora_Data>();
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    r.removeLast = 223;
    for (int i = 0; i < kSprites; ++i) {
        std::string name = BenchSpriteName(i);
        if (i < 6) name = PicturePath(kPictures[i / 2], 'a');  // two a copies a size
        if (i >= 6 && i < 9) name = PicturePath(kPictures[i - 6], 'b');
        project->AddSprite(&r, name.c_str());
    }
    return project;
}

// Until the preview shows the outcome of the decode running on its loader's thread.
void WaitForPicture(SpritePreview* preview) {
    while (preview->decoding()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// One window for the whole run, over that project, opened as a file is.
struct Editor {
    ProjectDocument document;
    const Velmora_Data& store = document.store();
    SilentPrompts prompts;
    std::unique_ptr<MainWindow> window;
    SffTab* tab = nullptr;

    Editor() {
        MakePictures();
        window = std::make_unique<MainWindow>(document, prompts);
        window->resize(1200, 800);
        window->show();
        tab = window->sffTab();
    }
    // Selects sprite i as the scroll bar does.
    void Select(int i) { FindPart<QScrollBar>(tab, "spriteScrollBar")->setValue(i); }
    void BringTabToFront() {
        FindPart<QTabWidget>(window.get(), "tabWidget")->setCurrentWidget(tab);
    }
    // The state every case starts from, whatever ran before: the project of kSprites
    // sprites just opened, the SFF tab in front, laid out and painted, the find bar shut.
    void Reset(benchmark::State& state) {
        FindPart<FindBar>(tab, "findBar")->close();
        BringTabToFront();
        document.adoptProject(MakeProject(), "");
        WaitForPicture(window->preview());
        QCoreApplication::processEvents();
        window->repaint();
        if (FindPart<RecordListView>(tab, "spriteList")->viewport()->height() < 200)
            state.SkipWithError("the sprite list is not laid out");
    }
};

// One window for every case, reset at the start of each.
Editor& FreshEditor(benchmark::State& state) {
    static Editor* e = new Editor;
    e->Reset(state);
    return *e;
}

void BM_SelectSameFile(benchmark::State& state) {
    Editor& e = FreshEditor(state);
    const int size = static_cast<int>(state.range(0));  // picture index
    int which = 0;
    e.Select(size * 2);
    for (auto _ : state) {
        e.Select(size * 2 + (which ^= 1));  // two sprites naming one file
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SelectSameFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_SelectOtherFile(benchmark::State& state) {
    Editor& e = FreshEditor(state);
    const int size = static_cast<int>(state.range(0));
    int which = 0;
    for (auto _ : state) {
        // The a copy and the b copy of one size, in turn: every selection decodes (the
        // largest on the preview's loader thread, waited for).
        e.Select((which ^= 1) ? size * 2 : 6 + size);
        WaitForPicture(e.window->preview());
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SelectOtherFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A nudge (Alt+Right, then Alt+Left: the image one pixel right and back) of the 1024 x 1024
// sprite, from the key to the painted preview: the fields, the commit (joining the step
// before), the compose and the paint. Target: at most 1.2x BM_SelectSameFile/1 (a
// selection of a sprite of the same file, without a decode).
void BM_NudgeAxis(benchmark::State& state) {
    Editor& e = FreshEditor(state);
    e.window->preferences().setNudgeByKeys(true);
    e.Select(2);
    QCoreApplication::processEvents();
    // Shortcuts reach only the active window.
    e.window->activateWindow();
    if (!QTest::qWaitForWindowActive(e.window.get())) state.SkipWithError("no active window");
    QWidget* focus = FindPart<QLineEdit>(e.tab, "fileEdit");
    focus->setFocus();
    QLineEdit* axis = FindPart<QLineEdit>(e.tab, "axisXEdit");
    const QString before = axis->text();
    QTest::keyClick(focus, Qt::Key_Right, Qt::AltModifier);
    if (axis->text() == before) state.SkipWithError("the nudge keys did nothing");
    int which = 0;
    for (auto _ : state) {
        QTest::keyClick(focus, (which ^= 1) ? Qt::Key_Left : Qt::Key_Right, Qt::AltModifier);
        QCoreApplication::processEvents();
    }
    e.window->preferences().setNudgeByKeys(false);
}
BENCHMARK(BM_NudgeAxis)->Unit(benchmark::kMillisecond);

// Walking down a run of frames, each a 1024 x 1024 file of its own (every selection
// decodes), with the sprite before as the reference or without one. Target: the reference
// adds at most 1.3x.
std::unique_ptr<Velmora_Data> FramesProject() {
    auto project = std::make_unique<Velmora_Data>();
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    r.removeLast = 223;
    for (int i = 0; i < 20; ++i) {
        r.image = static_cast<int16_t>(i);
        project->AddSprite(&r, PicturePath(kPictures[1], i % 2 ? 'b' : 'a').c_str());
    }
    return project;
}

void WalkDown(benchmark::State& state, Preferences::Reference reference) {
    Editor& e = FreshEditor(state);
    e.document.adoptProject(FramesProject(), "");
    e.window->preferences().setReference(reference);
    int row = 0;
    for (auto _ : state) {
        row = row % 19 + 1;  // 1 to 19: each has a sprite before it
        e.Select(row);
        WaitForPicture(e.window->preview());
        QCoreApplication::processEvents();
    }
    e.window->preferences().setReference(Preferences::Reference::Off);
}
// Selecting in turn two sprites of indexed files of side x side pixels (each selection
// decodes), with a palette for them among `palettes` palettes of the project, as the file's
// picture or as it will be built. Target: as built at most 1.5x the plain preview, whatever
// the project's size: the build reads only the sprite's own palette, and a sprite of more
// than a megapixel builds off the window's thread as it decodes off it.
void SelectIndexed(benchmark::State& state, bool asBuilt) {
    const int side = static_cast<int>(state.range(0));
    const int palettes = static_cast<int>(state.range(1));
    Editor& e = FreshEditor(state);
    const std::string act = kFolder + "/bench.act";
    const std::string tag = "/pal" + std::to_string(side) + "_";
    const std::string files[] = {kFolder + tag + "a.png", kFolder + tag + "b.png"};
    if (!std::filesystem::exists(files[1])) {
        std::string colours;
        for (int i = 0; i < 256; ++i) colours += {char(i), char(255 - i), char(i / 2)};
        std::FILE* f = std::fopen(act.c_str(), "wb");
        if (f) {
            std::fwrite(colours.data(), 1, colours.size(), f);
            std::fclose(f);
        }
        for (int k = 0; k < 2; ++k) {
            PngContent c;
            c.width = c.height = side;
            c.colorType = PNG_COLOR_TYPE_PALETTE;
            c.palette.assign(colours.begin(), colours.end());
            c.samples.resize(std::size_t(side) * std::size_t(side));
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    c.samples[std::size_t(y) * std::size_t(side) + std::size_t(x)] =
                        uint16_t((x / 7 + y / 5 + k * 17) & 0xFF);
            WritePng(files[k], c);
        }
    }
    auto project = std::make_unique<Velmora_Data>();
    PaletteRecord p;
    std::memset(&p, 0, sizeof p);
    p.lastColor = 255;
    // The sprites' palette 1,1 last, among palettes of other numbers.
    for (int k = 1; k < palettes; ++k) {
        p.group = 2;
        p.number = static_cast<int16_t>(k);
        project->AddPalette(&p, act.c_str());
    }
    p.group = p.number = 1;
    project->AddPalette(&p, act.c_str());
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    r.palGroup = r.palNumber = 1;
    r.removeFirst = r.removeLast = 255;
    for (int k = 0; k < 2; ++k) {
        r.image = static_cast<int16_t>(k);
        project->AddSprite(&r, files[k].c_str());
    }
    e.document.adoptProject(std::move(project), "");
    e.window->preferences().setShowAsBuilt(asBuilt);
    int which = 0;
    for (auto _ : state) {
        e.Select(which ^= 1);
        WaitForPicture(e.window->preview());
        while (e.tab->buildPending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    }
    if (asBuilt && !e.window->preview()->built()) state.SkipWithError("nothing was built");
    e.window->preferences().setShowAsBuilt(false);
}
void BM_SelectIndexed(benchmark::State& state) { SelectIndexed(state, false); }
void BM_SelectIndexedAsBuilt(benchmark::State& state) { SelectIndexed(state, true); }
// {side, palettes}: the plain selection is the anchor of each as-built figure.
BENCHMARK(BM_SelectIndexed)
    ->Args({1024, 1})
    ->Args({1024, 1000})
    ->Args({4096, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectIndexedAsBuilt)
    ->Args({1024, 1})
    ->Args({1024, 1000})
    ->Args({4096, 1})
    ->Unit(benchmark::kMillisecond);

void BM_WalkDownFrames(benchmark::State& state) { WalkDown(state, Preferences::Reference::Off); }
BENCHMARK(BM_WalkDownFrames)->Unit(benchmark::kMillisecond);
void BM_WalkDownFramesWithReference(benchmark::State& state) {
    WalkDown(state, Preferences::Reference::Previous);
}
BENCHMARK(BM_WalkDownFramesWithReference)->Unit(benchmark::kMillisecond);

void BM_BareDecode_Anchor(benchmark::State& state) {
    MakePictures();
    const Picture& p = kPictures[state.range(0)];
    int which = 0;
    for (auto _ : state) {
        auto b = LoadPngBitmap(PicturePath(p, (which ^= 1) ? 'a' : 'b').c_str());
        benchmark::DoNotOptimize(b.get());
    }
}
BENCHMARK(BM_BareDecode_Anchor)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Find: a text only the last sprite's line holds, looked for from sprite 0 (the whole list
// read once), the sprite selected and the window painted; against selecting that sprite
// as a click does. And the bare search over every line for a text no line holds, three
// kinds of text (target: at most 10 ms a search).
void BM_FindLastSprite(benchmark::State& state) {
    Editor& e = FreshEditor(state);
    auto* bar = FindPart<FindBar>(e.tab, "findBar");
    bar->open();
    FindPart<QLineEdit>(bar, "findEdit")->setText(QStringLiteral("_%1.png").arg(kSprites - 1));
    for (auto _ : state) {
        state.PauseTiming();
        e.Select(10);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        emit bar->findNext();
        QCoreApplication::processEvents();
        if (e.tab->editedSpriteIndex() != kSprites - 1) state.SkipWithError("not found");
    }
    bar->close();
}
BENCHMARK(BM_FindLastSprite)->Unit(benchmark::kMillisecond);

void BM_SelectLastSprite_Anchor(benchmark::State& state) {
    Editor& e = FreshEditor(state);
    for (auto _ : state) {
        state.PauseTiming();
        e.Select(10);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        e.Select(kSprites - 1);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SelectLastSprite_Anchor)->Unit(benchmark::kMillisecond);

void BM_FindNothing(benchmark::State& state) {
    Editor& e = FreshEditor(state);
    const char* texts[] = {"jump", "9999,9999", "h\xC3\xA9ros"};
    const LineMatch match(QString::fromUtf8(texts[state.range(0)]));
    for (auto _ : state) {
        const int row = e.tab->spriteModel()->findLine(match, 0, true);
        if (row != -1) state.SkipWithError("found");
    }
    state.SetLabel(texts[state.range(0)]);
}
BENCHMARK(BM_FindNothing)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The preview on its own, 1920 x 1080, with the 4096 x 4096 sprite, dragged.
struct DragSetup {
    QWidget holder;
    SpritePreview* preview;
    QLineEdit x, y;
    Preferences preferences;
    explicit DragSetup(int zoom = 1) {
        MakePictures();
        preferences.setZoom(zoom);
        preview = new SpritePreview(&holder);
        preview->setPreferences(&preferences);
        preview->setAxisSource([this](int32_t* ax, int32_t* ay) {
            *ax = x.text().toInt();
            *ay = y.text().toInt();
        });
        QObject::connect(preview, &SpritePreview::axisDragged, [this](int32_t ax, int32_t ay) {
            x.setText(QString::number(ax));
            y.setText(QString::number(ay));
        });
        preview->resize(1920, 1080);
        holder.resize(1920, 1080);
        holder.show();
        preview->loadImage(PicturePath(kPictures[2], 'a'));
        WaitForPicture(preview);
        x.setText("2048");
        y.setText("2048");
        preview->layoutPreview();
        QCoreApplication::processEvents();
    }
};

// Drags the sprite of d across the preview, one frame a benchmark iteration: a move by
// `step` screen pixels at a time, then the paint.
void Drag(benchmark::State& state, DragSetup* d, int originX, int originY, int step) {
    SpritePreview* p = d->preview;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(960, 540), QPointF(960, 540),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(p, &press);
    int n = 0;
    for (auto _ : state) {
        const QPointF at(originX + step * (n % 200 / step), originY + step * (n % 100 / step));
        n += step;
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(p, &move);
        p->repaint();
    }
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(960, 540), QPointF(960, 540),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(p, &release);
}

void BM_DragFrame(benchmark::State& state) {
    static DragSetup* d = new DragSetup;
    Drag(state, d, 960, 540, 1);
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMillisecond);

// The same drag at zoom 16: every move one image pixel (16 screen pixels) further, the
// part of the sprite that shows drawn again. Target: at most 1.5x BM_FillAndCopy_Anchor, with
// fresh mappings and with the buffers from the heap (scripts/bench-ratios runs both).
void BM_DragFrameAtZoom16(benchmark::State& state) {
    static DragSetup* d = new DragSetup(16);
    Drag(state, d, 860, 490, 16);
}
BENCHMARK(BM_DragFrameAtZoom16)->Unit(benchmark::kMillisecond);

// One fill and one copy of a buffer of the preview's size.
void BM_FillAndCopy_Anchor(benchmark::State& state) {
    std::vector<uint32_t> a(1920 * 1080), b(1920 * 1080);
    uint32_t v = 0;
    for (auto _ : state) {
        std::fill(a.begin(), a.end(), ++v);
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_FillAndCopy_Anchor)->Unit(benchmark::kMillisecond);

// A project opened: the list reset and painted, sprite 0 shown.
void BM_FillAndPaintList(benchmark::State& state) {
    Editor& e = FreshEditor(state);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Velmora_Data> project = MakeProject();
        state.ResumeTiming();
        e.document.adoptProject(std::move(project), "");
        QCoreApplication::processEvents();
        FindPart<RecordListView>(e.tab, "spriteList")->repaint();
    }
}
BENCHMARK(BM_FillAndPaintList)->Unit(benchmark::kMillisecond)->Iterations(5);

// The sprite list reset as an Open resets it (every listener of the document's reset runs:
// the list, the fields, the preview of sprite 0, which is already decoded) and the list
// painted; against a bare QListView of the same size over a bare model that reads the same
// lines from the same store, reset, row 0 made current and painted.
void BM_ListResetAndPaint(benchmark::State& state) {
    Editor& e = FreshEditor(state);
    auto* list = FindPart<RecordListView>(e.tab, "spriteList");
    for (auto _ : state) {
        emit e.document.projectAboutToBeReplaced();
        emit e.document.projectReplaced(ProjectDocument::Replacement::Opened);
        WaitForPicture(e.window->preview());
        QCoreApplication::processEvents();
        list->repaint();
    }
}
BENCHMARK(BM_ListResetAndPaint)->Unit(benchmark::kMillisecond);

// "[group,image] file name" for each sprite of the store, and nothing else.
class BareSpriteLines : public QAbstractListModel {
public:
    explicit BareSpriteLines(const Velmora_Data& store) : store_(store) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : store_.GetSpriteCount();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return QVariant();
        SpriteRecord r;
        if (store_.GetSpriteFields(index.row(), &r) != 1) return QVariant();
        const std::string name = WholeName(store_, 0, index.row());
        const std::size_t slash = name.find_last_of('/');
        return QStringLiteral("[%1,%2] %3")
            .arg(r.group)
            .arg(r.image)
            .arg(
                QString::fromStdString(slash == std::string::npos ? name : name.substr(slash + 1)));
    }
    void Reset() {
        beginResetModel();
        endResetModel();
    }

private:
    const Velmora_Data& store_;
};

void BM_BareListViewReset_Anchor(benchmark::State& state) {
    Editor& e = FreshEditor(state);
    auto* ours = FindPart<RecordListView>(e.tab, "spriteList");
    BareSpriteLines lines(e.store);
    QListView list;
    list.setUniformItemSizes(true);
    list.setModel(&lines);
    list.resize(ours->size());
    list.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        lines.Reset();
        list.setCurrentIndex(lines.index(0));
        QCoreApplication::processEvents();
        list.repaint();
    }
}
BENCHMARK(BM_BareListViewReset_Anchor)->Unit(benchmark::kMillisecond);

// What a list of one widget item per line costs for the same lines.
void BM_ListWidgetItems_Reference(benchmark::State& state) {
    Editor& e = FreshEditor(state);
    QListWidget list;
    list.resize(200, 400);
    list.show();
    QStringList lines;
    for (int i = 0; i < kSprites; ++i) lines << e.tab->spriteModel()->line(i);
    for (auto _ : state) {
        list.clear();
        list.addItems(lines);
        list.setCurrentRow(0);
        list.repaint();
    }
}
BENCHMARK(BM_ListWidgetItems_Reference)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AddSpriteAt65000(benchmark::State& state) {
    Editor& e = FreshEditor(state);
    // 65,000 sprites: the store still has room to add.
    while (e.store.GetSpriteCount() > 65000) {
        e.Select(e.store.GetSpriteCount() - 1);
        e.tab->runListButton(SffTab::ListButton::Delete);
    }
    e.Select(e.store.GetSpriteCount() - 1);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        e.tab->addSpriteFromFields();
        QCoreApplication::processEvents();  // the repaint the user waits for
        state.PauseTiming();
        e.tab->runListButton(SffTab::ListButton::Delete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddSpriteAt65000)->Unit(benchmark::kMillisecond);

const std::string kListFolder = kFolder + "/many/";

void MakeManyFiles() {
    if (std::filesystem::exists(kListFolder + "sprite_09999.png")) return;
    std::filesystem::create_directories(kListFolder);
    for (int i = 0; i < 10000; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s_%05d.%s", i % 2 ? "sprite" : "Sprite", i,
                      i % 10 == 0 ? "txt" : "png");
        std::FILE* f = std::fopen((kListFolder + name).c_str(), "w");
        if (f) std::fclose(f);
    }
}

void BM_PngList10000(benchmark::State& state) {
    Editor& e = FreshEditor(state);
    MakeManyFiles();
    for (auto _ : state) {
        e.tab->fillPngFileList(kListFolder);
        QCoreApplication::processEvents();
        FindPart<QListView>(e.tab, "pngList")->repaint();
    }
}
BENCHMARK(BM_PngList10000)->Unit(benchmark::kMillisecond);

// The bare listing of the same folder: every name read, none kept apart or sorted.
void BM_BareListing_Anchor(benchmark::State& state) {
    MakeManyFiles();
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* d = ::opendir(kListFolder.c_str());
        while (const dirent* entry = ::readdir(d)) names.emplace_back(entry->d_name);
        ::closedir(d);
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_BareListing_Anchor)->Unit(benchmark::kMillisecond);

// A project of 65,530 sprites and 1,000 palettes, opened in the window and painted.
const std::string kProjectFile = kFolder + "/big.velmp";

void MakeBigProject() {
    if (std::filesystem::exists(kProjectFile)) return;
    MakePictures();
    Velmora_Data d;
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    r.removeLast = 223;
    for (int i = 0; i < kSprites; ++i)
        d.AddSprite(&r, (i == 0 ? PicturePath(kPictures[1], 'a') : BenchSpriteName(i)).c_str());
    PaletteRecord p;
    std::memset(&p, 0, sizeof p);
    p.lastColor = 255;
    for (int i = 0; i < 1000; ++i)
        d.AddPalette(
            &p, ("/home/artist/projects/fighters/hero/pal/p" + std::to_string(i) + ".act").c_str());
    d.WriteProject(kProjectFile.c_str());
}

void BM_OpenProject(benchmark::State& state) {
    MakeBigProject();
    Editor& e = FreshEditor(state);
    e.prompts.file = QString::fromStdString(kProjectFile);
    for (auto _ : state) {
        e.window->commands().openProject();
        QCoreApplication::processEvents();
        e.window->repaint();
    }
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

void BM_ReadProjectAlone_Anchor(benchmark::State& state) {
    MakeBigProject();
    Velmora_Data d;
    for (auto _ : state) d.ReadProject(kProjectFile.c_str());
}
BENCHMARK(BM_ReadProjectAlone_Anchor)->Unit(benchmark::kMillisecond);

void BM_NewAfterOpen(benchmark::State& state) {
    MakeBigProject();
    Editor& e = FreshEditor(state);
    e.prompts.file = QString::fromStdString(kProjectFile);
    for (auto _ : state) {
        state.PauseTiming();
        e.window->commands().openProject();
        e.window->repaint();
        state.ResumeTiming();
        e.window->commands().newProject();
        e.window->repaint();
    }
}
BENCHMARK(BM_NewAfterOpen)->Unit(benchmark::kMillisecond);

// Holding Down over 30 sprites of 4096 x 4096 (30 names of one file, each decoded as a file
// of its own), a key every 33 ms as a held key repeats, in a window of its own with the SFF
// tab in front: the longest time the event loop went unanswered (a 1 ms timer's longest
// gap), until the last sprite is shown. range(0) 1: decodes on the loader's thread; 0: every
// decode on the window's thread, as before (the anchor).
void BM_HoldDownOverLargeSprites(benchmark::State& state) {
    MakePictures();
    constexpr int kHeld = 30;
    auto project = std::make_unique<Velmora_Data>();
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    r.removeLast = 223;
    for (int i = 0; i < kHeld; ++i) {
        const std::string link = kFolder + "/held" + std::to_string(i) + ".png";
        std::filesystem::remove(link);
        std::filesystem::create_symlink(PicturePath(kPictures[2], 'a'), link);
        r.image = static_cast<int16_t>(i);
        project->AddSprite(&r, link.c_str());
    }
    Editor e;  // a window of its own
    e.BringTabToFront();
    ProjectDocument& document = e.document;
    MainWindow& window = *e.window;
    if (state.range(0) == 0) window.preview()->setInlineDecodePixels(INT64_MAX);
    auto* list = FindPart<RecordListView>(window.sffTab(), "spriteList");
    double longest = 0;
    for (auto _ : state) {
        document.adoptProject(std::make_unique<Velmora_Data>(), "");
        document.adoptProject(std::move(project), "");
        WaitForPicture(window.preview());
        QCoreApplication::processEvents();
        list->setFocus();
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, double(now - last) / 1e6);
            last = now;
        });
        int pressed = 0;
        QTimer key;
        key.setTimerType(Qt::PreciseTimer);
        key.setInterval(33);
        QObject::connect(&key, &QTimer::timeout, [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(list, &press);
            QApplication::sendEvent(list, &release);
            if (++pressed == kHeld - 1) key.stop();
        });
        last = clock.nsecsElapsed();
        tick.start();
        key.start();
        while (pressed < kHeld - 1 || window.preview()->decoding() || !window.preview()->sprite())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        tick.stop();
        if (window.sffTab()->editedSpriteIndex() != kHeld - 1)
            state.SkipWithError("the last sprite is not the one shown");
    }
    state.counters["longest_gap_ms"] = longest;
}
BENCHMARK(BM_HoldDownOverLargeSprites)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Another program saves the shown sprite's file by writing a new file and renaming it over
// the old one: the time from the rename to the preview painted with the new picture, in a
// window of its own with the SFF tab in front; the a and b copies of one size in turn.
// Against BM_BareDecode_Anchor of the same size (target: 2 decodes + 50 ms).
void BM_ReloadAfterRename(benchmark::State& state) {
    MakePictures();
    const Picture& picture = kPictures[state.range(0)];
    const std::string shown = kFolder + "/followed.png";
    const std::string saving = kFolder + "/followed.png.saving";
    std::filesystem::copy_file(PicturePath(picture, 'a'), shown,
                               std::filesystem::copy_options::overwrite_existing);
    auto project = std::make_unique<Velmora_Data>();
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    r.removeLast = 223;
    project->AddSprite(&r, shown.c_str());
    Editor e;  // a window of its own
    e.BringTabToFront();
    e.document.adoptProject(std::move(project), "");
    SpritePreview* preview = e.window->preview();
    WaitForPicture(preview);
    QCoreApplication::processEvents();
    bool reloaded = false;
    QObject::connect(preview, &SpritePreview::followedFileReloaded, [&] { reloaded = true; });
    int which = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(PicturePath(picture, (which ^= 1) ? 'b' : 'a'), saving,
                                   std::filesystem::copy_options::overwrite_existing);
        reloaded = false;
        state.ResumeTiming();
        std::filesystem::rename(saving, shown);
        while (!reloaded) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        preview->repaint();  // the paint the update asked for, done now
    }
}
BENCHMARK(BM_ReloadAfterRename)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

int PeakPreview() {
    MakePictures();
    {
        // A first window and a small decode: the style, the fonts, the libraries' code and
        // the window system's painting surface are not the preview's.
        QWidget warm;
        warm.resize(1920, 1080);
        warm.show();
        warm.repaint();
        LoadPngBitmap(PicturePath(kPictures[0], 'a').c_str());
    }
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    {
        DragSetup d;
        getrusage(RUSAGE_SELF, &after);
        const double bitmap = double(d.preview->sprite()->sizeBytes());
        const double buffer = 1920.0 * 1080 * 4;
        const double grown = static_cast<double>(after.ru_maxrss - before.ru_maxrss) * 1024.0;
        std::printf("bitmap %.0f + preview buffer %.0f bytes; peak grew by %.0f: %.4fx\n", bitmap,
                    buffer, grown, grown / (bitmap + buffer));
    }
    return 0;
}

// The 9,000 PNG files of the listing folder dragged from a file manager (ten moves over
// the list) and dropped on the sprite list of an empty project, up to the list painted
// (target: at most 1 s); and the undo of that one step (target: at most 0.2 s).
std::vector<std::string> ManyPngFiles() {
    MakeManyFiles();
    std::vector<std::string> paths;
    for (int i = 0; i < 10000; ++i) {
        if (i % 10 == 0) continue;
        char name[64];
        std::snprintf(name, sizeof name, "%s_%05d.png", i % 2 ? "sprite" : "Sprite", i);
        paths.push_back(kListFolder + name);
    }
    return paths;
}

std::unique_ptr<QMimeData> FileUrls(const std::vector<std::string>& paths) {
    QList<QUrl> urls;
    for (const std::string& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

void DropOnSpriteList(Editor& e, const QMimeData& data) {
    QWidget* target = FindPart<RecordListView>(e.tab, "spriteList")->viewport();
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    for (int k = 0; k < 10; ++k) {
        QDragMoveEvent move(at + QPoint(k, k), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();  // the add, queued after the drop's answer
    QCoreApplication::processEvents();  // the list's layout and repaint
}

void BM_Drop9000PngFiles(benchmark::State& state) {
    Editor& e = FreshEditor(state);
    const auto data = FileUrls(ManyPngFiles());
    for (auto _ : state) {
        state.PauseTiming();
        e.document.emptyProject();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        DropOnSpriteList(e, *data);
        if (e.store.GetSpriteCount() != 9000) state.SkipWithError("the drop was not taken");
    }
}
BENCHMARK(BM_Drop9000PngFiles)->Unit(benchmark::kMillisecond);

void BM_UndoDrop9000PngFiles(benchmark::State& state) {
    Editor& e = FreshEditor(state);
    const auto data = FileUrls(ManyPngFiles());
    for (auto _ : state) {
        state.PauseTiming();
        e.document.emptyProject();
        DropOnSpriteList(e, *data);
        state.ResumeTiming();
        e.document.undo();
        QCoreApplication::processEvents();
        if (e.store.GetSpriteCount() != 0) state.SkipWithError("the undo left sprites");
    }
}
BENCHMARK(BM_UndoDrop9000PngFiles)->Unit(benchmark::kMillisecond);

// A typed text of 32,767 characters cut to a name's 255 bytes, against encoding it once.
void BM_CutLongText(benchmark::State& state) {
    const QString text(32767, QChar(0xE9));
    for (auto _ : state) benchmark::DoNotOptimize(ToBytes(text, 255).size());
}
BENCHMARK(BM_CutLongText)->Unit(benchmark::kMicrosecond);

void BM_EncodeLongText_Anchor(benchmark::State& state) {
    const QString text(32767, QChar(0xE9));
    for (auto _ : state) benchmark::DoNotOptimize(text.toLocal8Bit().size());
}
BENCHMARK(BM_EncodeLongText_Anchor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--peak") == 0) return PeakPreview();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
