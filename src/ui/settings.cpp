// Preferences kept in "Velmora.ini" beside where the program was started: read when the
// window is first shown, written when it is allowed to close. The splash runs meanwhile.

#include <QByteArray>
#include <QCoreApplication>
#include <QLineEdit>
#include <chrono>
#include <thread>

#include "model/velmora_data.h"
#include "platform/profile_file.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "ui/options_tab.h"
#include "ui/project_tab.h"
#include "ui/prompts.h"
#include "ui/radio_group.h"
#include "ui/text_codec.h"

namespace {

constexpr auto kSplashAtLeast = std::chrono::milliseconds(1500);
constexpr auto kSplashPoll = std::chrono::milliseconds(50);

// Item indices above 1 select the last item; below -1 count as -1 (no item).
int FitItemIndex(int value) { return value > 1 ? 1 : value < -1 ? -1 : value; }

// The limit is applied to the bytes, before decoding, so it does not count characters.
QString ReadText(const std::string& path, const char* section, const char* key) {
    std::string value = ProfileReadString(path, section, key, "");
    if (value.size() > kMaxNameLength) value.resize(kMaxNameLength);
    return FromBytes(value);
}

}  // namespace

std::string TForm1::SettingsPath() const { return ToStdBytes(startupFolder_) + "/Velmora.ini"; }

void TForm1::FormShow() {
    // Taken before any setting is read, so that the time spent loading counts towards the splash's
    // minimum.
    const auto start = std::chrono::steady_clock::now();
    const std::string path = SettingsPath();
    // Read ahead of the other settings, so that the splash is already up while they load.
    optionsTab_->SetShowSplash(ProfileReadInt(path, "Option", "ShowSplash", 0) != 0);
    if (optionsTab_->ShowSplash()) {
        splash_ = std::make_unique<TForm3>();
        splash_->show();
        // Control does not return to the event loop before this method ends, so the splash is
        // painted at once and pending events are handled here. User input is left out: it stays
        // queued and cannot reach a window whose settings are only partly loaded.
        splash_->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Each call changes one dimension and passes the current value of the other, so the second
    // must read the height the first has set. The defaults give 696 by 480.
    resize(width(), ProfileReadInt(path, "Position", "Height", 480));
    resize(ProfileReadInt(path, "Position", "Width", 696), height());
    optionsTab_->RadioGroup1->SetItemIndex(
        FitItemIndex(ProfileReadInt(path, "Option", "AfterClickAddSprite", 0)));
    optionsTab_->RadioGroup2->SetItemIndex(
        FitItemIndex(ProfileReadInt(path, "Option", "SprPngListDblClick", 0)));
    optionsTab_->Edit3->setText(ReadText(path, "Path", "CommonFolder"));
    optionsTab_->Edit15->setText(ReadText(path, "Path", "Sprmake2"));
    optionsTab_->SetDisp18Axis(ProfileReadInt(path, "Option", "Disp1/8Axis", 0) != 0);
    projectTab_->CommitProjectTab();
    if (optionsTab_->ShowSplash()) {
        // The whole thread waits: the splash stays up at least this long.
        while (std::chrono::steady_clock::now() - start <= kSplashAtLeast)
            std::this_thread::sleep_for(kSplashPoll);
        splashMayClose = true;
    }
}

// The settings are written only on the way to returning true: Cancel or a failed save leaves both
// the window and the settings file as they were. With no sprite and no palette there is nothing to
// ask about.
bool TForm1::FormCloseQuery() {
    if (store_.GetSpriteCount() > 0 || store_.GetPaletteCount() > 0) {
        switch (prompts_.Question(QStringLiteral("Save Project?"))) {
            case Prompts::Answer::Cancel:
                return false;
            case Prompts::Answer::Yes:
                // A result of 0 keeps the window open, so the project is still there to be saved
                // again.
                if (SaveCurrentProject(false) == 0) return false;
                break;
            case Prompts::Answer::No:
                break;
        }
    }
    StoreSettings();
    return true;
}

// With no radio button chosen the index is written as -1, which FitItemIndex lets through on
// reading, so it is not turned into a choice there.
void TForm1::StoreSettings() {
    // A settings file that cannot be written is no reason to keep the program open.
    ProfileWriteStrings(
        SettingsPath(),
        {
            {"Position", "Height", std::to_string(height())},
            {"Position", "Width", std::to_string(width())},
            {"Option", "AfterClickAddSprite",
             std::to_string(optionsTab_->RadioGroup1->ItemIndex())},
            {"Option", "SprPngListDblClick", std::to_string(optionsTab_->RadioGroup2->ItemIndex())},
            {"Path", "CommonFolder", ToStdBytes(optionsTab_->Edit3->text())},
            {"Path", "Sprmake2", ToStdBytes(optionsTab_->Edit15->text())},
            {"Option", "ShowSplash", optionsTab_->ShowSplash() ? "1" : "0"},
            {"Option", "Disp1/8Axis", optionsTab_->Disp18Axis() ? "1" : "0"},
        });
}
