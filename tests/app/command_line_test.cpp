// The command line: the real program run without a display, and the parsing in process.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/command_line.h"
#include "imaging/png_writer.h"
#include "model/velmora_data.h"
#include "platform/escaped_text.h"
#include "sff/format/sff_writer.h"
#include "sff/sff_v1_writer.h"
#include "ui/options/options_tab.h"
#include "ui/sprites/sff_tab.h"
#include "ui/sprites/sprite_list_model.h"
#include "ui/ui_test_support.h"
#include "ui/window/main_window.h"
#include "ui/window/output_dialog.h"
#include "ui/window/project_commands.h"
#include "version.h"

namespace {

// One finished run. The status is read only when the shell ended by an ordinary exit, so -1 can't
// be mistaken for a status of the program, which lies between 0 and 255.
struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// Runs the program with these arguments from folder, no display in its environment (or the
// X display given).
ProgramRun RunVelmoraIn(const TempDir& dir, const std::string& folder,
                        const std::vector<std::string>& args, const std::string& display = "") {
    // The shell gets one line in which folder, display and arguments stand between single quotes.
    // Spaces and line breaks therefore pass unharmed, but none of these strings may hold a single
    // quote. DISPLAY is first removed with env -u and then set again if one is given, so the
    // display of the machine running the tests never leaks in.
    std::string command =
        "cd '" + folder + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
        (display.empty() ? "" : "DISPLAY='" + display + "' ") + "'" VELMORA_BINARY "'";
    // An empty argument still arrives as an argument of its own, because '' is written for it. The
    // case "--run without a tool" depends on that.
    for (const std::string& a : args) command += " '" + a + "'";
    // Both streams go to fixed names in dir, whatever the working folder is. The next run
    // overwrites them, which is why they are read into the result before returning.
    command += " >'" + dir.File("stdout") + "' 2>'" + dir.File("stderr") + "'";
    ProgramRun r;
    const int raw = std::system(command.c_str());
    // This is the shell's status, which is that of the last command it ran. A program killed by a
    // signal usually shows here as 128 plus the signal's number; -1 is left for a shell that could
    // not be run or was itself killed.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadBytes(dir.File("stdout"));
    r.err = ReadBytes(dir.File("stderr"));
    return r;
}

// The working folder is dir itself, so a relative name in the arguments, such as "kfm.air", means
// the file the test wrote with dir.File("kfm.air").
ProgramRun RunVelmora(const TempDir& dir, const std::vector<std::string>& args) {
    return RunVelmoraIn(dir, dir.path(), args);
}

// A project whose sprite 0, palette 0 and header hold values the window changes when it
// shows and commits them.
std::string WriteTrickyProject(const TempDir& dir, const std::string& name) {
    // The header is copied out, changed and copied back, so the fields not named here keep the
    // values a new project has.
    Velmora_Data d;
    ProjectHeader h;
    d.CopyHeader(&h);
    std::strcpy(h.charFolder, (dir.path() + "/chars/").c_str());
    h.compress5 = 5;
    h.autocrop = 3;
    h.palReverseAct = 5;
    std::memset(h.reservedOptions, 0xAA, sizeof h.reservedOptions);
    d.CopyOptions(&h);
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    r.palGroup = -1;
    r.palNumber = 7;
    // With the range 0 to 0 the window says "Unknown RemoveColor. Set to 8bit." when it opens this
    // project, and AProjectNamedOnTheCommandLineOpens expects that message. The project meant to
    // check without problems uses 0 to 255 instead.
    r.removeFirst = 0;
    r.removeLast = 0;  // no known colour range
    r.axisX = -5;
    d.AddSprite(&r, (dir.path() + "/chars/stand.png").c_str());
    // The same record is used again, so the second sprite differs from the first in group and file
    // only. Its image number is still the 0 from memset, which gives the "[4,0] walk.png" another
    // test looks for.
    r.group = 4;
    d.AddSprite(&r, (dir.path() + "/chars/walk.png").c_str());
    PaletteRecord p;
    std::memset(&p, 0, sizeof p);
    p.group = 1;
    p.number = 2;
    p.lastColor = 255;
    d.AddPalette(&p, "hero.act");
    const std::string path = dir.File(name);
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and can't stand in
    // a function that returns a string. After a failed write the caller still gets the path and
    // goes on.
    EXPECT_EQ(d.WriteProject(path.c_str()), 1);
    return path;
}

}  // namespace

