/*
 * Turns the program's arguments into one CommandLine and carries out the actions that need no
 * window. ParseCommandLine has ReadArguments sort the arguments into option flags, values and
 * positional arguments, then picks one action and refuses combinations that do not belong to it.
 * RunWithoutWindow takes that result, calls the function for the action and returns the process
 * exit status, with results on standard output and errors on standard error. Option flags are
 * found by position, so the OptionIndex enum and the list built by Options must keep the same
 * order. For the window, WindowCanOpen probes for a display beforehand, and
 * MakeProjectPathAbsolute fixes the project path to the starting folder.
 */
#include "app/command_line.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "air/air_association.h"
#include "air/air_check.h"
#include "air/air_file.h"
#include "air/air_io.h"
#include "air/air_project_check.h"
#include "app/gif_command.h"
#include "check/project_check.h"
#include "export/project_export.h"
#include "model/velmora_data.h"
#include "platform/child_process.h"
#include "platform/escaped_text.h"
#include "platform/file_read.h"
#include "sff/format/sff_reader.h"
#include "sff/project/sff_import.h"
#include "version.h"

namespace {

// Joined from adjacent literals at compile time, so VELMORA_VERSION has to be a string literal.
constexpr const char* kVersionLine = "Harvend Velmora " VELMORA_VERSION;

// Joins without tidying: "x.def" from "/home/u" gives "/home/u/x.def", "../x.def" keeps its dots,
// and an empty path gives "/home/u/". Callers for whom empty means "none" must test for that
// first.
std::string Absolute(const std::string& from, const std::string& path) {
    return !path.empty() && path[0] == '/' ? path : from + "/" + path;
}

// --check: the problems of the project as the export would see it.
int CheckProjectFile(const std::string& path) {
    Velmora_Data store;
    const int read = store.ReadProject(path.c_str());
    // The newer format gets its own message; the other failures are left to
    // UnreadableProjectReason, which is asked with the path.
    if (read == -2) {
        std::fprintf(stderr, "velmora: %s: a newer format that this version cannot read\n",
                     path.c_str());
        return 1;
    }
    // Both 1 and 2 count as a project that was read; ReadSpriteNumbers accepts the same two
    // values.
    if (read != 1 && read != 2) {
        std::fprintf(stderr, "velmora: %s\n", UnreadableProjectReason(path).c_str());
        return 1;
    }
    // Must come before CheckInputFrom, which takes its input from the store: the check would
    // otherwise look at values that the export does not use.
    ApplyOpenAndExportCommits(store);
    CheckInput input = CheckInputFrom(store, path);
    // The AIR file that goes with the project, as the window would open it with it.
    const std::string air =
        AirFileForProject(ReadAirAssociations(ProfileFile(CurrentFolder() + "/Velmora.ini")), path);
    // An empty path means that no AIR file goes with the project, and its problems are left out.
    // An AIR file that is named but cannot be read does not end the check: it becomes one more
    // problem in the list, so the project's own problems are still printed and the status is 1.
    if (!air.empty()) {
        AirFile file;
        std::string reason;
        const std::string shown = EscapeControls(air);
        if (ReadAirFile(air, &file, &reason))
            input.airProblems = AirProblemsOfProject(file, shown, store);
        else
            input.airProblems.push_back({ProblemPlace::AirElement, -1, shown + ": " + reason});
    }
    std::vector<ProjectProblem> problems;
    CheckProject(input, &problems);
    for (const ProjectProblem& problem : problems) {
        // Written by length, not with %s, so a line that holds a zero byte is still printed whole.
        std::fwrite(problem.line.data(), 1, problem.line.size(), stdout);
        std::fputc('\n', stdout);
    }
    return problems.empty() ? 0 : 1;
}

// --import: the sprite file's sprites and palettes as files, and a project that builds them.
// The import that Ctrl+C (SIGINT) or SIGTERM cancels, as the window's Cancel does: what was
// written goes again.
SffImportControl* g_cancellableImport = nullptr;

// The signal number is ignored because both signals mean the same. The handler does no cleanup
// itself: it raises the flag, and ImportSff ends with Cancelled.
void CancelImport(int) {
    // A lock-free atomic store: safe in a signal handler.
    if (g_cancellableImport) g_cancellableImport->cancel.store(true);
}

int ImportSffFile(const std::string& sff, const std::string& folder) {
    // An atomic that used a lock could hang here: the signal may interrupt the very thread that
    // holds the lock.
    static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
    SffImportControl control;
    // Set before the handlers are installed, so that a signal arriving straight after finds the
    // control it has to mark.
    g_cancellableImport = &control;
    struct sigaction cancel {};
    cancel.sa_handler = CancelImport;
    sigemptyset(&cancel.sa_mask);
    // The former handling of both signals is kept here and put back after the import, so that
    // Ctrl+C then does what it did before.
    struct sigaction oldInt {
    }, oldTerm{};
    ::sigaction(SIGINT, &cancel, &oldInt);
    ::sigaction(SIGTERM, &cancel, &oldTerm);
    SffImportSummary summary;
    std::string reason;
    // The handlers cover just this call. Afterwards they are removed first and the pointer is
    // cleared second; control lives on this function's stack, so neither may outlast it.
    const SffImportResult result = ImportSff(sff, folder, 0, &control, &summary, &reason);
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGTERM, &oldTerm, nullptr);
    g_cancellableImport = nullptr;
    // Tested apart from the other failures because a cancelled import has a fixed message, while
    // the others print the reason that ImportSff filled in.
    if (result == SffImportResult::Cancelled) {
        std::fprintf(stderr, "velmora: the import was cancelled; nothing was written\n");
        return 1;
    }
    if (result != SffImportResult::Imported) {
        std::fprintf(stderr, "velmora: %s\n", reason.c_str());
        return 1;
    }
    // Warnings do not change the status and go to standard error, which leaves the single closing
    // line alone on standard output.
    for (const std::string& warning : summary.warnings)
        std::fprintf(stderr, "velmora: warning: %s\n", warning.c_str());
    // The two kinds of file count palettes differently: version one reports those stored against
    // the distinct ones written, the other reports the total and how many are linked.
    if (summary.versionOne)
        std::printf(
            "%s: %zu sprites (%zu linked), %zu palettes stored in the file, %zu "
            "distinct written\n",
            summary.projectPathAsGiven.c_str(), summary.sprites, summary.linkedSprites,
            summary.storedPalettes, summary.palettes);
    else
        std::printf("%s: %zu sprites (%zu linked), %zu palettes (%zu linked)\n",
                    summary.projectPathAsGiven.c_str(), summary.sprites, summary.linkedSprites,
                    summary.palettes, summary.linkedPalettes);
    return 0;
}

