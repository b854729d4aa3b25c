// The project check: one fixture holding a problem of each kind, and the reading of files
// (each distinct one once, on several threads, cancellable).

#include "check/project_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/png_writer.h"
#include "model/velmora_data.h"
#include "test_support.h"

namespace {

CheckedRecord Sprite(int group, int image, const std::string& name, int palGroup = -1,
                     int palNumber = 0) {
    CheckedRecord r;
    r.group = static_cast<int16_t>(group);
    r.number = static_cast<int16_t>(image);
    r.palGroup = static_cast<int16_t>(palGroup);
    r.palNumber = static_cast<int16_t>(palNumber);
    r.name = name;
    return r;
}

CheckedRecord Palette(int group, int number, const std::string& name) {
    return Sprite(group, number, name);
}

std::vector<std::string> Lines(const std::vector<ProjectProblem>& problems) {
    std::vector<std::string> lines;
    for (const ProjectProblem& p : problems) lines.push_back(p.line);
    return lines;
}

// Every kind of problem once, beside records that have none. Names are relative to the
// fixture's folder, which the test makes the working folder.
class ProjectCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, ::chdir(dir_.path().c_str()));
        WriteSolidRgbPng("stand.png", 4, 3, 10, 20, 30);
        WriteSolidRgbPng("cut.png", 4, 3, 10, 20, 30);
        std::string bytes = ReadBytes("cut.png");
        WriteBytes("cut.png", bytes.substr(0, bytes.size() - 20));
        bytes[20] ^= 1;  // inside IHDR
        WriteBytes("broken.png", bytes);
        WriteBytes("text.png", "hello, I am no picture");
        ::mkdir("folder.png", 0755);
        WriteBytes("hero.act", std::string(768, '\x01'));
        WriteBytes("short.act", std::string(100, '\x01'));
        WriteBytes("tiny.pcx", std::string(10, '\0'));
        WriteBytes("notes.txt", "palette?");
    }
    void TearDown() override { ASSERT_EQ(0, ::chdir("/")); }

    CheckInput Fixture() const {
        CheckInput input;
        input.projectPath = dir_.File("hero.velmp");
        input.characterFolder = "chars\n";
        input.sprites = {
            Sprite(0, 0, "stand.png"),            // fine
            Sprite(0, 1, "stand.png", 1, 2),      // fine, palette [1,2] exists
            Sprite(0, 3, "walk.png"),             // missing
            Sprite(0, 4, "folder.png"),           // a folder
            Sprite(0, 5, "broken.png"),           // damaged
            Sprite(0, 11, "cut.png"),             // cut short
            Sprite(0, 6, "text.png"),             // not a PNG at all
            Sprite(0, 1, "stand.png"),            // duplicate of sprite 1
            Sprite(0, 7, "stand.png", 9, 9),      // no palette [9,9]
            Sprite(0, 8, "line\nbreak.png"),      // line break (and missing)
            Sprite(0, 9, std::string(256, 'a')),  // too long (and missing)
            Sprite(0, 10, ""),                    // no name
            // Control characters that would retitle a terminal, end a line, erase and
            // introduce a sequence (C1 in UTF-8), beside a letter that stays.
            Sprite(0, 12, "\x1b]0;owned\x07\t\x7f\xc2\x9b\xc3\xa9.png"),
            Sprite(0, 13, "a;b.png"),  // the definition would cut the line at the ";"
            // Its own palette has the numbers of palette [1,2]: sprite 1 gets [1,2].
            Sprite(1, 2, "stand.png"),
        };
        input.palettes = {
            Palette(1, 2, "hero.act"),   // fine
            Palette(1, 3, "short.act"),  // ACT of the wrong size
            Palette(1, 4, "tiny.pcx"),   // no palette in it
            Palette(1, 5, "notes.txt"),  // not a palette kind
            Palette(1, 6, "gone.act"),   // missing
            Palette(1, 7, "stand.png"),  // a PNG without PLTE: no palette
        };
        return input;
    }

    TempDir dir_;
};

