#pragma once
// One sprite of a project as velmora-sffmake would store it, for the preview: the project's
// palettes and options with this one sprite, through the export's definition and the build
// rules, written as a sprite file in memory and read back as any reader reads it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/project_layout.h"

class Velmora_Data;

struct BuiltSprite {
    // Why the sprite cannot be built as it stands ("pixel index 40 is beyond the 32 colours
    // of palette 1,1"); empty when it was built. The rest holds nothing then.
    std::string problem;
    // The builder's first warning about it, in the same words; empty when none.
    std::string warning;
    // As stored: the size after the crop, and the axis from the stored top-left corner.
    int width = 0, height = 0;
    int axisX = 0, axisY = 0;
    std::vector<uint8_t> indices;  // width x height palette indices, rows top down
    std::vector<uint8_t> colours;  // its palette: red, green, blue, 0 a colour
};

// What a build of one sprite needs of the project, taken from the store at once (the options,
// the folder, the one palette the sprite uses, the sprite): built later, on any thread, while
// the store goes on changing.
struct SpriteBuildInput {
    SpriteBuildInput();
    ~SpriteBuildInput();
    SpriteBuildInput(SpriteBuildInput&&) noexcept;
    SpriteBuildInput& operator=(SpriteBuildInput&&) noexcept;

    std::string problem;  // the sprite could not even be taken (no memory)
    std::string projectPath;
    std::unique_ptr<Velmora_Data> project;  // the options, the palette and the sprite
};

// sprite with its file name as the fields hold them, with the store's options (or those of
// options, when given: the header image a commit of the Project tab would store) and the
// palette it uses (the last of its pair, as a build gives it; none for its own palette);
// projectPath (may be empty) places the definition, as the export would, for names relative
// to it. storedRaw: both depths stored uncompressed, which gives the same pixels, palette,
// size and axis without the cost of compressing them.
SpriteBuildInput TakeProjectSprite(const Velmora_Data& store, const SpriteRecord& sprite,
                                   const std::string& fileName, const std::string& projectPath,
                                   const ProjectHeader* options = nullptr, bool storedRaw = false);

// The sprite built through the export's definition, the build rules, the writer and the
// reader; reads its file.
BuiltSprite BuildTakenSprite(const SpriteBuildInput& input);

// Both at once.
BuiltSprite BuildProjectSprite(const Velmora_Data& store, const SpriteRecord& sprite,
                               const std::string& fileName, const std::string& projectPath,
                               const ProjectHeader* options = nullptr, bool storedRaw = false);