// A whole number from min to max, nothing else.
bool ReadNumber(const std::string& text, long long min, long long max, int32_t* out) {
    // The longest value a caller allows, -2147483648, has 11 characters, so 12 is room enough;
    // longer text is refused before it is converted, even if it is just leading zeros.
    if (text.empty() || text.size() > 12) return false;
    char* end = nullptr;
    // strtoll reports overflow through errno and does not clear it on success, so an old error
    // would otherwise look like a failure of this call.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // end must stand at the closing zero: "12x" stops at the x and is refused, and "abc" stops at
    // its first letter. The range test comes before the cast, so a caller whose min and max fit
    // int32_t loses no digits. *out is left untouched on failure.
    if (errno != 0 || *end != '\0' || value < min || value > max) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

// --list-air: one line an action.
int ListAirFile(const std::string& path) {
    AirFile file;
    std::string reason;
    if (!ReadAirFile(path, &file, &reason)) {
        std::fprintf(stderr, "velmora: %s: %s\n", EscapeControls(path).c_str(), reason.c_str());
        return 1;
    }
    for (const AirAction& action : file.actions())
        std::printf("%s\n", AirActionSummary(action).c_str());
    return 0;
}

// The sprites of a project or an SFF file, by group and image; false with *reason.
bool ReadSpriteNumbers(const std::string& path, bool fromSff, std::set<std::pair<int, int>>* out,
                       std::string* reason) {
    if (fromSff) {
        SffFile sff;
        if (!ReadSffFile(path, &sff, reason)) return false;
        // The SFF node's number is what the project calls the image, so both sources fill the set
        // with the same kind of pair. Sprites that share a pair collapse into one entry, which is
        // enough for asking whether a sprite exists.
        for (const SffSpriteNode& node : sff.sprites) out->emplace(node.group, node.number);
        return true;
    }
    Velmora_Data store;
    const int read = store.ReadProject(path.c_str());
    // Here the reason is handed back instead of printed, because CheckAirFile puts the path in
    // front of it.
    if (read != 1 && read != 2) {
        *reason = read == -2 ? "a newer format that this version cannot read"
                             : UnreadableProjectReason(path);
        return false;
    }
    for (int i = 0; i < store.GetSpriteCount(); ++i) {
        SpriteRecord record;
        store.GetSpriteFields(i, &record);
        out->emplace(record.group, record.image);
    }
    return true;
}

// --check-air: FILE:LINE: message, one line a problem.
int CheckAirFile(const CommandLine& line) {
    AirFile file;
    std::string reason;
    const std::string shown = EscapeControls(line.airFile);
    if (!ReadAirFile(line.airFile, &file, &reason)) {
        std::fprintf(stderr, "velmora: %s: %s\n", shown.c_str(), reason.c_str());
        return 1;
    }
    AirCheckOptions options;
    options.asCharacter = line.asCharacter;
    // Declared outside the block below because hasSprite refers to this set, and CheckAir calls it
    // after that block has ended.
    std::set<std::pair<int, int>> sprites;
    // Without --project or --sff hasSprite stays unset, so no element is reported for a missing
    // sprite.
    if (!line.sprites.empty()) {
        if (!ReadSpriteNumbers(line.sprites, line.spritesFromSff, &sprites, &reason)) {
            std::fprintf(stderr, "velmora: %s: %s\n", EscapeControls(line.sprites).c_str(),
                         reason.c_str());
            return 1;
        }
        options.hasSprite = [&sprites](int32_t group, int32_t image) {
            return sprites.count({group, image}) != 0;
        };
    }
    const std::vector<AirProblem> problems = CheckAir(file, options);
    for (const AirProblem& problem : problems) {
        // A problem that belongs to no line has 0 here and is printed without a number, as "FILE:
        // message" instead of "FILE:12: message".
        if (problem.line > 0)
            std::printf("%s:%zu: %s\n", shown.c_str(), problem.line, problem.message.c_str());
        else
            std::printf("%s: %s\n", shown.c_str(), problem.message.c_str());
    }
    return problems.empty() ? 0 : 1;
}

}  // namespace

