/*
 * Checks how stored header options and sprite palette fields turn into the items and switches of a
 * window, and what is stored when those are committed again. Each table row gives the stored
 * bytes, the expected controls and the expected bytes after the commit. Codes without an item of
 * their own are shown as a fixed fallback item, so committing can change the stored bytes even
 * when no control was touched.
 */
#include "model/shown_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

ProjectHeader ZeroHeader() {
    ProjectHeader h;
    std::memset(&h, 0, sizeof h);
    return h;
}

// Compares field by field, so a control added to ShownOptions has to be added here as well before
// the round trip covers it.
bool SameShown(const ShownOptions& a, const ShownOptions& b) {
    return a.compress5Item == b.compress5Item && a.compress8Item == b.compress8Item &&
           a.compress24Item == b.compress24Item && a.decompressOnLoad == b.decompressOnLoad &&
           a.spriteDetectDuplicates == b.spriteDetectDuplicates &&
           a.paletteDetectDuplicates == b.paletteDetectDuplicates &&
           a.paletteDiscardDuplicates == b.paletteDiscardDuplicates && a.autocrop == b.autocrop &&
           a.reverseActPalette == b.reverseActPalette && a.reversePngPalette == b.reversePngPalette;
}

}  // namespace

TEST(ShownFields, StoredOptionsShowAsTheTabShowsThemAndCommitAsItCommits) {
    // Items are list positions, not codes: 4 in compress5 is item 1, and 3 is item 2, the last.
    // The unknown code 9 also shows as item 2 and is therefore committed as 3. A flag of 5 (binary
    // 101) has 01 in its low two bits and counts as set; 3 (11) and 2 (10) do not.
    struct Case {
        uint8_t compress5, compress8, compress24, flag;
        int item5, item8, item24;
        bool flagSet;
        uint8_t committed5, committed8, committed24;
    } const cases[] = {
        {0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0},
        {4, 2, 6, 1, 1, 1, 1, true, 4, 2, 6},
        {3, 2, 7, 5, 2, 1, 2, true, 3, 2, 7},
        // Unknown codes show as the last item; a flag counts only when its low bits read 1.
        {9, 1, 200, 3, 2, 1, 2, false, 3, 2, 7},
        {255, 255, 1, 2, 2, 1, 2, false, 3, 2, 7},
    };
    for (const Case& c : cases) {
        ProjectHeader stored = ZeroHeader();
        stored.compress5 = c.compress5;
        stored.compress8 = c.compress8;
        stored.compress24 = c.compress24;
        stored.autocrop = stored.palReversePng = stored.decompressOnLoad = c.flag;
        // Copies nine characters without a terminator; the zeroed header supplies it.
        std::memcpy(stored.charFolder, "chars/kfm", 9);
        stored.reservedOptions[0] = 0x77;
        const ShownOptions shown = ShowOptions(stored);
        // The cast makes the trace print a number instead of a character.
        SCOPED_TRACE(int{c.compress5});
        EXPECT_EQ(shown.compress5Item, c.item5);
        EXPECT_EQ(shown.compress8Item, c.item8);
        EXPECT_EQ(shown.compress24Item, c.item24);
        EXPECT_EQ(shown.autocrop, c.flagSet);
        EXPECT_EQ(shown.reversePngPalette, c.flagSet);
        // Its stored byte stays 0 in every row, so a mix-up with the PNG switch would show.
        EXPECT_FALSE(shown.reverseActPalette);

        const ProjectHeader image = OptionsAsShown(stored);
        EXPECT_EQ(image.compress5, c.committed5);
        EXPECT_EQ(image.compress8, c.committed8);
        EXPECT_EQ(image.compress24, c.committed24);
        EXPECT_EQ(image.autocrop, c.flagSet ? 1 : 0);
        EXPECT_EQ(image.reservedOptions[0], 0);
        EXPECT_STREQ(image.charFolder, "chars/kfm");
        // Shown again, the committed image gives the same controls.
        EXPECT_TRUE(SameShown(ShowOptions(image), shown));
    }
}

TEST(ShownFields, AFolderTooLongIsCutAtACharacterBoundary) {
    std::string folder(kMaxNameLength - 1, 'a');
    // The text is now one byte over the limit, which falls between the two bytes. Cutting there
    // would leave a lone 0xC3, so the whole character has to go.
    folder += "\xc3\xa9";  // a two-byte character across the limit
    const ProjectHeader image = CommitOptions(ShownOptions{}, folder);
    EXPECT_EQ(std::string(image.charFolder), std::string(kMaxNameLength - 1, 'a'));
}

TEST(ShownFields, ASpritesPaletteAndColourRangeShowAndCommitAsTheTabDoes) {
    // Item 0 stands for the range 32 to 255, item 1 for 0 to 223 and item 2 for 255 to 255. The
    // range 16 to 200 has no item, so it shows as item 2 with the warning and is committed as 255
    // to 255.
    struct Case {
        int16_t palGroup, palNumber;
        uint8_t removeFirst, removeLast;
        int item;
        bool unknown;
        int16_t committedNumber;
        uint8_t committedFirst, committedLast;
    } const cases[] = {
        {1, 2, 32, 255, 0, false, 2, 32, 255},
        {1, 2, 0, 223, 1, false, 2, 0, 223},
        {1, 2, 255, 255, 2, false, 2, 255, 255},
        {-1, 7, 32, 255, 0, false, -1, 32, 255},  // own palette: the number becomes -1
        {0, 0, 16, 200, 2, true, 0, 255, 255},    // no item stands for it: 8 bit, with a warning
        {0, 0, 255, 4, 2, false, 0, 255, 255},    // read as 8 bit already: no warning
    };
    for (const Case& c : cases) {
        SpriteRecord sprite{};
        sprite.group = 9;
        sprite.palGroup = c.palGroup;
        sprite.palNumber = c.palNumber;
        sprite.removeFirst = c.removeFirst;
        sprite.removeLast = c.removeLast;
        const ShownSpritePalette shown = ShowSpritePalette(sprite);
        SCOPED_TRACE(testing::Message() << c.palGroup << " " << int{c.removeFirst});
        EXPECT_EQ(shown.colourModeItem, c.item);
        EXPECT_EQ(shown.unknownColourRange, c.unknown);
        EXPECT_EQ(shown.ownPalette, c.palGroup == -1);
        CommitShownSprite(&sprite);
        // The commit writes into the caller's record, and fields outside the palette settings must
        // survive it.
        EXPECT_EQ(sprite.group, 9);
        EXPECT_EQ(sprite.palGroup, c.palGroup);
        EXPECT_EQ(sprite.palNumber, c.committedNumber);
        EXPECT_EQ(sprite.removeFirst, c.committedFirst);
        EXPECT_EQ(sprite.removeLast, c.committedLast);
    }
    // A new sprite with its own palette keeps number 0.
    SpriteRecord added{};
    ShownSpritePalette own;
    own.ownPalette = true;
    // An item outside the list commits like the last one, 255 to 255.
    own.colourModeItem = 7;
    CommitSpritePalette(own, true, &added);
    EXPECT_EQ(added.palGroup, -1);
    EXPECT_EQ(added.palNumber, 0);
    EXPECT_EQ(added.removeFirst, 255);
}
