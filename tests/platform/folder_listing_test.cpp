/*
 * Checks the wildcard matcher by itself, then the folder listing on real files, where the last
 * part of the path is the pattern and the results are bare names.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/folder_listing.h"
#include "test_support.h"

TEST(FolderListing, WildcardsIgnoreLetterCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // A star may stand for nothing, so hero*.png takes Hero.png, while a question mark needs
    // exactly one character. The pattern must cover the whole name, and its parts must come in
    // order: xxbxxaxx has no b after its a.
    const Case cases[] = {
        {"*.png", "hero.png", true},
        {"*.png", "HERO.PNG", true},
        {"*.png", "a.png.bak", false},
        {"*.png", ".png", true},
        {"hero*.png", "hero2.png", true},
        {"hero*.png", "Hero.png", true},
        {"hero*.png", "xhero.png", false},
        {"?.png", "a.png", true},
        {"?.png", "ab.png", false},
        {"*", "anything", true},
        {"*a*b*", "xxaxxbxx", true},
        {"*a*b*", "xxbxxaxx", false},
        {"", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(FolderListing, ListsMatchesSortedWithSubFoldersAndNothingForAMissingFolder) {
    TempDir dir;
    for (const char* name : {"b.png", "A.PNG", "c.txt", "hero1.png", "Hero2.png", "noext"})
        WriteBytes(dir.File(name), "x");
    std::filesystem::create_directories(dir.File("x.png"));  // a folder with a matching name
    // The order ignores letter case as well: by byte value Hero2.png would come before b.png and
    // hero1.png.
    EXPECT_EQ(ListMatching(dir.File("*.png")),
              (std::vector<std::string>{"A.PNG", "b.png", "hero1.png", "Hero2.png", "x.png"}));
    // A folder typed without its final separator searches its parent by name.
    EXPECT_EQ(ListMatching(dir.path() + "/hero*.png"),
              (std::vector<std::string>{"hero1.png", "Hero2.png"}));
    EXPECT_TRUE(ListMatching(dir.File("missing/*.png")).empty());
    // No folder at all: the working folder.
    const auto before = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is put back below for the tests that
    // follow.
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(ListMatching("*.PNG").size(), 5u);
    std::filesystem::current_path(before);
}