namespace {

// Printed on standard output for --help and after the message on standard error for a usage error.
// The text is not built from Options, so an option added there has to be described here by hand.
constexpr const char* kUsage =
    "Usage: velmora [options] [PROJECT.velmp]\n"
    "Harvend Velmora: builds sprite projects and exports them for sprmake2.\n"
    "\n"
    "  velmora [PROJECT.velmp]\n"
    "  velmora --export PROJECT.velmp DEFINITION [--run TOOL]\n"
    "  velmora --check PROJECT.velmp\n"
    "  velmora --import FILE.sff FOLDER\n"
    "  velmora --list-air FILE.air\n"
    "  velmora --check-air FILE.air [--project PROJECT.velmp | --sff FILE.sff] [--character]\n"
    "  velmora --gif FILE.air ACTION OUT.gif (--project PROJECT.velmp | --sff FILE.sff)\n"
    "          [--zoom N] [--boxes]\n"
    "\n"
    "Options:\n"
    "  -h, --help      Shows this help.\n"
    "  -v, --version   Shows the version.\n"
    "  --export        Writes the definition file of PROJECT.velmp to DEFINITION, without a\n"
    "                  window.\n"
    "  --run <TOOL>    With --export: runs TOOL on the definition file and returns its exit\n"
    "                  status.\n"
    "  --check         Lists what would make the export of PROJECT.velmp or sprmake2 fail,\n"
    "                  one line a problem, without a window; exits with 1 when there is any.\n"
    "                  The AIR file that goes with the project is checked with it.\n"
    "  --import        Makes a project of the sprite file FILE.sff in FOLDER (empty or new):\n"
    "                  its sprites as PNG files, its palettes as ACT files, and\n"
    "                  FOLDER/FILE.velmp, whose export builds the same sprite file again.\n"
    "                  Ctrl+C cancels it, leaving nothing.\n"
    "  --list-air      Prints one line an action of FILE.air: number, title, elements,\n"
    "                  looptime or \"no loop\", Loopstart element, box lists.\n"
    "  --check-air     Prints FILE:LINE: message for each problem of FILE.air; exits with 1\n"
    "                  when there is any. --project or --sff: elements whose sprite is not\n"
    "                  there too; --character: the actions a character is expected to have.\n"
    "                  A name that is not *.air is read as a definition file whose actions\n"
    "                  stand among other sections.\n"
    "  --gif           Writes action ACTION of FILE.air as an animated GIF, its sprites from\n"
    "                  --project or --sff: a frame an element for its time, looping as the\n"
    "                  action loops. --zoom: each pixel N x N (1 to 16); --boxes: the\n"
    "                  collision boxes drawn over the sprites.\n"
    "\n"
    "Arguments:\n"
    "  PROJECT.velmp   A project file to open (with --export: to export, followed by the\n"
    "                  definition file).\n"
    "\n"
    "The sprite file itself is made by a maker from the definition file: velmora-sffmake,\n"
    "installed beside velmora, or sprmake2. For example:\n"
    "  velmora --export hero.velmp hero.def --run velmora-sffmake\n";

// The options, each by its names; those with a value take it after "=" or as the next
// argument. Qt's own options (QApplication reads them) are known so that they are no usage
// error; they stay out of the help.
struct Option {
    // Spelled without dashes, because ReadArguments strips them before it compares.
    std::vector<std::string> names;
    bool takesValue;
};

// Positions in the list that Options returns, and so also in GivenArguments::set. A new option of
// our own goes in the same place in both, before the Qt ones; otherwise one option would set the
// flag of another.
enum OptionIndex {
    kHelp,
    kVersion,
    kExport,
    kRun,
    kCheck,
    kImport,
    kListAir,
    kCheckAir,
    kProject,
    kSff,
    kCharacter,
    kGif,
    kZoom,
    kBoxes,
    kFirstQtOption
};

std::vector<Option> Options() {
    std::vector<Option> options = {
        {{"h", "help"}, false}, {{"v", "version"}, false}, {{"export"}, false},
        {{"run"}, true},        {{"check"}, false},        {{"import"}, false},
        {{"list-air"}, false},  {{"check-air"}, false},    {{"project"}, true},
        {{"sff"}, true},        {{"character"}, false},    {{"gif"}, false},
        {{"zoom"}, true},       {{"boxes"}, false}};
    // These take a value, and that has to be known: in "-platform offscreen" the second word would
    // otherwise be taken for the project file.
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display",
                             "style", "stylesheet", "qmljsdebugger"})
        options.push_back({{name}, true});
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"})
        options.push_back({{name}, false});
    return options;
}

