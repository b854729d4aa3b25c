// The AIR preview while an action plays, offscreen:
//   BM_PaintTick           one tick's paint of the preview, 1280 x 720: a 1280 x 720 sprite at
//                          4 x with onion skin (2 elements each way) and 5 boxes
//   BM_PaintTick_Anchor    the same pixels painted by one plain QPainter::drawImage of the
//                          sprite at 4 x; target: BM_PaintTick at most 1.5 x this
//   BM_Play10Seconds       the window playing an action of 1024 x 1024 sprites for 10 s at the
//                          real speed: counters "dropped" (ticks the preview passed over, 0
//                          wanted), "ticks" (600 wanted) and "reads" (pictures read from their
//                          files: once each, 8)

#include <benchmark/benchmark.h>

#include "offscreen_main.h"
#include "silent_prompts.h"

#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>
#include <QWidget>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "imaging/png_writer.h"
#include "ui/air/air_player.h"
#include "ui/air/air_tab.h"
#include "ui/air/animation_sprites.h"
#include "ui/air/frame_view.h"
#include "ui/document/air_document.h"
#include "ui/document/project_document.h"
#include "ui/window/main_window.h"

namespace {

constexpr QSize kView(1280, 720);

QImage Sprite(uint32_t seed) {
    QImage image(1280, 720, QImage::Format_ARGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t v = random();
            row[x] = (v & 7) == 0 ? 0u : (v | 0xFF000000u);  // an eighth clear (colour 0)
        }
    }
    return image;
}

void BM_PaintTick(benchmark::State& state) {
    FrameView view;
    view.resize(kView);
    view.setZoom(4);
    view.show();
    FrameView::Frame frame;
    frame.shown = true;
    frame.sprite = Sprite(1);
    frame.axisX = 640;
    frame.axisY = 700;
    for (int d = 1; d <= 2; ++d)
        for (int side : {-1, 1})
            frame.ghosts.push_back({Sprite(static_cast<uint32_t>(10 * d + side)),
                                    QPoint(-640 + side * 6 * d, -700), false, false, d,
                                    50 - d * 15});
    for (int b = 0; b < 5; ++b)
        frame.boxes.push_back({1 + b % 2,
                               QRect(QPoint(-60 + 10 * b, -150 + 20 * b), QPoint(40 + b, -b)), 0, b,
                               false});
    frame.chosenBox = 2;
    frame.caption = QStringLiteral("Action 0 · element 1/5 · tick 1/4 · 1 of 20");
    view.setFrame(frame);
    QApplication::processEvents();
    for (auto _ : state) view.repaint();
    state.counters["pixels"] = kView.width() * kView.height();
}
BENCHMARK(BM_PaintTick)->MinWarmUpTime(0.3)->Unit(benchmark::kMillisecond);

// One drawImage of the sprite at 4 x, clipped to the same widget; the picture made ready for
// drawing once (premultiplied), as a plain view would keep it.
class PlainView : public QWidget {
public:
    PlainView() : sprite_(Sprite(1).convertToFormat(QImage::Format_ARGB32_Premultiplied)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.translate(width() / 2, height() * 2 / 3);
        p.scale(4, 4);
        p.drawImage(QPoint(-640, -700), sprite_);
    }

private:
    QImage sprite_;
};

void BM_PaintTick_Anchor(benchmark::State& state) {
    PlainView view;
    view.resize(kView);
    view.show();
    QApplication::processEvents();
    for (auto _ : state) view.repaint();
    state.counters["pixels"] = kView.width() * kView.height();
}
BENCHMARK(BM_PaintTick_Anchor)->MinWarmUpTime(0.3)->Unit(benchmark::kMillisecond);

// The window with a project of eight 1024 x 1024 sprites and an action that shows each for 4
// ticks, looping; played 10 s.
void BM_Play10Seconds(benchmark::State& state) {
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("velmora-play-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(folder);
    ProjectDocument document;
    SilentPrompts prompts;
    MainWindow window(document, prompts);
    window.resize(1280, 900);
    window.show();
    std::string air = "[Begin Action 0]\n";
    for (int i = 0; i < 8; ++i) {
        const std::string png = folder + "/s" + std::to_string(i) + ".png";
        WriteSolidRgbPng(png, 1024, 1024, static_cast<uint8_t>(30 * i), 90, 160);
        SpriteRecord r;
        std::memset(&r, 0, sizeof r);
        r.image = static_cast<int16_t>(i);
        r.axisX = 512;
        r.axisY = 1000;
        r.removeFirst = r.removeLast = 255;
        document.addSprite(r, png);
        air += "0," + std::to_string(i) + ", 0,0, 4\n";
    }
    std::string reason;
    const std::string airPath = folder + "/play.air";
    {
        FILE* f = std::fopen(airPath.c_str(), "wb");
        std::fwrite(air.data(), 1, air.size(), f);
        std::fclose(f);
    }
    window.airDocument().openFile(airPath, &reason);
    auto* tabs = window.findChild<QTabWidget*>();
    tabs->setCurrentWidget(window.airTab());
    QApplication::processEvents();
    AirPlayer* player = window.player();
    const int readBefore = 0;
    for (auto _ : state) {
        player->playPause();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        player->playPause();
    }
    state.counters["dropped"] = static_cast<double>(player->droppedTicks());
    state.counters["ticks"] = static_cast<double>(player->clock().tick());
    const AnimationSprites* sprites = window.findChild<AnimationSprites*>();
    state.counters["reads"] = sprites ? sprites->picturesRead() - readBefore : -1;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Play10Seconds)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
