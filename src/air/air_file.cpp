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
    std::size_t at = text.find(';');
    if (at == std::string::npos) return {};
    ++at;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    std::size_t end = text.size();
    while (end > at && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    return text.substr(at, end - at);
}

}  // namespace

AirRect AirBox::Rect() const {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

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
    if (loop == 0) {
        // Nothing left to loop over (zero-length remainder): the last shown element holds.
        for (std::size_t k = elements.size(); k-- > 0;)
            if (elements[k].time > 0) return {static_cast<int>(k), elements[k].time - 1};
        return {static_cast<int>(elements.size()) - 1, 0};
    }
    return walk(from, (tick - total) % loop);
}

struct AirFile::Store {
    std::string bytes;
    std::deque<std::string> texts;  // never moved: lines keep pointing at them
};

namespace {

constexpr std::string_view kEndings[] = {"", "\n", "\r\n"};

uint8_t EndingCode(std::string_view ending) {
    return ending == "\r\n" ? 2 : ending == "\n" ? 1 : 0;
}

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
    if (line.store == 0) return std::string_view(store_->bytes).substr(line.at, line.length);
    return store_->texts[line.store - 1];
}

std::string_view AirFile::LineEnding(std::size_t i) const { return kEndings[lines_[i].ending]; }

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
    line.slots.clear();
    line.values.clear();
    return line;
}

const AirAction& AirFile::Action(std::size_t i) const {
    if (!read_[i]) read_[i] = std::make_unique<AirAction>(ReadAction(spans_[i]));
    return *read_[i];
}

const std::vector<AirAction>& AirFile::actions() const {
    if (!allRead_) {
        all_.clear();
        all_.reserve(spans_.size());
        for (std::size_t i = 0; i < spans_.size(); ++i) all_.push_back(Action(i));
        allRead_ = true;
    }
    return all_;
}

int AirFile::FindAction(int32_t number) const {
    for (std::size_t i = 0; i < spans_.size(); ++i)
        if (spans_[i].number == number) return static_cast<int>(i);
    return -1;
}

int32_t AirFile::NextActionNumber() const {
    int64_t highest = -1;
    for (const Span& s : spans_) highest = std::max<int64_t>(highest, s.number);
    return static_cast<int32_t>(std::min<int64_t>(highest + 1, INT32_MAX));
}