// What the arguments set: the options given, their values, the other arguments.
struct GivenArguments {
    // One flag for each entry of the options list, at the same index.
    std::vector<bool> set;
    // Empty both when the option is absent and when it was given an empty value, as in "--run=";
    // the flag in set tells the two apart.
    std::string runValue, projectValue, sffValue, zoomValue;
    std::vector<std::string> positional;
};

// Reads the arguments against options; false with *error for an unknown option or a value
// missing or out of place.
bool ReadArguments(int argc, char** argv, const std::vector<Option>& options, GivenArguments* given,
                   std::string* error) {
    given->set.assign(options.size(), false);
    // Every argument's bytes are kept as they are: paths need not be valid UTF-8.
    bool optionsOver = false;
    // Starts at 1, as argv[0] is the program's own name.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // A lone "-" and an empty argument count as positional. After "--" everything does, so a
        // file whose name begins with a dash can be given there.
        if (optionsOver || argument.size() < 2 || argument[0] != '-') {
            given->positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsOver = true;
            continue;
        }
        // "--name" and "-name" alike; a value may follow "=".
        std::string name = argument.substr(argument[1] == '-' ? 2 : 1);
        std::string value;
        // Split at the first "=", so the value may hold more of them: "--run=a=b" gives the name
        // "run" and the value "a=b".
        const std::size_t equals = name.find('=');
        const bool hasValue = equals != std::string::npos;
        if (hasValue) {
            value = name.substr(equals + 1);
            name.erase(equals);
        }
        // The list's size stands for "not found", as it is no valid index; the outer loop stops
        // once an option matches.
        std::size_t found = options.size();
        for (std::size_t o = 0; o < options.size() && found == options.size(); ++o)
            for (const std::string& n : options[o].names)
                if (n == name) found = o;
        if (found == options.size()) {
            *error = "Unknown option '" + name + "'.";
            return false;
        }
        if (!options[found].takesValue && hasValue) {
            *error = "Unexpected value after '" + argument.substr(0, argument.find('=')) + "'.";
            return false;
        }
        if (options[found].takesValue && !hasValue) {
            if (i + 1 >= argc) {
                *error = "Missing value after '" + argument + "'.";
                return false;
            }
            // Stepping i past the value keeps it from being read again as an argument. The next
            // argument is taken whatever it looks like: "--run --check" makes "--check" the tool's
            // name.
            value = argv[++i];
        }
        // An option given twice is no error; the later value replaces the earlier one.
        given->set[found] = true;
        // Values of Qt's options are consumed but not kept.
        if (found == kRun) given->runValue = value;
        if (found == kProject) given->projectValue = value;
        if (found == kSff) given->sffValue = value;
        if (found == kZoom) given->zoomValue = value;
    }
    return true;
}

}  // namespace