TEST_F(ProjectCheckTest, ListsEveryProblemOnceInListOrder) {
    std::vector<ProjectProblem> problems;
    ASSERT_TRUE(CheckProject(Fixture(), &problems));
    const std::string longName(256, 'a');
    const std::vector<std::string> expected = {
        "project: the character sprite folder holds a line break",
        "sprite 2 [0,3] walk.png: file not found",
        "sprite 3 [0,4] folder.png: a folder, not a file",
        "sprite 4 [0,5] broken.png: not readable as PNG: IHDR: CRC error",
        "sprite 5 [0,11] cut.png: not readable as PNG: the file ends before the image does",
        "sprite 6 [0,6] text.png: not readable as PNG: Not a PNG file",
        "sprite 7 [0,1] stand.png: the same group and image number as sprite 1",
        "sprite 8 [0,7] stand.png: uses palette [9,9], which the project does not have",
        "sprite 9 [0,8] line\\nbreak.png: the file name holds a line break",
        "sprite 9 [0,8] line\\nbreak.png: file not found",
        "sprite 10 [0,9] " + longName + ": the file name is longer than 255 bytes",
        "sprite 10 [0,9] " + longName + ": cannot be read: File name too long",
        "sprite 11 [0,10]: no file name",
        "sprite 12 [0,12] \\x1b]0;owned\\x07\\t\\x7f\\u009b\xc3\xa9.png: the file name holds a "
        "\";\", which starts a comment in the definition file",
        "sprite 12 [0,12] \\x1b]0;owned\\x07\\t\\x7f\\u009b\xc3\xa9.png: file not found",
        "sprite 13 [0,13] a;b.png: the file name holds a \";\", which starts a comment in the "
        "definition file",
        "sprite 13 [0,13] a;b.png: file not found",
        "sprite 14 [1,2] stand.png: its own palette has the numbers of palette [1,2] (palette 0); "
        "sprites that use [1,2] get palette 0",
        "palette 1 [1,3] short.act: not a palette file: an ACT file is 768 bytes long",
        "palette 2 [1,4] tiny.pcx: holds no palette",
        "palette 3 [1,5] notes.txt: not a palette file (ACT, PCX or PNG)",
        "palette 4 [1,6] gone.act: file not found",
        "palette 5 [1,7] stand.png: holds no palette",
    };
    EXPECT_EQ(expected, Lines(problems));
    // Each line names its record.
    EXPECT_EQ(ProblemPlace::Project, problems[0].place);
    EXPECT_EQ(ProblemPlace::Sprite, problems[1].place);
    EXPECT_EQ(2, problems[1].index);
    EXPECT_EQ(ProblemPlace::Palette, problems.back().place);
    EXPECT_EQ(5, problems.back().index);
}

