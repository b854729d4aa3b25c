// "velmora-sffmake": builds the SFF sprite file a definition file names, as the export's tool
// does, or lists what an SFF file holds.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_read.h"
#include "platform/strict_int.h"
#include "sff/definition_file.h"
#include "sff/sff_builder.h"
#include "sff/sff_reader.h"
#include "sff/sff_writer.h"
#include "sff/sprite_codecs.h"
#include "version.h"

namespace {

constexpr const char* kUsage =
    "Usage: velmora-sffmake [-q] [-o FILE] [-j THREADS] DEFINITION\n"
    "       velmora-sffmake --list FILE.sff\n"
    "\n"
    "Builds the SFF sprite file (version 2.00) that the definition file names in its\n"
    "[Output] section, relative to the current folder.\n"
    "\n"
    "  -o FILE     write FILE instead of the file the definition names\n"
    "  -q          print only warnings and errors\n"
    "  -j THREADS  encode on this many threads (default: one a core)\n"
    "  --list      print one line a palette and a sprite of an SFF file\n"
    "  --help      print this text\n"
    "  --version   print the version\n"
    "\n"
    "Exit status: 0 when the file was written (or listed), 1 on any error (nothing is\n"
    "written), 2 for a usage error.\n";

int Usage(const char* problem) {
    std::fprintf(stderr, "velmora-sffmake: %s\n%s", problem, kUsage);
    return 2;
}

int List(const std::string& path) {
    SffFile file;
    std::string reason;
    if (!ReadSffFile(path, &file, &reason)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), reason.c_str());
        return 1;
    }
    std::vector<uint8_t> pixels;
    for (std::size_t i = 0; i < file.sprites.size(); ++i) {
        const uint8_t format = file.sprites[i].format;
        if (format >= kSffPng8 && format <= kSffPng32) continue;
        if (!SffSpritePixels(file, i, &pixels, &reason)) {
            std::fprintf(stderr, "%s: sprite %zu: %s\n", path.c_str(), i, reason.c_str());
            return 1;
        }
    }
    std::printf("%s: SFF 2.0%d, %zu palettes, %zu sprites\n", path.c_str(), file.minorVersion,
                file.palettes.size(), file.sprites.size());
    for (std::size_t i = 0; i < file.palettes.size(); ++i) {
        const SffPaletteNode& p = file.palettes[i];
        std::printf("palette %zu: %d,%d %u colours", i, p.group, p.number, p.colourCount);
        if (p.length == 0) std::printf(", linked to palette %u", p.linkIndex);
        std::printf("\n");
    }
    for (std::size_t i = 0; i < file.sprites.size(); ++i) {
        const SffSpriteNode& s = file.sprites[i];
        std::printf("sprite %zu: %d,%d %u x %u, axis %d,%d, %s, %u bit, palette %u", i, s.group,
                    s.number, s.width, s.height, s.axisX, s.axisY, SffFormatName(s.format).c_str(),
                    s.depth, s.paletteIndex);
        if (s.length == 0) std::printf(", linked to sprite %u", s.linkIndex);
        std::printf("\n");
    }
    return 0;
}

int Make(const std::string& definitionPath, std::string output, bool quiet, unsigned threads) {
    Definition definition;
    std::string error;
    if (!ReadDefinitionFile(definitionPath, &definition, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (output.empty()) output = definition.outputFile;
    if (IsSameFile(output, definitionPath)) {
        std::fprintf(stderr, "%s: the output file is the definition file itself\n", output.c_str());
        return 1;
    }
    BuildReport report;
    if (!quiet)
        report.progress = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
    report.warning = [](const std::string& line) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", line.c_str());
    };
    BuildSettings settings;
    settings.threads = threads;
    SffContent content;
    if (!BuildSff(definition, settings, report, &content, &error)) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    uint64_t size = 0;
    if (!WriteSffFile(output, &content, &size, &error)) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", output.c_str(), error.c_str());
        return 1;
    }
    if (!quiet) {
        const SffCounts c = CountSff(content);
        std::printf("%s: %zu sprites (%zu linked), %zu palettes (%zu linked), %llu bytes\n",
                    output.c_str(), c.sprites, c.linkedSprites, c.palettes, c.linkedPalettes,
                    static_cast<unsigned long long>(size));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Progress and warnings go to two streams that often share one pipe (the output dialog):
    // whole lines, in the order they were written.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bool quiet = false;
    std::string output, definition, list;
    unsigned threads = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("velmora-sffmake %s\n", VELMORA_VERSION);
            return 0;
        }
        if (a == "-q") {
            quiet = true;
        } else if (a == "-o" || a == "-j" || a == "--list") {
            if (i + 1 >= argc) return Usage((a + " needs a value").c_str());
            const std::string value = argv[++i];
            if (a == "-o") output = value;
            if (a == "--list") list = value;
            if (a == "-j") {
                int32_t n = 0;
                if (!ParseStrictInt(value, &n) || n < 1 || n > 64)
                    return Usage("-j takes a number of threads from 1 to 64");
                threads = static_cast<unsigned>(n);
            }
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return Usage(("unknown option " + a).c_str());
        } else if (definition.empty()) {
            definition = a;
        } else {
            return Usage("more than one definition file");
        }
    }
    if (!list.empty()) {
        if (!definition.empty()) return Usage("--list takes no definition file");
        return List(list);
    }
    if (definition.empty()) return Usage("no definition file");
    return Make(definition, output, quiet, threads);
}