// The modes are tested one after another and each returns, so a mode has to refuse just the
// options of modes tested after it. A new mode must therefore be added to the refusals of every
// mode placed before it.
CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine line;
    line.usage = kUsage;
    // Sets the error on line and returns a copy, so a caller can give up in one statement. Fields
    // already filled in stay, but the action is UsageError, and RunWithoutWindow then reads just
    // the error and the usage text.
    auto usageError = [&line](std::string error) {
        line.action = CommandLine::Action::UsageError;
        line.error = std::move(error);
        return line;
    };
    GivenArguments given;
    std::string error;
    if (!ReadArguments(argc, argv, Options(), &given, &error)) return usageError(error);
    const std::vector<bool>& set = given.set;
    const std::vector<std::string>& positional = given.positional;
    const std::string &runValue = given.runValue, &projectValue = given.projectValue,
                      &sffValue = given.sffValue;

    // Help wins over version, and both win over any other mode or stray file name. An unknown
    // option or a missing value has been refused by then, so "--help --nope" is still a usage
    // error.
    if (set[kHelp]) {
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (set[kVersion]) {
        line.action = CommandLine::Action::Version;
        return line;
    }
    const bool gifOptions = set[kZoom] || set[kBoxes];
    if (set[kGif]) {
        // set[kProject] == set[kSff] holds when neither is given and when both are, so exactly one
        // source of sprites gets through.
        if (set[kListAir] || set[kCheckAir] || set[kExport] || set[kRun] || set[kCheck] ||
            set[kImport] || set[kCharacter] || positional.size() != 3 || set[kProject] == set[kSff])
            return usageError(
                "--gif needs an AIR file, an action number and a GIF file, with --project or "
                "--sff");
        line.action = CommandLine::Action::Gif;
        line.airFile = positional[0];
        line.gifFile = positional[2];
        line.sprites = set[kSff] ? given.sffValue : given.projectValue;
        line.spritesFromSff = set[kSff];
        line.gifBoxes = set[kBoxes];
        // The whole range of int32_t is allowed. A negative number has to stand after "--", or
        // ReadArguments takes it for an option: "--gif --sff a.sff -- a.air -1 out.gif".
        if (!ReadNumber(positional[1], -2147483647 - 1, 2147483647, &line.gifAction))
            return usageError("the action number '" + positional[1] + "' is no number");
        // Without --zoom the default of 1 from CommandLine stays in place.
        if (set[kZoom] && !ReadNumber(given.zoomValue, 1, 16, &line.gifZoom))
            return usageError("--zoom takes 1 to 16");
        return line;
    }
    // The --gif branch has returned by now, so either option here has no mode to belong to.
    if (gifOptions) return usageError("--zoom and --boxes go with --gif");
    const bool airSources = set[kProject] || set[kSff] || set[kCharacter];
    if (set[kListAir]) {
        if (set[kCheckAir] || set[kExport] || set[kRun] || set[kCheck] || set[kImport] ||
            airSources || positional.size() != 1)
            return usageError("--list-air needs one AIR file, and goes alone");
        line.action = CommandLine::Action::ListAir;
        line.airFile = positional[0];
        return line;
    }
    if (set[kCheckAir]) {
        if (set[kExport] || set[kRun] || set[kCheck] || set[kImport] || positional.size() != 1)
            return usageError(
                "--check-air needs one AIR file, with --project or --sff and --character at most");
        if (set[kProject] && set[kSff])
            return usageError(
                "--check-air takes the sprites from --project or from --sff, not both");
        line.action = CommandLine::Action::CheckAir;
        line.airFile = positional[0];
        // With neither option given projectValue is empty, and so is line.sprites, which
        // CheckAirFile takes as "do not check the sprites".
        line.sprites = set[kSff] ? sffValue : projectValue;
        line.spritesFromSff = set[kSff];
        line.asCharacter = set[kCharacter];
        return line;
    }
    // Tested after the modes that can use these options or refuse them with their own message;
    // from here on no mode takes them.
    if (airSources) return usageError("--project, --sff and --character go with --check-air");
    if (set[kImport]) {
        if (set[kExport] || set[kRun] || set[kCheck] || positional.size() != 2)
            return usageError("--import needs a sprite file and a folder, and goes alone");
        line.action = CommandLine::Action::Import;
        line.sffFile = positional[0];
        line.folder = positional[1];
        return line;
    }
    if (set[kCheck]) {
        if (set[kExport] || set[kRun] || positional.size() != 1)
            return usageError("--check needs one project file, and goes alone");
        line.action = CommandLine::Action::Check;
        line.project = positional[0];
        return line;
    }
    if (set[kExport]) {
        if (positional.size() != 2)
            return usageError("--export needs a project file and a definition file");
        line.action = CommandLine::Action::Export;
        line.project = positional[0];
        line.definition = positional[1];
        line.tool = runValue;
        // Kept apart from the tool's name, since "--run=" gives an empty name and must still fail
        // instead of passing for an export alone.
        line.runTool = set[kRun];
        return line;
    }
    if (set[kRun]) return usageError("--run goes with --export");
    if (positional.size() > 1) return usageError("one project file at most");
    if (!positional.empty()) line.project = positional[0];
    // The action is still Window, its default, with the project empty when no file was named.
    return line;
}

