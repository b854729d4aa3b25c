#include "ui/window/window_settings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <chrono>
#include <cstdio>
#include <thread>

#include "model/project_layout.h"
#include "platform/profile_file.h"
#include "platform/utf8_cut.h"
#include "ui/options/options_tab.h"
#include "ui/options/project_tab.h"
#include "ui/settings/preferences.h"
#include "ui/widgets/text_codec.h"
#include "ui/window/air_commands.h"
#include "ui/window/recent_projects.h"
#include "ui/window/splash_screen.h"

namespace {

// The axis workbench's section.
constexpr const char* kWorkbench = "Workbench";

constexpr auto kSplashAtLeast = std::chrono::milliseconds(1500);
constexpr auto kSplashPoll = std::chrono::milliseconds(50);

// Item indices above 1 select the last item; below -1 count as -1 (no item).
int FitItemIndex(int value) { return value > 1 ? 1 : value < -1 ? -1 : value; }

// A text setting: at most 255 bytes, cut before a character that would not fit whole.
std::string ReadText(const ProfileFile& file, const char* section, const char* key) {
    std::string value = file.ReadString(section, key, "");
    value.resize(Utf8CutLength(value, kMaxNameLength));
    return value;
}

// A settings file that is no settings file is said so on standard error; the program goes
// on with its defaults and leaves the file alone.
void WarnRefused(const std::string& path, const char* when) {
    std::fprintf(stderr, "velmora: %s is not a regular settings file of at most 1 MiB; %s\n",
                 path.c_str(), when);
}

}  // namespace

WindowSettings::WindowSettings(QMainWindow& window, ProjectTab& projectTab,
                               Preferences& preferences, RecentProjects& recent,
                               std::string startupFolder)
    : QObject(&window),
      window_(window),
      projectTab_(projectTab),
      preferences_(preferences),
      recent_(recent),
      startupFolder_(std::move(startupFolder)) {}

WindowSettings::~WindowSettings() = default;

void WindowSettings::load() {
    const auto start = std::chrono::steady_clock::now();
    const ProfileFile file(path());
    if (file.state() == ProfileFile::State::Refused)
        WarnRefused(path(), "the defaults are used and it is left as it is");
    preferences_.setShowSplash(file.ReadInt("Option", "ShowSplash", 0) != 0);
    if (preferences_.showSplash()) {
        splash_ = std::make_unique<SplashScreen>();
        connect(this, &WindowSettings::startUpWaitOver, splash_.get(), &SplashScreen::allowToClose);
        splash_->show();
        splash_->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Without a saved size the window keeps its own default: 696 x 480, or wider where its
    // tabs need it.
    const int savedHeight = file.ReadInt("Position", "Height", window_.height());
    const int savedWidth = file.ReadInt("Position", "Width", window_.width());
    window_.resize(fitToScreen(QSize(savedWidth, savedHeight)));
    preferences_.setAfterAddSpriteChoice(
        FitItemIndex(file.ReadInt("Option", "AfterClickAddSprite", 0)));
    preferences_.setPngListDoubleClickChoice(
        FitItemIndex(file.ReadInt("Option", "SprPngListDblClick", 0)));
    preferences_.setCommonFolder(ReadText(file, "Path", "CommonFolder"));
    // No tool path at all: the maker that comes with the editor. A key that is there, empty
    // or not, is kept as it is. (A value is one line: it never holds a line feed.)
    if (file.ReadString("Path", "Sprmake2", "\n") == "\n") {
        if (!bundledSet_)
            bundledMaker_ =
                ToStdBytes(OptionsTab::spriteMakerFor(QCoreApplication::applicationDirPath()));
        preferences_.setToolPath(bundledMaker_);
    } else {
        preferences_.setToolPath(ReadText(file, "Path", "Sprmake2"));
    }
    preferences_.setEighthAxisOrigin(file.ReadInt("Option", "Disp1/8Axis", 0) != 0);
    // The workbench's own section; a zoom that is no step stays at 1.
    preferences_.setZoom(file.ReadInt(kWorkbench, "Zoom", 1));
    preferences_.setNudgeByKeys(file.ReadInt(kWorkbench, "NudgeByKeys", 0) != 0);
    recent_.load(file);
    if (air_) air_->load(file);
    projectTab_.commitToHeader();
    if (preferences_.showSplash()) {
        // The whole thread waits: the splash stays up at least this long.
        while (std::chrono::steady_clock::now() - start <= kSplashAtLeast)
            std::this_thread::sleep_for(kSplashPoll);
        emit startUpWaitOver();
    }
}

void WindowSettings::store() {
    // Read once more: the file may have changed since the start; every line not ours stays.
    ProfileFile file(path());
    if (file.state() == ProfileFile::State::Refused) {
        WarnRefused(path(), "it is left as it is");
        return;
    }
    std::vector<ProfileEntry> entries{
        {"Position", "Height", std::to_string(window_.height())},
        {"Position", "Width", std::to_string(window_.width())},
        {"Option", "AfterClickAddSprite", std::to_string(preferences_.afterAddSpriteChoice())},
        {"Option", "SprPngListDblClick", std::to_string(preferences_.pngListDoubleClickChoice())},
        {"Path", "CommonFolder", preferences_.commonFolder()},
        {"Path", "Sprmake2", preferences_.toolPath()},
        {"Option", "ShowSplash", preferences_.showSplash() ? "1" : "0"},
        {"Option", "Disp1/8Axis", preferences_.eighthAxisOrigin() ? "1" : "0"},
    };
    // The recent projects after the eight keys, in a section of their own.
    for (ProfileEntry& e : recent_.entriesFor(file)) entries.push_back(std::move(e));
    if (air_)
        for (ProfileEntry& e : air_->entriesFor(file)) entries.push_back(std::move(e));
    // The workbench's keys once it has been used: a file from before it gains no lines.
    const bool zoomKept = file.ReadInt(kWorkbench, "Zoom", 0) != 0;
    if (preferences_.zoom() != 1 || zoomKept)
        entries.push_back({kWorkbench, "Zoom", std::to_string(preferences_.zoom())});
    const bool nudgeKept = file.ReadInt(kWorkbench, "NudgeByKeys", -1) != -1;
    if (preferences_.nudgeByKeys() || nudgeKept)
        entries.push_back({kWorkbench, "NudgeByKeys", preferences_.nudgeByKeys() ? "1" : "0"});
    file.WriteStrings(entries);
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