TEST_F(MainWindowTest, CommandLineExportWritesWhatTheMenusExportWrites) {
    // One project file feeds both exports. The program's own run comes first, before a window has
    // touched the project, so a value the window alone would alter shows up as a difference
    // between the two definition files.
    const std::string project = WriteTrickyProject(dir, "hero.velmp");
    const ProgramRun run = RunVelmora(dir, {"--export", project, dir.File("cli.def")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // The same project opened in the window and exported from the menu at once.
    Start();
    form->commands().openProjectFile(project);
    // The answer for the file dialog has to be queued before the menu export starts, as the dialog
    // is answered while the export runs.
    prompts.files = {QString::fromStdString(dir.File("menu.def"))};
    ASSERT_TRUE(ExportFromTheMenu().dialogSeen);
    const std::string menu = ReadBytes(dir.File("menu.def"));
    // Without this check two empty results would count as equal, and the comparison below would
    // pass with nothing exported.
    ASSERT_FALSE(menu.empty());
    EXPECT_TRUE(ReadBytes(dir.File("cli.def")) == menu)
        << ReadBytes(dir.File("cli.def")) << "\n----\n"
        << menu;
}

TEST(CommandLine, ExportFailuresAndUsage) {
    TempDir dir;
    const std::string good = WriteTrickyProject(dir, "good.velmp");
    // The project file starts with the eight bytes "Velmora" and a zero, so bytes 8 and 10 lie
    // just behind that mark. Raising byte 8 alone gives a file that still exports, with a warning.
    // Byte 10 is raised on top of it, and that file is refused as a newer format.
    std::string newer = ReadBytes(good);
    newer[8] = 2;
    WriteBytes(dir.File("newer.velmp"), newer);
    newer[10] = 2;
    WriteBytes(dir.File("unreadable.velmp"), newer);
    // The front of the file is intact and the rest is cut off, so the refusal has to come from the
    // missing data and not from the opening mark. The good project must stay longer than 3000
    // bytes, or this would be a whole copy of it.
    WriteBytes(dir.File("damaged.velmp"), ReadBytes(good).substr(0, 3000));
    // A folder with the definition's name can't be opened for writing even by root, which a file
    // without write permission would not ensure.
    std::filesystem::create_directories(dir.File("taken.def"));
    // Opening a FIFO for writing waits until somebody reads from it. The program has to look at
    // the kind of file first; if it just opened the path, the run would hang and the test with it.
    ASSERT_EQ(::mkfifo(dir.File("fifo.def").c_str(), 0600), 0);
    {
        // The second sprite's name would end its line in the definition and begin a "filename = x"
        // line of its own. Sprites are counted from 0, so the message expected for it says "Sprite
        // 1".
        Velmora_Data d;
        SpriteRecord r;
        std::memset(&r, 0, sizeof r);
        ASSERT_EQ(d.AddSprite(&r, "a.png"), 1);
        ASSERT_EQ(d.AddSprite(&r, "b.png\r\nfilename = x"), 1);
        ASSERT_EQ(d.WriteProject(dir.File("breaks.velmp").c_str()), 1);
    }
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string errHas;  // a part of standard error
    };
    // Status 1 stands for work that failed, 2 for a command line that makes no sense, and 0 goes
    // with the newer but readable project, whose warning still has to reach standard error.
    // Messages are matched in part, so their wording around these pieces can change.
    const Case cases[] = {
        {"missing project",
         {"--export", dir.File("none.velmp"), dir.File("a.def")},
         1,
         "The project file " + dir.File("none.velmp") + " does not exist."},
        {"damaged project",
         {"--export", dir.File("damaged.velmp"), dir.File("a.def")},
         1,
         "not a readable project"},
        {"newer, unreadable",
         {"--export", dir.File("unreadable.velmp"), dir.File("a.def")},
         1,
         "newer format"},
        {"newer, readable", {"--export", dir.File("newer.velmp"), dir.File("a.def")}, 0, "warning"},
        {"definition not writable", {"--export", good, dir.File("taken.def")}, 1, "taken.def"},
        {"definition is a FIFO", {"--export", good, dir.File("fifo.def")}, 1, "Not a regular file"},
        {"the project file itself", {"--export", good, good}, 1, "the project file itself"},
        {"--run without a tool",
         {"--export", good, dir.File("r.def"), "--run", ""},
         1,
         "Error - Can't run sprmake2."},
        {"a window without a display", {good}, 1, "cannot open a window: no display"},
        {"a name with a line break",
         {"--export", dir.File("breaks.velmp"), dir.File("b.def")},
         1,
         "Sprite 1: the file name holds a line break."},
        {"no definition", {"--export", good}, 2, "needs a project file and a definition file"},
        {"unknown option", {"--bogus"}, 2, "bogus"},
        {"--run without --export", {"--run", "x", good}, 2, "--run goes with --export"},
    };
    // The checks in the loop are EXPECTs, so one failing case doesn't hide the ones after it;
    // c.what tells which case it was.
    for (const Case& c : cases) {
        const ProgramRun r = RunVelmora(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << c.what << ": " << r.err;
    }
    EXPECT_FALSE(FileExists(dir.File("taken.def/x")));
    // The case that exports a project onto itself names this very file, so its opening mark must
    // still be there. The length 8 is given because the mark ends in a zero byte, at which a plain
    // literal would stop.
    EXPECT_TRUE(ReadBytes(good).compare(0, 8, std::string("Velmora\0", 8)) == 0)
        << "the project was not written over";
    const ProgramRun version = RunVelmora(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Harvend Velmora " VELMORA_VERSION "\n");
    const ProgramRun help = RunVelmora(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--export"), std::string::npos);
    EXPECT_NE(help.out.find("--run velmora-sffmake"), std::string::npos) << "the maker is named";
}

// A display that names no running server, and a file named like Qt's option after "--":
// a message and exit status 1, never Qt's abort.
TEST(CommandLine, AWindowThatCannotOpenSaysWhyAndExitsWithOne) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string display, err;
    };
    // In the last case "--" ends the options, so "-platform" is a file name to open. That run has
    // no DISPLAY at all, hence "no display" and not the name of a display that doesn't answer.
    const Case cases[] = {
        {{},
         ":9137",
         "velmora: cannot open a window: the display :9137 does not answer; use --export for "
         "work without one\n"},
        {{},
         "unix:9137.0",
         "velmora: cannot open a window: the display unix:9137.0 does not answer; use --export "
         "for work without one\n"},
        {{"--", "-platform"},
         "",
         "velmora: cannot open a window: no display; use --export for work without one\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = RunVelmoraIn(dir, dir.path(), c.args, c.display);
        EXPECT_EQ(r.status, 1) << c.display;
        // The whole of standard error is compared, so a line added by Qt or by an X library would
        // fail the test as well.
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(CommandLine, CheckPrintsOneLineAProblemAndExitsWithOneWhenThereIsAny) {
    TempDir dir;
    WriteSolidRgbPng(dir.File("stand.png"), 2, 2, 1, 2, 3);
    Velmora_Data d;
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    // A palette group of -1 names no palette of the project, so this sprite passes although the
    // project has none. The third sprite below asks for palette [1,2] and is reported.
    r.palGroup = -1;
    r.removeLast = 255;
    ASSERT_EQ(d.AddSprite(&r, "stand.png"), 1);  // relative: found from the working folder
    // The same object is saved twice: now with the one good sprite, and further down as hero.velmp
    // with two faulty ones added. The second file therefore also shows that a good sprite gets no
    // line.
    ASSERT_EQ(d.WriteProject(dir.File("clean.velmp").c_str()), 1);
    // Group 0 is kept from memset, so this sprite is [0,3], with a file that was never written.
    // The next one is [0,4]; its file exists, and just its palette is missing.
    r.image = 3;
    ASSERT_EQ(d.AddSprite(&r, "walk.png"), 1);
    r.image = 4;
    r.palGroup = 1;
    r.palNumber = 2;
    ASSERT_EQ(d.AddSprite(&r, "stand.png"), 1);
    ASSERT_EQ(d.WriteProject(dir.File("hero.velmp").c_str()), 1);

    const ProgramRun clean = RunVelmora(dir, {"--check", dir.File("clean.velmp")});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.out, "");
    // Found problems are results, so they go to standard output with status 1 and leave standard
    // error empty. A project that can't be read at all also ends with 1, but says so on standard
    // error.
    const ProgramRun hero = RunVelmora(dir, {"--check", "hero.velmp"});
    EXPECT_EQ(hero.status, 1) << hero.err;
    EXPECT_EQ(hero.out,
              "sprite 1 [0,3] walk.png: file not found\n"
              "sprite 2 [0,4] stand.png: uses palette [1,2], which the project does not have\n");
    EXPECT_EQ(hero.err, "");
    // The AIR file of the project's name beside it is checked with it, its missing sprites too.
    WriteBytes(dir.File("hero.air"), "[Begin Action 0]\n0,0, 0,0, 5\n0,8, 0,0, 5\n");
    const ProgramRun withAir = RunVelmora(dir, {"--check", dir.File("hero.velmp")});
    EXPECT_EQ(withAir.status, 1) << withAir.err;
    EXPECT_EQ(withAir.out,
              hero.out + EscapeControls(dir.File("hero.air")) + ":3: sprite 0,8 is not there\n");
    const ProgramRun missing = RunVelmora(dir, {"--check", "none.velmp"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "velmora: The project file none.velmp does not exist.\n");
    WriteBytes(dir.File("text.velmp"), "not a project");
    const ProgramRun broken = RunVelmora(dir, {"--check", "text.velmp"});
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err, "velmora: text.velmp: not a readable project file\n");
    const ProgramRun twoFiles = RunVelmora(dir, {"--check", "hero.velmp", "x.def"});
    EXPECT_EQ(twoFiles.status, 2);
    EXPECT_NE(twoFiles.err.find("--check needs one project file"), std::string::npos);
}

TEST(CommandLine, ImportMakesAProjectOfASpriteFileThatChecksClean) {
    TempDir dir;
    SffContent content;
    // The third number counts the colours, each taking four bytes: 2 colours make the 8 bytes
    // here, as 256 make the 1024 bytes of the interrupted import's palette.
    content.AddPalette({1, 1, 2}, {0, 0, 0, 0, 250, 10, 20, 0});
    SffSpriteNode sprite;
    sprite.group = 200;
    sprite.number = 3;
    sprite.width = 2;
    sprite.height = 2;
    sprite.axisX = -4;
    // One byte a pixel, row by row, so a sprite of 2 x 2 needs four. The values are places in the
    // palette and have to stay below its two colours.
    content.AddSprite(sprite, {0, 1, 1, 0});
    std::string error;
    ASSERT_TRUE(WriteSffFile(dir.File("kfm.sff"), &content, nullptr, &error)) << error;

    const ProgramRun run = RunVelmora(dir, {"--import", "kfm.sff", "kfm"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The path as the user gave it.
    EXPECT_EQ(run.out, "kfm/kfm.velmp: 1 sprites (0 linked), 1 palettes (0 linked)\n");
    EXPECT_EQ(run.err, "");
    // The picture is named after the sprite's group and number, here 200 and 3.
    EXPECT_TRUE(FileExists(dir.File("kfm/200-3.png")));
    const ProgramRun check = RunVelmora(dir, {"--check", "kfm/kfm.velmp"});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    // The export names the same sprite file again.
    const ProgramRun exported = RunVelmora(dir, {"--export", "kfm/kfm.velmp", "kfm/kfm.def"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(ReadBytes(dir.File("kfm/kfm.def")).find("filename = kfm.sff"), std::string::npos);

    // The first import filled the folder, so the same command is now refused with status 1.
    // Leaving the folder out, as below, is a mistake in the command line and gives 2.
    const ProgramRun again = RunVelmora(dir, {"--import", "kfm.sff", "kfm"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "velmora: kfm: the folder is not empty; choose an empty or a new one\n");
    EXPECT_EQ(again.out, "");
    const ProgramRun alone = RunVelmora(dir, {"--import", "kfm.sff"});
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.err.find("--import needs a sprite file and a folder"), std::string::npos);

    // Every missing folder of the path is made, as mkdir -p makes them; a sprite whose
    // numbers another has is imported, and said.
    content.AddSprite(sprite, {1, 1, 1, 1});
    // The content still holds the first sprite, so this file has two with the numbers 200,3. They
    // differ in their pixels alone, and the import ends with status 0 and a warning.
    ASSERT_TRUE(WriteSffFile(dir.File("twice.sff"), &content, nullptr, &error)) << error;
    const ProgramRun deep = RunVelmora(dir, {"--import", "twice.sff", "new/a/b"});
    EXPECT_EQ(deep.status, 0) << deep.err;
    EXPECT_EQ(deep.out, "new/a/b/twice.velmp: 2 sprites (0 linked), 1 palettes (0 linked)\n");
    EXPECT_EQ(deep.err,
              "velmora: warning: sprite 1 (200,3) has the numbers of sprite 0; "
              "renumber one of them\n");
    EXPECT_TRUE(FileExists(dir.File("new/a/b/twice.velmp")));

    // A file of version 1.01: the palettes stored and written are counted apart.
    std::vector<V1Sprite> old(2);
    // The first sprite brings 768 bytes of palette, 256 colours of three bytes. The second brings
    // none and has its last flag set, so the summary counts one palette stored for two sprites.
    old[0] = {0, 0, 0, 0, 1, 1, {1}, std::vector<uint8_t>(768, 9)};
    old[1] = {0, 1, 0, 0, 1, 1, {2}, {}, true};
    const std::vector<uint8_t> bytes = WriteV1(old);
    // The string is built from both ends of the vector, so zero bytes inside the file don't cut it
    // short.
    WriteBytes(dir.File("old.sff"), std::string(bytes.begin(), bytes.end()));
    const ProgramRun v1 = RunVelmora(dir, {"--import", "old.sff", "old"});
    EXPECT_EQ(v1.status, 0) << v1.err;
    EXPECT_EQ(v1.out,
              "old/old.velmp: 2 sprites (0 linked), 1 palettes stored in the file, 1 distinct "
              "written\n");
}

// Ctrl+C (SIGINT) and SIGTERM during an import cancel it as the window's Cancel does: the
// files written so far go, and the folder the import made too.
TEST(CommandLine, AnInterruptedImportLeavesNothing) {
    TempDir dir;
    SffContent content;
    content.AddPalette({1, 1, 256}, std::vector<uint8_t>(1024, 7));
    std::vector<uint8_t> pixels(64 * 64);
    // The file must be big enough for the signal to arrive while the import is still at work: 8000
    // sprites of 64 x 64 are about 33 million pixels.
    for (int i = 0; i < 8000; ++i) {
        SffSpriteNode sprite;
        // Groups of a hundred keep the numbers distinct: sprite 20 is 0,20 and sprite 7999 is
        // 79,99.
        sprite.group = static_cast<int16_t>(i / 100);
        sprite.number = static_cast<int16_t>(i % 100);
        sprite.width = sprite.height = 64;
        // Each sprite starts one step further in the pattern than the one before: sprite 0 begins
        // 0, 7, 14 and sprite 1 begins 1, 8, 15. Neighbours therefore differ, and the remainder of
        // 251 keeps the values inside the 256 colours.
        for (std::size_t k = 0; k < pixels.size(); ++k)
            pixels[k] = static_cast<uint8_t>((k * 7 + static_cast<std::size_t>(i)) % 251);
        content.AddSprite(sprite, pixels);
    }
    std::string error;
    ASSERT_TRUE(WriteSffFile(dir.File("big.sff"), &content, nullptr, &error)) << error;
    // Both rounds use the same output folder. The second can start only because the first one's
    // cancelled import removed it, since an import refuses a folder that isn't empty.
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const std::string out = dir.File("out");
        // RunVelmora would wait for the end of the run and put a shell in between. Here the child
        // becomes the program itself, so its process number is the one to signal.
        const pid_t child = ::fork();
        if (child == 0) {
            // The child leaves by _exit, which skips the exit handlers and buffered output it
            // copied from the test process. 126 and 127 mark a run that never got as far as the
            // program, apart from the 1 a cancelled import gives.
            if (!std::freopen(dir.File("stderr").c_str(), "w", stderr)) _exit(126);
            ::execl(VELMORA_BINARY, VELMORA_BINARY, "--import", dir.File("big.sff").c_str(),
                    out.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Interrupted once some sprites are written.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The wait also ends when the child is gone: with WNOHANG, waitpid gives 0 as long
                // as it runs. If it has ended, this call collects it, and the kill below then
                // fails because no such process is left.
                return FileExists(out + "/0-20.png") || ::waitpid(child, nullptr, WNOHANG) != 0;
            },
            60000));
        ASSERT_EQ(::kill(child, signal), 0) << "the import ended before it was interrupted";
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A program that left the signal to its default action would be killed by it and fail
        // here. The cancelled import has to clean up and then exit in the ordinary way.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(ReadBytes(dir.File("stderr")),
                  "velmora: the import was cancelled; nothing was written\n");
        EXPECT_FALSE(FileExists(out));
    }
}

// --list-air and --check-air from a shell: the shape and the problems of an AIR file, the
// sprites taken from a project or a sprite file.
TEST(CommandLine, ListAndCheckAnAirFile) {
    TempDir dir;
    WriteBytes(dir.File("kfm.air"),
               "; Standing\r\n[Begin Action 0]\r\nClsn2Default: 1\r\n Clsn2[0] = 1,2,3,4\r\n"
               "0,0, 0,0, 5\r\nLoopstart\r\n0,1, 0,0, 5\r\n\r\n[Begin Action 20]\r\n"
               "20,0, 0,0, -1\r\n9,9, 0,0, 0\r\n");
    // Action 0 takes its name from the comment above it, and its looptime is 5 + 5 = 10. Action 20
    // has an element of time -1, which is held for good, so it is listed without a loop.
    ProgramRun run = RunVelmora(dir, {"--list-air", "kfm.air"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "0 Standing: 2 elements, looptime 10, Loopstart element 2, Clsn2Default\n"
              "20: 2 elements, no loop\n");

    // The sprites of a project: 0,0, 0,1 and 20,0.
    Velmora_Data project;
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    for (const auto& [group, image] : {std::pair<int, int>{0, 0}, {0, 1}, {20, 0}}) {
        r.group = static_cast<int16_t>(group);
        r.image = static_cast<int16_t>(image);
        // The file x.png doesn't exist and is not complained about below: --check-air takes the
        // sprites' numbers from the project, not their pictures.
        ASSERT_EQ(project.AddSprite(&r, "x.png"), 1);
    }
    ASSERT_EQ(project.WriteProject(dir.File("kfm.velmp").c_str()), 1);
    run = RunVelmora(dir, {"--check-air", "kfm.air", "--project", "kfm.velmp"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "kfm.air:10: time -1 on an element that is not the last\n"
              "kfm.air:11: time 0\n"
              "kfm.air:11: sprite 9,9 is not there\n");
    run = RunVelmora(dir, {"--check-air", "kfm.air", "--character"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("kfm.air: the character has no action 5\n"), std::string::npos);

    WriteBytes(dir.File("good.air"), "[Begin Action 1]\n1,0,0,0,1\n");
    // With neither --project nor --sff there is nothing to look sprite 1,0 up in, so the check
    // passes without a word about it.
    run = RunVelmora(dir, {"--check-air", "good.air"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    // The first two name files that aren't there and end with 1; the others are wrong combinations
    // of options and end with 2.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } refused[] = {
        {{"--list-air", "missing.air"}, 1, "velmora: missing.air: file not found\n"},
        {{"--check-air", "good.air", "--sff", "missing.sff"},
         1,
         "velmora: missing.sff: file not found\n"},
        {{"--list-air"}, 2, "--list-air needs one AIR file"},
        {{"--check-air", "good.air", "--project", "a", "--sff", "b"}, 2, "not both"},
        {{"--character", "good.air"}, 2, "go with --check-air"},
    };
    for (const auto& c : refused) {
        run = RunVelmora(dir, c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0];
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
}

// --gif from a shell: an action of a project's sprites as an animated GIF, the usage errors
// and the failures said.
TEST(CommandLine, WritesAnActionAsAGif) {
    TempDir dir;
    WriteBytes(dir.File("kfm.air"), "[Begin Action 0]\n0,0, 0,0, 5\n0,0, 2,0, 4\n");
    WriteSolidRgbPng(dir.File("stand.png"), 3, 4, 200, 100, 50);
    Velmora_Data project;
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    r.axisY = 4;
    ASSERT_EQ(project.AddSprite(&r, "stand.png"), 1);
    ASSERT_EQ(project.WriteProject(dir.File("kfm.velmp").c_str()), 1);
    // The two elements last 5 and 4 ticks, together the 9 of the printed line. The second is moved
    // 2 to the right, so a sprite 3 wide needs 3 + 2 = 5 pixels, and the height stays 4.
    ProgramRun run = RunVelmora(
        dir, {"--gif", "kfm.air", "0", "out.gif", "--project", "kfm.velmp", "--zoom", "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "out.gif: action 0, 9 ticks\n");
    // Two frames of 5 x 4 pixels at 2 x: GIF89a, 10 x 8.
    const std::string gif = ReadBytes(dir.File("out.gif"));
    // A GIF has its width in bytes 6 and 7 and its height in 8 and 9, low byte first. The size is
    // asserted before they are read, and the low bytes are enough for 10 and 8.
    ASSERT_GE(gif.size(), 10u);
    EXPECT_EQ(gif.substr(0, 6), "GIF89a");
    EXPECT_EQ(static_cast<unsigned char>(gif[6]), 10);
    EXPECT_EQ(static_cast<unsigned char>(gif[8]), 8);
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } refused[] = {
        {{"--gif", "kfm.air", "7", "o.gif", "--project", "kfm.velmp"},
         1,
         "kfm.air has no action 7"},
        {{"--gif", "kfm.air", "0", "o.gif", "--sff", "kfm.velmp"}, 1, "velmora: kfm.velmp: "},
        {{"--gif", "none.air", "0", "o.gif", "--sff", "x.sff"}, 1, "none.air: file not found"},
        {{"--gif", "kfm.air", "0", "o.gif"}, 2, "with --project or --sff"},
        {{"--gif", "kfm.air", "x", "o.gif", "--sff", "a"}, 2, "the action number 'x' is no number"},
        {{"--gif", "kfm.air", "0", "o.gif", "--sff", "a", "--zoom", "17"},
         2,
         "--zoom takes 1 to 16"},
        {{"--zoom", "2", "kfm.air"}, 2, "go with --gif"},
    };
    for (const auto& c : refused) {
        run = RunVelmora(dir, c.args);
        // The third argument is the label, because the action number or the option's value tells
        // the cases apart best. A case added to the table needs at least three arguments.
        EXPECT_EQ(run.status, c.status) << c.args[2];
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    // The refused runs that name an output all name o.gif, so one look afterwards covers them.
    EXPECT_FALSE(FileExists(dir.File("o.gif")));
}

// A damaged PNG palette: libpng's own message goes into the line, nothing to standard error.
TEST(CommandLine, CheckKeepsLibpngsMessagesInItsLines) {
    TempDir dir;
    // The PNG signature and an IHDR chunk announcing 13 bytes, followed by 17 bytes of value 1: 13
    // for the header fields and 4 for the checksum. The length 16 is given because the first part
    // has zero bytes inside.
    WriteBytes(dir.File("bad.png"),
               std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + std::string(17, '\x01'));
    Velmora_Data d;
    PaletteRecord p{};
    p.lastColor = 255;
    ASSERT_EQ(d.AddPalette(&p, "bad.png"), 1);
    ASSERT_EQ(d.WriteProject(dir.File("pal.velmp").c_str()), 1);
    const ProgramRun run = RunVelmora(dir, {"--check", "pal.velmp"});
    EXPECT_EQ(run.status, 1);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the output begins with the text.
    EXPECT_EQ(run.out.rfind("palette 0 [0,0] bad.png: not readable as PNG: ", 0), 0u) << run.out;
    // The line must be longer than it would be with an empty reason. That shows libpng's message
    // is in it without tying the test to libpng's wording.
    EXPECT_GT(run.out.size(),
              std::string("palette 0 [0,0] bad.png: not readable as PNG: \n").size());
    // By default libpng prints its errors to standard error, so an empty one shows that the
    // program catches them itself.
    EXPECT_EQ(run.err, "");
}

// velmora does the export, the check and the questions without Qt's libraries, and hands
// everything else to the window program.
TEST(CommandLine, TheProgramLoadsNoQtAndStartsTheWindowProgramForAWindow) {
    FILE* ldd = popen("ldd '" VELMORA_BINARY "'", "r");
    ASSERT_NE(ldd, nullptr);
    std::string libraries;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, ldd)) libraries += buffer;
    pclose(ldd);
    // Proof that ldd gave a real list. With an empty or failed answer the search for Qt below
    // would find nothing and pass. ldd also names the libraries that other libraries bring in, so
    // an indirect use of Qt would be seen too.
    ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libQt6"), std::string::npos) << libraries;

    // A window is asked for: the window program runs (Qt itself refuses a platform that does
    // not exist, and says so).
    TempDir dir;
    const ProgramRun window = RunVelmora(dir, {"-platform", "no-such-platform"});
    // Any status but 0 will do, as Qt decides how the process ends after refusing a platform. Its
    // message naming the platform is what shows that the window program was reached.
    EXPECT_NE(window.status, 0);
    EXPECT_NE(window.err.find("no-such-platform"), std::string::npos) << window.err;
}

TEST(CommandLine, RunPassesTheToolsOutputAndStatus) {
    TempDir dir;
    const std::string good = WriteTrickyProject(dir, "good.velmp");
    // The stand-in reads the definition file it is given: not a script, so it reports its
    // argument and the file's size.
    ProgramRun r =
        RunVelmora(dir, {"--export", good, dir.File("out.def"), "--run", StandinToolPath()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("argc=2\narg=" + dir.File("out.def") + "\ncwd=" + dir.path() + "\n"),
              std::string::npos)
        << r.out << " (the tool runs in the definition file's folder, as in the window)";
    // The size the tool saw equals that of the finished file, so the definition was completely
    // written before the tool was started.
    EXPECT_NE(r.out.find("size=" + std::to_string(ReadBytes(dir.File("out.def")).size())),
              std::string::npos);
    // A tool that fails: its status comes back. A wrapper script stands in for it.
    const std::string failing = dir.File("failing-tool");
    WriteBytes(failing, "#!/bin/sh\necho \"checked $1\"\necho broken >&2\nexit 3\n");
    // A newly written file has no execute permission, and without it the script could not be
    // started.
    std::filesystem::permissions(failing, std::filesystem::perms::owner_all);
    r = RunVelmora(dir, {"--export", good, dir.File("out.def"), "--run", failing});
    // The tool's own 3 is passed on, so a caller can tell a tool that ran and failed from one that
    // could not be started, which gives 1 at the end of this test.
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "checked " + dir.File("out.def") + "\n");
    EXPECT_EQ(r.err, "broken\n");
    // Relative paths: the definition file is given in full, the tool found from here.
    std::filesystem::create_directories(dir.File("defs"));
    // The tool runs in the definition's folder, defs, where "./failing-tool" names nothing. Its
    // path has to be resolved from the folder the program was started in.
    r = RunVelmoraIn(dir, dir.path(),
                     {"--export", good, "defs/rel.def", "--run", "./failing-tool"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.out, "checked " + dir.File("defs/rel.def") + "\n");
    r = RunVelmora(dir, {"--export", good, dir.File("out.def"), "--run", dir.File("no-tool")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot run"), std::string::npos);
}

TEST_F(MainWindowTest, ANamedProjectIsHeldByItsFullPathAndAMissingOneIsSaidSo) {
    // Named relative to the start's working folder; a file dialog moves the working folder
    // before the save: the opened file is the one written.
    WriteTrickyProject(dir, "rel.velmp");
    std::filesystem::create_directories(dir.File("elsewhere"));
    const std::string arg0 = "velmora", rel = "rel.velmp";
    // The parser takes a plain argv, so the constness of the strings is cast away. They have to
    // outlive the call, since argv only points into them.
    char* argv[] = {const_cast<char*>(arg0.c_str()), const_cast<char*>(rel.c_str())};
    CommandLine line = ParseCommandLine(2, argv);
    // The name is resolved against the working folder of the test process, which has to be dir at
    // this point for the path expected below. It must happen before the file dialog moves that
    // folder.
    MakeProjectPathAbsolute(&line);
    EXPECT_EQ(line.project, dir.File("rel.velmp"));
    Start();
    form->commands().openNamedProject(line.project);
    ASSERT_EQ(store.GetSpriteCount(), 2);
    prompts.files = {QString::fromStdString(dir.File("elsewhere/x.png"))};
    QTest::mouseClick(Child<QToolButton>(form->sffTab(), "fileButton"), Qt::LeftButton);
    // Read after the sprite got its new file but before the save, so a difference afterwards can
    // come from the save alone.
    const std::string before = ReadBytes(dir.File("rel.velmp"));
    Child<QAction>(form.get(), "saveProjectAction")->trigger();
    // This is where a project path kept relative would have been written once the dialog had moved
    // the working folder.
    EXPECT_FALSE(FileExists(dir.File("elsewhere/rel.velmp")));
    EXPECT_NE(ReadBytes(dir.File("rel.velmp")), before) << "the sprite's new file was saved";

    // Opening the first project left messages of its own; they are dropped so that the list below
    // holds just the answer to the missing one.
    prompts.shown.clear();
    form->commands().openNamedProject(dir.File("missing.velmp"));
    EXPECT_EQ(prompts.Kinds(),
              QStringList{QStringLiteral("information:The project file\n%1\ndoes not exist.")
                              .arg(QString::fromStdString(dir.File("missing.velmp")))});
}

TEST_F(MainWindowTest, AProjectNamedOnTheCommandLineOpens) {
    const std::string project = WriteTrickyProject(dir, "named.velmp");
    const std::string arg0 = "velmora";
    char* argv[] = {const_cast<char*>(arg0.c_str()), const_cast<char*>(project.c_str())};
    const CommandLine line = ParseCommandLine(2, argv);
    // An ASSERT, because opening line.project makes sense only if the arguments were read as a
    // request for a window.
    ASSERT_EQ(line.action, CommandLine::Action::Window);
    EXPECT_EQ(line.project, project);
    Start();
    form->commands().openProjectFile(line.project);
    EXPECT_EQ(form->sffTab()->spriteModel()->rowCount(), 2);
    EXPECT_EQ(form->sffTab()->spriteModel()->line(1), "[4,0] walk.png");
    EXPECT_EQ(form->currentProjectPath(), project);
    EXPECT_EQ(prompts.Kinds(), QStringList{"information:Unknown RemoveColor. Set to 8bit."})
        << "the same messages as Open";
}

TEST(CommandLine, ParsingKeepsThePathsBytesAndEveryFormOfRun) {
    struct Case {
        std::vector<std::string> args;
        CommandLine::Action action;
        std::string project, definition, tool;
    };
    // Decoding these bytes as UTF-8 and encoding them again would replace them, and the path would
    // no longer name the user's file. They have to come through the parser untouched.
    const std::string odd = "h\xE9ros \xFF\xFE.velmp";  // not UTF-8
    // A usage error leaves project, definition and tool empty, even where paths were given before
    // the mistake. Of Qt's options, -platform and -style take the next argument with them while
    // -reverse does not, so p.velmp is still the project. A lone "-" is an ordinary file name.
    const Case cases[] = {
        {{odd}, CommandLine::Action::Window, odd, "", ""},
        {{"--export", odd, "out \xE9.def"}, CommandLine::Action::Export, odd, "out \xE9.def", ""},
        {{"--export", "p.velmp", "d.def", "--run", "/t/s\xE9"},
         CommandLine::Action::Export,
         "p.velmp",
         "d.def",
         "/t/s\xE9"},
        {{"--export", "p.velmp", "d.def", "--run=tool"},
         CommandLine::Action::Export,
         "p.velmp",
         "d.def",
         "tool"},
        {{"-run", "tool", "--export", "p.velmp", "d.def"},
         CommandLine::Action::Export,
         "p.velmp",
         "d.def",
         "tool"},
        {{"--", "--export"}, CommandLine::Action::Window, "--export", "", ""},
        {{"a.velmp", "b.velmp"}, CommandLine::Action::UsageError, "", "", ""},
        // Qt's own options are taken (QApplication reads them), not usage errors.
        {{"-platform", "offscreen", "-style", "fusion", "-reverse", "p.velmp"},
         CommandLine::Action::Window,
         "p.velmp",
         "",
         ""},
        {{"--style=fusion", "p.velmp"}, CommandLine::Action::Window, "p.velmp", "", ""},
        {{"-h"}, CommandLine::Action::Help, "", "", ""},
        {{"-version"}, CommandLine::Action::Version, "", "", ""},
        {{"--export=1", "p.velmp", "d.def"}, CommandLine::Action::UsageError, "", "", ""},
        {{"--export", "p.velmp", "d.def", "--run"}, CommandLine::Action::UsageError, "", "", ""},
        {{"-", "--"}, CommandLine::Action::Window, "-", "", ""},
    };
    for (const Case& c : cases) {
        // The strings are copied so that argv can point at writable characters. The vector is
        // complete before the first pointer is taken; growing it later could move the strings and
        // leave argv pointing at freed memory.
        std::vector<std::string> storage = {"velmora"};
        storage.insert(storage.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& a : storage) argv.push_back(a.data());
        // This argv has no null pointer at its end, unlike the one main gets, so the parser has to
        // stop by the count.
        const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(line.action, c.action) << c.args[0];
        EXPECT_EQ(line.project, c.project) << c.args[0];
        EXPECT_EQ(line.definition, c.definition) << c.args[0];
        EXPECT_EQ(line.tool, c.tool) << c.args[0];
    }
}
