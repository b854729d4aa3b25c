// "velmora-sffmake": builds the SFF sprite file a definition file names, as the export's tool
// does, or lists what an SFF file holds.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/escaped_text.h"
#include "platform/file_read.h"
#include "platform/file_write.h"
#include "platform/path_split.h"
#include "platform/strict_int.h"
#include "sff/format/sff_reader.h"
#include "sff/format/sff_writer.h"
#include "sff/format/sprite_codecs.h"
#include "sff/maker/definition_file.h"
#include "sff/maker/sff_builder.h"
#include "version.h"

namespace {

// Goes whole to standard output for --help and to standard error after a usage problem. The option
// names are spelled out again in main, so a change to one needs the other.
constexpr const char* kUsage =
    "Usage: velmora-sffmake [-q] [-o FILE] [-j THREADS] DEFINITION\n"
    "       velmora-sffmake --list FILE.sff\n"
    "\n"
    "Builds the SFF sprite file (version 2.00) that the definition file names in its\n"
    "[Output] section, relative to the current folder.\n"
    "\n"
    "  -o, --output FILE    write FILE instead of the file the definition names\n"
    "  -q, --quiet          print only warnings and errors\n"
    "  -j, --threads N      encode on N threads (default: one a core this process may use)\n"
    "  --list FILE.sff      print one line a palette and a sprite of an SFF file\n"
    "  -h, --help           print this text\n"
    "  -v, --version        print the version\n"
    "  --                   what follows is a file name, even when it starts with '-'\n"
    "\n"
    "A value follows its option as the next argument, after '=' (--output=hero.sff) or\n"
    "joined to a one-letter option (-j2).\n"
    "\n"
    "Exit status: 0 when the file was written (or listed), 1 on any error (nothing is\n"
    "written), 2 for a usage error.\n";

// Lines go out with their control characters escaped: names come from files and
// definitions, and must not break a line or act on a terminal.
void PrintTo(std::FILE* stream, const std::string& line) {
    // The line break is in the format, outside the escaped text, so escaping cannot swallow it.
    std::fprintf(stream, "%s\n", EscapeControls(line).c_str());
}

// Text written to standard output with one write where it can be: a pipe carries it as one
// piece, which a reader that shows the last piece it got shows whole.
void WriteAsOnePiece(const std::string& text) {
    // write() goes past the stdio buffers, so lines still held there must go out first or they
    // would appear after this text.
    std::fflush(stdout);
    std::fflush(stderr);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        // Interrupted by a signal before a byte went out: the same rest is tried again.
        if (n < 0 && errno == EINTR) continue;
        // The rest of the text is given up without telling the caller, so the exit status does not
        // depend on it. Taking 0 as an end also keeps the loop from spinning.
        if (n <= 0) return;
        // A write may take only part: of 100 bytes with 60 taken, the next round starts at 60 and
        // asks for 40.
        done += static_cast<std::size_t>(n);
    }
}

// Returns the exit status for a usage error, so that main can end with "return Usage(...)".
int Usage(const std::string& problem) {
    std::fprintf(stderr, "velmora-sffmake: %s\n%s", EscapeControls(problem).c_str(), kUsage);
    return 2;
}

