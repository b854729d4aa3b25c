// velmora-sffmake as a user runs it: the build's lines, its exit status, what it writes.

#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "imaging/png_writer.h"
#include "platform/little_endian.h"
#include "sff/sff_fixtures.h"
#include "test_support.h"

namespace {

TEST(SffmakeProgramTest, BuildsListsAndRefuses) {
    TempDir dir;
    PngContent png;
    png.width = 3;
    png.height = 2;
    png.colorType = PNG_COLOR_TYPE_PALETTE;
    png.samples = {0, 1, 2, 2, 1, 0};
    for (int i = 0; i < 256; ++i) png.palette.insert(png.palette.end(), {1, 2, 3});
    WritePng(dir.File("a.png"), png);
    WriteBytes(dir.File("hero.def"),
               "[Output]\r\nfilename = out/hero.sff\r\n[Option]\r\nsprite.compress.5 = lz5\r\n"
               "[Pal]\r\n1,1,a.png,0,31\r\n[Option]\r\nsprite.usepal = 1,1\r\n[Sprite]\r\n"
               "0,0,a.png,1,2\r\n0,1,a.png,1,2\r\n");
    // The output's folder is the definition's to name; a missing one is an error.
    ProgramRun run = Sffmake(dir, "hero.def");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("out/hero.sff: "), std::string::npos) << run.output;

    run = Sffmake(dir, "-o hero.sff hero.def");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output,
              "Palette 1,1 a.png: 32 colours\n"
              "Sprite 0,0 a.png: 3 x 2, lz5, 5 bit, 10 bytes\n"
              "Sprite 0,1 a.png: linked to sprite 0\n"
              "hero.sff: 2 sprites (1 linked), 1 palettes (0 linked), " +
                  std::to_string(ReadBytes(dir.File("hero.sff")).size()) + " bytes\n");
    run = Sffmake(dir, "--list hero.sff");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output,
              "hero.sff: SFF 2.00, 1 palettes, 2 sprites\n"
              "palette 0: 1,1 32 colours\n"
              "sprite 0: 0,0 3 x 2, axis 1,2, lz5, 5 bit, palette 0\n"
              "sprite 1: 0,1 3 x 2, axis 1,2, lz5, 5 bit, palette 0, linked to sprite 0 (0,0)\n");
    EXPECT_EQ(Sffmake(dir, "-q -o hero.sff hero.def").output, "");

    // An error names the line; the old file stays as it was.
    const std::string before = ReadBytes(dir.File("hero.sff"));
    WriteBytes(dir.File("bad.def"),
               "[Output]\nfilename = hero.sff\n[Sprite]\n0,0,missing.png,0,0\n");
    run = Sffmake(dir, "bad.def");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "bad.def:4: sprite 0,0 missing.png: file not found\n");
    EXPECT_EQ(ReadBytes(dir.File("hero.sff")), before);
    // The definition file is never replaced by the sprite file.
    run = Sffmake(dir, "-o hero.def hero.def");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "hero.def: the output file is the definition file itself\n");
    // A damaged file is refused by --list.
    WriteBytes(dir.File("cut.sff"), before.substr(0, 600));
    run = Sffmake(dir, "--list cut.sff");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "cut.sff: the first data block lies outside the file\n");
    // A node declaring 65535 x 65535 pixels: refused by the readers' size limit, not a crash
    // for want of 4 GB (the first sprite node's width and height).
    std::string huge = before;
    const std::size_t nodes = LoadLe32(reinterpret_cast<const uint8_t*>(huge.data()) + 36);
    std::fill_n(huge.begin() + static_cast<std::ptrdiff_t>(nodes + 4), 4, '\xFF');
    WriteBytes(dir.File("huge.sff"), huge);
    run = Sffmake(dir, "--list huge.sff");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output,
              "huge.sff: sprite 0: it is 65535 x 65535 pixels; a sprite file holds 1 "
              "to 16384 pixels a side\n");
    // A large file of another kind is refused by its first bytes, not read whole first.
    {
        const std::string big = dir.File("big.sff");
        WriteBytes(big, "not a sprite file");
        ASSERT_EQ(::truncate(big.c_str(), off_t{5} << 30), 0);  // sparse: nothing is written
    }
    run = Sffmake(dir, "--list big.sff");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "big.sff: not an SFF file\n");
    EXPECT_EQ(Sffmake(dir, "").status, 2);
    EXPECT_EQ(Sffmake(dir, "--bogus hero.def").status, 2);
}