TEST_F(ProjectCheckTest, ReadsEachDistinctFileOnceWhateverTheThreads) {
    CheckInput input;
    for (int i = 0; i < 300; ++i)
        input.sprites.push_back(Sprite(1, i, i % 3 == 0 ? "stand.png" : "broken.png"));
    input.palettes.push_back(Palette(0, 0, "hero.act"));
    std::vector<std::vector<std::string>> results;
    for (unsigned threads : {1u, 2u, 0u}) {
        CheckProgress progress;
        std::vector<ProjectProblem> problems;
        ASSERT_TRUE(CheckProject(input, &problems, &progress, threads));
        EXPECT_EQ(3u, progress.filesTotal.load()) << threads;
        EXPECT_EQ(3u, progress.filesDone.load()) << threads;
        EXPECT_EQ(200u, problems.size()) << threads;
        results.push_back(Lines(problems));
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
}

// Names that lead to one file (a symbolic link, a hard link, another spelling) read it once,
// and each reports what it found.
TEST_F(ProjectCheckTest, ReadsEachFileOnceWhateverItsNames) {
    ASSERT_EQ(::symlink(dir_.File("broken.png").c_str(), dir_.File("alias.png").c_str()), 0);
    ASSERT_EQ(::link(dir_.File("broken.png").c_str(), dir_.File("hard.png").c_str()), 0);
    CheckInput input;
    input.sprites = {Sprite(0, 0, "broken.png"), Sprite(0, 1, "alias.png"),
                     Sprite(0, 2, "./hard.png"), Sprite(0, 3, "stand.png")};
    input.palettes = {Palette(1, 1, "alias.png")};  // the same file read as a palette too
    for (unsigned threads : {1u, 0u}) {
        CheckProgress progress;
        std::vector<ProjectProblem> problems;
        ASSERT_TRUE(CheckProject(input, &problems, &progress, threads));
        EXPECT_EQ(progress.filesTotal.load(), 4u);
        EXPECT_EQ(progress.filesDone.load(), 4u);
        EXPECT_EQ(progress.filesRead.load(), 2u) << "broken.png once, stand.png once";
        EXPECT_EQ(Lines(problems),
                  (std::vector<std::string>{
                      "sprite 0 [0,0] broken.png: not readable as PNG: IHDR: CRC error",
                      "sprite 1 [0,1] alias.png: not readable as PNG: IHDR: CRC error",
                      "sprite 2 [0,2] hard.png: not readable as PNG: IHDR: CRC error",
                      "palette 0 [1,1] alias.png: not readable as PNG: IHDR: CRC error",
                  }));
    }
}

// A PNG of width x height pixels of one bit each, colour index 0 of a two-colour palette,
// written by hand: a picture of the largest size costs 33 MB of rows to inflate, not 1 GiB.
std::string OneBitPng(uint32_t width, uint32_t height) {
    auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    auto chunk = [&](const char* type, const std::string& data) {
        const std::string body = type + data;
        const auto crc = static_cast<uint32_t>(::crc32(
            0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
        return be32(static_cast<uint32_t>(data.size())) + body + be32(crc);
    };
    const std::string rows(static_cast<std::size_t>((width + 7) / 8 + 1) * height, '\0');
    uLongf packed = compressBound(static_cast<uLong>(rows.size()));
    std::string idat(packed, '\0');
    EXPECT_EQ(
        ::compress(reinterpret_cast<Bytef*>(&idat[0]), &packed,
                   reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size())),
        Z_OK);
    idat.resize(packed);
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", be32(width) + be32(height) + std::string("\x01\x03\0\0\0", 5)) +
           chunk("PLTE", std::string("\0\0\0\xff\xff\xff", 6)) + chunk("IDAT", idat) +
           chunk("IEND", "");
}

// The check reads a sprite as far as the maker does: a picture of 16384 pixels a side, which
// the maker builds, is no problem (its colours would take 1 GiB, which the check never holds);
// one pixel more is.
TEST_F(ProjectCheckTest, TheLargestPictureIsTheMakersLargest) {
    WriteBytes("largest.png", OneBitPng(16384, 16384));
    WriteBytes("wider.png", OneBitPng(16385, 1));
    CheckInput input;
    input.sprites = {Sprite(0, 0, "largest.png"), Sprite(0, 1, "wider.png")};
    std::vector<ProjectProblem> problems;
    ASSERT_TRUE(CheckProject(input, &problems));
    ASSERT_EQ(problems.size(), 1u) << problems[0].line;
    EXPECT_EQ(problems[0].line.rfind("sprite 1 [0,1] wider.png: not readable as PNG: ", 0), 0u)
        << problems[0].line;
}

TEST_F(ProjectCheckTest, CancelledCheckReadsNothingAndReportsNothing) {
    CheckProgress progress;
    progress.cancelled = true;
    std::vector<ProjectProblem> problems{{ProblemPlace::Project, -1, "left over"}};
    EXPECT_FALSE(CheckProject(Fixture(), &problems, &progress, 2));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(0u, progress.filesDone.load());
}

TEST_F(ProjectCheckTest, InputCopiesTheStoreWithWholeNames) {
    Velmora_Data store;
    SpriteRecord s;
    std::memset(&s, 0, sizeof s);
    s.group = 3;
    s.image = 4;
    s.palGroup = 1;
    s.palNumber = 2;
    const std::string longName(300, 'b');
    ASSERT_EQ(1, store.AddSprite(&s, longName.c_str()));
    PaletteRecord p;
    std::memset(&p, 0, sizeof p);
    p.group = 1;
    p.number = 2;
    ASSERT_EQ(1, store.AddPalette(&p, "hero.act"));
    const CheckInput input = CheckInputFrom(store, "/x/y.velmp");
    ASSERT_EQ(1u, input.sprites.size());
    EXPECT_EQ(longName, input.sprites[0].name);
    EXPECT_EQ(3, input.sprites[0].group);
    EXPECT_EQ(4, input.sprites[0].number);
    EXPECT_EQ(1, input.sprites[0].palGroup);
    EXPECT_EQ(2, input.sprites[0].palNumber);
    ASSERT_EQ(1u, input.palettes.size());
    EXPECT_EQ("hero.act", input.palettes[0].name);
    EXPECT_EQ("/x/y.velmp", input.projectPath);
    std::vector<ProjectProblem> problems;
    ASSERT_TRUE(CheckProject(input, &problems));
    EXPECT_EQ("sprite 0 [3,4] " + longName + ": the file name is longer than 255 bytes",
              problems.at(0).line);
}

}  // namespace