AirAction AirFile::ReadAction(const Span& span) const {
    AirAction action;
    action.number = span.number;
    action.header = span.header;
    action.titleFirst = span.titleFirst;
    action.end = span.end;
    if (span.header > 0 && lines_[span.header - 1].lead == kCommentLine)
        action.title = CommentText(std::string(LineText(span.header - 1)));
    int defaults[2] = {-1, -1}, own[2] = {-1, -1};
    int list = -1;  // the list the next box lines belong to
    bool loopstartPending = false;
    std::size_t blockStart = 0;
    bool blockOpen = false;
    AirLine line;
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        if (lines_[i].lead == kBlankLine || lines_[i].lead == kCommentLine) {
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
                AirElement e;
                e.line = i;
                e.firstLine = blockOpen ? blockStart : i;
                e.group = line.values[kElementGroup];
                e.image = line.values[kElementImage];
                e.x = line.values[kElementX];
                e.y = line.values[kElementY];
                e.time = line.values[kElementTime];
                if (line.HasSlot(kElementFlip)) {
                    const AirSlot& f = line.slots[kElementFlip];
                    e.flip = std::string(LineText(i).substr(f.at, f.length));
                }
                if (line.HasSlot(kElementBlend)) {
                    const AirSlot& b = line.slots[kElementBlend];
                    e.blend = std::string(LineText(i).substr(b.at, b.length));
                }
                for (std::size_t k = kElementBlend + 1; k < line.slots.size(); ++k)
                    e.further.emplace_back(
                        LineText(i).substr(line.slots[k].at, line.slots[k].length));
                for (int k = 0; k < 2; ++k) {
                    e.ownList[k] = own[k];
                    e.boxList[k] = own[k] >= 0 ? own[k] : defaults[k];
                    own[k] = -1;
                }
                if (loopstartPending) {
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

AirFile::Edit AirFile::Undo(const Edit& edit) {
    return Replace(edit.first, edit.insertedCount, edit.removed);
}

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

std::string_view AirFile::UsualEnding() const {
    std::size_t lf = 0, crlf = 0;
    for (const LineRef& line : lines_) {
        lf += line.ending == 1;
        crlf += line.ending == 2;
    }
    return lf > crlf ? kEndings[1] : kEndings[2];
}

AirLine AirFile::NewLine(const std::string& text) const {
    return ReadAirLine(text, std::string(UsualEnding()));
}

bool AirFile::NearestLine(std::size_t near, AirLineKind kind, AirLine* out) const {
    const std::size_t n = lines_.size();
    for (std::size_t d = 0; d <= n; ++d) {
        bool inside = false;
        for (const std::size_t i : {near - d, near + d}) {
            if ((i == near - d && near < d) || i >= n) continue;
            inside = true;
            if (lines_[i].lead != kTextLine && lines_[i].lead != kBracketLine) continue;
            AirLine line = Line(i);
            if (line.kind == kind) {
                *out = std::move(line);
                return true;
            }
        }
        if (!inside) break;
    }
    return false;
}

AirLine AirFile::NewElementLine(std::size_t near, int32_t group, int32_t image, int32_t x,
                                int32_t y, int32_t time) const {
    AirLine line;
    if (!NearestLine(near, AirLineKind::Element, &line))
        return NewLine(std::to_string(group) + "," + std::to_string(image) + ", " +
                       std::to_string(x) + "," + std::to_string(y) + ", " + std::to_string(time));
    // The neighbour's layout with these numbers and no flip, blend or comment.
    const AirSlot& last = line.slots[kElementTime];
    line.text.resize(std::size_t{last.at} + last.length);
    line.slots.resize(kElementTime + 1);
    line.ending = std::string(UsualEnding());
    const int32_t values[] = {group, image, x, y, time};
    for (int k = kElementTime; k >= 0; --k) {
        line.values[static_cast<std::size_t>(k)] = values[k] == INT32_MIN ? 0 : values[k] ^ 1;
        SetAirSlot(&line, static_cast<std::size_t>(k), values[k]);
    }
    return line;
}

AirLine AirFile::NewBoxLine(std::size_t near, uint8_t kind, int32_t index, int32_t x1, int32_t y1,
                            int32_t x2, int32_t y2) const {
    AirLine line;
    if (NearestLine(near, AirLineKind::Box, &line) && line.boxKind == kind) {
        const AirSlot& last = line.slots[kBoxX1 + 3];
        line.text.resize(std::size_t{last.at} + last.length);
        // Box numbers stand in columns (" Clsn2[0] = -13,  0, 16,-79"): each new number takes
        // the width of its neighbour's number and the blanks before it, right-aligned.
        const int32_t values[] = {index, x1, y1, x2, y2};
        for (int k = 4; k >= 1; --k) {
            const AirSlot slot = line.slots[static_cast<std::size_t>(k)];
            std::size_t from = slot.at;
            while (from > 0 && line.text[from - 1] == ' ') --from;
            std::string number = std::to_string(values[k]);
            const std::size_t width = std::size_t{slot.at} + slot.length - from;
            if (number.size() < width) number.insert(0, width - number.size(), ' ');
            line.text.replace(from, width, number);
        }
        AirLine box = ReadAirLine(line.text, std::string(UsualEnding()));
        if (box.kind == AirLineKind::Box) {
            box.values[kBoxIndex] = index ^ 1;
            SetAirSlot(&box, kBoxIndex, index);
            return box;
        }
    }
    return NewLine(" Clsn" + std::to_string(kind) + "[" + std::to_string(index) +
                   "] = " + std::to_string(x1) + "," + std::to_string(y1) + ", " +
                   std::to_string(x2) + "," + std::to_string(y2));
}

AirFile::Edit AirFile::SetElementValue(int action, int element, int slot, int32_t value) {
    const std::size_t at = At(action).elements[static_cast<std::size_t>(element)].line;
    AirLine line = Line(at);
    SetAirSlot(&line, static_cast<std::size_t>(slot), value);
    return Replace(at, 1, {Keep(line)});
}

AirFile::Edit AirFile::SetElementText(int action, int element, int slot, std::string_view text) {
    const std::size_t at = At(action).elements[static_cast<std::size_t>(element)].line;
    AirLine line = Line(at);
    SetAirTextSlot(&line, static_cast<std::size_t>(slot), text);
    return Replace(at, 1, {Keep(line)});
}

namespace {

// The lines of an element's block that belong to it alone: its own box lists with their
// boxes, and the element.
std::vector<std::size_t> OwnLines(const AirAction& a, const AirElement& e) {
    std::vector<std::size_t> own;
    for (int k = 0; k < 2; ++k) {
        if (e.ownList[k] < 0) continue;
        const AirBoxList& list = a.lists[static_cast<std::size_t>(e.ownList[k])];
        own.push_back(list.line);
        for (const AirBox& b : list.boxes) own.push_back(b.line);
    }
    own.push_back(e.line);
    std::sort(own.begin(), own.end());
    return own;
}

}  // namespace

AirFile::Edit AirFile::InsertElement(int action, int at, int32_t group, int32_t image, int32_t x,
                                     int32_t y, int32_t time) {
    const AirAction& a = At(action);
    std::size_t where;
    if (static_cast<std::size_t>(at) < a.elements.size()) {
        where = OwnLines(a, a.elements[static_cast<std::size_t>(at)]).front();
    } else if (!a.elements.empty()) {
        where = a.elements.back().line + 1;
    } else {
        // After the header and whatever stands below it before a blank line.
        where = a.header + 1;
        while (where < a.end && lines_[where].lead != kBlankLine) ++where;
    }
    std::vector<LineRef> lines{Keep(NewElementLine(where, group, image, x, y, time))};
    // At the file's end, the line before gains an ending and the new one has none.
    if (where == lines_.size() && where > 0 && lines_[where - 1].ending == 0) {
        lines[0] = WithEnding(lines[0], "");
        lines.insert(lines.begin(), WithEnding(lines_[where - 1], UsualEnding()));
        return Replace(where - 1, 1, std::move(lines));
    }
    return Replace(where, 0, std::move(lines));
}

AirFile::Edit AirFile::DuplicateElement(int action, int element) {
    const AirAction& a = At(action);
    const AirElement& e = a.elements[static_cast<std::size_t>(element)];
    // After the element: its own lines again; the element's line keeps its place.
    std::vector<LineRef> lines{WithEnding(lines_[e.line], UsualEnding())};
    for (std::size_t line : OwnLines(a, e))
        lines.push_back(WithEnding(lines_[line], UsualEnding()));
    lines.back() = WithEnding(lines.back(), kEndings[lines_[e.line].ending]);
    return Replace(e.line, 1, std::move(lines));
}

AirFile::Edit AirFile::RemoveElement(int action, int element) {
    const AirAction& a = At(action);
    const std::vector<std::size_t> own = OwnLines(a, a.elements[static_cast<std::size_t>(element)]);
    std::vector<LineRef> kept;
    for (std::size_t i = own.front(); i <= own.back(); ++i)
        if (!std::binary_search(own.begin(), own.end(), i)) kept.push_back(lines_[i]);
    const std::size_t first = own.front(), count = own.back() - own.front() + 1;
    // The file's last line keeps having the ending it had.
    if (own.back() + 1 == lines_.size()) {
        if (!kept.empty()) {
            kept.back() = WithEnding(kept.back(), kEndings[lines_.back().ending]);
        } else if (first > 0) {
            return Replace(first - 1, count + 1,
                           {WithEnding(lines_[first - 1], kEndings[lines_.back().ending])});
        }
    }
    return Replace(first, count, std::move(kept));
}

AirFile::Edit AirFile::MoveElement(int action, int element, int to) {
    const AirAction& a = At(action);
    const int count = static_cast<int>(a.elements.size());
    if (element < 0 || element >= count || to < 0 || to > count || to == element ||
        to == element + 1)
        return Replace(0, 0, {});
    const std::vector<std::size_t> moving =
        OwnLines(a, a.elements[static_cast<std::size_t>(element)]);
    // The span from the first line that changes place to the last.
    const std::size_t target = to < count
                                   ? OwnLines(a, a.elements[static_cast<std::size_t>(to)]).front()
                                   : a.elements.back().line + 1;
    const std::size_t first = std::min(moving.front(), target);
    const std::size_t last = std::max(moving.back() + 1, target);  // one past
    const std::string_view ending = UsualEnding();
    std::vector<LineRef> lines;
    for (std::size_t i = first; i <= last; ++i) {
        if (i == target)
            for (std::size_t m : moving) lines.push_back(WithEnding(lines_[m], ending));
        if (i < last && !std::binary_search(moving.begin(), moving.end(), i))
            lines.push_back(WithEnding(lines_[i], ending));
    }
    // The span's last line keeps the ending the span's last line had.
    lines.back() = WithEnding(lines.back(), kEndings[lines_[last - 1].ending]);
    return Replace(first, last - first, std::move(lines));
}

AirFile::Edit AirFile::SetLoopstart(int action, int element) {
    const AirAction& a = At(action);
    std::size_t first = a.end, last = a.header;
    // Every Loopstart line of the action goes; one comes before the element's block.
    for (std::size_t i = a.header + 1; i < a.end; ++i)
        if (lines_[i].lead == kTextLine && Line(i).kind == AirLineKind::Loopstart) {
            first = std::min(first, i);
            last = std::max(last, i);
        }
    std::size_t where = 0;
    if (element >= 0) {
        where = OwnLines(a, a.elements[static_cast<std::size_t>(element)]).front();
        first = std::min(first, where);
        last = std::max(last, where);
    }
    if (first > last) return Replace(0, 0, {});
    AirLine loop;
    if (element >= 0 && !NearestLine(where, AirLineKind::Loopstart, &loop))
        loop = NewLine("Loopstart");
    std::vector<LineRef> lines;
    for (std::size_t i = first; i <= last; ++i) {
        if (element >= 0 && i == where) lines.push_back(Keep(loop.text, UsualEnding()));
        if (lines_[i].lead == kTextLine && Line(i).kind == AirLineKind::Loopstart) continue;
        lines.push_back(lines_[i]);
    }
    if (last + 1 == lines_.size()) {
        if (lines.empty() && first > 0)
            return Replace(first - 1, last - first + 2,
                           {WithEnding(lines_[first - 1], kEndings[lines_.back().ending])});
        if (!lines.empty()) lines.back() = WithEnding(lines.back(), kEndings[lines_.back().ending]);
    }
    return Replace(first, last - first + 1, std::move(lines));
}

AirFile::Edit AirFile::AddAction(int32_t number) {
    const std::string_view ending = UsualEnding();
    std::vector<LineRef> lines;
    std::size_t at = lines_.size();
    // The last line gains an ending; a blank line parts the new action from the one before.
    if (at > 0) {
        --at;
        const bool blank = lines_[at].lead == kBlankLine && LineText(at).empty();
        lines.push_back(WithEnding(lines_[at], ending));
        if (!blank) lines.push_back(Keep(std::string(), ending));
    }
    AirLine header;
    if (NearestLine(at, AirLineKind::Header, &header)) {
        const AirSlot& slot = header.slots[kHeaderNumber];
        // The header as its neighbour is written, without the neighbour's comment.
        const std::size_t close = header.text.find(']', std::size_t{slot.at} + slot.length);
        if (close != std::string::npos) header.text.resize(close + 1);
        header.values[kHeaderNumber] = number == INT32_MIN ? 0 : number ^ 1;  // always written
        SetAirSlot(&header, kHeaderNumber, number);
    } else {
        header = NewLine("[Begin Action " + std::to_string(number) + "]");
    }
    lines.push_back(Keep(header.text, ending));
    return Replace(at, lines_.empty() ? 0 : 1, std::move(lines));
}

AirFile::Edit AirFile::DuplicateAction(int action, int32_t number) {
    const AirAction& a = At(action);
    const std::string_view ending = UsualEnding();
    // Inserted after the action: its last line keeps its place and gains an ending; the copy
    // ends as the action's last line ended.
    const std::size_t lastLine = a.end - 1;
    std::vector<LineRef> lines{WithEnding(lines_[lastLine], ending)};
    for (std::size_t i = a.titleFirst; i < a.end; ++i) {
        if (i == a.header) {
            AirLine header = Line(i);
            SetAirSlot(&header, kHeaderNumber, number);
            lines.push_back(Keep(header.text, ending));
        } else {
            lines.push_back(WithEnding(lines_[i], ending));
        }
    }
    lines.back() = WithEnding(lines.back(), kEndings[lines_[lastLine].ending]);
    return Replace(lastLine, 1, std::move(lines));
}

AirFile::Edit AirFile::RemoveAction(int action) {
    const AirAction& a = At(action);
    // A file whose last action goes ends as that action ended.
    if (a.end == lines_.size() && a.titleFirst > 0)
        return Replace(a.titleFirst - 1, a.end - a.titleFirst + 1,
                       {WithEnding(lines_[a.titleFirst - 1], kEndings[lines_.back().ending])});
    return Replace(a.titleFirst, a.end - a.titleFirst, {});
}

AirFile::Edit AirFile::RenumberAction(int action, int32_t number) {
    const std::size_t header = spans_[static_cast<std::size_t>(action)].header;
    AirLine line = Line(header);
    SetAirSlot(&line, kHeaderNumber, number);
    return Replace(header, 1, {Keep(line)});
}

AirFile::Edit AirFile::SetBox(int action, int list, int box, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2) {
    const std::size_t at =
        At(action).lists[static_cast<std::size_t>(list)].boxes[static_cast<std::size_t>(box)].line;
    AirLine line = Line(at);
    const int32_t values[] = {x1, y1, x2, y2};
    for (std::size_t k = 4; k-- > 0;) SetAirSlot(&line, kBoxX1 + k, values[k]);
    return Replace(at, 1, {Keep(line)});
}

AirFile::Edit AirFile::AddBox(int action, int list, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2) {
    const AirBoxList& l = At(action).lists[static_cast<std::size_t>(list)];
    const std::size_t first = l.line;
    const std::size_t last = l.boxes.empty() ? l.line : l.boxes.back().line;
    const auto index = static_cast<int32_t>(l.boxes.size());
    AirLine header = Line(first);
    SetAirSlot(&header, kListCount, index + 1);
    std::vector<LineRef> lines{Keep(header)};
    for (std::size_t i = first + 1; i <= last; ++i) lines.push_back(lines_[i]);
    AirLine box = NewBoxLine(last, l.kind, index, x1, y1, x2, y2);
    lines.push_back(Keep(box.text, kEndings[lines.back().ending]));
    lines[lines.size() - 2] = WithEnding(lines[lines.size() - 2], UsualEnding());
    return Replace(first, last + 1 - first, std::move(lines));
}

AirFile::Edit AirFile::RemoveBox(int action, int list, int box) {
    const AirBoxList& l = At(action).lists[static_cast<std::size_t>(list)];
    const std::size_t first = l.line, last = l.boxes.back().line;
    AirLine header = Line(first);
    SetAirSlot(&header, kListCount, static_cast<int32_t>(l.boxes.size() - 1));
    std::vector<LineRef> lines{Keep(header)};
    int32_t index = 0;
    for (std::size_t k = 0; k < l.boxes.size(); ++k) {
        if (static_cast<int>(k) == box) continue;
        AirLine line = Line(l.boxes[k].line);
        SetAirSlot(&line, kBoxIndex, index++);
        lines.push_back(Keep(line));
    }
    lines.back() = WithEnding(lines.back(), kEndings[lines_[last].ending]);
    return Replace(first, last + 1 - first, std::move(lines));
}

AirFile::Edit AirFile::AddBoxList(int action, int element, uint8_t kind, bool isDefault, int32_t x1,
                                  int32_t y1, int32_t x2, int32_t y2) {
    const std::size_t at = At(action).elements[static_cast<std::size_t>(element)].line;
    // Right before the element: after its other lists and any Loopstart.
    std::string lead;
    AirLine near;
    if (NearestLine(at, AirLineKind::BoxList, &near))
        lead = near.text.substr(0, near.text.find_first_not_of(" \t"));
    const std::string header =
        lead + "Clsn" + std::to_string(kind) + (isDefault ? "Default" : "") + ": 1";
    const AirLine box = NewBoxLine(at, kind, 0, x1, y1, x2, y2);
    return Replace(at, 0, {Keep(header, UsualEnding()), Keep(box.text, UsualEnding())});
}

AirFile::Edit AirFile::RemoveBoxList(int action, int list) {
    const AirBoxList& l = At(action).lists[static_cast<std::size_t>(list)];
    const std::size_t last = l.boxes.empty() ? l.line : l.boxes.back().line;
    return Replace(l.line, last + 1 - l.line, {});
}

AirFile::Edit AirFile::SetListDefault(int action, int list, bool isDefault) {
    const std::size_t at = At(action).lists[static_cast<std::size_t>(list)].line;
    const AirLine old = Line(at);
    if (old.isDefault == isDefault) return Replace(0, 0, {});
    std::string text = old.text;
    // "Default" right after "ClsnN", spelled as the format pages spell it.
    const std::string lower = LowerAscii(text);
    const std::size_t clsn = lower.find("clsn");
    if (isDefault) {
        text.insert(lower.find_first_of("12", clsn) + 1, "Default");
    } else {
        text.erase(lower.find("default", clsn), 7);
    }
    return Replace(at, 1, {Keep(text, old.ending)});
}