// Options as velmora takes them: a value after "=", joined to a one-letter option or as the
// next argument; "--" ends the options.
TEST(SffmakeProgramTest, TakesOptionsAsVelmoraDoes) {
    TempDir dir;
    WriteIndexedPng(dir.File("a.png"), 2, 1, {0, 1}, Table(1));
    WriteBytes(dir.File("-hero.def"), "[Output]\nfilename = x.sff\n[Sprite]\n0,0,a.png,0,0\n");
    for (const char* args :
         {"-j2 -q -o out1.sff -- -hero.def", "--threads=1 -oout1.sff -- -hero.def",
          "--output=out1.sff -j 3 --quiet -- -hero.def"}) {
        const ProgramRun run = Sffmake(dir, args);
        EXPECT_EQ(run.status, 0) << args << ": " << run.output;
        EXPECT_TRUE(FileExists(dir.File("out1.sff"))) << args;
        ::unlink(dir.File("out1.sff").c_str());
    }
    EXPECT_EQ(Sffmake(dir, "-v").output.rfind("velmora-sffmake ", 0), 0u);
    EXPECT_EQ(Sffmake(dir, "--version").status, 0);
    EXPECT_EQ(Sffmake(dir, "-j0 -- -hero.def").status, 2);
    EXPECT_EQ(Sffmake(dir, "--output= -- -hero.def").status, 2);
    EXPECT_EQ(Sffmake(dir, "-q=1 -- -hero.def").status, 2);
    EXPECT_EQ(Sffmake(dir, "-hero.def").status, 2);  // an option it does not know
}

