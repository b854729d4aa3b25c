// libFuzzer target: ReadProject on any bytes, then every operation that follows names
// through the pool, so that a damaged file that slips through shows. The command line's
// export, which reads the file record by record, must refuse the same files and write the
// same bytes as the export from the store.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "export/definition_text.h"
#include "export/project_export.h"
#include "fuzz_common.h"
#include "model/velmora_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = FuzzFile("input.velmp", data, size);
    Velmora_Data store;
    const int r = store.ReadProject(path.c_str());

    const std::string definition = path + ".def";
    std::remove(definition.c_str());
    const ProjectExportResult streamed = ExportProjectFile(path, definition, nullptr);
    if (r == -2 && streamed != ProjectExportResult::ProjectTooNew) __builtin_trap();
    if (r == -1 && streamed != ProjectExportResult::ProjectBroken) __builtin_trap();
    if (r == 1 || r == 2) {
        Velmora_Data shown;
        shown.ReadProject(path.c_str());
        ApplyOpenAndExportCommits(shown);
        const DefinitionText expected = BuildDefinitionText(shown, path);
        if (!expected.problem().empty()) {
            if (streamed != ProjectExportResult::Refused) __builtin_trap();
        } else {
            if (streamed !=
                (r == 2 ? ProjectExportResult::WrittenFromNewer : ProjectExportResult::Written))
                __builtin_trap();
            std::ifstream in(definition, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            if (bytes.str() != expected.FileBytes()) __builtin_trap();
        }
    }

    if (r != 1 && r != 2) {
        // A refused file leaves the empty project.
        if (store.GetSpriteCount() != 0 || store.GetPaletteCount() != 0) __builtin_trap();
        return 0;
    }
    char name[256];
    for (int i = 0; i < store.GetSpriteCount(); ++i)
        if (store.GetName(i, 0, name, sizeof name) != 1) __builtin_trap();
    for (int i = 0; i < store.GetPaletteCount(); ++i)
        if (store.GetName(i, 1, name, sizeof name) != 1) __builtin_trap();
    DefinitionText text = BuildDefinitionText(store, "/x/p.velmp");
    (void)text;
    if (store.GetSpriteCount() > 0) {
        SpriteRecord rec;
        store.GetSprite(0, &rec);
        if (store.SetSprite(0, &rec, "a-longer-name-than-before.png") != 1) __builtin_trap();
        if (store.DeleteSprite(store.GetSpriteCount() - 1) != 1) __builtin_trap();
        store.MoveSprite(0, store.GetSpriteCount() - 1);
    }
    if (store.GetPaletteCount() > 0) {
        PaletteRecord p;
        store.GetPalette(0, &p);
        if (store.SetPalette(0, &p, "") != 1) __builtin_trap();
        if (store.DeletePalette(0) != 1) __builtin_trap();
    }
    SpriteRecord fresh;
    std::memset(&fresh, 0, sizeof fresh);
    store.AddSprite(&fresh, "new.png");
    for (int i = 0; i < store.GetSpriteCount(); ++i)
        if (store.GetName(i, 0, name, sizeof name) != 1) __builtin_trap();
    return 0;
}