int List(const std::string& path) {
    SffFile file;
    std::string reason;
    if (!ReadSffFile(path, &file, &reason)) {
        PrintTo(stderr, path + ": " + reason);
        return 1;
    }
    std::vector<uint8_t> pixels;
    // Every sprite's data is decoded once, however many nodes point at it.
    std::set<std::tuple<uint32_t, uint32_t, uint16_t>> decoded;
    // This pass comes before the first line of the listing, so a sprite that fails to decode gives
    // an error and status 1 with nothing listed. The pixels themselves are thrown away; the buffer
    // is only reused from sprite to sprite.
    for (std::size_t i = 0; i < file.sprites.size(); ++i) {
        const SffSpriteNode& n = file.sprites[i];
        const uint8_t format = n.format;
        // Sprites in the PNG formats are listed without their data having been decoded here.
        if (format >= kSffPng8 && format <= kSffPng32) continue;
        // A node without data has nothing to decode and never enters the set. emplace reports
        // false for a key seen before: of two sprites at offset 4096 with length 300 and the same
        // low flag bit, only the first is decoded. With a different low bit, the same bytes are
        // decoded again.
        if (n.length == 0 || !decoded.emplace(n.offset, n.length, n.flags & 1).second) continue;
        if (!SffSpritePixels(file, i, &pixels, &reason)) {
            std::string line = path;
            line += ": sprite " + std::to_string(i) + ": ";
            line += reason;
            PrintTo(stderr, line);
            return 1;
        }
    }
    // A version 1.01 file stores a palette with each sprite that does not take the one
    // before; equal ones are listed once.
    const std::string stored = file.majorVersion == 1
                                   ? " (" + std::to_string(file.storedPalettes) + " stored)"
                                   : std::string();
    PrintTo(stdout, path + ": SFF " + SffVersionText(file) + ", " +
                        std::to_string(file.palettes.size()) + " palettes" + stored + ", " +
                        std::to_string(file.sprites.size()) + " sprites");
    auto numbers = [](int group, int number) {
        return std::to_string(group) + "," + std::to_string(number);
    };
    for (std::size_t i = 0; i < file.palettes.size(); ++i) {
        const SffPaletteNode& p = file.palettes[i];
        std::string line = "palette " + std::to_string(i) + ": " + numbers(p.group, p.number) +
                           " " + std::to_string(p.colourCount) +
                           (p.colourCount == 1 ? " colour" : " colours");
        // A node with no data of its own takes it from the one it links to. The range test guards
        // the lookup below; an index past the end just leaves the note out.
        if (p.length == 0 && p.linkIndex < file.palettes.size()) {
            const SffPaletteNode& t = file.palettes[p.linkIndex];
            line += ", linked to palette " + std::to_string(p.linkIndex) + " (" +
                    numbers(t.group, t.number) + ")";
        }
        PrintTo(stdout, line);
    }
    for (std::size_t i = 0; i < file.sprites.size(); ++i) {
        const SffSpriteNode& sp = file.sprites[i];
        std::string line = "sprite " + std::to_string(i) + ": " + numbers(sp.group, sp.number) +
                           " " + std::to_string(sp.width) + " x " + std::to_string(sp.height) +
                           ", axis " + numbers(sp.axisX, sp.axisY) + ", " +
                           SffFormatName(sp.format) + ", " + std::to_string(sp.depth) +
                           " bit, palette " + std::to_string(sp.paletteIndex);
        // Same rule as for palettes: no data and an index in range, or no note.
        if (sp.length == 0 && sp.linkIndex < file.sprites.size()) {
            const SffSpriteNode& t = file.sprites[sp.linkIndex];
            line += ", linked to sprite " + std::to_string(sp.linkIndex) + " (" +
                    numbers(t.group, t.number) + ")";
        }
        PrintTo(stdout, line);
    }
    return 0;
}

// Why the output cannot be written, found before anything is built: a folder, a FIFO or a
// device, a write-protected file, a folder that does not exist or cannot be written, or a
// file the definition reads (by identity: any spelling, a link). Empty when it can.
std::string OutputProblem(const std::string& output, const std::string& definitionPath,
                          const Definition& definition) {
    // Make has already put in the definition's own file name where no -o was given, so this means
    // that neither names one.
    if (output.empty()) return "no output file named";
    if (IsSameFile(output, definitionPath)) return "the output file is the definition file itself";
    struct stat target {};
    // False for every failure of stat, not only for a missing file; the folder checks at the end
    // then look for the reason. Only an existing output can be the same file as an input, so the
    // comparisons below depend on it.
    const bool exists = ::stat(output.c_str(), &target) == 0;
    if (exists) {
        // Each entry carries its own input folder option, so its name is resolved with that option
        // before the files are compared.
        for (const DefinitionPalette& p : definition.palettes)
            if (IsSameFile(output, ResolveInputFile(definition.folder, p.options.inputDir, p.file)))
                return "the output file is " + p.file + ", which the definition reads as palette " +
                       std::to_string(p.group) + "," + std::to_string(p.number) + " (line " +
                       std::to_string(p.line) + ")";
        for (const DefinitionSprite& sp : definition.sprites)
            if (IsSameFile(output,
                           ResolveInputFile(definition.folder, sp.options.inputDir, sp.file)))
                return "the output file is " + sp.file + ", which the definition reads as sprite " +
                       std::to_string(sp.group) + "," + std::to_string(sp.number) + " (line " +
                       std::to_string(sp.line) + ")";
    }
    if (!MayReplaceFile(output)) {
        // Kept at once, because later library calls may change errno.
        const int error = errno;
        if (error == EISDIR) return "cannot be written: it is a folder";
        if (error == EINVAL) return "cannot be written: it is not a regular file";
        return std::string("cannot be written: ") + std::strerror(error);
    }
    if (!exists) {
        const std::string folder(SystemFolderPart(output));
        // A bare name such as "hero.sff" has an empty folder part, and stat and access need "." to
        // mean the current folder.
        const char* where = folder.empty() ? "." : folder.c_str();
        struct stat place {};
        if (::stat(where, &place) != 0 || !S_ISDIR(place.st_mode))
            return "cannot be written: the folder " + folder + " does not exist";
        // Creating a file in a folder takes both write and search permission on it.
        if (::access(where, W_OK | X_OK) != 0)
            return "cannot be written in " +
                   (folder.empty() ? std::string("this folder") : folder) + ": " +
                   std::strerror(errno);
    }
    return {};
}

