/*
 * Keeps the list that pairs each project with its AIR file, and looks the pair up.
 * ReadAirAssociations fills the list from numbered profile keys, NoteAirAssociation changes it in
 * memory, and AirAssociationEntries turns it back into entries for the caller to write. Position
 * in the list is recency, and it becomes the key number, so index 0 is Project1/Air1.
 */
#include "air/air_association.h"

#include <algorithm>

#include "platform/file_read.h"
#include "platform/path_split.h"

namespace {

const char* const kSection = "AIR Files";

std::string ProjectKey(int i) { return "Project" + std::to_string(i); }
std::string AirKey(int i) { return "Air" + std::to_string(i); }

}  // namespace

std::vector<AirAssociation> ReadAirAssociations(const ProfileFile& file) {
    std::vector<AirAssociation> list;
    for (int i = 1; i <= kMostAirAssociations; ++i) {
        AirAssociation pair{file.ReadString(kSection, ProjectKey(i), ""),
                            file.ReadString(kSection, AirKey(i), "")};
        // A gap or an unusable pair is skipped rather than ending the loop, so later numbers still
        // count and move up.
        if (!StorableProfilePath(pair.project) || !StorableProfilePath(pair.air)) continue;
        // Lower numbers are read first, so of two pairs for one project the more recent is kept.
        const bool seen = std::any_of(list.begin(), list.end(), [&](const AirAssociation& p) {
            return p.project == pair.project;
        });
        if (!seen) list.push_back(std::move(pair));
    }
    return list;
}

void NoteAirAssociation(std::vector<AirAssociation>* list, const AirAssociation& pair) {
    if (!StorableProfilePath(pair.project) || !StorableProfilePath(pair.air)) return;
    list->erase(std::remove_if(list->begin(), list->end(),
                               [&](const AirAssociation& p) { return p.project == pair.project; }),
                list->end());
    list->insert(list->begin(), pair);
    if (list->size() > static_cast<std::size_t>(kMostAirAssociations))
        list->resize(static_cast<std::size_t>(kMostAirAssociations));
}

std::vector<ProfileEntry> AirAssociationEntries(const std::vector<AirAssociation>& list) {
    std::vector<ProfileEntry> entries;
    // Every slot gets its two entries, even past the end of the list: with 2 pairs, numbers 3 to
    // 50 are marked for removal.
    for (int i = 1; i <= kMostAirAssociations; ++i) {
        const auto at = static_cast<std::size_t>(i - 1);
        if (at < list.size()) {
            entries.push_back({kSection, ProjectKey(i), list[at].project});
            entries.push_back({kSection, AirKey(i), list[at].air});
        } else {
            entries.push_back({kSection, ProjectKey(i), "", true});
            entries.push_back({kSection, AirKey(i), "", true});
        }
    }
    return entries;
}

std::string AirFileForProject(const std::vector<AirAssociation>& list,
                              const std::string& projectPath) {
    // Paths are compared as exact text. A noted file that is gone falls through to the one beside
    // the project.
    for (const AirAssociation& pair : list)
        if (pair.project == projectPath && IsRegularFile(pair.air.c_str())) return pair.air;
    const std::string name(SystemFileNamePart(projectPath));
    // Only the last extension is replaced: "a.b.velmp" looks for "a.b.air".
    const std::size_t dot = name.rfind('.');
    const std::string beside = std::string(SystemFolderPart(projectPath)) +
                               (dot == std::string::npos ? name : name.substr(0, dot)) + ".air";
    return !projectPath.empty() && IsRegularFile(beside.c_str()) ? beside : std::string();
}
