/*
 * Holds an AIR file as a list of line references into its loaded bytes or into texts added later,
 * so that lines nobody edits are written back exactly as they were. Loading splits the bytes into
 * lines and then finds the span of each action from the bracket lines; an action's elements and
 * boxes are parsed only when it is first asked for. Every edit goes through Replace, which swaps
 * lines, finds the spans anew and drops the actions read so far, so references to them end there.
 * The free functions work on a read action alone and turn ticks into elements and back.
 */
#include "air/air_file.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <utility>

#include "platform/ascii_case.h"

namespace {

// The comment's text without ";" and the blanks around it.
std::string CommentText(const std::string& text) {
    // Only the first ";" opens the comment: "; walk ; fast " gives "walk ; fast".
    std::size_t at = text.find(';');
    if (at == std::string::npos) return {};
    ++at;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    std::size_t end = text.size();
    while (end > at && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    return text.substr(at, end - at);
}

}  // namespace

// The corners may be written in any order: 16,-79,-13,0 gives left -13, top -79, right 16, bottom
// 0.
AirRect AirBox::Rect() const {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// The length of one pass through all elements, wherever the loop starts: times 5, 0, 3 give 8, and
// 5, -1, 3 give -1 for no end. The sum is 64-bit, since a few large 32-bit times would overflow
// it.
int64_t AirLooptime(const AirAction& action) {
    int64_t sum = 0;
    for (const AirElement& e : action.elements) {
        // -1 holds the element for ever: on the last one as the format says, on another (a
        // mistake the check reports) just the same.
        if (e.time == -1) return -1;
        if (e.time > 0) sum += e.time;
    }
    return sum;
}

// Counts the first pass only. Elements held for ever or shown for no time add nothing, and an
// element past the end gives the sum of all.
int64_t AirElementStart(const AirAction& action, int element) {
    int64_t start = 0;
    for (int k = 0; k < element && k < static_cast<int>(action.elements.size()); ++k)
        if (action.elements[static_cast<std::size_t>(k)].time > 0)
            start += action.elements[static_cast<std::size_t>(k)].time;
    return start;
}

int64_t AirNextElementTick(const AirAction& action, int64_t tick) {
    const AirTick at = AirTickAt(action, tick);
    if (at.element < 0) return tick;
    const int32_t time = action.elements[static_cast<std::size_t>(at.element)].time;
    if (time <= 0) return tick;  // held for ever (-1): nothing comes after it
    // Back to the element's start, then on by its length: with times 5 and 3, tick 6 is 1 into the
    // second, so 6 - 1 + 3 = 8.
    return tick - at.tickInElement + time;
}

// Goes to the start of the element before, not of the current one: with times 5 and 3, tick 6 has
// its start at 5, tick 4 lies in the first element, and the result is 0. It also works across the
// loop, where tick 9 gives 5.
int64_t AirPreviousElementTick(const AirAction& action, int64_t tick) {
    const AirTick at = AirTickAt(action, tick);
    const int64_t start = tick - (at.element < 0 ? 0 : at.tickInElement);
    if (start <= 0) return 0;
    const AirTick before = AirTickAt(action, start - 1);
    return start - 1 - before.tickInElement;
}

// The first pass runs through all elements, later ones from loopstart on. With times 5, 3, 4 and
// loopstart 1 the first pass takes 12 ticks and the loop 7, so tick 20 is (20 - 12) % 7 = 1 into
// element 1.
AirTick AirTickAt(const AirAction& action, int64_t tick) {
    const std::vector<AirElement>& elements = action.elements;
    if (elements.empty()) return {};
    if (tick < 0) tick = 0;
    // Walks from element first with t ticks to go; -1 holds for ever.
    auto walk = [&elements](std::size_t first, int64_t t) -> AirTick {
        for (std::size_t k = first; k < elements.size(); ++k) {
            const int32_t time = elements[k].time;
            if (time == -1)
                return {static_cast<int>(k), static_cast<int>(std::min<int64_t>(t, INT32_MAX))};
            // An element of no length is never shown, so it can't be the answer for any tick.
            if (time <= 0) continue;
            if (t < time) return {static_cast<int>(k), static_cast<int>(t)};
            t -= time;
        }
        return {-1, 0};
    };
    int64_t total = 0;
    for (const AirElement& e : elements) {
        if (e.time == -1) return walk(0, tick);  // holds at the first -1: never loops
        if (e.time > 0) total += e.time;
    }
    if (tick < total) return walk(0, tick);
    const std::size_t from = action.loopstart >= 0 ? static_cast<std::size_t>(action.loopstart) : 0;
    int64_t loop = 0;
    for (std::size_t k = from; k < elements.size(); ++k)
        if (elements[k].time > 0) loop += elements[k].time;
    // Checked before the division below, which would otherwise be by zero.
    if (loop == 0) {
        // Nothing left to loop over (zero-length remainder): the last shown element holds.
        for (std::size_t k = elements.size(); k-- > 0;)
            if (elements[k].time > 0) return {static_cast<int>(k), elements[k].time - 1};
        // No element has a positive time, so the last one stands for the action.
        return {static_cast<int>(elements.size()) - 1, 0};
    }
    return walk(from, (tick - total) % loop);
}

struct AirFile::Store {
    // The file as loaded. Lines hold offsets into it, so it has to stay unchanged for as long as
    // they are used.
    std::string bytes;
    std::deque<std::string> texts;  // never moved: lines keep pointing at them
};

namespace {

// The place in this table is the code kept in LineRef::ending; EndingCode is the way back, and the
// two have to agree.
constexpr std::string_view kEndings[] = {"", "\n", "\r\n"};

uint8_t EndingCode(std::string_view ending) {
    return ending == "\r\n" ? 2 : ending == "\n" ? 1 : 0;
}

// Sorts a line by its first character that is not a blank, without parsing it: "  [x" is a bracket
// line, "  ; x" a comment.
uint8_t LeadOf(std::string_view text) {
    const char first = AirFirstNonBlank(text);
    if (first == '\0')
        return text.find(';') == std::string_view::npos ? AirFile::kBlankLine
                                                        : AirFile::kCommentLine;
    return first == '[' ? AirFile::kBracketLine : AirFile::kTextLine;
}

}  // namespace

AirFile::AirFile() : store_(std::make_shared<Store>()) {}

AirFile::AirFile(std::string_view bytes, bool definitionFile)
    : AirFile(std::string(bytes), definitionFile) {}

AirFile::AirFile(std::string&& bytes, bool definitionFile)
    : store_(std::make_shared<Store>()), definition_(definitionFile) {
    store_->bytes = std::move(bytes);
    SplitLines();
    FindSpans();
}

// "a\r\nb" gives "a" with code 2 and "b" with code 0. A line break at the very end opens no
// further empty line, and a "\r" without "\n" stays in the text.
void AirFile::SplitLines() {
    const char* p = store_->bytes.data();
    const std::size_t size = store_->bytes.size();
    std::size_t at = 0;
    // The byte order mark is kept apart: lines start after it.
    if (std::string_view(p, size).substr(0, 3) == "\xEF\xBB\xBF") {
        bom_ = true;
        at = 3;
    }
    // About one line a 24 bytes; the vector grows past that if it must.
    lines_.reserve(size / 24 + 16);
    while (at < size) {
        const void* found = std::memchr(p + at, '\n', size - at);
        std::size_t end =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - p) : size;
        const std::size_t next = found ? end + 1 : size;
        uint8_t ending = found ? 1 : 0;
        // The test end > at keeps the look back inside this line.
        if (found && end > at && p[end - 1] == '\r') {
            --end;
            ending = 2;
        }
        LineRef line;
        line.at = static_cast<uint32_t>(at);
        line.length = static_cast<uint32_t>(end - at);
        line.ending = ending;
        // Most lines start at once with what they are.
        const char c = end == at ? '\0' : p[at];
        // A shortcut for LeadOf, which is called only for lines that begin with a blank. Both must
        // sort alike, as Keep uses LeadOf for new lines.
        line.lead = end == at               ? kBlankLine
                    : c == '['              ? kBracketLine
                    : c == ';'              ? kCommentLine
                    : c != ' ' && c != '\t' ? kTextLine
                                            : LeadOf(std::string_view(p + at, end - at));
        lines_.push_back(line);
        at = next;
    }
}

std::string_view AirFile::LineText(std::size_t i) const {
    const LineRef& line = lines_[i];
    // Store 0 means the loaded bytes; any other number is the place in texts plus one. The view
    // stays good while the store lives, since adding to a deque's end moves no element.
    if (line.store == 0) return std::string_view(store_->bytes).substr(line.at, line.length);
    return store_->texts[line.store - 1];
}

std::string_view AirFile::LineEnding(std::size_t i) const { return kEndings[lines_[i].ending]; }

std::string_view AirFile::EndingText(uint8_t ending) { return kEndings[ending]; }

std::string AirFile::Bytes() const {
    std::size_t size = bom_ ? 3 : 0;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        size += LineText(i).size() + kEndings[lines_[i].ending].size();
    std::string bytes;
    bytes.reserve(size);
    if (bom_) bytes += "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        bytes += LineText(i);
        bytes += kEndings[lines_[i].ending];
    }
    return bytes;
}

