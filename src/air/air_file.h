#pragma once
// An AIR file opened for reading and editing: its text kept line by line (air_text.h) and the
// actions read from it. Every edit changes lines of the text, and the actions are read again
// from it; an edit is undone by the edit that puts the lines it replaced back.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "air/air_text.h"

struct AirRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // normalised: left <= right, top <= bottom
};

struct AirBox {
    std::size_t line = 0;                    // its line in the text
    uint8_t kind = 0;                        // as the box line spells it (1 or 2)
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the corners as written
    AirRect Rect() const;
};

struct AirBoxList {
    std::size_t line = 0;  // its header line
    uint8_t kind = 0;      // 1 or 2
    bool isDefault = false;
    int32_t declared = 0;  // the count its header gives
    std::vector<AirBox> boxes;
};

struct AirElement {
    std::size_t line = 0;
    int32_t group = 0, image = 0, x = 0, y = 0, time = 0;
    std::string flip, blend;           // as written; empty when absent
    std::vector<std::string> further;  // fields after the blend, as written (no file has any)
    // The element's own list of each kind (index into the action's lists, -1 for none), and
    // the list it gets: its own, else the default in force, else none (-1).
    int ownList[2] = {-1, -1};
    int boxList[2] = {-1, -1};
    // Where its block of lines begins: its own box lists (and a Loopstart before them) come
    // before it.
    std::size_t firstLine = 0;
};

struct AirAction {
    int32_t number = 0;
    std::size_t header = 0;      // the header's line
    std::size_t titleFirst = 0;  // the comment lines directly above the header begin here
    std::size_t end = 0;         // one past its last line
    std::string title;           // the comment directly above the header, without ";"
    std::vector<AirElement> elements;
    std::vector<AirBoxList> lists;
    int loopstart = -1;  // the element after the Loopstart line, -1 without one
    std::size_t loopstartLine = 0;
};

// What the timing rule gives for an action at a tick.
struct AirTick {
    int element = -1;  // -1: the action has no element
    int tickInElement = 0;
};

// Looptime of the action: the sum of its elements' times; -1 ("no loop") when an element's
// time is -1 (the last one's, as the format has it).
int64_t AirLooptime(const AirAction& action);

// The element shown tick ticks (0 on the first) after the action began, and the tick within
// it: every element for its time, an element of time -1 for ever, then again from the
// Loopstart element (the first without one). Elements of time 0 or below (other than -1)
// are passed over. O(elements).
AirTick AirTickAt(const AirAction& action, int64_t tick);

// The tick of the action's first run at which element begins: the positive times of the
// elements before it.
int64_t AirElementStart(const AirAction& action, int element);

// Stepping through a play that stands at tick: the tick the next element begins at (tick
// itself on an element held for ever), and the one the element before begins at (0 from the
// first).
int64_t AirNextElementTick(const AirAction& action, int64_t tick);
int64_t AirPreviousElementTick(const AirAction& action, int64_t tick);

class AirFile {
public:
    // A line of the text: where its bytes are (the file's own, or a line an edit wrote), its
    // ending, and the class of its first byte that is no blank. 16 bytes, no allocation.
    struct LineRef {
        uint32_t at = 0, length = 0;
        uint32_t store = 0;  // 0: the file's bytes; k: the k-th text an edit wrote
        uint8_t ending = 0;  // 0 none, 1 LF, 2 CR LF
        uint8_t lead = 0;    // kBlankLine, kCommentLine, kBracketLine, kTextLine
    };
    static constexpr uint8_t kBlankLine = 0, kCommentLine = 1, kBracketLine = 2, kTextLine = 3;

    AirFile();
    // Reads text (an AIR file, or a definition file whose actions stand among other
    // sections); nothing is refused. Opening splits the lines and finds the actions' headers;
    // an action's elements and boxes are read when it is first asked for.
    explicit AirFile(std::string_view bytes, bool definitionFile = false);
    // The same, keeping bytes itself (no copy).
    AirFile(std::string&& bytes, bool definitionFile);

    bool bom() const { return bom_; }
    bool definitionFile() const { return definition_; }
    std::size_t LineCount() const { return lines_.size(); }
    std::string_view LineText(std::size_t i) const;
    std::string_view LineEnding(std::size_t i) const;
    // The line as read where it stands: its kind (Foreign in another section of a definition
    // file, Other for a line of no form inside an action or outside any in an AIR file), its
    // slots and values.
    AirLine Line(std::size_t i) const;
    std::string Bytes() const;