// Most actions return straight from the switch; Export leaves it and goes on below, since it may
// have a tool to run afterwards.
int RunWithoutWindow(const CommandLine& line) {
    switch (line.action) {
        case CommandLine::Action::Help:
            std::fputs(line.usage.c_str(), stdout);
            return 0;
        case CommandLine::Action::Version:
            std::printf("%s\n", kVersionLine);
            return 0;
        case CommandLine::Action::UsageError:
            std::fprintf(stderr, "velmora: %s\n\n%s", line.error.c_str(), line.usage.c_str());
            return 2;
        // The window is the caller's work; reaching this is answered with the status of a usage
        // error.
        case CommandLine::Action::Window:
            return 2;
        case CommandLine::Action::Check:
            return CheckProjectFile(line.project);
        case CommandLine::Action::Import:
            return ImportSffFile(line.sffFile, line.folder);
        case CommandLine::Action::ListAir:
            return ListAirFile(line.airFile);
        case CommandLine::Action::CheckAir:
            return CheckAirFile(line);
        case CommandLine::Action::Gif:
            return WriteGifOfAction(line);
        case CommandLine::Action::Export:
            break;
    }
    std::string message;
    switch (ExportProjectFile(line.project, line.definition, &message)) {
        case ProjectExportResult::Written:
            break;
        // The definition file was written, so this is a warning and the tool still runs.
        case ProjectExportResult::WrittenFromNewer:
            std::fprintf(stderr,
                         "velmora: warning: %s is of a newer format; settings this version "
                         "does not know were not read\n",
                         line.project.c_str());
            break;
        default:
            std::fprintf(stderr, "velmora: %s\n", message.c_str());
            return 1;
    }
    if (!line.runTool) return 0;
    if (line.tool.empty()) {
        // As the window says when no tool is named.
        std::fprintf(stderr, "velmora: Error - Can't run sprmake2.\n");
        return 1;
    }
    // As in the window, the tool runs in the definition file's folder and is given that
    // file's full path; a tool named by a relative path is found from where we were.
    const std::string here = CurrentFolder();
    // Both paths are made absolute before chdir below, after which a relative path would be looked
    // up in the wrong folder.
    const std::string definition = Absolute(here, line.definition);
    // A name without a slash is passed on as it is, since joining it to the folder would turn a
    // command's name into a file's path. From /home/u, "bin/make" becomes "/home/u/bin/make" and
    // "sprmake2" stays "sprmake2".
    const std::string tool =
        line.tool.find('/') == std::string::npos ? line.tool : Absolute(here, line.tool);
    const std::size_t slash = definition.rfind('/');
    // For "/hero.def" the slash is at 0 and the part before it is empty, which chdir would refuse;
    // the folder is then the root.
    const std::string folder = slash == 0 ? "/" : definition.substr(0, slash);
    if (::chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "velmora: cannot enter %s\n", folder.c_str());
        return 1;
    }
    // Output still in the buffer would otherwise appear after the tool's, or not in order, when
    // standard output is a file or a pipe.
    std::fflush(stdout);
    ToolProcess process;
    if (!process.StartPassingThrough(tool, definition)) {
        std::fprintf(stderr, "velmora: cannot run %s\n", line.tool.c_str());
        return 1;
    }
    return process.WaitForExit();
}

