// The AIR file: texts of every layout come back byte for byte, edits change only what they
// edit, the timing and box rules, the checks, reading and writing files.

#include "air/air_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "air/air_check.h"
#include "air/air_io.h"
#include "test_support.h"

namespace {

// A character's actions as people write them: a BOM, CR LF, a title comment above each
// header, box lists in a %3d column, default lists, flips and blends in every spelling.
const std::string kCharacter =
    "\xEF\xBB\xBF; Standing Animation\r\n"
    "[Begin Action 000]\r\n"
    "Clsn2Default: 2\r\n"
    " Clsn2[0] = -13,  0, 16,-79\r\n"
    " Clsn2[1] =   4,-79,-13,-93\r\n"
    "0,0, 0,0, 10\r\n"
    "0,1, 0,0, 7\r\n"
    "0,2, 0,0, 7, H\r\n"
    "\r\n"
    "; Light punch\r\n"
    "[Begin Action 200]\r\n"
    "Clsn2: 1\r\n"
    " Clsn2[0] = -10,  0, 10,-80\r\n"
    "200,0, 0,0, 2\r\n"
    "Loopstart\r\n"
    "Clsn1: 1\r\n"
    " Clsn1[0] =  15,-70, 40,-60\r\n"
    "Clsn2: 1\r\n"
    " Clsn2[0] = -10,  0, 10,-80\r\n"
    "200,1, 5,-3, 3, ,A\r\n"
    "200,2, 0,0, 4, VH, AS255D128\r\n"
    "200,3, 0, 0, 2, , S ;a comment\r\n"
    "\r\n"
    "[Begin Action 5000] ;Hit high\r\n"
    "Clsn2Default: 1\r\n"
    " Clsn2[0] = -10,  0, 10,-80\r\n"
    " -1,0, 0,0, -1";

// Builds the file straight from a string, so no disk is needed. With definition set, lines of
// other sections are read as Foreign.
AirFile Read(const std::string& text, bool definition = false) { return AirFile(text, definition); }

// Parses each text and writes it out with no edit between, so blanks, tabs, letter case, mixed
// line endings and lines the parser cannot place must all be kept as they were.
TEST(AirFileTest, EveryLayoutComesBackByteForByte) {
    const struct {
        const char* what;
        std::string text;
        bool definition;
    } cases[] = {
        {"a character: BOM, CR LF, no last line ending", kCharacter, false},
        {"LF endings, a last line ending", "[Begin Action 1]\n1,0,0,0,5\n", false},
        {"no ending at all", "[Begin Action 1]", false},
        {"empty file", "", false},
        {"blanks everywhere", "  [ Begin  Action  7 ]  \n  1 , 2 ,  3,4 ,5 , , A1  \n", false},
        {"lower case keywords",
         "[begin action 3]\nclsn2default: 1\n clsn2[0] = 1,2,3,4\n"
         "loopstart\n1,1, 0,0, 1, hv, as32d223\n",
         false},
        {"two blank lines, comment lines, tabs", "\t;x\n\n\n[Begin Action 1]\t;t\n1,1,\t0,0, 1\n",
         false},
        {"a line that fits no form", "[Begin Action 1]\nInterpolate Offset\n1,1,0,0,1,,,2,3\n",
         false},
        {"a definition file",
         "[Info]\nname = \"Screen\"\n\n[Begin Action 10] ;Bar\n"
         "10,0, 0,0, -1\n[Files]\nspr = fight.sff ; sprites\r\n"
         "\xE6\x97\xA5\xE6\x9C\xAC\n",
         true},
        {"CR without LF stays inside a line", "[Begin Action 1]\r1,1,0,0,1\n", false},
    };
    for (const auto& c : cases) {
        // All rows share one EXPECT, so the trace is what tells which of them failed.
        SCOPED_TRACE(c.what);
        const AirFile file = Read(c.text, c.definition);
        EXPECT_EQ(file.Bytes(), c.text);
    }
}

TEST(AirFileTest, TheActionsAsTheyAreRead) {
    const AirFile file = Read(kCharacter);
    ASSERT_EQ(file.actions().size(), 3u);
    const AirAction& stand = file.actions()[0];
    EXPECT_EQ(stand.number, 0);
    EXPECT_EQ(stand.title, "Standing Animation");
    // A line index counted from 0: the title comment is the very first line, and the BOM in front
    // of its semicolon does not keep it from being read as a title.
    EXPECT_EQ(stand.titleFirst, 0u);
    ASSERT_EQ(stand.elements.size(), 3u);
    EXPECT_EQ(stand.elements[2].flip, "H");
    const AirAction& punch = file.actions()[1];
    EXPECT_EQ(punch.number, 200);
    EXPECT_EQ(punch.title, "Light punch");
    // An element index counted from 0: the Loopstart line stands between 200,0 and 200,1. The
    // summary further down counts from 1 and calls the same element 2.
    EXPECT_EQ(punch.loopstart, 1);
    const AirElement& e = punch.elements[1];
    EXPECT_EQ(e.x, 5);
    EXPECT_EQ(e.y, -3);
    // The flip field of "200,1, 5,-3, 3, ,A" holds one blank. It reads as empty but still takes
    // its place, so A is the blend and not the flip.
    EXPECT_EQ(e.flip, "");
    EXPECT_EQ(e.blend, "A");
    EXPECT_EQ(punch.elements[2].blend, "AS255D128");
    EXPECT_EQ(punch.elements[3].blend, "S");
    // "Hit high" stands behind the header on the same line; only a comment line above the header
    // makes a title.
    EXPECT_EQ(file.actions()[2].title, "");
    // Values after the blend are kept in order with their blanks trimmed: the two empty fields
    // here are flip and blend, so "2" and "x" are left over.
    EXPECT_EQ(Read("[Begin Action 1]\n1,1,0,0,1,,, 2 ,x\n").actions()[0].elements[0].further,
              (std::vector<std::string>{"2", "x"}));
    EXPECT_EQ(file.actions()[2].elements[0].group, -1);
    // Takes an action number and gives its index in file order, or -1 when no action has that
    // number.
    EXPECT_EQ(file.FindAction(5000), 2);
    EXPECT_EQ(file.FindAction(1), -1);
    EXPECT_EQ(file.NextActionNumber(), 5001);
    // The looptime is the sum of all four times, 2 + 3 + 4 + 2 = 11, including the element before
    // Loopstart.
    EXPECT_EQ(AirActionSummary(punch),
              "200 Light punch: 4 elements, looptime 11, Loopstart element 2, Clsn2, Clsn1");
    EXPECT_EQ(AirActionSummary(file.actions()[2]), "5000: 1 element, no loop, Clsn2Default");

    // In a definition file, the other sections' lines are no part of any action.
    const AirFile screen = Read("[Begin Action 1]\n1,0,0,0,5\n[Files]\n1,0,0,0,5\n", true);
    ASSERT_EQ(screen.actions().size(), 1u);
    EXPECT_EQ(screen.actions()[0].elements.size(), 1u);
    EXPECT_EQ(screen.actions()[0].end, 2u);
    EXPECT_EQ(screen.Line(3).kind, AirLineKind::Foreign);
    EXPECT_EQ(Read("junk\n[Begin Action 1]\n").Line(0).kind, AirLineKind::Other);
}

// The box rule: own lists for the next element only, defaults from where they stand on, own
// before default; corners as written and normalised.
TEST(AirFileTest, BoxListsResolveAsTheFormatSays) {
    const AirFile file = Read(
        "[Begin Action 1]\n"
        "1,0, 0,0, 1\n"                             // 0: none
        "Clsn2Default: 1\n Clsn2[0] = 5,5,-5,-5\n"  // list 0
        "1,1, 0,0, 1\n"                             // 1: default 2
        "Clsn2: 1\n Clsn2[0] = 1,2,3,4\n"           // list 1
        "Clsn1: 1\n Clsn1[0] = 9,9,8,8\n"           // list 2
        "1,2, 0,0, 1\n"                             // 2: own 2, own 1
        "1,3, 0,0, 1\n"                             // 3: default 2, no 1
        "Clsn2Default: 1\n Clsn2[0] = 0,0,1,1\n"    // list 3
        "1,4, 0,0, 1\n");                           // 4: the new default
    const AirAction& a = file.actions()[0];
    // own1 and own2 are the lists written for the element itself, got1 and got2 the ones in force
    // for it, for Clsn1 and Clsn2 in that order. Values are indices into the action's lists in
    // order of appearance, and -1 means none.
    const struct {
        int own1, own2, got1, got2;
    } expected[] = {
        {-1, -1, -1, -1}, {-1, -1, -1, 0}, {2, 1, 2, 1}, {-1, -1, -1, 0}, {-1, -1, -1, 3}};
    // Stops the test here on a wrong count, since the loop below indexes five elements.
    ASSERT_EQ(a.elements.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(a.elements[k].ownList[0], expected[k].own1);
        EXPECT_EQ(a.elements[k].ownList[1], expected[k].own2);
        // The own list wins where there is one, else the default standing at that point applies.
        // Element 2 takes list 1 over default 0, and element 3 is back at 0. Clsn1 has no default
        // here, so it falls back to -1.
        EXPECT_EQ(a.elements[k].boxList[0], expected[k].got1);
        EXPECT_EQ(a.elements[k].boxList[1], expected[k].got2);
    }
    const AirBox& box = a.lists[0].boxes[0];
    EXPECT_EQ(box.x1, 5);
    EXPECT_EQ(box.x2, -5);
    // Rect() puts the corners in order, so 5,5,-5,-5 gives left -5 and right 5. The box itself
    // keeps x1 = 5 and x2 = -5 as they were written.
    const AirRect r = box.Rect();
    EXPECT_EQ(r.left, -5);
    EXPECT_EQ(r.top, -5);
    EXPECT_EQ(r.right, 5);
    EXPECT_EQ(r.bottom, 5);
}

// t = ticks since the action began; each case: the element and the tick within it.
TEST(AirFileTest, TheTimingRule) {
    auto action = [](const std::string& elements) {
        // The plain auto return type makes this a copy, which outlives the temporary AirFile it is
        // taken from.
        return Read("[Begin Action 1]\n" + elements).actions()[0];
    };
    // The lengths to trace the rows with: plain repeats 3 + 2 ticks; looped plays 3 once and then
    // repeats 2 + 1; endless plays 2 and then holds; single repeats 4; zeroTail plays 2 and then
    // meets a loop of length 0.
    const AirAction plain = action("1,0,0,0,3\n1,1,0,0,2\n");
    const AirAction looped = action("1,0,0,0,3\nLoopstart\n1,1,0,0,2\n1,2,0,0,1\n");
    const AirAction endless = action("1,0,0,0,2\n1,1,0,0,-1\n");
    const AirAction single = action("1,0,0,0,4\n");
    const AirAction zeroTail = action("1,0,0,0,2\nLoopstart\n1,1,0,0,0\n");
    const struct {
        const char* what;
        const AirAction& a;
        int64_t tick;
        int element, inElement;
    } cases[] = {
        {"first tick", plain, 0, 0, 0},
        {"last tick of the first", plain, 2, 0, 2},
        {"second element", plain, 3, 1, 0},
        {"round again", plain, 5, 0, 0},
        {"many rounds", plain, 5 * 1000 + 4, 1, 1},
        {"before the loop", looped, 2, 0, 2},
        {"after the last: from Loopstart", looped, 6, 1, 0},
        {"Loopstart round", looped, 6 + 3 + 2, 2, 0},
        {"-1 holds", endless, 1000000, 1, 999998},
        {"single element", single, 9, 0, 1},
        {"a zero-length remainder holds the last shown", zeroTail, 7, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Past the end, the tick is folded into the part that repeats. For looped at tick 11, (11
        // - 3) % 3 = 2, which is past the 2 ticks of element 1 and so tick 0 of element 2. With
        // zeroTail there is no length to divide by, so play stays on tick 1 of element 0.
        const AirTick t = AirTickAt(c.a, c.tick);
        EXPECT_EQ(t.element, c.element);
        EXPECT_EQ(t.tickInElement, c.inElement);
    }
    EXPECT_EQ(AirLooptime(plain), 5);
    // The whole first pass, 3 + 2 + 1, and not just the 3 ticks that repeat.
    EXPECT_EQ(AirLooptime(looped), 6);
    EXPECT_EQ(AirLooptime(endless), -1);
    // An action without elements has nothing to show, which is reported as element -1.
    EXPECT_EQ(AirTickAt(action(""), 3).element, -1);
}

// Stepping by elements from where play stands: forward into the loop from Loopstart, back to
// the first; an element held for ever has nothing after it.
TEST(AirFileTest, SteppingByElements) {
    auto action = [](const std::string& elements) {
        return Read("[Begin Action 1]\n" + elements).actions()[0];
    };
    // Its elements start at ticks 0, 3 and 5; the second round from Loopstart starts them at 6 and
    // 8.
    const AirAction looped = action("1,0,0,0,3\nLoopstart\n1,1,0,0,2\n1,2,0,0,1\n");
    const AirAction endless = action("1,0,0,0,2\n1,1,0,0,-1\n");
    const struct {
        const char* what;
        const AirAction& a;
        int64_t tick, next, previous;
    } cases[] = {
        {"inside the first", looped, 1, 3, 0}, {"at the second's start", looped, 3, 5, 0},
        {"inside the last", looped, 5, 6, 3},  {"the loop's second round", looped, 7, 8, 5},
        {"held for ever", endless, 40, 40, 0}, {"before the held one", endless, 1, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives the tick at which the following element starts: from 7, inside the second round's
        // element 1, that is 8. On an element held for ever the tick comes back unchanged, 40 for
        // 40.
        EXPECT_EQ(AirNextElementTick(c.a, c.tick), c.next);
        // Goes to the start of the element shown before the current one, not to the start of the
        // current one: from 7 that is 5, the last element of the first round, and not 6. Inside
        // the first element it stops at 0.
        EXPECT_EQ(AirPreviousElementTick(c.a, c.tick), c.previous);
    }
    EXPECT_EQ(AirElementStart(looped, 0), 0);
    // Counted in the first pass: 3 + 2 ticks come before element 2.
    EXPECT_EQ(AirElementStart(looped, 2), 5);
}

// Each edit changes the bytes it is about and no other; its undo gives the text back.
TEST(AirFileTest, EditsChangeOnlyTheirSlotAndUndoBack) {
    const struct {
        const char* what;
        // Makes the change and returns the Edit that Undo() needs. The leading arguments are
        // positions counted from 0, so (1, 2) is the third element of the second action, which is
        // 200,2.
        std::function<AirFile::Edit(AirFile&)> edit;
        std::string before, after;  // the only text that changes (empty: a line goes/comes)
    } cases[] = {
        {"time", [](AirFile& f) { return f.SetElementValue(1, 2, kElementTime, 12); },
         "200,2, 0,0, 4, VH", "200,2, 0,0, 12, VH"},
        {"group of 000", [](AirFile& f) { return f.RenumberAction(0, 7); }, "[Begin Action 000]",
         "[Begin Action 7]"},
        {"x offset in its column",
         [](AirFile& f) { return f.SetElementValue(1, 3, kElementX, -25); },
         "200,3, 0, 0, 2, , S ;a comment", "200,3, -25, 0, 2, , S ;a comment"},
        {"flip where it was empty",
         [](AirFile& f) { return f.SetElementText(1, 1, kElementFlip, "V"); }, "200,1, 5,-3, 3, ,A",
         "200,1, 5,-3, 3, V,A"},
        {"blend where there was none",
         [](AirFile& f) { return f.SetElementText(0, 1, kElementBlend, "A1"); }, "0,1, 0,0, 7\r\n",
         "0,1, 0,0, 7, , A1\r\n"},
        {"box corner", [](AirFile& f) { return f.SetBox(0, 0, 1, 4, -79, -13, -100); },
         " Clsn2[1] =   4,-79,-13,-93", " Clsn2[1] =   4,-79,-13,-100"},
        {"own list made default", [](AirFile& f) { return f.SetListDefault(1, 0, true); },
         "Clsn2: 1\r\n Clsn2[0] = -10,  0, 10,-80\r\n200,0",
         "Clsn2Default: 1\r\n Clsn2[0] = -10,  0, 10,-80\r\n200,0"},
    };
    // Two rows show side effects that are wanted: giving 0,1 a blend also writes an empty flip
    // field, so that the blend lands in its own place, and renumbering 000 to 7 does not keep the
    // zero padding.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AirFile file = Read(kCharacter);
        // Without this check, a row whose text is not in kCharacter would make the replace below
        // throw std::out_of_range instead of failing with its name.
        ASSERT_NE(kCharacter.find(c.before), std::string::npos);
        const AirFile::Edit edit = c.edit(file);
        std::string want = kCharacter;
        // Only the first match is replaced, so a row's text must be long enough to meet its own
        // line first.
        want.replace(want.find(c.before), c.before.size(), c.after);
        EXPECT_EQ(file.Bytes(), want);
        file.Undo(edit);
        EXPECT_EQ(file.Bytes(), kCharacter);
    }
}

// Each block undoes its edit before the next begins, so the indices used in it are those of
// kCharacter. An edit left in place would shift them for the blocks below.
TEST(AirFileTest, ElementsActionsAndBoxesComeAndGo) {
    AirFile file = Read(kCharacter);
    // Undoes the edit, compares the text, then puts the edit back by undoing the undo. The file is
    // left edited, which is why callers still call file.Undo(edit) afterwards.
    auto undoneGivesBack = [&file](const AirFile::Edit& edit) {
        AirFile::Edit redo = file.Undo(edit);
        EXPECT_EQ(file.Bytes(), kCharacter);
        return file.Undo(redo);
    };

    // A new element laid out as the element nearest to it.
    AirFile::Edit edit = file.InsertElement(0, 1, 3, 4, 0, 0, 9);
    EXPECT_EQ(file.actions()[0].elements.size(), 4u);
    // Sprite 3,4 with time 9 lands at index 1, between the old elements 0 and 1, with their
    // spacing and CR LF.
    EXPECT_NE(file.Bytes().find("0,0, 0,0, 10\r\n3,4, 0,0, 9\r\n0,1, 0,0, 7"), std::string::npos);
    undoneGivesBack(edit);
    file.Undo(edit);

    // Duplicating an element copies its own lists; removing it takes them, not the
    // Loopstart, which stays for the next element.
    edit = file.DuplicateElement(1, 1);
    EXPECT_EQ(file.actions()[1].elements.size(), 5u);
    // List 0 belongs to 200,0 and lists 1 and 2 to 200,1, so the lists of the copy start at 3.
    EXPECT_EQ(file.actions()[1].elements[2].ownList[0], 3);
    // The copy comes after the original and brings no second Loopstart, so the loop still begins
    // at the original.
    EXPECT_EQ(file.actions()[1].loopstart, 1);
    file.Undo(edit);
    edit = file.RemoveElement(1, 1);
    EXPECT_EQ(file.actions()[1].elements.size(), 3u);
    // Three lists less the two that belonged to 200,1.
    EXPECT_EQ(file.actions()[1].lists.size(), 1u);
    EXPECT_EQ(file.actions()[1].loopstart, 1) << "now before 200,2";
    EXPECT_EQ(file.actions()[1].elements[1].image, 2);
    undoneGivesBack(edit);
    file.Undo(edit);

    // Moves keep each element's own lists with it; the Loopstart stays where it was.
    edit = file.MoveElement(1, 1, 4);
    // Used only until the next change to the file; the checks after an Undo() fetch actions()
    // again.
    const AirAction& moved = file.actions()[1];
    ASSERT_EQ(moved.elements.size(), 4u);
    // The target 4 is one past the last of four elements, and the moved element ends up at index
    // 3.
    EXPECT_EQ(moved.elements[3].image, 1);
    // Only the presence of an own Clsn1 list is checked, not its index, which depends on where the
    // list now stands.
    EXPECT_GE(moved.elements[3].ownList[0], 0);
    EXPECT_EQ(moved.elements[1].image, 2);
    EXPECT_EQ(moved.loopstart, 1);
    undoneGivesBack(edit);
    file.Undo(edit);
    edit = file.MoveElement(1, 3, 0);
    EXPECT_EQ(file.actions()[1].elements[0].image, 3);
    // 200,3 must land above the Clsn2 list of 200,0 and not between that list and its element. A
    // list belongs to the next element, so in between 200,3 would take it over.
    EXPECT_NE(file.Bytes().find("200,3, 0, 0, 2, , S ;a comment\r\nClsn2: 1"), std::string::npos);
    file.Undo(edit);

    // Loopstart set on another element, and cleared.
    edit = file.SetLoopstart(1, 3);
    EXPECT_EQ(file.actions()[1].loopstart, 3);
    const std::string bytes = file.Bytes();
    // Equal first and last positions mean no more than one match. They would also be equal with no
    // Loopstart at all, which the next check rules out.
    EXPECT_EQ(bytes.find("Loopstart"), bytes.rfind("Loopstart")) << "one Loopstart";
    EXPECT_NE(bytes.find("Loopstart\r\n200,3"), std::string::npos);
    file.Undo(edit);
    // -1 stands for no loop start and takes the whole line out.
    edit = file.SetLoopstart(1, -1);
    EXPECT_EQ(file.actions()[1].loopstart, -1);
    EXPECT_EQ(file.Bytes().find("Loopstart"), std::string::npos);
    undoneGivesBack(edit);
    file.Undo(edit);

    // Actions: added at the end (the last line gains its ending), duplicated with their
    // title, removed with it, renumbered.
    edit = file.AddAction(file.NextActionNumber());
    // kCharacter ends without a line ending, so the first CR LF closes its last line, the second
    // makes the blank line between actions, and the header follows with an ending of its own.
    EXPECT_EQ(file.Bytes(), kCharacter + "\r\n\r\n[Begin Action 5001]\r\n");
    file.Undo(edit);
    edit = file.DuplicateAction(0, 1);
    ASSERT_EQ(file.actions().size(), 4u);
    // The second argument is the number for the copy, which is placed right behind the original,
    // at index 1.
    EXPECT_EQ(file.actions()[1].number, 1);
    EXPECT_EQ(file.actions()[1].title, "Standing Animation");
    EXPECT_EQ(file.actions()[1].elements.size(), 3u);
    file.Undo(edit);
    edit = file.RemoveAction(1);
    // The title comment stands above the header, outside the bracketed line, and still has to go
    // with its action.
    EXPECT_EQ(file.Bytes().find("Light punch"), std::string::npos);
    EXPECT_EQ(file.actions().size(), 2u);
    undoneGivesBack(edit);
    file.Undo(edit);
    edit = file.RemoveAction(2);  // the last: the file ends as it ended
    // What is left runs to the end of the 200,3 line and one CR LF; the other CR LF before the
    // removed header goes too.
    EXPECT_EQ(file.Bytes(),
              kCharacter.substr(0, kCharacter.find("\r\n\r\n[Begin Action 5000]")) + "\r\n");
    file.Undo(edit);

    // Boxes: one added (count and index follow), one removed (later indices close up),
    // a list added before an element and removed.
    edit = file.AddBox(0, 0, 1, 2, 3, 4);
    // The count in the header goes from 2 to 3, so the new box gets index 2.
    EXPECT_NE(file.Bytes().find("Clsn2Default: 3\r\n"), std::string::npos);
    EXPECT_NE(file.Bytes().find(" Clsn2[2] =   1,  2,  3,  4\r\n0,0"), std::string::npos)
        << "the box laid out as the box above it";
    file.Undo(edit);
    edit = file.RemoveBox(0, 0, 0);
    // The count drops to 1 and the former box 1 becomes box 0, with its numbers and their column
    // spacing unchanged.
    EXPECT_NE(file.Bytes().find("Clsn2Default: 1\r\n Clsn2[0] =   4,-79,-13,-93\r\n0,0"),
              std::string::npos);
    undoneGivesBack(edit);
    file.Undo(edit);
    edit = file.AddBoxList(0, 1, 1, false, -1, -2, 3, 4);
    // List 0 is the action's Clsn2Default, so the new Clsn1 list, placed right before element 1,
    // is list 1.
    EXPECT_EQ(file.actions()[0].elements[1].ownList[0], 1);
    EXPECT_NE(file.Bytes().find("0,0, 0,0, 10\r\nClsn1: 1\r\n"), std::string::npos);
    const AirFile::Edit list = file.RemoveBoxList(0, 1);
    // Undone in reverse order, the removal before the addition, because an Edit fits the text as
    // it stood right after that edit.
    file.Undo(list);
    file.Undo(edit);
    // Closes the whole test: nothing may be left behind by the undos above.
    EXPECT_EQ(file.Bytes(), kCharacter);
}

// Problem lines count from 1, as the numbers beside the text do, while Line() and titleFirst count
// from 0.
TEST(AirFileTest, ChecksNameTheirLines) {
    const std::string text =
        "[Begin Action 1]\n"                // 1
        "Clsn1: 2\n"                        // 2: count 2, one box
        " Clsn2[0] = 1,2,3,4\n"             // 3: Clsn2 under Clsn1
        "1,0, 0,0, -1\n"                    // 4: -1 not last
        "1,1, 0,0, 0, X, AS4444444444D1\n"  // 5: time 0, unknown flip and blend
        "1,2, 0,0, -3\n"                    // 6: below -1
        "Loopstart\n"                       // 7: after the last element
        "[Begin Action 1]\n"                // 8: twice
        " Clsn2[0] = 1,2,3,4\n"             // 9: no list
        "Clsn2Default: 1\n"                 // 10
        " Clsn2[0] = 1,2,3,4\n"             // 11
        "junk\n"                            // 12
        "-1,0, 0,0, 1\n"                    // 13: group -1 never looked up
        "9,9, 0,0, 1\n";                    // 14: no sprite 9,9
    const AirFile file = Read(text);
    AirCheckOptions options;
    options.hasSprite = [](int32_t group, int32_t) { return group == 1; };
    std::vector<std::string> got;
    for (const AirProblem& p : CheckAir(file, options))
        got.push_back(std::to_string(p.line) + ": " + p.message);
    EXPECT_EQ(got, (std::vector<std::string>{
                       "2: Clsn1: 2 is followed by 1 box line",
                       "3: box line names Clsn2 under a Clsn1 header",
                       "4: time -1 on an element that is not the last",
                       "5: time 0",
                       "5: unknown flip 'X'",
                       "5: unknown blend 'AS4444444444D1'",
                       "6: time -3 is below -1",
                       "7: Loopstart after the last element",
                       "8: action 1 is given twice (first at line 1)",
                       "9: a box line without a box list",
                       "12: a line that is no header, box list, box, Loopstart or element: junk",
                       "14: sprite 9,9 is not there",
                   }));
    // As a character: the actions it is expected to have, and their notes.
    options = {};
    // The reset above also takes away hasSprite, so the sprites named below are not looked up.
    options.asCharacter = true;
    // Action 0 may hold its last element with -1 and gets no note; 5 gets one for doing the same,
    // and 152 for ending on time 3.
    const AirFile character = Read(
        "[Begin Action 0]\n0,0,0,0,-1\n[Begin Action 5]\n5,0,0,0,-1\n[Begin Action 152]\n"
        "1,0,0,0,3\n");
    std::vector<std::string> notes;
    // Real lines start at 1, so this leaves out problems that point at no line of the text.
    for (const AirProblem& p : CheckAir(character, options))
        if (p.line > 0) notes.push_back(std::to_string(p.line) + ": " + p.message);
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "3: action 5 is expected to end (its last time is -1)",
                         "5: action 152 is expected not to loop (its last time is not -1)",
                     }));
    // The sample must pass with default options, so its column spacing, flips, blends and group -1
    // all count as well formed.
    EXPECT_TRUE(CheckAir(Read(kCharacter)).empty());
}

