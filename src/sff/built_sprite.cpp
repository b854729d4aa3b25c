#include "sff/built_sprite.h"

#include <cstring>
#include <memory>

#include "export/definition_text.h"
#include "model/velmora_data.h"
#include "platform/path_split.h"
#include "sff/definition_file.h"
#include "sff/sff_builder.h"
#include "sff/sff_reader.h"
#include "sff/sff_writer.h"
#include "sff/sprite_codecs.h"

namespace {

// "PATH:LINE: message" (or "PATH: message") as the message alone.
std::string WithoutPlace(const std::string& line, const std::string& path) {
    if (line.compare(0, path.size(), path) != 0) return line;
    std::size_t at = path.size();
    if (at < line.size() && line[at] == ':') ++at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    if (at < line.size() && line[at] == ':') ++at;
    while (at < line.size() && line[at] == ' ') ++at;
    return line.substr(at);
}

// The builder's words about the one sprite, without naming it ("sprite 0,3 hero.png: ...",
// "sprite 0,3: ..."): the preview shows which sprite it is. Every palette of the project
// comes before the sprite in its definition, so one "not given before this line" is not in
// the project at all.
std::string AboutTheSprite(std::string message, const Definition& definition) {
    if (definition.sprites.empty()) return message;
    const DefinitionSprite& s = definition.sprites.front();
    const std::string place = "sprite " + std::to_string(s.group) + "," + std::to_string(s.number);
    for (const std::string& prefix : {place + " " + s.file + ": ", place + ": "})
        if (message.compare(0, prefix.size(), prefix) == 0) {
            message.erase(0, prefix.size());
            break;
        }
    const std::string notGiven = " is not given before this line";
    if (message.size() >= notGiven.size() &&
        message.compare(message.size() - notGiven.size(), notGiven.size(), notGiven) == 0)
        message.replace(message.size() - notGiven.size(), notGiven.size(),
                        " is not in the project");
    return message;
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
    std::string error;
    if (!ParseDefinition(text.FileBytes(), definitionPath, &definition, &error)) {
        built.problem = WithoutPlace(error, definitionPath);
        return built;
    }
    SffContent content;
    BuildSettings settings;
    settings.threads = 1;
    BuildReport report;
    report.warning = [&built, &definitionPath, &definition](const std::string& line) {
        if (!built.warning.empty()) return;
        built.warning = WithoutPlace(line, definitionPath);
        if (built.warning.compare(0, 9, "warning: ") == 0) built.warning.erase(0, 9);
        built.warning = AboutTheSprite(built.warning, definition);
    };
    if (!BuildSff(definition, settings, report, &content, &error)) {
        built.problem = AboutTheSprite(WithoutPlace(error, definitionPath), definition);
        return built;
    }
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
