#include "export/project_export.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "export/definition_builder.h"
#include "export/definition_text.h"
#include "model/project_stream.h"
#include "model/shown_fields.h"
#include "model/velmora_data.h"
#include "platform/file_read.h"

namespace {

// A project file read as the window exports it right after opening it: the header as the
// Project tab gives it back, sprite 0 as its fields commit it. Palette 0 and every name
// are committed as they are, so they read as stored.
class OpenedForExport {
public:
    explicit OpenedForExport(ProjectStream& stream) : stream_(stream), header_(stream.Header()) {
        // What the store's CopyOptions takes from the image: the option bytes and the folder.
        const ProjectHeader image = OptionsAsShown(header_);
        std::memcpy(reinterpret_cast<char*>(&header_) + kOptionsOffset,
                    reinterpret_cast<const char*>(&image) + kOptionsOffset, kOptionsSize);
        std::memcpy(header_.charFolder, image.charFolder, sizeof header_.charFolder);
    }

    void CopyHeader(ProjectHeader* dst) const { *dst = header_; }
    // Only the folder's slot is read by the definition.
    void GetHeaderPath(int /*slot*/, char* dst, int size) const {
        const std::size_t n = std::min<std::size_t>(strnlen(header_.charFolder, kMaxNameLength),
                                                    static_cast<std::size_t>(size) - 1);
        std::memcpy(dst, header_.charFolder, n);
        dst[n] = '\0';
    }
    int GetSpriteCount() const { return stream_.GetSpriteCount(); }
    int GetPaletteCount() const { return stream_.GetPaletteCount(); }
    int GetSpriteFields(int i, SpriteRecord* dst) {
        const int got = stream_.GetSpriteFields(i, dst);
        if (got == 1 && i == 0) CommitShownSprite(dst);
        return got;
    }
    int GetPalette(int i, PaletteRecord* dst) { return stream_.GetPalette(i, dst); }
    int GetName(int i, int kind, char* dst, int size, int* length) {
        return stream_.GetName(i, kind, dst, size, length);
    }

private:
    ProjectStream& stream_;
    ProjectHeader header_;
};

}  // namespace

void ApplyOpenAndExportCommits(Velmora_Data& store) {
    ProjectHeader stored;
    store.CopyHeader(&stored);
    const ProjectHeader image = OptionsAsShown(stored);
    store.CopyOptions(&image);

    // The fields give back the names they were shown whole, however long.
    SpriteRecord sprite;
    if (store.GetSprite(0, &sprite) == 1) {
        CommitShownSprite(&sprite);
        store.SetSprite(0, &sprite, WholeName(store, 0, 0).c_str());
    }
    PaletteRecord palette;
    if (store.GetPalette(0, &palette) == 1)
        store.SetPalette(0, &palette, WholeName(store, 1, 0).c_str());
}

std::string UnreadableProjectReason(const std::string& projectPath) {
    struct stat st {};
    if (::stat(projectPath.c_str(), &st) != 0 && errno == ENOENT)
        return "The project file " + projectPath + " does not exist.";
    return projectPath + ": not a readable project file";
}

ProjectExportResult ExportProjectFile(const std::string& projectPath,
                                      const std::string& definitionPath, std::string* message) {
    // The definition file must not take the project's place (the same file by another name
    // or through a link included).
    if (IsSameFile(projectPath, definitionPath)) {
        if (message) *message = definitionPath + ": that is the project file itself";
        return ProjectExportResult::NotWritten;
    }
    // The records are read a slice at a time while the text is built: the memory stays
    // the same however large the project. A damaged record found on the way refuses the
    // file as opening it would, before anything is written.
    ProjectStream stream;
    const int read = stream.Open(projectPath.c_str());
    if (read == -2) {
        if (message) *message = projectPath + ": a newer format that this version cannot read";
        return ProjectExportResult::ProjectTooNew;
    }
    const std::string broken = projectPath + ": not a readable project file";
    if (read != 1 && read != 2) {
        if (message) *message = UnreadableProjectReason(projectPath);
        return ProjectExportResult::ProjectBroken;
    }
    OpenedForExport source(stream);
    const DefinitionText text = BuildDefinitionTextFrom(source, projectPath);
    if (!stream.AllRecordsSound()) {
        if (message) *message = broken;
        return ProjectExportResult::ProjectBroken;
    }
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
