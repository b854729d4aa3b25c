#include "ui/window/air_commands.h"

#include <algorithm>

#include "platform/file_read.h"
#include "platform/path_split.h"
#include "ui/document/air_document.h"
#include "ui/prompts/file_dialog.h"
#include "ui/prompts/prompts.h"
#include "ui/widgets/text_codec.h"

namespace {

const char* const kSection = "AIR Files";

std::string ProjectKey(int i) { return "Project" + std::to_string(i); }
std::string AirKey(int i) { return "Air" + std::to_string(i); }

}  // namespace

AirCommands::AirCommands(AirDocument& document, Prompts& prompts, FileDialogs& dialogs)
    : document_(document), prompts_(prompts), dialogs_(dialogs) {}

bool AirCommands::offerToSaveAir() {
    if (!document_.isModified()) return true;
    const QString question =
        document_.filePath().empty()
            ? QStringLiteral("Save the new AIR file?")
            : QStringLiteral("Save changes to the AIR file %1?").arg(document_.displayName());
    switch (prompts_.Question(question)) {
        case Prompts::Answer::Cancel:
            return false;
        case Prompts::Answer::Yes:
            return saveAir() == 1;
        case Prompts::Answer::No:
            return true;
    }
    return false;
}

bool AirCommands::closeAir() {
    if (!offerToSaveAir()) return false;
    document_.closeFile();
    return true;
}

void AirCommands::newAir() {
    if (offerToSaveAir()) document_.newFile();
}

void AirCommands::openAir() {
    if (!offerToSaveAir()) return;
    const QString chosen = dialogs_.airOpen.Run(prompts_);
    if (chosen.isEmpty()) return;
    // The question was asked: the file the user saved or let go is not asked about again.
    std::string reason;
    const std::string path = ToStdBytes(chosen);
    if (!document_.openFile(path, &reason)) {
        prompts_.Information(QStringLiteral("The AIR file could not be opened.\n\n%1: %2")
                                 .arg(chosen, FromBytes(reason)));
        return;
    }
    note();
}

bool AirCommands::openAirFile(const std::string& path) {
    if (!offerToSaveAir()) return false;
    std::string reason;
    if (!document_.openFile(path, &reason)) {
        prompts_.Information(QStringLiteral("The AIR file could not be opened.\n\n%1: %2")
                                 .arg(FromBytes(path), FromBytes(reason)));
        return false;
    }
    note();
    return true;
}

int AirCommands::saveAir() {
    if (!document_.isOpen()) return 0;
    if (document_.filePath().empty()) return saveAirAs();
    std::string reason;
    if (!document_.saveFile(document_.filePath(), &reason)) {
        prompts_.Information(QStringLiteral("The AIR file was not saved.\n\n%1: %2")
                                 .arg(FromBytes(document_.filePath()), FromBytes(reason)));
        return 0;
    }
    note();
    return 1;
}

int AirCommands::saveAirAs() {
    if (!document_.isOpen()) return 0;
    const QString chosen = dialogs_.airSave.Run(prompts_, FromBytes(document_.filePath()));
    if (chosen.isEmpty()) return 0;
    std::string reason;
    if (!document_.saveFile(ToStdBytes(chosen), &reason)) {
        prompts_.Information(
            QStringLiteral("The AIR file was not saved.\n\n%1: %2").arg(chosen, FromBytes(reason)));
        return 0;
    }
    note();
    return 1;
}

void AirCommands::setProjectPath(const std::string& path) {
    projectPath_ = path;
    note();
}

void AirCommands::note() {
    if (projectPath_.empty() || document_.filePath().empty()) return;
    const std::pair<std::string, std::string> pair{projectPath_, document_.filePath()};
    if (!StorableProfilePath(pair.first) || !StorableProfilePath(pair.second)) return;
    Put(&pairs_, pair);
    noted_.push_back(pair);
}

std::string AirCommands::airFileOf(const std::string& projectPath) const {
    for (const auto& [project, air] : pairs_)
        if (project == projectPath) return air;
    return {};
}

void AirCommands::openAirOfProject(const std::string& projectPath) {
    projectPath_ = projectPath;
    if (document_.isOpen()) {
        note();
        return;
    }
    std::string air = airFileOf(projectPath);
    if (air.empty() || !IsRegularFile(air.c_str())) {
        // The project's own name with .air, beside it.
        const std::string name(SystemFileNamePart(projectPath));
        const std::size_t dot = name.rfind('.');
        air = std::string(SystemFolderPart(projectPath)) +
              (dot == std::string::npos ? name : name.substr(0, dot)) + ".air";
        if (!IsRegularFile(air.c_str())) return;
    }
    std::string reason;
    if (!document_.openFile(air, &reason)) {
        prompts_.Information(
            QStringLiteral("The AIR file of the project could not be opened.\n\n%1: %2")
                .arg(FromBytes(air), FromBytes(reason)));
        return;
    }
    note();
}

std::vector<std::pair<std::string, std::string>> AirCommands::ReadList(const ProfileFile& file) {
    std::vector<std::pair<std::string, std::string>> list;
    for (int i = 1; i <= kMostAssociations; ++i) {
        std::string project = file.ReadString(kSection, ProjectKey(i), "");
        std::string air = file.ReadString(kSection, AirKey(i), "");
        if (!StorableProfilePath(project) || !StorableProfilePath(air)) continue;
        const bool seen = std::any_of(list.begin(), list.end(),
                                      [&](const auto& p) { return p.first == project; });
        if (!seen) list.emplace_back(std::move(project), std::move(air));
    }
    return list;
}

void AirCommands::Put(std::vector<std::pair<std::string, std::string>>* list,
                      const std::pair<std::string, std::string>& pair) {
    list->erase(std::remove_if(list->begin(), list->end(),
                               [&](const auto& p) { return p.first == pair.first; }),
                list->end());
    list->insert(list->begin(), pair);
    if (list->size() > static_cast<std::size_t>(kMostAssociations))
        list->resize(static_cast<std::size_t>(kMostAssociations));
}

void AirCommands::load(const ProfileFile& file) {
    pairs_ = ReadList(file);
    for (const auto& pair : noted_) Put(&pairs_, pair);
}

std::vector<ProfileEntry> AirCommands::entriesFor(const ProfileFile& file) const {
    // Another window may have noted pairs since this one read the file: its list, with
    // this run's notes put first.
    std::vector<std::pair<std::string, std::string>> list = ReadList(file);
    for (const auto& pair : noted_) Put(&list, pair);
    std::vector<ProfileEntry> entries;
    for (int i = 1; i <= kMostAssociations; ++i) {
        const auto at = static_cast<std::size_t>(i - 1);
        if (at < list.size()) {
            entries.push_back({kSection, ProjectKey(i), list[at].first});
            entries.push_back({kSection, AirKey(i), list[at].second});
        } else {
            entries.push_back({kSection, ProjectKey(i), "", true});
            entries.push_back({kSection, AirKey(i), "", true});
        }
    }
    return entries;
}
