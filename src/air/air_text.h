#pragma once
// The AIR file as text: one record a line, kept byte for byte, with the place of every number
// and keyword the editor reads or changes. Writing an unchanged file gives its bytes back; a
// changed value is written in its own slot, the rest of its line as it was.
//
// An AIR file is all animation text. A definition file (screens, effects) holds actions
// between other sections: a line starting with "[" that is no action header begins a section
// whose lines are kept whole and not read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class AirLineKind : uint8_t {
    Blank,      // empty, or only blanks and a comment
    Header,     // [Begin Action N]
    BoxList,    // ClsnN: k, ClsnNDefault: k
    Box,        // ClsnN[i] = x1, y1, x2, y2
    Loopstart,  // Loopstart
    Element,    // group, image, x, y, time[, flip[, blend]]
    Other,      // inside an action (or an AIR file), fitting no form: kept and reported
    Foreign,    // a line of another section of a definition file: kept whole
};

// Where a value stands in its line: its first byte and its length (the text as spelled).
struct AirSlot {
    uint16_t at = 0;
    uint16_t length = 0;
};
// Lines longer than this are kept whole and read as no form (no AIR line comes near it).
constexpr std::size_t kMaxAirLineBytes = 65535;

// The slots of each kind, in order:
//   Header:  0 the action number
//   BoxList: 0 the count
//   Box:     0 the index, 1-4 x1, y1, x2, y2
//   Element: 0-4 group, image, x, y, time; 5 flip, 6 blend (present when the line has that
//            field, possibly empty); 7 and on: further fields, kept as written
constexpr int kHeaderNumber = 0;
constexpr int kListCount = 0;
constexpr int kBoxIndex = 0;
constexpr int kBoxX1 = 1;
constexpr int kElementGroup = 0, kElementImage = 1, kElementX = 2, kElementY = 3, kElementTime = 4,
              kElementFlip = 5, kElementBlend = 6;

// A short list kept inside its owner (no allocation up to N items), longer ones spilling
// into a vector: most lines have 1 to 7 slots.
template <typename T, std::size_t N>
class AirInlineList {
public:
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    T& operator[](std::size_t i) { return i < N ? inline_[i] : more_[i - N]; }
    const T& operator[](std::size_t i) const { return i < N ? inline_[i] : more_[i - N]; }
    T& back() { return (*this)[count_ - 1]; }
    const T& back() const { return (*this)[count_ - 1]; }
    void push_back(const T& value) {
        if (count_ < N)
            inline_[count_] = value;
        else
            more_.push_back(value);
        ++count_;
    }
    void resize(std::size_t size) {
        while (count_ > size) pop_back();
        while (count_ < size) push_back(T());
    }
    void clear() { resize(0); }
    void assign(const T* first, const T* last) {
        clear();
        for (; first != last; ++first) push_back(*first);
    }

private:
    void pop_back() {
        if (count_ > N) more_.pop_back();
        --count_;
    }
    T inline_[N] = {};
    std::vector<T> more_;
    std::size_t count_ = 0;
};

struct AirLine {
    AirLineKind kind = AirLineKind::Blank;
    std::string text;    // the line without its ending
    std::string ending;  // "\r\n", "\n", or "" for a last line without one
    // Box lists and boxes: 1 or 2 (Clsn1, Clsn2); a list's Default.
    uint8_t boxKind = 0;
    bool isDefault = false;
    AirInlineList<AirSlot, 7> valueSlots;  // not "slots": a macro of Qt's
    // The values of the numeric slots as read (flip and blend have none).
    AirInlineList<int32_t, 5> values;

    std::string_view Slot(std::size_t i) const {
        return std::string_view(text).substr(valueSlots[i].at, valueSlots[i].length);
    }
    bool HasSlot(std::size_t i) const { return i < valueSlots.size(); }
};

// Reads one line (without its ending) as the kind it is. inAction: the line stands inside an
// action, where box lists, boxes, Loopstart and elements belong; outside one only headers,
// blanks and comments are read, and anything else is Other (foreign is decided by the file).
AirLine ReadAirLine(std::string_view text, std::string ending);

// Sets the numeric slot i of line to value, written in plain decimal in the slot's place;
// the rest of the line stays as it was.
void SetAirSlot(AirLine* line, std::size_t i, int32_t value);
// The same even when the value is the one read: the slot is written in plain decimal (a new
// line laid out as a neighbour does not keep the neighbour's spelling).
void WriteAirSlot(AirLine* line, std::size_t i, int32_t value);
// Sets a text slot (flip, blend) to text; an element without that field gains it (and the
// flip field before a blend), separated as the line separates its fields.
void SetAirTextSlot(AirLine* line, std::size_t i, std::string_view text);

// Reads the kind and slots of a line's text into line (its text and ending left as they
// are): ReadAirLine without the copy, for reading many lines.
void ParseAirLine(std::string_view text, AirLine* line);

// Whether a line's text, left of any comment, is empty or blanks only; its first byte that is
// no blank (0 for none).
char AirFirstNonBlank(std::string_view text);
