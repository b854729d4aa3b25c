#include "export/project_export.h"

#include <sys/stat.h>

#include <cstring>

#include "export/definition_text.h"
#include "model/velmora_data.h"
#include "platform/utf8_cut.h"

namespace {

uint8_t Flag(uint8_t stored) { return (stored & 3) == 1 ? 1 : 0; }

}  // namespace

void ApplyOpenAndExportCommits(Velmora_Data& store) {
    ProjectHeader stored;
    store.CopyHeader(&stored);
    ProjectHeader image;
    std::memset(&image, 0, sizeof image);
    image.compress5 = stored.compress5 == 0 ? 0 : stored.compress5 == 4 ? 4 : 3;
    image.compress8 = stored.compress8 == 0 ? 0 : 2;
    image.compress24 = stored.compress24 == 0 ? 0 : stored.compress24 == 6 ? 6 : 7;
    image.decompressOnLoad = Flag(stored.decompressOnLoad);
    image.sprDetectDuplicates = Flag(stored.sprDetectDuplicates);
    image.autocrop = Flag(stored.autocrop);
    image.palDiscardDuplicates = Flag(stored.palDiscardDuplicates);
    image.palReverseAct = Flag(stored.palReverseAct);
    image.palReversePng = Flag(stored.palReversePng);
    image.palDetectDuplicates = Flag(stored.palDetectDuplicates);
    char folder[256];
    std::memset(folder, 0, sizeof folder);
    store.GetHeaderPath(0, folder, sizeof folder);
    std::memcpy(image.charFolder, folder, Utf8CutLength(folder, kMaxNameLength));
    store.CopyOptions(&image);

    // The fields give back the names they were shown whole, however long.
    SpriteRecord sprite;
    if (store.GetSprite(0, &sprite) == 1) {
        if (sprite.palGroup == -1) sprite.palNumber = -1;
        const bool known = (sprite.removeFirst == 32 && sprite.removeLast == 255) ||
                           (sprite.removeFirst == 0 && sprite.removeLast == 223);
        if (!known) sprite.removeFirst = sprite.removeLast = 255;
        store.SetSprite(0, &sprite, WholeName(store, 0, 0).c_str());
    }
    PaletteRecord palette;
    if (store.GetPalette(0, &palette) == 1)
        store.SetPalette(0, &palette, WholeName(store, 1, 0).c_str());
}

ProjectExportResult ExportProjectFile(const std::string& projectPath,
                                      const std::string& definitionPath, std::string* message) {
    // The definition file must not take the project's place (the same file by another name
    // or through a link included).
    struct stat project {
    }, definition{};
    if (::stat(projectPath.c_str(), &project) == 0 &&
        ::stat(definitionPath.c_str(), &definition) == 0 && project.st_dev == definition.st_dev &&
        project.st_ino == definition.st_ino) {
        if (message) *message = definitionPath + ": that is the project file itself";
        return ProjectExportResult::NotWritten;
    }
    Velmora_Data store;
    const int read = store.ReadProject(projectPath.c_str());
    if (read == -2) {
        if (message) *message = projectPath + ": a newer format that this version cannot read";
        return ProjectExportResult::ProjectTooNew;
    }
    if (read != 1 && read != 2) {
        if (message) *message = projectPath + ": not a readable project file";
        return ProjectExportResult::ProjectBroken;
    }
    ApplyOpenAndExportCommits(store);
    const DefinitionText text = BuildDefinitionText(store, projectPath);
    if (!text.problem().empty()) {
        if (message) *message = text.problem();
        return ProjectExportResult::Refused;
    }
    std::string error;
    if (!WriteDefinitionFile(definitionPath, text, &error)) {
        if (message) *message = error;
        return ProjectExportResult::NotWritten;
    }
    return read == 2 ? ProjectExportResult::WrittenFromNewer : ProjectExportResult::Written;
}
