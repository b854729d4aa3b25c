/*
 * Pins down how a path is cut into a folder and a file name by two sets of functions. One cuts
 * after the last slash, backslash or colon and can be told the code page of the bytes; the other
 * cuts after the last slash alone. In both, the folder keeps its separator, so folder and name
 * joined give back the path in these cases.
 */
#include <gtest/gtest.h>

#include "platform/path_split.h"

TEST(PathSplit, FolderAndFileName) {
    struct Case {
        const char* path;
        const char* folder;
        const char* file;
        // The closing separator goes only where the folder still means the same without it: a root
        // such as "/" or "C:\" keeps it, a colon stays, and a doubled one as in "/home//" is left
        // whole.
        const char* folderNoSep;
    };
    const Case cases[] = {
        {"D:\\chars\\hero\\stand0.png", "D:\\chars\\hero\\", "stand0.png", "D:\\chars\\hero"},
        {"/home/u/chars/hero/stand0.png", "/home/u/chars/hero/", "stand0.png",
         "/home/u/chars/hero"},
        {"C:hero.png", "C:", "hero.png", "C:"},
        {"C:\\hero.png", "C:\\", "hero.png", "C:\\"},
        {"/x.png", "/", "x.png", "/"},
        {"\\x.png", "\\", "x.png", "\\"},
        {"C:\\\\x.png", "C:\\\\", "x.png", "C:\\\\"},
        {"/home//x.png", "/home//", "x.png", "/home//"},
        {"hero.png", "", "hero.png", ""},
        {"", "", "", ""},
        {"/home/u/", "/home/u/", "", "/home/u"},
        {"a\\b/c:d", "a\\b/c:", "d", "a\\b/c:"},
        {"/h\xC3\xA9ros/\xE2\x98\x85.png", "/h\xC3\xA9ros/", "\xE2\x98\x85.png", "/h\xC3\xA9ros"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
        EXPECT_EQ(FileNamePart(c.path), c.file) << c.path;
        EXPECT_EQ(FolderPartNoSeparator(c.path), c.folderNoSep) << c.path;
    }
}

TEST(PathSplit, TrailByteOfADoubleByteCharacterIsNoSeparator) {
    // 0x95 0x5C is one Shift-JIS character whose trail byte looks like "\".
    const std::string path = "D:\\\x95\x5C\\a\x95\x5C.png";
    EXPECT_EQ(FolderPart(path, CodePage::ShiftJis), "D:\\\x95\x5C\\");
    EXPECT_EQ(FileNamePart(path, CodePage::ShiftJis), "a\x95\x5C.png");
    // The bytes are x, 0x5C, 0x95, 0x5C. In Shift-JIS the last separator is at index 1, so the
    // name is the two bytes after it.
    const std::string endsInTrail = "x\\\x95\x5C";
    EXPECT_EQ(FileNamePart(endsInTrail, CodePage::ShiftJis), "\x95\x5C");
    // A separator after such a character is not doubled: it is dropped as usual.
    EXPECT_EQ(FolderPartNoSeparator("D:\\\x95\x5C\\a.png", CodePage::ShiftJis), "D:\\\x95\x5C");
    // Read as UTF-8 the same bytes split at the 0x5C.
    EXPECT_EQ(FileNamePart(endsInTrail, CodePage::Utf8), "");
}

TEST(PathSplit, ASystemPathSplitsAtItsLastSlashOnly) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    } const cases[] = {
        {"/home/u/chars/hero.velmp", "/home/u/chars/", "hero.velmp"},
        {"hero.velmp", "", "hero.velmp"},
        {"/hero.velmp", "/", "hero.velmp"},
        {"chars/", "chars/", ""},
        {"a\\b:c/d\\e.png", "a\\b:c/", "d\\e.png"},  // backslash and colon are name bytes
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SystemFolderPart(c.path), c.folder) << c.path;
        EXPECT_EQ(SystemFileNamePart(c.path), c.name) << c.path;
    }
}
