// Preferences kept in "Velmora.ini" beside where the program was started: read when the
// window is first shown, written when it is allowed to close. The splash runs meanwhile.

#include <QByteArray>
#include <QCoreApplication>
#include <QLineEdit>
#include <chrono>
#include <thread>

#include "model/velmora_data.h"
#include "platform/profile_file.h"
#include "platform/utf8_cut.h"
#include "ui/document/project_document.h"
#include "ui/options/options_tab.h"
#include "ui/options/project_tab.h"
#include "ui/widgets/field_bytes.h"
#include "ui/widgets/radio_group.h"
#include "ui/window/main_window.h"
#include "ui/window/prompts.h"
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

std::string MainWindow::settingsPath() const { return startupFolder_ + "/Velmora.ini"; }

void MainWindow::loadSettingsAndSplash() {
    const auto start = std::chrono::steady_clock::now();
    const std::string path = settingsPath();
    optionsTab_->setShowSplash(ProfileReadInt(path, "Option", "ShowSplash", 0) != 0);
    if (optionsTab_->showSplash()) {
        splash_ = std::make_unique<SplashScreen>();
        splash_->show();
        splash_->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    const int savedHeight = ProfileReadInt(path, "Position", "Height", 480);
    const int savedWidth = ProfileReadInt(path, "Position", "Width", 696);
    resize(fitToScreen(QSize(savedWidth, savedHeight)));
    optionsTab_->afterAddSpriteGroup->setItemIndex(
        FitItemIndex(ProfileReadInt(path, "Option", "AfterClickAddSprite", 0)));
    optionsTab_->pngListDoubleClickGroup->setItemIndex(
        FitItemIndex(ProfileReadInt(path, "Option", "SprPngListDblClick", 0)));
    SetFieldBytes(optionsTab_->commonFolderEdit, ReadText(path, "Path", "CommonFolder"));
    SetFieldBytes(optionsTab_->toolPathEdit, ReadText(path, "Path", "Sprmake2"));
    optionsTab_->setEighthAxisOrigin(ProfileReadInt(path, "Option", "Disp1/8Axis", 0) != 0);
    projectTab_->commitToHeader();
    if (optionsTab_->showSplash()) {
        // The whole thread waits: the splash stays up at least this long.
        while (std::chrono::steady_clock::now() - start <= kSplashAtLeast)
            std::this_thread::sleep_for(kSplashPoll);
        splashMayClose = true;
    }
}

bool MainWindow::confirmClose() {
    const Velmora_Data& store = document_.store();
    if (store.GetSpriteCount() > 0 || store.GetPaletteCount() > 0) {
        switch (prompts_.Question(QStringLiteral("Save Project?"))) {
            case Prompts::Answer::Cancel:
                return false;
            case Prompts::Answer::Yes:
                if (saveCurrentProject(false) == 0) return false;
                break;
            case Prompts::Answer::No:
                break;
        }
    }
    storeSettings();
    return true;
}

void MainWindow::storeSettings() {
    // A settings file that cannot be written is no reason to keep the program open.
    ProfileWriteStrings(settingsPath(),
                        {
                            {"Position", "Height", std::to_string(height())},
                            {"Position", "Width", std::to_string(width())},
                            {"Option", "AfterClickAddSprite",
                             std::to_string(optionsTab_->afterAddSpriteGroup->itemIndex())},
                            {"Option", "SprPngListDblClick",
                             std::to_string(optionsTab_->pngListDoubleClickGroup->itemIndex())},
                            {"Path", "CommonFolder", FieldBytes(optionsTab_->commonFolderEdit)},
                            {"Path", "Sprmake2", FieldBytes(optionsTab_->toolPathEdit)},
                            {"Option", "ShowSplash", optionsTab_->showSplash() ? "1" : "0"},
                            {"Option", "Disp1/8Axis", optionsTab_->eighthAxisOrigin() ? "1" : "0"},
                        });
}
