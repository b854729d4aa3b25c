#pragma once
// Checking a project for what would make the export or sprmake2 fail or surprise: files
// that are missing or that the program's own decoder and palette readers cannot read, two
// sprites with one group and image number, a palette pair that names no palette, texts
// holding a line break, names longer than 255 bytes.
//
// The check works on a copy of what it needs of the store, so it can run on other threads
// while the store goes on changing; every distinct file is read once, by as many threads as
// the machine has cores.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Velmora_Data;

struct CheckedRecord {
    int16_t group = 0;
    int16_t number = 0;    // a sprite's image number, a palette's number
    int16_t palGroup = 0;  // sprites: the palette pair; -1 for the sprite's own palette
    int16_t palNumber = 0;
    std::string name;  // the file name, whole
};

// AirElement: a line of the AIR file open with the project (index the action, element the
// element, -1 for none).
enum class ProblemPlace { Project, Sprite, Palette, AirElement };

struct ProjectProblem {
    ProblemPlace place = ProblemPlace::Project;
    int index = -1;  // the record's index in its list; -1 for the project
    // "sprite 12 [0,3] walk.png: file not found": the record's index, group and number, and
    // its file's name without the folder
    std::string line;
    int element = -1;
};

struct CheckInput {
    std::string projectPath;  // may be empty (never saved)
    std::string characterFolder;
    std::vector<CheckedRecord> sprites;
    std::vector<CheckedRecord> palettes;
    // Found beforehand in the AIR file that goes with the project: listed after the rest.
    std::vector<ProjectProblem> airProblems;
};

// The copy of the store's records that the check reads.
CheckInput CheckInputFrom(const Velmora_Data& store, const std::string& projectPath);

// Watched and stopped from another thread: files read so far out of all to read, and a
// request to stop.
struct CheckProgress {
    std::atomic<std::size_t> filesDone{0};   // names looked at
    std::atomic<std::size_t> filesTotal{0};  // distinct names
    // Files opened and read: one for all the names of one file (links, other spellings).
    std::atomic<std::size_t> filesRead{0};
    std::atomic<bool> cancelled{false};
};

// The problems in the order of the lists (the project's, then the sprites', then the
// palettes'), each record's in a fixed order. false when cancelled (the list then holds
// nothing). threads 0: one for each core.
bool CheckProject(const CheckInput& input, std::vector<ProjectProblem>* problems,
                  CheckProgress* progress = nullptr, unsigned threads = 0);
