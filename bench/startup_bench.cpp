// A fresh start of the window, a new process every run, against a bare Qt 6 QMainWindow of
// the same size in a process of the same program (the same libraries loaded): the time from
// the fork to the end of the first paint of the window, and the resident memory after half a
// second of idling once painted. The window is built as the window program builds it. A
// second anchor draws the same frame (menu titles, tab titles, splitter) without content:
// the bare window draws no text and so never loads a font.
//
//   startup_bench [benchmark flags]
// Without a display the offscreen platform is used.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "ui/document/project_document.h"
#include "ui/window/application_identity.h"
#include "ui/window/main_window.h"
#include "ui/window/output_dialog.h"
#include "ui/window/qt_prompts.h"

namespace {

const char* const kFolder = "/tmp/velmora-startup-bench";
std::string gSelf;

long long NowNs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Sends the moment the window's first paint is over, then its resident memory after half a
// second of idling, to the parent on fd 3, and ends the program.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // After the paint event and the flush of the window's backing store.
            QTimer::singleShot(0, this, [] {
                const long long painted = NowNs();
                QTimer::singleShot(500, [painted] {
                    const std::string report =
                        std::to_string(painted) + " " + std::to_string(ResidentKiB()) + "\n";
                    (void)!::write(3, report.data(), report.size());
                    std::_Exit(0);
                });
            });
        }
        return false;
    }

private:
    bool seen_ = false;
};

int RunWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    SetApplicationIdentity(app);
    ProjectDocument document;
    QtPrompts prompts;
    MainWindow mainWindow(document, prompts);
    prompts.SetParent(&mainWindow);
    FirstPaint watch(&mainWindow);
    mainWindow.show();
    OutputDialog outputDialog(prompts, &mainWindow);
    mainWindow.setOutputDialog(&outputDialog);
    return app.exec();
}

int RunBare(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(696, 480);
    FirstPaint watch(&window);
    window.show();
    return app.exec();
}

// The same frame with no content: the menu bar's titles, the five tab titles over empty
// pages and the splitter with an empty scroll area, so that the fonts are loaded and text is
// drawn as in the window.
int RunBareWithFrame(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    for (const char* title : {"&File", "&Edit", "Help"})
        window.menuBar()->addMenu(QString::fromLatin1(title));
    auto* splitter = new QSplitter(Qt::Horizontal, &window);
    auto* tabs = new QTabWidget(splitter);
    for (const char* title : {"Project", "SFF", "Palette", "AIR", "[ Options ]"})
        tabs->addTab(new QWidget, QString::fromLatin1(title));
    splitter->addWidget(tabs);
    splitter->addWidget(new QScrollArea(splitter));
    window.setCentralWidget(splitter);
    window.resize(696, 480);
    FirstPaint watch(&window);
    window.show();
    return app.exec();
}

struct Start {
    double ms = 0;
    long idleKiB = 0;
    bool ok = false;
};

Start StartChild(const char* mode) {
    int report[2];
    Start start;
    if (::pipe(report) != 0) return start;
    const long long begun = NowNs();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(report[1], 3);
        if (::chdir(kFolder) != 0) _exit(126);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::execl(gSelf.c_str(), gSelf.c_str(), mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(report[1]);
    char buffer[128] = {};
    std::size_t got = 0;
    ssize_t n;
    while (got + 1 < sizeof buffer &&
           (n = ::read(report[0], buffer + got, sizeof buffer - 1 - got)) > 0)
        got += static_cast<std::size_t>(n);
    ::close(report[0]);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    long long painted = 0;
    if (std::sscanf(buffer, "%lld %ld", &painted, &start.idleKiB) != 2) return start;
    start.ms = static_cast<double>(painted - begun) / 1e6;
    start.ok = true;
    return start;
}

void RunStarts(benchmark::State& state, const char* mode) {
    long idle = 0;
    for (auto _ : state) {
        const Start s = StartChild(mode);
        if (!s.ok) {
            state.SkipWithError("the child did not report its first paint");
            return;
        }
        state.SetIterationTime(s.ms / 1000.0);
        idle = s.idleKiB;
    }
    state.counters["idle_kib"] = static_cast<double>(idle);
}

void BM_StartWindow(benchmark::State& state) { RunStarts(state, "--child-window"); }
BENCHMARK(BM_StartWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartBareMainWindow_Anchor(benchmark::State& state) { RunStarts(state, "--child-bare"); }
BENCHMARK(BM_StartBareMainWindow_Anchor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_StartBareMainWindowWithFrame_Anchor(benchmark::State& state) {
    RunStarts(state, "--child-bare-frame");
}
BENCHMARK(BM_StartBareMainWindowWithFrame_Anchor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--child-window") == 0) return RunWindow(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--child-bare") == 0) return RunBare(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--child-bare-frame") == 0)
        return RunBareWithFrame(argc, argv);
    gSelf = std::filesystem::canonical("/proc/self/exe").string();
    std::filesystem::create_directories(kFolder);
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