// Only bracket lines are parsed, which keeps this cheap enough to run after every edit. Clearing
// read_ and all_ ends every reference that Action() and actions() gave out.
void AirFile::FindSpans() {
    spans_.clear();
    read_.clear();
    all_.clear();
    allRead_ = false;
    Span* open = nullptr;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].lead != kBracketLine) continue;
        AirLine header;
        ParseAirLine(LineText(i), &header);
        if (header.kind == AirLineKind::Header) {
            std::size_t title = i;
            while (title > 0 && lines_[title - 1].lead == kCommentLine) --title;
            // The action before ends where the comments above this header begin, so they count as
            // the new action's. This has to be written before push_back, which may move the spans
            // and leave open pointing nowhere.
            if (open) open->end = static_cast<uint32_t>(title);
            spans_.push_back({header.values[kHeaderNumber], static_cast<uint32_t>(i),
                              static_cast<uint32_t>(title), 0});
            open = &spans_.back();
        } else if (definition_ && open) {
            // Another section of a definition file ends the action.
            open->end = static_cast<uint32_t>(i);
            open = nullptr;
        }
    }
    if (open) open->end = static_cast<uint32_t>(lines_.size());
    read_.resize(spans_.size());
}

// Parses one line and then checks where it stands, because a line that looks like an element means
// nothing outside an action. Headers and blank lines keep their kind anywhere.
AirLine AirFile::Line(std::size_t i) const {
    AirLine line;
    line.text = std::string(LineText(i));
    line.ending = std::string(LineEnding(i));
    ParseAirLine(line.text, &line);
    if (line.kind == AirLineKind::Blank || line.kind == AirLineKind::Header) return line;
    // Where it stands: inside an action, in another section, or before any action.
    const auto after = std::upper_bound(spans_.begin(), spans_.end(), i,
                                        [](std::size_t k, const Span& s) { return k < s.header; });
    const bool inAction = after != spans_.begin() && i < std::prev(after)->end;
    if (inAction) return line;
    if (definition_) {
        line.kind = AirLineKind::Foreign;
    } else {
        line.kind = AirLineKind::Other;
    }
    // Without slots and values, a line outside the actions offers nothing to read or edit as a
    // number.
    line.valueSlots.clear();
    line.values.clear();
    return line;
}

