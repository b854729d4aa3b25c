#include "ui/window/window_settings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <chrono>
#include <thread>

#include "model/project_layout.h"
#include "platform/profile_file.h"
#include "platform/utf8_cut.h"
#include "ui/options/options_tab.h"
#include "ui/options/project_tab.h"
#include "ui/window/splash_screen.h"

namespace {

constexpr auto kSplashAtLeast = std::chrono::milliseconds(1500);
constexpr auto kSplashPoll = std::chrono::milliseconds(50);

// Item indices above 1 select the last item; below -1 count as -1 (no item).
int FitItemIndex(int value) { return value > 1 ? 1 : value < -1 ? -1 : value; }

// A text setting: at most 255 bytes, cut before a character that would not fit whole.
std::string ReadText(const std::string& path, const char* section, const char* key) {
    std::string value = ProfileReadString(path, section, key, "");
    value.resize(Utf8CutLength(value, kMaxNameLength));
    return value;
}

}  // namespace

WindowSettings::WindowSettings(QMainWindow& window, ProjectTab& projectTab, OptionsTab& optionsTab,
                               std::string startupFolder)
    : QObject(&window),
      window_(window),
      projectTab_(projectTab),
      optionsTab_(optionsTab),
      startupFolder_(std::move(startupFolder)) {}

WindowSettings::~WindowSettings() = default;

void WindowSettings::load() {
    const auto start = std::chrono::steady_clock::now();
    const std::string file = path();
    optionsTab_.setShowSplash(ProfileReadInt(file, "Option", "ShowSplash", 0) != 0);
    if (optionsTab_.showSplash()) {
        splash_ = std::make_unique<SplashScreen>();
        connect(this, &WindowSettings::startUpWaitOver, splash_.get(), &SplashScreen::allowToClose);
        splash_->show();
        splash_->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    const int savedHeight = ProfileReadInt(file, "Position", "Height", 480);
    const int savedWidth = ProfileReadInt(file, "Position", "Width", 696);
    window_.resize(fitToScreen(QSize(savedWidth, savedHeight)));
    optionsTab_.setAfterAddSpriteChoice(
        FitItemIndex(ProfileReadInt(file, "Option", "AfterClickAddSprite", 0)));
    optionsTab_.setPngListDoubleClickChoice(
        FitItemIndex(ProfileReadInt(file, "Option", "SprPngListDblClick", 0)));
    optionsTab_.setCommonFolder(ReadText(file, "Path", "CommonFolder"));
    optionsTab_.setToolPath(ReadText(file, "Path", "Sprmake2"));
    optionsTab_.setEighthAxisOrigin(ProfileReadInt(file, "Option", "Disp1/8Axis", 0) != 0);
    projectTab_.commitToHeader();
    if (optionsTab_.showSplash()) {
        // The whole thread waits: the splash stays up at least this long.
        while (std::chrono::steady_clock::now() - start <= kSplashAtLeast)
            std::this_thread::sleep_for(kSplashPoll);
        emit startUpWaitOver();
    }
}

void WindowSettings::store() {
    ProfileWriteStrings(
        path(),
        {
            {"Position", "Height", std::to_string(window_.height())},
            {"Position", "Width", std::to_string(window_.width())},
            {"Option", "AfterClickAddSprite", std::to_string(optionsTab_.afterAddSpriteChoice())},
            {"Option", "SprPngListDblClick",
             std::to_string(optionsTab_.pngListDoubleClickChoice())},
            {"Path", "CommonFolder", optionsTab_.commonFolder()},
            {"Path", "Sprmake2", optionsTab_.toolPath()},
            {"Option", "ShowSplash", optionsTab_.showSplash() ? "1" : "0"},
            {"Option", "Disp1/8Axis", optionsTab_.eighthAxisOrigin() ? "1" : "0"},
        });
}

QSize WindowSettings::fitToScreen(QSize wanted) const {
    QSize largest(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The outer size fits the screen: the frame takes its share.
        const QSize frame = window_.frameGeometry().size() - window_.size();
        largest = screen->availableGeometry().size() - frame;
    }
    const QSize smallest = window_.minimumSizeHint().expandedTo(window_.minimumSize());
    return wanted.boundedTo(largest).expandedTo(smallest);
}
