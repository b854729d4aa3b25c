#pragma once
// One sprite line of a definition as the builder makes it: read, shaped, given its depth and
// format, encoded, on any thread; and the problems the builder names a sprite in.

#include <cstdint>
#include <string>
#include <vector>

#include "sff/maker/build_problem.h"
#include "sff/maker/definition_file.h"

// What one sprite line becomes.
struct SpriteJob {
    const DefinitionSprite* line = nullptr;
    std::string path;
    int nameLink = -1;  // the earlier job this one repeats by name
    int paletteCount = 0;
    int paletteNode = -1;  // for usepal g,n
    // Filled by the worker:
    bool failed = false;
    BuildProblem error;
    std::vector<BuildProblem> warnings;
    std::vector<uint8_t> data;
    uint16_t width = 0, height = 0;
    int axisX = 0, axisY = 0;
    int shiftX = 0, shiftY = 0;  // what crop and autocrop cut at the left and top
    uint8_t format = 0, depth = 8;
    std::vector<uint8_t> ownPalette;
    uint64_t hash = 0, fileSize = 0;
    // Filled in order:
    int node = -1;
};

// Reads, shapes and encodes the sprite of job->line from job->path, with job->paletteCount
// colours to use: fills the worker's part of *job, or sets job->failed and job->error.
void MakeSprite(SpriteJob* job);

// A problem of no palette or sprite, at a line.
BuildProblem ProblemAt(BuildProblemKind kind, int line);

// A problem of the sprite line s, naming its file or not.
BuildProblem SpriteProblem(BuildProblemKind kind, const DefinitionSprite& s, bool namingFile);

// The same problem, as a warning.
BuildProblem AsWarning(BuildProblem p);

// Colours as a palette node stores them: red, green, blue, 0.
std::vector<uint8_t> ColourBytes(const uint8_t (*rgb)[3], int first, int last);
