#pragma once
// The command line:
//   velmora [PROJECT.velmp]                                 the editor, opening the project
//   velmora --export PROJECT.velmp DEFINITION [--run TOOL]  the export alone, no window
//   velmora --check PROJECT.velmp                           the project's problems, no window
//   velmora --import FILE.sff FOLDER                        a sprite file made a project
//   velmora --list-air FILE.air                             its actions, one line each
//   velmora --check-air FILE.air [--project P | --sff F] [--character]
//                                                           its problems, one line each
//   velmora --gif FILE.air ACTION OUT.gif (--project P | --sff F) [--zoom N] [--boxes]
//                                                           an action as an animated GIF
//   velmora --help | --version

#include <cstdint>
#include <optional>
#include <string>

struct CommandLine {
    enum class Action {
        Window,
        Export,
        Check,
        Import,
        ListAir,
        CheckAir,
        Gif,
        Help,
        Version,
        UsageError
    };
    Action action = Action::Window;
    std::string project;     // the project file, as the system's bytes; empty for none
    std::string definition;  // --export: the definition file
    std::string tool;        // --run: the tool to run on it
    std::string sffFile;     // --import: the sprite file
    std::string folder;      // --import: the folder the project is made in
    std::string airFile;     // --list-air, --check-air: the AIR file
    std::string sprites;     // --check-air, --gif: the project (--project) or SFF file (--sff)
    bool spritesFromSff = false;
    bool asCharacter = false;  // --check-air --character
    int32_t gifAction = 0;     // --gif: the action's number, the file written, its zoom and
    std::string gifFile;       // whether the boxes are drawn
    int32_t gifZoom = 1;
    bool gifBoxes = false;
    bool runTool = false;  // --run was given (an empty TOOL cannot run)
    std::string usage;     // the help text
    std::string error;     // what is wrong with a usage error
};

CommandLine ParseCommandLine(int argc, char** argv);

// The project named for the window, made absolute from the working folder of the start,
// once, before a file dialog can move the working folder (Save would otherwise write a new
// file wherever the last dialog was).
void MakeProjectPathAbsolute(CommandLine* line);

// Whether a window can be opened at all: a display, or a platform named by -platform or
// QT_QPA_PLATFORM. Without one Qt would abort. When it cannot, says so on standard error.
bool WindowCanOpen(int argc, char** argv);

// Runs an action that needs no window (everything but Window) and returns the exit
// status: 0 done, 1 a failure (project unreadable or refused, definition not written, tool
// not started), 2 a usage error, or the tool's own exit status after --run. --check: one
// line a problem on the standard output; 1 when there is any (or the project cannot be
// read), 0 when none. --import: one closing line with the counts and 0, or the reason and 1
// (nothing written then).
int RunWithoutWindow(const CommandLine& line);
