#pragma once
// Turning an SFF file into a project: every sprite written as an 8-bit indexed PNG, every
// palette as an ACT file, and a project file whose build gives the same sprites, palettes and
// links back (same numbers, axes, pixels and colours, in the same order).

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

// How far an import has come, and the way to stop it: read and set from any thread.
struct SffImportControl {
    std::atomic<std::size_t> done{0};   // palettes and sprites written
    std::atomic<std::size_t> total{0};  // palettes and sprites in the file, once it is read
    std::atomic<bool> cancel{false};
};

struct SffImportSummary {
    std::string projectPath;         // folder/<name>.velmp, the folder's whole path
    std::string projectPathAsGiven;  // the same with the folder as it was given
    std::size_t sprites = 0, linkedSprites = 0, palettes = 0, linkedPalettes = 0;
    // A file of version 1.01: the palettes it stores (equal ones each time); palettes is
    // then how many distinct ones were written.
    bool versionOne = false;
    std::size_t storedPalettes = 0;
    // Imported as they are, but a check reports them (numbers given twice), one line each.
    std::vector<std::string> warnings;
};

enum class SffImportResult { Imported, Failed, Cancelled };

// Whether ImportSff would take the file: it is read and planned, nothing written. false with
// *reason ("path: why").
bool CheckSffImport(const std::string& sffPath, std::string* reason);

// Whether an import may go into folder as it stands: it does not exist, it is empty, or it
// holds an unfinished import.
bool ImportFolderIsFree(const std::string& folder);

// Imports sffPath into folder, which must be empty or not exist yet (it is then made, with
// every folder above it that does not exist). The files written:
//   g-n.png        each unlinked sprite (a second sprite of the same numbers: g-n_2.png);
//                  a linked sprite names its target's file, so the build links it again
//   pal-g-n.act    each unlinked palette, 768 bytes, laid out so that an ACT read (colour i
//                  is the file's colour 255 - i) gives the palette's colours
//   <name>.velmp   the project, <name> being the SFF's file name without its extension
// On Failed (with *reason) and Cancelled nothing is left behind: every file written is
// removed, and the folder too when the import made it. threads 0: one a core.
SffImportResult ImportSff(const std::string& sffPath, const std::string& folder, unsigned threads,
                          SffImportControl* control, SffImportSummary* summary,
                          std::string* reason);
