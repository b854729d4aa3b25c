// velmora-sffmake as a user runs it: the build's lines, its exit status, what it writes.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>

#include "imaging/png_writer.h"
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
              "sprite 1: 0,1 3 x 2, axis 1,2, lz5, 5 bit, palette 0, linked to sprite 0\n");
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
    EXPECT_EQ(Sffmake(dir, "").status, 2);
    EXPECT_EQ(Sffmake(dir, "--bogus hero.def").status, 2);
}

}  // namespace
