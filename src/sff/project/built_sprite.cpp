#include "sff/project/built_sprite.h"

#include <cstring>
#include <memory>

#include "export/definition_text.h"
#include "model/velmora_data.h"
#include "platform/path_split.h"
#include "sff/format/sff_reader.h"
#include "sff/format/sff_writer.h"
#include "sff/format/sprite_codecs.h"
#include "sff/maker/definition_file.h"
#include "sff/maker/sff_builder.h"

namespace {

// The builder's words about the one sprite, without its place in the definition or its name:
// the preview shows which sprite it is. Every palette of the project comes before the sprite
// in its definition, so one not given before it is not in the project at all.
std::string AboutTheSprite(const BuildProblem& problem) {
    if (problem.kind == BuildProblemKind::PaletteNotGiven)
        return "palette " + std::to_string(problem.numbers[0]) + "," +
               std::to_string(problem.numbers[1]) + " is not in the project";
    return BuildProblemText(problem);
}

}  // namespace

SpriteBuildInput::SpriteBuildInput() = default;
SpriteBuildInput::~SpriteBuildInput() = default;
SpriteBuildInput::SpriteBuildInput(SpriteBuildInput&&) noexcept = default;
SpriteBuildInput& SpriteBuildInput::operator=(SpriteBuildInput&&) noexcept = default;

SpriteBuildInput TakeProjectSprite(const Velmora_Data& store, const SpriteRecord& sprite,
                                   const std::string& fileName, const std::string& projectPath,
                                   const ProjectHeader* options, bool storedRaw) {
    SpriteBuildInput input;
    input.projectPath = projectPath;
    input.project = std::make_unique<Velmora_Data>();
    Velmora_Data& one = *input.project;
    ProjectHeader header;
    if (options)
        header = *options;
    else
        store.CopyHeader(&header);
    // One sprite has nothing to be a duplicate of: its file need not be read for a hash.
    header.sprDetectDuplicates = 0;
    if (storedRaw) header.compress5 = header.compress8 = 0;
    one.CopyOptions(&header);
    // Only the palette the sprite uses: the last of its pair, which the build gives it (every
    // palette comes before the sprites in the definition).
    if (sprite.palGroup != -1) {
        for (int i = store.GetPaletteCount() - 1; i >= 0; --i) {
            PaletteRecord palette;
            if (store.GetPalette(i, &palette) != 1 || palette.group != sprite.palGroup ||
                palette.number != sprite.palNumber)
                continue;
            if (one.AddPalette(&palette, WholeName(store, 1, i).c_str()) != 1)
                input.problem = "the sprite cannot be held (no memory)";
            break;
        }
    }
    SpriteRecord record = sprite;
    if (one.AddSprite(&record, fileName.c_str()) != 1)
        input.problem = "the sprite cannot be held (no memory)";
    return input;
}

BuiltSprite BuildProjectSprite(const Velmora_Data& store, const SpriteRecord& sprite,
                               const std::string& fileName, const std::string& projectPath,
                               const ProjectHeader* options, bool storedRaw) {
    return BuildTakenSprite(
        TakeProjectSprite(store, sprite, fileName, projectPath, options, storedRaw));
}

BuiltSprite BuildTakenSprite(const SpriteBuildInput& input) {
    BuiltSprite built;
    if (!input.problem.empty() || !input.project) {
        built.problem = input.problem.empty() ? "nothing to build" : input.problem;
        return built;
    }
    const Velmora_Data& one = *input.project;
    const std::string& projectPath = input.projectPath;
    const DefinitionText text = BuildDefinitionText(one, projectPath);
    if (!text.problem().empty()) {
        built.problem = text.problem();
        return built;
    }
    // The definition lies where the export writes it: beside the project file.
    const std::string definitionPath =
        std::string(SystemFolderPart(projectPath)) + "velmora-preview.def";
    Definition definition;
    BuildProblem problem;
    if (!ParseDefinition(text.FileBytes(), definitionPath, &definition, &problem)) {
        built.problem = AboutTheSprite(problem);
        return built;
    }
    SffContent content;
    BuildSettings settings;
    settings.threads = 1;
    BuildReport report;
    report.warning = [&built](const BuildProblem& warning) {
        if (built.warning.empty()) built.warning = AboutTheSprite(warning);
    };
    if (!BuildSff(definition, settings, report, &content, &problem)) {
        built.problem = AboutTheSprite(problem);
        return built;
    }
    std::string error;
    if (content.sprites.size() == 1 && content.sprites[0].format == kSffRaw) {
        // Raw data is the pixels themselves: taken as they are, without the trip through a
        // file's bytes (the same pixels, as the tests show, at a fraction of the copying).
        const SffSpriteNode& node = content.sprites[0];
        std::size_t palette = node.paletteIndex;
        for (std::size_t hops = 0;
             palette < content.palettes.size() && content.paletteColours[palette].empty() &&
             hops < content.palettes.size();
             ++hops)
            palette = content.palettes[palette].linkIndex;
        if (content.spriteData[0].size() == std::size_t{node.width} * node.height &&
            palette < content.palettes.size()) {
            built.width = node.width;
            built.height = node.height;
            built.axisX = node.axisX;
            built.axisY = node.axisY;
            built.indices = std::move(content.spriteData[0]);
            built.colours = content.paletteColours[palette];
            return built;
        }
    }
    std::vector<uint8_t> bytes;
    SffFile file;
    if (!SffFileBytes(&content, &bytes, &error) || !ParseSff(std::move(bytes), &file, &error) ||
        file.sprites.empty() || !SffSpritePixels(file, 0, &built.indices, &error)) {
        built.problem = error.empty() ? "the sprite was not built" : error;
        built.indices.clear();
        return built;
    }
    const SffSpriteNode& node = file.sprites[0];
    built.width = node.width;
    built.height = node.height;
    built.axisX = node.axisX;
    built.axisY = node.axisY;
    built.colours = SffPaletteColours(file, node.paletteIndex);
    return built;
}
