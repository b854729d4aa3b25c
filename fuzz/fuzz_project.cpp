// libFuzzer target: ReadProject on any bytes, then every operation that follows names
// through the pool, so that a damaged file that slips through shows.

#include <cstring>

#include "export/definition_text.h"
#include "fuzz_common.h"
#include "model/velmora_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = FuzzFile("input.velmp", data, size);
    Velmora_Data store;
    const int r = store.ReadProject(path.c_str());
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