// An output that is one of the definition's own sources, or that cannot be written, is
// refused before anything is built, and every source stays as it was.
TEST(SffmakeProgramTest, RefusesAnOutputItMustNotOrCannotWrite) {
    TempDir dir;
    WriteIndexedPng(dir.File("stand.png"), 2, 1, {0, 1}, Table(1));
    const Bytes act = Table(2);
    WriteBytes(dir.File("hero.act"), std::string(act.begin(), act.end()));
    ::mkdir(dir.File("folder.sff").c_str(), 0755);
    ::mkdir(dir.File("sub").c_str(), 0755);
    ::mkfifo(dir.File("fifo.sff").c_str(), 0600);
    ::symlink("stand.png", dir.File("link.sff").c_str());
    const std::string body = "[Pal]\n1,1,hero.act,0,255\n[Sprite]\n0,0,sub/../Stand.png,0,0\n";
    WriteBytes(dir.File("hero.def"), "[Output]\nfilename = stand.png\n" + body);
    const std::string png = ReadBytes(dir.File("stand.png"));
    const struct {
        const char* args;
        std::string output;
    } cases[] = {
        {"hero.def",
         "stand.png: the output file is sub/../Stand.png, which the definition reads as sprite 0,0 "
         "(line 6)\n"},
        {"-o hero.act hero.def",
         "hero.act: the output file is hero.act, which the definition reads as palette 1,1 (line "
         "4)\n"},
        {"-o link.sff hero.def",
         "link.sff: the output file is sub/../Stand.png, which the definition reads as sprite 0,0 "
         "(line 6)\n"},
        {"-o folder.sff hero.def", "folder.sff: cannot be written: it is a folder\n"},
        {"-o fifo.sff hero.def", "fifo.sff: cannot be written: it is not a regular file\n"},
        {"-o missing/hero.sff hero.def",
         "missing/hero.sff: cannot be written: the folder missing/ does not exist\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = Sffmake(dir, c.args);
        EXPECT_EQ(run.status, 1) << c.args;
        EXPECT_EQ(run.output, c.output) << c.args;
    }
    EXPECT_EQ(ReadBytes(dir.File("stand.png")), png);
    EXPECT_EQ(ReadBytes(dir.File("hero.act")), std::string(act.begin(), act.end()));
}

// The messages a user reads: a byte order mark skipped, why a definition cannot be read,
// control characters escaped, one colour, linked palettes by their numbers, and the closing
// piece repeating the warnings when the output goes to a pipe.
TEST(SffmakeProgramTest, MessagesSayWhatAndWhere) {
    TempDir dir;
    WriteIndexedPng(dir.File("a\x1b[2Jb.png"), 2, 1, {0, 0}, Table(1));
    WriteIndexedPng(dir.File("c.png"), 2, 1, {0, 5}, Table(1));
    WriteIndexedPng(dir.File("d.png"), 2, 1, {5, 40}, Table(1));
    const Bytes act = Table(2);
    WriteBytes(dir.File("hero.act"), std::string(act.begin(), act.end()));
    WriteBytes(dir.File("bom.def"),
               "\xEF\xBB\xBF[Output]\nfilename = bom.sff\n[Pal]\n1,1,hero.act,0,0\n"
               "1,2,hero.act,0,0\n[Option]\nsprite.usepal = 1,1\nsprite.removecolors = 1,39\n"
               "[Sprite]\n0,0,a\x1b[2Jb.png,0,0\n0,1,d.png,0,0\n");
    ProgramRun run = Sffmake(dir, "bom.def");
    EXPECT_EQ(run.status, 1) << run.output;  // pixel 40 becomes 1: beyond one colour
    const std::string warning =
        "bom.def:11: warning: sprite 0,1 d.png: pixels of the removed colours 1..39 become "
        "colour 0";
    EXPECT_EQ(run.output,
              "Palette 1,1 hero.act: 1 colour\n"
              "Palette 1,2 hero.act: linked to palette 1,1\n"
              "Sprite 0,0 a\\x1b[2Jb.png: 2 x 1, raw, 8 bit, 2 bytes\n" +
                  warning +
                  "\nbom.def:11: sprite 0,1 d.png: pixel index 1 is beyond the 1 "
                  "colour of palette 1,1\n"
                  "2 problems; nothing written:\n" +
                  warning +
                  "\nbom.def:11: sprite 0,1 d.png: pixel index 1 is beyond the 1 "
                  "colour of palette 1,1\n");

    // A build with a warning ends on one piece that holds it above the closing line.
    WriteBytes(dir.File("warn.def"),
               "[Output]\nfilename = warn.sff\n[Option]\nsprite.removecolors = 1,39\n"
               "sprite.usepal = -1\n[Sprite]\n0,1,c.png,0,0\n");
    run = Sffmake(dir, "-q warn.def");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string size = std::to_string(ReadBytes(dir.File("warn.sff")).size());
    const std::string warned =
        "warn.def:7: warning: sprite 0,1 c.png: pixels of the removed colours 1..39 become "
        "colour 0";
    EXPECT_EQ(run.output, warned + "\n1 warning:\n" + warned +
                              "\nwarn.sff: 1 sprites (0 linked), 1 palettes (0 linked), " + size +
                              " bytes\n");

    // Why a definition cannot be read.
    ::mkdir(dir.File("folder.def").c_str(), 0755);
    ::mkfifo(dir.File("fifo.def").c_str(), 0600);
    for (const auto& [args, output] : {
             std::pair<const char*, const char*>{"missing.def", "missing.def: file not found\n"},
             {"folder.def", "folder.def: a folder, not a file\n"},
             {"fifo.def", "fifo.def: not a regular file\n"},
         })
        EXPECT_EQ(Sffmake(dir, args).output, output) << args;
}

}  // namespace