    std::size_t ActionCount() const { return spans_.size(); }
    // Action i, read when first asked for (kept until the next edit).
    const AirAction& Action(std::size_t i) const;
    // Every action, in file order.
    const std::vector<AirAction>& actions() const;
    // The action with this number, -1 when none (the first of equal numbers).
    int FindAction(int32_t number) const;
    int32_t ActionNumber(std::size_t i) const { return spans_[i].number; }

    // --- Edits. Each replaces a run of lines; the lines it took out and the count it put in
    // are returned, and Undo of that puts the old lines back (and returns the edit that
    // redoes it).
    struct Edit {
        std::size_t first = 0;
        std::size_t insertedCount = 0;
        std::vector<LineRef> removed;
    };
    Edit Undo(const Edit& edit);

    // A number or a field of an element (kElementGroup ... kElementTime: value; flip and
    // blend: text); every other line stays as it was.
    Edit SetElementValue(int action, int element, int slot, int32_t value);
    Edit SetElementText(int action, int element, int slot, std::string_view text);
    // A new element before index at (the end for the element count), laid out as its
    // nearest element line of the file.
    Edit InsertElement(int action, int at, int32_t group, int32_t image, int32_t x, int32_t y,
                       int32_t time);
    // The element's block (its own box lists and the element) copied after it.
    Edit DuplicateElement(int action, int element);
    // The element's block removed; a Loopstart or a default list before it stays.
    Edit RemoveElement(int action, int element);
    // The element's block moved to stand before element to (to = count: the end).
    Edit MoveElement(int action, int element, int to);
    // Loopstart before the element's block; -1 removes it.
    Edit SetLoopstart(int action, int element);

    // A new action's header with this number (NextActionNumber: the next free one) at the
    // end of the file, a blank line before it; its elements are inserted after.
    Edit AddAction(int32_t number);
    // The action, its title comment and every line, copied after it with a new number.
    Edit DuplicateAction(int action, int32_t number);
    // The action with its title comment.
    Edit RemoveAction(int action);
    Edit RenumberAction(int action, int32_t number);
    // The highest action number plus one (0 for a file without actions).
    int32_t NextActionNumber() const;

    // Boxes of list `list` of the action: corners, a new box at the end, one removed (the
    // count and the later indices follow).
    Edit SetBox(int action, int list, int box, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    Edit AddBox(int action, int list, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    Edit RemoveBox(int action, int list, int box);
    // A new list of kind with one box, own (for the element) or default (from it on),
    // right before the element.
    Edit AddBoxList(int action, int element, uint8_t kind, bool isDefault, int32_t x1, int32_t y1,
                    int32_t x2, int32_t y2);
    Edit RemoveBoxList(int action, int list);
    // Own becomes default or the reverse (only the header's keyword changes).
    Edit SetListDefault(int action, int list, bool isDefault);

private:
    struct Store;
    struct Span {
        int32_t number = 0;
        uint32_t header = 0, titleFirst = 0, end = 0;
    };

    // Replaces count lines at first with lines, finds the actions again.
    Edit Replace(std::size_t first, std::size_t count, std::vector<LineRef> lines);
    // Splits the store's bytes into lines.
    void SplitLines();
    void FindSpans();
    AirAction ReadAction(const Span& span) const;
    // An element line's fields (its box lists are the action's to resolve).
    AirElement ElementOf(std::size_t i, const AirLine& line) const;
    // A line of this text and ending ("", "\n", "\r\n"), kept in the store.
    LineRef Keep(const std::string& text, std::string_view ending);
    LineRef Keep(const AirLine& line) { return Keep(line.text, line.ending); }
    LineRef WithEnding(LineRef line, std::string_view ending) const;
    // "", "\n" or "\r\n" for an ending's code.
    static std::string_view EndingText(uint8_t ending);
    // The ending most lines use, for new lines.
    std::string_view UsualEnding() const;
    // The line of this kind nearest to near, read; false when the file has none.
    bool NearestLine(std::size_t near, AirLineKind kind, AirLine* out) const;
    AirLine NewElementLine(std::size_t near, int32_t group, int32_t image, int32_t x, int32_t y,
                           int32_t time) const;
    AirLine NewBoxLine(std::size_t near, uint8_t kind, int32_t index, int32_t x1, int32_t y1,
                       int32_t x2, int32_t y2) const;
    AirLine NewLine(const std::string& text) const;
    const AirAction& At(int action) const { return Action(static_cast<std::size_t>(action)); }

    std::shared_ptr<Store> store_;
    std::vector<LineRef> lines_;
    bool bom_ = false;
    bool definition_ = false;
    std::vector<Span> spans_;
    // Actions read so far (reset by every edit), and all of them once asked for.
    mutable std::vector<std::unique_ptr<AirAction>> read_;
    mutable std::vector<AirAction> all_;
    mutable bool allRead_ = false;
};
