#include <gtest/gtest.h>

#include "platform/utf8_cut.h"

TEST(Utf8Cut, CutNeverSplitsACharacter) {
    struct Case {
        std::string_view text;
        std::size_t max;
        std::size_t want;
    };
    const Case cases[] = {
        {"abc", 5, 3},
        {"abc", 3, 3},
        {"abc", 2, 2},
        {"a\xC3\xA9", 2, 1},  // é would be split
        {"a\xC3\xA9", 3, 3},
        {"\xE2\x98\x85x", 1, 0},  // ★
        {"\xE2\x98\x85x", 2, 0},
        {"\xE2\x98\x85x", 3, 3},
        {"\xF0\x9F\x98\x80", 3, 0},   // a four-byte character
        {"a\xFF\xFE", 2, 2},          // bytes that are not UTF-8 stay as bytes
        {"a\x80\x80\x80\x80", 3, 3},  // stray continuation bytes cut anywhere
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8CutLength(c.text, c.max), c.want) << c.text << " at " << c.max;
    // 254 letters and two é: 255 bytes would end inside the first é.
    const std::string value = std::string(254, 'a') + "\xC3\xA9\xC3\xA9";
    EXPECT_EQ(Utf8CutLength(value, 255), 254u);
}

TEST(Utf8Cut, CompleteLengthLeavesOutACutOffEnd) {
    struct Case {
        std::string_view text;
        std::size_t want;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"ab\xC3", 2},
        {"ab\xC3\xA9", 4},
        {"\xE2\x98", 0},
        {"x\xF0\x9F\x98", 1},
        {"x\xF0\x9F\x98\x80", 5},
        {"x\xFF", 2},  // not a lead byte: nothing to wait for
        {"x\x80", 2},  // a stray continuation byte
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8CompleteLength(c.text), c.want) << c.text;
}
