/*
 * Translates stored option bytes and sprite palette fields into control states and back. The two
 * show functions decode, the two commit functions encode, and OptionsAsShown and CommitShownSprite
 * chain one of each, so a value the controls cannot express comes back as the item it was shown
 * as. Nothing is kept between calls.
 */
#include "model/shown_fields.h"

#include <cstring>

#include "platform/utf8_cut.h"

ShownOptions ShowOptions(const ProjectHeader& stored) {
    ShownOptions shown;
    // Items: none, lz5, rle5; none, rle8; none, rle16, rle24 (an unknown code: the last).
    shown.compress5Item = stored.compress5 == kCompressNone  ? 0
                          : stored.compress5 == kCompressLz5 ? 1
                                                             : 2;
    // Any nonzero code shows as rle8, so a stored 5 comes back from CommitOptions as 2.
    shown.compress8Item = stored.compress8 == kCompressNone ? 0 : 1;
    shown.compress24Item = stored.compress24 == kCompressNone    ? 0
                           : stored.compress24 == kCompressRle16 ? 1
                                                                 : 2;
    shown.decompressOnLoad = FlagIsSet(stored.decompressOnLoad);
    shown.spriteDetectDuplicates = FlagIsSet(stored.sprDetectDuplicates);
    shown.paletteDetectDuplicates = FlagIsSet(stored.palDetectDuplicates);
    shown.paletteDiscardDuplicates = FlagIsSet(stored.palDiscardDuplicates);
    shown.autocrop = FlagIsSet(stored.autocrop);
    shown.reverseActPalette = FlagIsSet(stored.palReverseAct);
    shown.reversePngPalette = FlagIsSet(stored.palReversePng);
    return shown;
}

ProjectHeader CommitOptions(const ShownOptions& shown, const std::string& folder) {
    ProjectHeader image;
    // Counts, capacities and magic stay zero, so the image carries only options and the folder, as
    // CopyOptions reads it. The zeros also terminate the folder copied in below.
    std::memset(&image, 0, sizeof image);
    // Indexed by list item, so the order follows the list and not the numeric codes: item 1 gives
    // 4, item 2 gives 3.
    constexpr uint8_t kCompress5[] = {kCompressNone, kCompressLz5, kCompressRle5};
    constexpr uint8_t kCompress24[] = {kCompressNone, kCompressRle16, kCompressRle24};
    image.compress5 =
        shown.compress5Item == 1 || shown.compress5Item == 2 ? kCompress5[shown.compress5Item] : 0;
    image.compress8 = shown.compress8Item == 1 ? kCompressRle8 : kCompressNone;
    image.compress24 = shown.compress24Item == 1 || shown.compress24Item == 2
                           ? kCompress24[shown.compress24Item]
                           : 0;
    image.decompressOnLoad = shown.decompressOnLoad ? 1 : 0;
    image.sprDetectDuplicates = shown.spriteDetectDuplicates ? 1 : 0;
    image.autocrop = shown.autocrop ? 1 : 0;
    image.palDiscardDuplicates = shown.paletteDiscardDuplicates ? 1 : 0;
    image.palReverseAct = shown.reverseActPalette ? 1 : 0;
    image.palReversePng = shown.reversePngPalette ? 1 : 0;
    image.palDetectDuplicates = shown.paletteDetectDuplicates ? 1 : 0;
    std::memcpy(image.charFolder, folder.data(), Utf8CutLength(folder, kMaxNameLength));
    return image;
}

ProjectHeader OptionsAsShown(const ProjectHeader& stored) {
    // The bound keeps a folder without a zero byte from running on into the fields behind it.
    const std::string folder(stored.charFolder, strnlen(stored.charFolder, kMaxNameLength));
    return CommitOptions(ShowOptions(stored), folder);
}

ShownSpritePalette ShowSpritePalette(const SpriteRecord& stored) {
    ShownSpritePalette shown;
    // The stored palNumber is dropped here, so an unchanged commit writes -1 over it.
    if (stored.palGroup == -1) {
        shown.ownPalette = true;
    } else {
        shown.paletteGroup = stored.palGroup;
        shown.paletteNumber = stored.palNumber;
    }
    // The 8 bit item is the fallback when no pair matches: a range of 10 to 20 shows as item 2
    // with unknownColourRange set.
    shown.colourModeItem = kColourModeCount - 1;
    for (int item = 0; item < kColourModeCount; ++item)
        if (stored.removeFirst == kColourModes[item].removeFirst &&
            stored.removeLast == kColourModes[item].removeLast)
            shown.colourModeItem = item;
    shown.unknownColourRange = shown.colourModeItem == kColourModeCount - 1 &&
                               stored.removeFirst != kColourModes[kColourModeCount - 1].removeFirst;
    return shown;
}

void CommitSpritePalette(const ShownSpritePalette& shown, bool forAdd, SpriteRecord* sprite) {
    if (shown.ownPalette) {
        sprite->palGroup = -1;
        sprite->palNumber = forAdd ? 0 : -1;
    } else {
        sprite->palGroup = shown.paletteGroup;
        sprite->palNumber = shown.paletteNumber;
    }
    // An item outside the table is replaced before it is used as an index.
    const int item = shown.colourModeItem >= 0 && shown.colourModeItem < kColourModeCount
                         ? shown.colourModeItem
                         : kColourModeCount - 1;
    sprite->removeFirst = kColourModes[item].removeFirst;
    sprite->removeLast = kColourModes[item].removeLast;
}

// Rewrites the sprite in place: an unknown range of 10 to 20 becomes 255 to 255. The controls are
// a separate value built before the first write, so reading and writing the same record do not
// interfere.
void CommitShownSprite(SpriteRecord* sprite) {
    CommitSpritePalette(ShowSpritePalette(*sprite), false, sprite);
}