// Reads the action on first use and keeps it. The reference holds until the next Replace.
const AirAction& AirFile::Action(std::size_t i) const {
    if (!read_[i]) read_[i] = std::make_unique<AirAction>(ReadAction(spans_[i]));
    return *read_[i];
}

// Reads all actions and copies them into one vector, so it costs more than Action() for a single
// one. After an edit it is filled again.
const std::vector<AirAction>& AirFile::actions() const {
    if (!allRead_) {
        all_.clear();
        all_.reserve(spans_.size());
        for (std::size_t i = 0; i < spans_.size(); ++i) all_.push_back(Action(i));
        allRead_ = true;
    }
    return all_;
}

// With a number used twice, the first action in the file is found.
int AirFile::FindAction(int32_t number) const {
    for (std::size_t i = 0; i < spans_.size(); ++i)
        if (spans_[i].number == number) return static_cast<int>(i);
    return -1;
}

// One above the highest number, not the first gap: 0, 5 and 200 give 201. Without any action it is
// 0; the 64-bit sum and the cap keep it from overflowing.
int32_t AirFile::NextActionNumber() const {
    int64_t highest = -1;
    for (const Span& s : spans_) highest = std::max<int64_t>(highest, s.number);
    return static_cast<int32_t>(std::min<int64_t>(highest + 1, INT32_MAX));
}

// The line has to be the parsed form of line i, since its slots are places in that line's text.
// Flip, blend and what follows are kept as written.
AirElement AirFile::ElementOf(std::size_t i, const AirLine& line) const {
    AirElement e;
    e.line = i;
    e.firstLine = i;
    e.group = line.values[kElementGroup];
    e.image = line.values[kElementImage];
    e.x = line.values[kElementX];
    e.y = line.values[kElementY];
    e.time = line.values[kElementTime];
    const std::string_view text = LineText(i);
    auto field = [&](std::size_t k) {
        return std::string(text.substr(line.valueSlots[k].at, line.valueSlots[k].length));
    };
    if (line.HasSlot(kElementFlip)) e.flip = field(kElementFlip);
    if (line.HasSlot(kElementBlend)) e.blend = field(kElementBlend);
    for (std::size_t k = kElementBlend + 1; k < line.valueSlots.size(); ++k)
        e.further.push_back(field(k));
    return e;
}

