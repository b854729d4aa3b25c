/*
 * Exercises reading and writing of INI-style settings files on real files in a temporary folder.
 * Most checks go through small helpers that build a new ProfileFile for each call, so a read after
 * a write sees what reached the disk and not an object's memory. Writes are compared byte for
 * byte, which fixes line order, line ends and key spelling as well as values. The last test turns
 * to paths that must not be loaded at all, and shows that reads then give defaults and writes
 * fail.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/profile_file.h"
#include "test_support.h"

namespace {

// One key read from or written to path, the file read each time.
int ProfileReadInt(const std::string& path, std::string_view section, std::string_view key,
                   int defaultValue) {
    return ProfileFile(path).ReadInt(section, key, defaultValue);
}

std::string ProfileReadString(const std::string& path, std::string_view section,
                              std::string_view key, const std::string& defaultValue) {
    return ProfileFile(path).ReadString(section, key, defaultValue);
}

bool ProfileWriteStrings(const std::string& path, const std::vector<ProfileEntry>& entries) {
    return ProfileFile(path).WriteStrings(entries);
}

bool ProfileWriteString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
    // The entry's fourth member is left out and takes its default, which means set the key; true
    // there means remove it.
    return ProfileWriteStrings(path,
                               {{std::string(section), std::string(key), std::string(value)}});
}

}  // namespace

TEST(ProfileFile, ReadsWithDefaultsCaseAndFirstOccurrence) {
    TempDir dir;
    const std::string path = dir.File("Velmora.ini");
    // Line ends are mixed on purpose: CRLF down to the second option header, bare LF after it.
    // Both must read alike.
    WriteBytes(path,
               "; a comment\r\n"
               "[Option]\r\n"
               "ShowSplash=1\r\n"
               "showsplash=0\r\n"
               "Neg=-12\r\n"
               "Plus=+7\r\n"
               "Lead=42px\r\n"
               "Text=abc\r\n"
               "Empty=\r\n"
               "Spaced =  hello world  \r\n"
               "[option]\r\n"
               "Later=5\n"
               "[Path]\n"
               "Sprmake2=/usr/bin/sprmake2\n");
    // Names match whatever their case, so "ShowSplash=1" and "showsplash=0" are the same key and
    // the earlier line gives 1.
    EXPECT_EQ(ProfileReadInt(path, "option", "SHOWSPLASH", 9), 1);
    EXPECT_EQ(ProfileReadInt(path, "Option", "Neg", 9), -12);
    EXPECT_EQ(ProfileReadInt(path, "Option", "Plus", 9), 7);
    // Reading stops at the first character that is no digit, so "42px" gives 42. A present key
    // with no digits gives 0, and the default is kept for a key that is not found.
    EXPECT_EQ(ProfileReadInt(path, "Option", "Lead", 9), 42);
    EXPECT_EQ(ProfileReadInt(path, "Option", "Text", 9), 0) << "present but no digits";
    EXPECT_EQ(ProfileReadInt(path, "Option", "Missing", 9), 9);
    EXPECT_EQ(ProfileReadInt(path, "Option", "Later", 9), 9) << "the first [Option] section wins";
    EXPECT_EQ(ProfileReadInt(path, "Nowhere", "ShowSplash", -3), -3);
    // A key with nothing after "=" counts as present, so the answer is the empty string and not
    // "d".
    EXPECT_EQ(ProfileReadString(path, "Option", "Empty", "d"), "");
    // Blanks are trimmed on both sides of the key and of the value; those inside the value stay.
    EXPECT_EQ(ProfileReadString(path, "Option", "spaced", "d"), "hello world");
    EXPECT_EQ(ProfileReadString(path, "PATH", "sprmake2", "d"), "/usr/bin/sprmake2");
    EXPECT_EQ(ProfileReadString(dir.File("none.ini"), "Path", "x", "dflt"), "dflt");
    EXPECT_EQ(ProfileReadInt(dir.File("none.ini"), "Path", "x", 480), 480);
}

TEST(ProfileFile, WritesInPlaceAtSectionEndOrNewSection) {
    TempDir dir;
    const std::string path = dir.File("Velmora.ini");
    WriteBytes(path,
               "; keep me\n"
               "[Option]\n"
               "ShowSplash=0\n"
               "Other=x\n"
               "\n"
               "[Path]\n"
               "CommonFolder=/old\n");
    // The line is replaced where it stands and takes the caller's spelling of the key, while the
    // section header keeps its own.
    ASSERT_TRUE(ProfileWriteString(path, "option", "SHOWSPLASH", "1"));
    // A new key goes after the section's last setting, before the blank line that sets off [Path].
    ASSERT_TRUE(ProfileWriteString(path, "Option", "Disp1/8Axis", "0"));
    ASSERT_TRUE(ProfileWriteString(path, "Path", "commonfolder", "/new"));
    ASSERT_TRUE(ProfileWriteString(path, "Position", "Height", "480"));
    // Writing turns every line end into CRLF, also on lines no entry touched; the comment and the
    // blank line survive.
    EXPECT_EQ(ReadBytes(path),
              "; keep me\r\n"
              "[Option]\r\n"
              "SHOWSPLASH=1\r\n"
              "Other=x\r\n"
              "Disp1/8Axis=0\r\n"
              "\r\n"
              "[Path]\r\n"
              "commonfolder=/new\r\n"
              "[Position]\r\n"
              "Height=480\r\n");
    EXPECT_EQ(ProfileReadInt(path, "Position", "Height", 0), 480);
}

// A file that starts with a UTF-8 byte-order mark: its first section is read, and a write
// keeps the mark and adds no second section of that name.
TEST(ProfileFile, AByteOrderMarkIsSkippedAndKept) {
    TempDir dir;
    const std::string path = dir.File("Velmora.ini");
    // Unless the three mark bytes are skipped, the first line does not begin with "[" and its
    // section would not be found.
    WriteBytes(path, "\xEF\xBB\xBF[Position]\r\nTop=12\r\n[Option]\r\nShowSplash=0\r\n");
    EXPECT_EQ(ProfileReadInt(path, "Position", "Top", -1), 12);
    ASSERT_TRUE(ProfileWriteString(path, "Position", "Top", "40"));
    EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF[Position]\r\nTop=40\r\n[Option]\r\nShowSplash=0\r\n");
}

TEST(ProfileFile, BatchWriteCreatesTheFileInOrder) {
    TempDir dir;
    const std::string path = dir.File("new.ini");
    // The fourth entry returns to Position after Option was begun. It must join the existing
    // section, after Width, and not open a second one.
    ASSERT_TRUE(ProfileWriteStrings(path, {{"Position", "Height", "480"},
                                           {"Position", "Width", "696"},
                                           {"Option", "ShowSplash", "0"},
                                           {"Position", "Left", "-1"}}));
    EXPECT_EQ(ReadBytes(path),
              "[Position]\r\nHeight=480\r\nWidth=696\r\nLeft=-1\r\n[Option]\r\nShowSplash=0\r\n");
    EXPECT_EQ(ProfileReadInt(path, "Position", "Left", 0), -1);
    // Missing folders are not created; the write reports failure.
    EXPECT_FALSE(ProfileWriteString(dir.File("no/such/dir.ini"), "a", "b", "c"));

    // Keys marked for removal leave with their line only; a missing one changes nothing.
    ProfileEntry gone{"position", "WIDTH", "", true};
    // Removing a key from a section that does not exist must not create that section.
    ProfileEntry never{"Recent", "File9", "", true};
    ASSERT_TRUE(ProfileWriteStrings(path, {gone, never, {"Option", "ShowSplash", "1"}}));
    EXPECT_EQ(ReadBytes(path),
              "[Position]\r\nHeight=480\r\nLeft=-1\r\n[Option]\r\nShowSplash=1\r\n");
}

TEST(ProfileFile, WhatIsNoSettingsFileIsNeitherReadNorWrittenOver) {
    TempDir dir;
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end, so a plain
    // read of either would hang or run on.
    ASSERT_EQ(::mkfifo(dir.File("fifo.ini").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.File("zero.ini").c_str()), 0);
    // One byte past the limit, yet a valid file: it is refused all the same.
    std::string big = "[Option]\r\nShowSplash=1\r\n";
    // The padding is one long comment line, so only the size differs: exactly kMaxProfileBytes is
    // read, one byte more is refused.
    big.resize(kMaxProfileBytes + 1, ';');
    WriteBytes(dir.File("big.ini"), big);
    std::string justFits = "[Option]\r\nShowSplash=1\r\n";
    justFits.resize(kMaxProfileBytes, ';');
    WriteBytes(dir.File("fits.ini"), justFits);
    struct Case {
        const char* name;
        ProfileFile::State state;
        // 7 is the default passed below, so it shows that nothing was read; 1 can only come from
        // the file.
        int splash;
    };
    const Case cases[] = {
        {"fifo.ini", ProfileFile::State::Refused, 7},
        {"zero.ini", ProfileFile::State::Refused, 7},
        {"big.ini", ProfileFile::State::Refused, 7},
        {"fits.ini", ProfileFile::State::Read, 1},
        {"missing.ini", ProfileFile::State::Missing, 7},
    };
    for (const Case& c : cases) {
        ProfileFile file(dir.File(c.name));
        EXPECT_EQ(file.state(), c.state) << c.name;
        EXPECT_EQ(file.ReadInt("Option", "ShowSplash", 7), c.splash) << c.name;
    }
    ProfileFile refused(dir.File("big.ini"));
    std::string reason;
    EXPECT_FALSE(refused.WriteStrings({{"Option", "ShowSplash", "0"}}, &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(ReadBytes(dir.File("big.ini")), big) << "left untouched";
    EXPECT_FALSE(ProfileFile(dir.File("fifo.ini")).WriteStrings({{"a", "b", "c"}}));
    // A write that put a regular file in the pipe's place would show here, as the path must still
    // name a FIFO.
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("fifo.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