TEST(AirFileTest, FilesAreReadWrittenAndRefusedWithTheReason) {
    TempDir dir;
    WriteBytes(dir.File("kfm.air"), kCharacter);
    AirFile file;
    std::string reason;
    ASSERT_TRUE(ReadAirFile(dir.File("kfm.air"), &file, &reason)) << reason;
    EXPECT_FALSE(file.definitionFile());
    // The file is written back over the one it was read from, with a single time changed.
    file.SetElementValue(0, 0, kElementTime, 11);
    ASSERT_TRUE(WriteAirFile(dir.File("kfm.air"), file, &reason)) << reason;
    std::string want = kCharacter;
    // 12 is the length of the text searched for, "0,0, 0,0, 10".
    want.replace(want.find("0,0, 0,0, 10"), 12, "0,0, 0,0, 11");
    EXPECT_EQ(ReadBytes(dir.File("kfm.air")), want);

    WriteBytes(dir.File("fight.def"), "[Files]\n[Begin Action 1]\n1,0,0,0,1\n");
    // Reads into the object that still holds kfm.air, so the new content and kind have to replace
    // the old.
    ASSERT_TRUE(ReadAirFile(dir.File("fight.def"), &file, &reason));
    EXPECT_TRUE(file.definitionFile());
    // Letter case does not matter, and the ending has to be that of the file name, not of a folder
    // on the way to it.
    EXPECT_TRUE(IsAirFileName("A/KFM.AIR"));
    EXPECT_FALSE(IsAirFileName("a.air/kfm"));

    ::mkdir(dir.File("folder.air").c_str(), 0755);
    // One byte over the limit, the smallest size that is refused. It is all semicolons, a single
    // comment line, so only the size can be the reason.
    WriteBytes(dir.File("big.air"), std::string(kMaxAirFileBytes + 1, ';'));
    // The first pair spells out its type because the braced ones after it give the compiler
    // nothing to deduce one from.
    for (const auto& [name, why] :
         {std::pair<const char*, const char*>{"missing.air", "file not found"},
          {"folder.air", "a folder, not a file"},
          {"big.air", "larger than 64 MiB"}}) {
        EXPECT_FALSE(ReadAirFile(dir.File(name), &file, &reason)) << name;
        EXPECT_EQ(reason, why);
    }
}

}  // namespace