void MakeProjectPathAbsolute(CommandLine* line) {
    // An empty path must stay empty, as that means no project; Absolute would make the folder
    // itself out of it.
    if (!line->project.empty()) line->project = Absolute(CurrentFolder(), line->project);
}

namespace {

// Whether the X server that DISPLAY names takes connections: "[host]:N[.screen]", local
// (no host, or "unix") through its socket, abstract or in /tmp/.X11-unix, or TCP port
// 6000 + N on host, waited for at most two seconds. Another form is left to Qt.
bool X11DisplayAnswers(const std::string& display) {
    // The last colon is the one before the display number, as the host may hold colons itself.
    // "localhost:10.0" gives the host "localhost", the number "10" and so port 6010.
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos || display[0] == '/') return true;
    const std::string host = display.substr(0, colon);
    const std::string rest = display.substr(colon + 1);
    const std::string number = rest.substr(0, rest.find('.'));
    // Digits alone, five at most, keep std::stoi below from throwing and the socket path short: 16
    // characters and 5 digits fit easily in sun_path.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
        number.size() > 5)
        return true;
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + number;
        // The server may listen on either kind of socket, so a refusal by the abstract one is not
        // yet an answer.
        for (const bool abstract : {true, false}) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            // Failing to make a socket says nothing about the server, so the decision is left to
            // Qt.
            if (fd < 0) return true;
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // An abstract name begins with a zero byte, which the zeroed address already holds at
            // position 0; the name is then copied from position 1.
            std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
            // The length must end with the name: in an abstract address each byte within the
            // length belongs to the name, so passing the size of the whole structure would name
            // another socket.
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) +
                                                       path.size() + (abstract ? 1 : 0));
            const bool connected =
                ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
            ::close(fd);
            if (connected) return true;
        }
        return false;
    }
    // The family stays unspecified, so a host can give both IPv4 and IPv6 addresses; they are
    // tried in turn until one answers.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(6000 + std::stoi(number));
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return false;
    bool answered = false;
    for (addrinfo* a = found; a && !answered; a = a->ai_next) {
        // Non-blocking, so that connect returns at once and the wait is bounded by poll, not by
        // the system's much longer timeout.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            answered = true;
        } else if (errno == EINPROGRESS) {
            pollfd wait{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            // poll returns 0 when the time runs out. A socket also becomes writable when its
            // connection has failed, so SO_ERROR decides: 0 means connected. The wait is for one
            // address, and the next one gets its own.
            answered = ::poll(&wait, 1, 2000) == 1 &&
                       ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return answered;
}

// A variable that is set but empty counts as not set. The pointer belongs to the environment and
// must not be freed.
const char* Environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

bool WindowCanOpen(int argc, char** argv) {
    // Qt's -platform (never a file name given after "--") or its variable chooses the
    // platform: Qt answers for it.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        // The compared lengths, 10 and 11, take in the "=", so "-platformtheme=x" does not match.
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0 ||
            std::strncmp(argv[i], "-platform=", 10) == 0 ||
            std::strncmp(argv[i], "--platform=", 11) == 0)
            return true;
    }
    // For these two it is enough that the variable is set; no connection is tried, unlike for
    // DISPLAY.
    if (Environment("QT_QPA_PLATFORM") || Environment("WAYLAND_DISPLAY")) return true;
    if (const char* display = Environment("DISPLAY")) {
        if (X11DisplayAnswers(display)) return true;
        std::fprintf(stderr,
                     "velmora: cannot open a window: the display %s does not answer; use "
                     "--export for work without one\n",
                     display);
        return false;
    }
    std::fprintf(stderr,
                 "velmora: cannot open a window: no display; use --export for work without "
                 "one\n");
    return false;
}