// Reads the definition, checks the output, builds the content in memory and only then writes it,
// so a failure in an earlier step leaves an existing output file as it was. Errors leave through
// failed(), which returns the exit status 1.
int Make(const std::string& definitionPath, std::string output, bool quiet, unsigned threads) {
    // When the output is no terminal (the editor's output dialog, which shows the last piece
    // a tool wrote, or a log), the closing lines repeat every warning and error above them.
    const bool repeat = ::isatty(STDOUT_FILENO) == 0;
    // Warnings and the final error in the order they were printed, kept unescaped; each is escaped
    // when it is repeated.
    std::vector<std::string> problems;
    auto warn = [&](const std::string& line) {
        // Progress lines still in the buffer go out first, so the warning lands after them when
        // both streams share a pipe.
        std::fflush(stdout);
        PrintTo(stderr, line);
        problems.push_back(line);
    };
    auto failed = [&](const std::string& line) {
        warn(line);
        // A single problem is already the last line printed, so it is not repeated. Two warnings
        // and then an error give "3 problems; nothing written:" and the three lines.
        if (repeat && problems.size() > 1) {
            std::string closing = std::to_string(problems.size()) + " problems; nothing written:";
            for (const std::string& p : problems) closing += "\n" + EscapeControls(p);
            WriteAsOnePiece(closing + "\n");
        }
        return 1;
    };
    Definition definition;
    BuildProblem problem;
    if (!ReadDefinitionFile(definitionPath, &definition, &problem))
        return failed(BuildProblemLine(problem, definitionPath));
    // A name given with -o wins over the one in the definition.
    if (output.empty()) output = definition.outputFile;
    if (const std::string refusal = OutputProblem(output, definitionPath, definition);
        !refusal.empty())
        return failed(output + ": " + refusal);
    BuildReport report;
    // Quiet only leaves the progress callback unset; the warning callback below is set either way,
    // so -q still shows warnings.
    if (!quiet) report.progress = [](const std::string& line) { PrintTo(stdout, line); };
    report.warning = [&](const BuildProblem& warning) {
        warn(BuildProblemLine(warning, definitionPath));
    };
    BuildSettings settings;
    // 0 when no -j was given; main refuses a typed 0, so the two cannot be confused.
    settings.threads = threads;
    SffContent content;
    if (!BuildSff(definition, settings, report, &content, &problem))
        return failed(BuildProblemLine(problem, definitionPath));
    uint64_t size = 0;
    std::string error;
    // The writer gets a pointer it may write through, so the counts below describe the content as
    // it is after writing.
    if (!WriteSffFile(output, &content, &size, &error)) return failed(output + ": " + error);
    std::string closing;
    // Unlike in failed(), even one warning is repeated, since progress lines may have followed it.
    if (repeat && !problems.empty()) {
        closing = std::to_string(problems.size()) +
                  (problems.size() == 1 ? " warning:\n" : " warnings:\n");
        // Escaped one by one, because WriteAsOnePiece escapes nothing and the line breaks between
        // them must stay.
        for (const std::string& p : problems) closing += EscapeControls(p) + "\n";
    }
    // With -q the counts are printed only when warnings are being repeated. On a terminal nothing
    // is repeated, so -q then prints no closing line.
    if (!quiet || !closing.empty()) {
        const SffCounts c = CountSff(content);
        closing += EscapeControls(output) + ": " + std::to_string(c.sprites) + " sprites (" +
                   std::to_string(c.linkedSprites) + " linked), " + std::to_string(c.palettes) +
                   " palettes (" + std::to_string(c.linkedPalettes) + " linked), " +
                   std::to_string(size) + " bytes\n";
        WriteAsOnePiece(closing);
    }
    return 0;
}

}  // namespace