// One pass that carries what was read so far to the next element. After a default list of kind 2
// and an own list of kind 1, the first element gets both, the second only the default.
AirAction AirFile::ReadAction(const Span& span) const {
    AirAction action;
    action.number = span.number;
    action.header = span.header;
    action.titleFirst = span.titleFirst;
    action.end = span.end;
    if (span.header > 0 && lines_[span.header - 1].lead == kCommentLine)
        action.title = CommentText(std::string(LineText(span.header - 1)));
    // A default stays in force until another of its kind replaces it; an own list is used up by
    // the next element. Index 0 is kind 1, index 1 kind 2, and -1 means none.
    int defaults[2] = {-1, -1}, own[2] = {-1, -1};
    int list = -1;  // the list the next box lines belong to
    bool loopstartPending = false;
    std::size_t blockStart = 0;
    bool blockOpen = false;
    AirLine line;
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        if (lines_[i].lead == kBlankLine || lines_[i].lead == kCommentLine) {
            // Ends the list but not the block: box lines below a blank or comment line belong to
            // no list, while lists read before it still go to the next element.
            list = -1;
            continue;
        }
        ParseAirLine(LineText(i), &line);
        switch (line.kind) {
            case AirLineKind::BoxList:
                if (!blockOpen) {
                    blockStart = i;
                    blockOpen = true;
                }
                action.lists.push_back(
                    {i, line.boxKind, line.isDefault, line.values[kListCount], {}});
                list = static_cast<int>(action.lists.size()) - 1;
                (line.isDefault ? defaults : own)[line.boxKind - 1] = list;
                continue;  // its box lines follow
            case AirLineKind::Box:
                if (list >= 0) {
                    action.lists[static_cast<std::size_t>(list)].boxes.push_back(
                        {i, line.boxKind, line.values[kBoxX1], line.values[kBoxX1 + 1],
                         line.values[kBoxX1 + 2], line.values[kBoxX1 + 3]});
                    continue;
                }
                break;
            case AirLineKind::Loopstart:
                loopstartPending = true;
                action.loopstartLine = i;
                if (!blockOpen) {
                    blockStart = i;
                    blockOpen = true;
                }
                break;
            case AirLineKind::Element: {
                AirElement e = ElementOf(i, line);
                e.firstLine = blockOpen ? blockStart : i;
                for (int k = 0; k < 2; ++k) {
                    e.ownList[k] = own[k];
                    e.boxList[k] = own[k] >= 0 ? own[k] : defaults[k];
                    own[k] = -1;
                }
                if (loopstartPending) {
                    // The element about to be added has this index, so loopstart is set only if an
                    // element follows the Loopstart line.
                    action.loopstart = static_cast<int>(action.elements.size());
                    loopstartPending = false;
                }
                action.elements.push_back(std::move(e));
                blockOpen = false;
                break;
            }
            default:
                break;
        }
        list = -1;
    }
    return action;
}

// The one way lines change. A range past the end is cut to what is there, and the removed
// references are copied before the erase so that Undo can put them back.
AirFile::Edit AirFile::Replace(std::size_t first, std::size_t count, std::vector<LineRef> lines) {
    first = std::min(first, lines_.size());
    count = std::min(count, lines_.size() - first);
    Edit edit;
    edit.first = first;
    edit.insertedCount = lines.size();
    const auto from = lines_.begin() + static_cast<std::ptrdiff_t>(first);
    edit.removed.assign(from, from + static_cast<std::ptrdiff_t>(count));
    lines_.erase(from, from + static_cast<std::ptrdiff_t>(count));
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(first), lines.begin(), lines.end());
    FindSpans();
    return edit;
}

// Is itself an edit, so undoing its result does the change again. Since first counts lines as they
// stood after the edit, several edits have to be undone from the newest back.
AirFile::Edit AirFile::Undo(const Edit& edit) {
    return Replace(edit.first, edit.insertedCount, edit.removed);
}

// Adds the text to the store for good, which is why references in an old Edit stay valid. The
// place is counted from 1, the size after the push, because 0 stands for the loaded bytes.
AirFile::LineRef AirFile::Keep(const std::string& text, std::string_view ending) {
    store_->texts.push_back(text);
    LineRef line;
    line.store = static_cast<uint32_t>(store_->texts.size());
    line.length = static_cast<uint32_t>(text.size());
    line.ending = EndingCode(ending);
    line.lead = LeadOf(text);
    return line;
}

AirFile::LineRef AirFile::WithEnding(LineRef line, std::string_view ending) const {
    line.ending = EndingCode(ending);
    return line;
}

// Counts the endings over the whole file as it stands now; a tie, or a file with none, gives
// "\r\n".
std::string_view AirFile::UsualEnding() const {
    std::size_t lf = 0, crlf = 0;
    for (const LineRef& line : lines_) {
        lf += line.ending == 1;
        crlf += line.ending == 2;
    }
    return lf > crlf ? kEndings[1] : kEndings[2];
}

// Parsed so that its slots can be used at once, but not stored: it enters the file only through
// Keep and Replace.
AirLine AirFile::NewLine(const std::string& text) const {
    return ReadAirLine(text, std::string(UsualEnding()));
}
