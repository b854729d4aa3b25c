#pragma once
// The commands that open, make and save the AIR file beside the project ("New AIR", "Open
// AIR...", "Save AIR", "Save AIR As...", a dropped .air file), the question about its unsaved
// changes, and which AIR file goes with which project (air/air_association.h).

#include <QString>
#include <string>
#include <vector>

#include "air/air_association.h"
#include "platform/profile_file.h"

class AirDocument;
struct FileDialogs;
class Prompts;

class AirCommands {
public:
    AirCommands(AirDocument& document, Prompts& prompts, FileDialogs& dialogs);

    void newAir();
    void openAir();
    // Opens path after the question; false when it was not opened (the user told why).
    bool openAirFile(const std::string& path);
    // 1 when written; 0 when cancelled or not written (the user told why).
    int saveAir();
    int saveAirAs();
    // The question about unsaved AIR changes ("Save changes to the AIR file kfm.air?"): false
    // when the command that asks is to stop. true at once without changes.
    bool offerToSaveAir();
    // Closes the AIR file after the question; false when the user kept it.
    bool closeAir();

    // The project (by its file) that the open AIR file goes with now; empty for none. Noted
    // whenever both have a file.
    void setProjectPath(const std::string& path);
    // After a project opened: the AIR file last used with it, else <name>.air beside it,
    // opened when there is one and no AIR file is open.
    void openAirOfProject(const std::string& projectPath);
    // The AIR file noted for a project; empty for none.
    std::string airFileOf(const std::string& projectPath) const;

    void load(const ProfileFile& file);
    // The [AIR Files] lines: the file's own list with this run's notes put first.
    std::vector<ProfileEntry> entriesFor(const ProfileFile& file) const;

private:
    // Opens path (the question asked before, or not to be); false with the user told why,
    // failure first.
    bool openWithoutQuestion(const std::string& path, const QString& failure = QStringLiteral(
                                                          "The AIR file could not be opened."));
    // Writes the file to path; 1, or 0 with the user told why.
    int saveTo(const std::string& path);
    void note();

    AirDocument& document_;
    Prompts& prompts_;
    FileDialogs& dialogs_;
    std::string projectPath_;
    // Project and AIR file, the latest first; and what this run noted, in order.
    std::vector<AirAssociation> pairs_, noted_;
};
