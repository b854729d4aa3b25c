#pragma once
// Exporting a project file without the window: what "&Export to SFF" writes right after
// the file has been opened in the window, with nothing edited.

#include <string>

class Velmora_Data;

// What opening a project in the window and exporting it at once does to the store: the
// Project tab gives back the header's options as it shows them (unknown compression codes
// become the last choice, a flag counts when its two low bits read 1, the reserved option
// bytes become zero), and sprite 0 and palette 0, shown in their fields, are committed
// back (a sprite with its own palette gets palette number -1, an unknown colour range
// becomes 8 bit).
void ApplyOpenAndExportCommits(Velmora_Data& store);

enum class ProjectExportResult {
    Written,           // the definition file was written
    WrittenFromNewer,  // the same, from a newer format whose new settings were not read
    ProjectBroken,     // not a readable project file (missing, damaged)
    ProjectTooNew,     // a newer format this version cannot read
    NotWritten,        // the definition file could not be written
    Refused,           // a text with a line break, or a name over 255 bytes: nothing written
};

// Why a project file cannot be read, for a line of its own: "The project file PATH does not
// exist." (as the window says it) or "PATH: not a readable project file".
std::string UnreadableProjectReason(const std::string& projectPath);

// Reads projectPath, applies the commits above and writes the definition file to
// definitionPath. *message receives the reason of a failure.
ProjectExportResult ExportProjectFile(const std::string& projectPath,
                                      const std::string& definitionPath, std::string* message);
