#pragma once
// Which AIR file goes with which project: the pairs kept in "Velmora.ini" under [AIR Files]
// (Project1/Air1 to Project50/Air50, the latest first), and the file of the project's own
// name beside it for a project with none noted. The window and "velmora --check" both ask
// here.

#include <string>
#include <utility>
#include <vector>

#include "platform/profile_file.h"

struct AirAssociation {
    std::string project, air;
};

constexpr int kMostAirAssociations = 50;

// The pairs the file holds, the latest first, each project once; pairs whose paths the
// format cannot keep are left out.
std::vector<AirAssociation> ReadAirAssociations(const ProfileFile& file);

// pair put first in list (an older pair of its project goes), the list cut to the most kept.
void NoteAirAssociation(std::vector<AirAssociation>* list, const AirAssociation& pair);

// The lines that write list under [AIR Files], and take out any left over from a longer one.
std::vector<ProfileEntry> AirAssociationEntries(const std::vector<AirAssociation>& list);

// The AIR file for projectPath: the one noted for it when it exists, else "<name>.air" beside
// the project when that exists; empty for none.
std::string AirFileForProject(const std::vector<AirAssociation>& list,
                              const std::string& projectPath);