// Gathers the options first and starts work after the loop, so options may stand before or after
// the definition's name, and a later -o or -j replaces an earlier one. --help and --version act as
// soon as they are reached, whatever follows them.
int main(int argc, char** argv) {
    // Progress and warnings go to two streams that often share one pipe (the output dialog):
    // whole lines, in the order they were written. The closing lines are one piece.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bool quiet = false;
    std::string output, definition, list;
    bool haveList = false;
    unsigned threads = 0;
    bool optionsOver = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An empty argument and a lone "-" count as names too. The size test also makes a[1] below
        // a real character of an option.
        if (optionsOver || a.size() < 2 || a[0] != '-') {
            // An empty name is refused just below, so an empty definition here reliably means that
            // none was given yet.
            if (!definition.empty()) return Usage("more than one definition file");
            definition = a;
            if (definition.empty()) return Usage("an empty definition file name");
            continue;
        }
        if (a == "--") {
            // From here on everything is a name, including a second "--".
            optionsOver = true;
            continue;
        }
        // "--name=value", "--name value", "-x value" and "-xvalue".
        std::string name = a, value;
        bool hasValue = false;
        if (a[1] == '-') {
            // Split at the first '=', so "--output=a=b.sff" gives the value "a=b.sff".
            const std::size_t equals = a.find('=');
            if (equals != std::string::npos) {
                name = a.substr(0, equals);
                value = a.substr(equals + 1);
                hasValue = true;
            }
        } else if (a.size() > 2) {
            // "-j2" becomes "-j" and "2". An '=' is not special here: "-o=x" gives the value "=x".
            name = a.substr(0, 2);
            value = a.substr(2);
            hasValue = true;
        }
        const bool takesValue = name == "-o" || name == "--output" || name == "-j" ||
                                name == "--threads" || name == "--list";
        const bool flag = name == "-h" || name == "--help" || name == "-v" || name == "--version" ||
                          name == "-q" || name == "--quiet";
        if (!takesValue && !flag) return Usage("unknown option " + a);
        // One-letter flags therefore cannot be joined: "-qv" reads as -q with the value "v" and is
        // refused.
        if (flag && hasValue) return Usage("unexpected value after " + name);
        if (takesValue && !hasValue) {
            if (i + 1 >= argc) return Usage(name + " needs a value");
            // Moving i on keeps the value from being read again as an argument. It is taken as it
            // stands, even when it starts with '-': "-o -q" names the file "-q".
            value = argv[++i];
        }
        if (name == "-h" || name == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (name == "-v" || name == "--version") {
            std::printf("velmora-sffmake %s\n", VELMORA_VERSION);
            return 0;
        }
        if (name == "-q" || name == "--quiet") {
            quiet = true;
        } else if (name == "-o" || name == "--output") {
            // Refused here because Make takes an empty output to mean the file the definition
            // names.
            if (value.empty()) return Usage(name + " needs a file name");
            output = value;
        } else if (name == "--list") {
            list = value;
            // Recorded apart from the name, so that "--list=" is reported as a missing name and
            // not taken as no --list at all.
            haveList = true;
        } else {
            int32_t n = 0;
            // Only -j and --threads get this far. The text must parse as a number from 1 to 64;
            // the test for at least 1 also makes the cast to unsigned below keep the value.
            if (!ParseStrictInt(value, &n) || n < 1 || n > 64)
                return Usage(name + " takes a number of threads from 1 to 64");
            threads = static_cast<unsigned>(n);
        }
    }
    // Tested after the loop, so --list clashes with a definition in whichever order they were
    // given.
    if (haveList) {
        if (!definition.empty()) return Usage("--list takes no definition file");
        if (list.empty()) return Usage("--list needs a file name");
        return List(list);
    }
    if (definition.empty()) return Usage("no definition file");
    return Make(definition, output, quiet, threads);
}
