/*
 * Checks an integer parser that takes the whole text or nothing: one optional sign, then decimal
 * digits, with a value that fits in 32 bits. Blanks, hex forms and trailing letters are refused,
 * unlike in a lenient reader that stops at the first odd character.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/strict_int.h"

TEST(StrictInt, OnlySignAndDigitsWithinTheRange) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"5", true, 5},
        {"-9999", true, -9999},
        {"+12", true, 12},
        {"007", true, 7},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {"abc", false, 0},
        {"12x", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"$1F", false, 0},
        {"0x10", false, 0},
        {"1e3", false, 0},
        {"--1", false, 0},
        {"\xEF\xBC\x95", false, 0},  // a full-width digit five
    };
    for (const Case& c : cases) {
        // 77 is a marker: a refused text must leave the output untouched, so even a 0 stored on
        // failure would be caught.
        int32_t v = 77;
        EXPECT_EQ(ParseStrictInt(c.text, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 77) << c.text;
        EXPECT_EQ(StrictIntOr(c.text, -9999), c.ok ? c.value : -9999) << c.text;
    }
    EXPECT_EQ(NotAnIntegerMessage("abc"), "'abc' is not a valid integer value");
}
