/*
 * Puts the question about unsaved changes in front of newAir, openAir, openAirFile and closeAir,
 * which go on only when offerToSaveAir returns true. A successful open or save ends in note(),
 * which records the project and AIR file both in pairs_, searched for lookups, and in noted_,
 * replayed over whatever list load and entriesFor read from the profile. Failures reach the user
 * through prompts_.
 */
#include "ui/window/air_commands.h"

#include <algorithm>

#include "platform/file_read.h"
#include "platform/path_split.h"
#include "ui/document/air_document.h"
#include "ui/prompts/file_dialog.h"
#include "ui/prompts/prompts.h"
#include "ui/widgets/text_codec.h"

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
            // A file without a path goes on to the save dialog here. Cancelling that dialog or
            // failing to write gives 0, so the calling command stops and the changes stay open.
            return saveAir() == 1;
        case Prompts::Answer::No:
            return true;
    }
    // An answer that matches no case counts as Cancel.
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
    // The question was asked: the file the user saved or let go is not asked about again.
    if (!chosen.isEmpty()) openWithoutQuestion(ToStdBytes(chosen));
}

bool AirCommands::openAirFile(const std::string& path) {
    return offerToSaveAir() && openWithoutQuestion(path);
}

bool AirCommands::openWithoutQuestion(const std::string& path, const QString& failure) {
    std::string reason;
    if (!document_.openFile(path, &reason)) {
        // The three texts go into one arg() call, which replaces all places in a single pass: a
        // path that itself contains "%3" is not filled in. Chained calls would do that.
        prompts_.Information(
            QStringLiteral("%1\n\n%2: %3").arg(failure, FromBytes(path), FromBytes(reason)));
        return false;
    }
    note();
    return true;
}

int AirCommands::saveAir() {
    if (!document_.isOpen()) return 0;
    if (document_.filePath().empty()) return saveAirAs();
    return saveTo(document_.filePath());
}

int AirCommands::saveAirAs() {
    if (!document_.isOpen()) return 0;
    const QString chosen = dialogs_.airSave.Run(prompts_, FromBytes(document_.filePath()));
    return chosen.isEmpty() ? 0 : saveTo(ToStdBytes(chosen));
}

int AirCommands::saveTo(const std::string& path) {
    std::string reason;
    if (!document_.saveFile(path, &reason)) {
        prompts_.Information(QStringLiteral("The AIR file was not saved.\n\n%1: %2")
                                 .arg(FromBytes(path), FromBytes(reason)));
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
    // A new AIR file has no path until it is saved, and a project may have none either. Nothing is
    // noted then; saveTo and setProjectPath call this again later.
    if (projectPath_.empty() || document_.filePath().empty()) return;
    const AirAssociation pair{projectPath_, document_.filePath()};
    NoteAirAssociation(&pairs_, pair);
    noted_.push_back(pair);
}

std::string AirCommands::airFileOf(const std::string& projectPath) const {
    for (const AirAssociation& pair : pairs_)
        if (pair.project == projectPath) return pair.air;
    return {};
}

void AirCommands::openAirOfProject(const std::string& projectPath) {
    // Set before anything is opened, since note(), reached through openWithoutQuestion, pairs the
    // AIR file with this path.
    projectPath_ = projectPath;
    // An AIR file already open stays and is paired with the new project. Below this point none is
    // open, so there are no changes to ask about.
    if (document_.isOpen()) {
        note();
        return;
    }
    const std::string air = AirFileForProject(pairs_, projectPath);
    if (!air.empty())
        openWithoutQuestion(air,
                            QStringLiteral("The AIR file of the project could not be opened."));
}

void AirCommands::load(const ProfileFile& file) {
    pairs_ = ReadAirAssociations(file);
    // Replayed in the order they were noted, so the latest is applied last.
    for (const AirAssociation& pair : noted_) NoteAirAssociation(&pairs_, pair);
}

std::vector<ProfileEntry> AirCommands::entriesFor(const ProfileFile& file) const {
    // Another window may have noted pairs since this one read the file: its list, with
    // this run's notes put first.
    std::vector<AirAssociation> list = ReadAirAssociations(file);
    for (const AirAssociation& pair : noted_) NoteAirAssociation(&list, pair);
    return AirAssociationEntries(list);
}
