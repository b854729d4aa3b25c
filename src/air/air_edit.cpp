// The edits of an AIR file: each builds the lines it puts in place of the ones it changes,
// from the lines as they are (a changed value in its own slot, a new line laid out as its
// neighbour), and hands them to Replace, which keeps the lines it took out for Undo.

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "air/air_file.h"
#include "platform/ascii_case.h"

// Looks outward from near, the line before ahead of the line after at each distance: with 8 lines
// and near 5 the order is 5, 4, 6, 3, 7, 2, 1, 0. The search gives up at the first distance where
// neither side is a line, and then out is left as it was.
bool AirFile::NearestLine(std::size_t near, AirLineKind kind, AirLine* out) const {
    const std::size_t n = lines_.size();
    for (std::size_t d = 0; d <= n; ++d) {
        bool inside = false;
        for (const std::size_t i : {near - d, near + d}) {
            if ((i == near - d && near < d) || i >= n) continue;
            inside = true;
            // Blank and comment lines are passed over by their lead alone, which saves parsing
            // them. Line() turns the kind of an element, box or list line outside any action into
            // Foreign or Other, so such a line never serves as a model.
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

// Builds a line that is not yet in the file; the caller has to Keep it. Its layout comes from the
// nearest element line, or is the plain "group,image, x,y, time" where none is found.
AirLine AirFile::NewElementLine(std::size_t near, int32_t group, int32_t image, int32_t x,
                                int32_t y, int32_t time) const {
    AirLine line;
    if (!NearestLine(near, AirLineKind::Element, &line))
        return NewLine(std::to_string(group) + "," + std::to_string(image) + ", " +
                       std::to_string(x) + "," + std::to_string(y) + ", " + std::to_string(time));
    // The neighbour's layout with these numbers and no flip, blend or comment.
    const AirSlot& last = line.valueSlots[kElementTime];
    // Cutting right after the time drops flip, blend, further fields and comment at once; the
    // slots that pointed into the cut text have to go with it.
    line.text.resize(std::size_t{last.at} + last.length);
    line.valueSlots.resize(kElementTime + 1);
    line.ending = std::string(UsualEnding());
    const int32_t values[] = {group, image, x, y, time};
    // From the last slot to the first: a number of another length shifts only the text behind it,
    // so the places of the slots still to be written stay right. The order of values has to match
    // the slot numbers, group being 0 and time 4.
    for (int k = kElementTime; k >= 0; --k) {
        WriteAirSlot(&line, static_cast<std::size_t>(k), values[k]);
    }
    return line;
}

// The nearest box line serves as a model only if it is of the same kind; the search does not go on
// past one of the other kind, and the plain layout at the end is used instead.
AirLine AirFile::NewBoxLine(std::size_t near, uint8_t kind, int32_t index, int32_t x1, int32_t y1,
                            int32_t x2, int32_t y2) const {
    AirLine line;
    if (NearestLine(near, AirLineKind::Box, &line) && line.boxKind == kind) {
        const AirSlot& last = line.valueSlots[kBoxX1 + 3];
        line.text.resize(std::size_t{last.at} + last.length);
        // Box numbers stand in columns (" Clsn2[0] = -13,  0, 16,-79"): each new number takes
        // the width of its neighbour's number and the blanks before it, right-aligned.
        const int32_t values[] = {index, x1, y1, x2, y2};
        // Again from last to first, so that the places of the earlier slots hold. The index, slot
        // 0, is left for after the line is read anew.
        for (int k = 4; k >= 1; --k) {
            const AirSlot slot = line.valueSlots[static_cast<std::size_t>(k)];
            std::size_t from = slot.at;
            while (from > 0 && line.text[from - 1] == ' ') --from;
            std::string number = std::to_string(values[k]);
            const std::size_t width = std::size_t{slot.at} + slot.length - from;
            // In "-13,  0, 16,-79" the second number has width 3 with its blanks, so 5 becomes "
            // 5" and 120 becomes "120". A number wider than that, such as -1000, takes the room it
            // needs and pushes the rest of the line to the right.
            if (number.size() < width) number.insert(0, width - number.size(), ' ');
            line.text.replace(from, width, number);
        }
        // The replacements above went past the slots, whose places and lengths are now stale.
        // Reading the text again gives fresh ones for the index, and shows whether the result
        // still parses as a box.
        AirLine box = ReadAirLine(line.text, std::string(UsualEnding()));
        if (box.kind == AirLineKind::Box) {
            WriteAirSlot(&box, kBoxIndex, index);
            return box;
        }
    }
    return NewLine(" Clsn" + std::to_string(kind) + "[" + std::to_string(index) +
                   "] = " + std::to_string(x1) + "," + std::to_string(y1) + ", " +
                   std::to_string(x2) + "," + std::to_string(y2));
}

// The element's line is looked up in the action as it reads now, and neither index is checked.
// Only that one line is replaced, so undoing the edit puts back a single line.
AirFile::Edit AirFile::SetElementValue(int action, int element, int slot, int32_t value) {
    const std::size_t at = At(action).elements[static_cast<std::size_t>(element)].line;
    AirLine line = Line(at);
    SetAirSlot(&line, static_cast<std::size_t>(slot), value);
    return Replace(at, 1, {Keep(line)});
}

// Works as SetElementValue does, for a slot that holds text and not a number.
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
    // The result is sorted, as the callers search it with binary_search and take front() as the
    // start of the block; it is never empty, since the element's own line is in it. Default lists,
    // Loopstart and comments in between are left out: they do not move, double or go with the
    // element.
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

// The new element lands before element at, or after the last one if at is past the end. It goes in
// front of the other element's own lists: placed between those lists and their element, it would
// take them over, because a list belongs to the next element below it.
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
    // A count of 0 takes nothing out; the new line is put in front of line where.
    return Replace(where, 0, std::move(lines));
}

AirFile::Edit AirFile::DuplicateElement(int action, int element) {
    const AirAction& a = At(action);
    const AirElement& e = a.elements[static_cast<std::size_t>(element)];
    // After the element: its own lines again; the element's line keeps its place.
    std::vector<LineRef> lines{WithEnding(lines_[e.line], UsualEnding())};
    // The copies are LineRefs to the same stored text, so nothing new is kept. The element's line
    // sorts last among its own lines, so the copied lists come before the copied element.
    for (std::size_t line : OwnLines(a, e))
        lines.push_back(WithEnding(lines_[line], UsualEnding()));
    lines.back() = WithEnding(lines.back(), EndingText(lines_[e.line].ending));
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
        // Without this, a file that ended without a line break could end with one after the
        // removal, or the other way round.
        if (!kept.empty()) {
            kept.back() = WithEnding(kept.back(), EndingText(lines_.back().ending));
        } else if (first > 0) {
            // Nothing of the span is left, so the line before it becomes the file's last; it is
            // replaced too, only to take over the ending.
            return Replace(first - 1, count + 1,
                           {WithEnding(lines_[first - 1], EndingText(lines_.back().ending))});
        }
    }
    return Replace(first, count, std::move(kept));
}

// The place to counts in the order before the move: the element goes in front of the one that is
// now at to, and to equal to the count means after the last. Both to == element and to == element
// + 1 would leave it where it is, so they give an edit that changes nothing.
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
    // Runs up to and including last, because the target can be one past the span; at that step
    // only the moved lines are added. Every line gets an ending, since the one that had none may
    // no longer be at the end.
    for (std::size_t i = first; i <= last; ++i) {
        if (i == target)
            for (std::size_t m : moving) lines.push_back(WithEnding(lines_[m], ending));
        if (i < last && !std::binary_search(moving.begin(), moving.end(), i))
            lines.push_back(WithEnding(lines_[i], ending));
    }
    // The span's last line keeps the ending the span's last line had.
    lines.back() = WithEnding(lines.back(), EndingText(lines_[last - 1].ending));
    return Replace(first, last - first, std::move(lines));
}

// A negative element only takes the Loopstart lines away. Otherwise the span from the first line
// touched to the last is rebuilt, so that removing the old line and adding the new one undo as a
// single edit.
AirFile::Edit AirFile::SetLoopstart(int action, int element) {
    const AirAction& a = At(action);
    // Starts as an empty span, first above last, which min and max narrow to the lines found. If
    // it is still empty afterwards there is nothing to remove or add.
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
    // Looked up before anything changes, so the very Loopstart that is about to go can lend its
    // text to the new one, comment included.
    if (element >= 0 && !NearestLine(where, AirLineKind::Loopstart, &loop))
        loop = NewLine("Loopstart");
    std::vector<LineRef> lines;
    for (std::size_t i = first; i <= last; ++i) {
        if (element >= 0 && i == where) lines.push_back(Keep(loop.text, UsualEnding()));
        if (lines_[i].lead == kTextLine && Line(i).kind == AirLineKind::Loopstart) continue;
        lines.push_back(lines_[i]);
    }
    // The span reached the file's end, so whatever is last now takes over the old last ending. If
    // the span held nothing but Loopstart lines, that is the line before it, which is then
    // replaced as well.
    if (last + 1 == lines_.size()) {
        if (lines.empty() && first > 0)
            return Replace(first - 1, last - first + 2,
                           {WithEnding(lines_[first - 1], EndingText(lines_.back().ending))});
        if (!lines.empty())
            lines.back() = WithEnding(lines.back(), EndingText(lines_.back().ending));
    }
    return Replace(first, last - first + 1, std::move(lines));
}

// The action is put at the end of the file and consists of a header only. Whether the number is
// already in use is not checked here.
AirFile::Edit AirFile::AddAction(int32_t number) {
    const std::string_view ending = UsualEnding();
    std::vector<LineRef> lines;
    std::size_t at = lines_.size();
    // The last line gains an ending; a blank line parts the new action from the one before.
    if (at > 0) {
        --at;
        // Only a line with no characters at all counts as the parting line; one made of spaces
        // gets an empty line after it.
        const bool blank = lines_[at].lead == kBlankLine && LineText(at).empty();
        lines.push_back(WithEnding(lines_[at], ending));
        if (!blank) lines.push_back(Keep(std::string(), ending));
    }
    AirLine header;
    if (NearestLine(at, AirLineKind::Header, &header)) {
        const AirSlot& slot = header.valueSlots[kHeaderNumber];
        // The header as its neighbour is written, without the neighbour's comment.
        const std::size_t close = header.text.find(']', std::size_t{slot.at} + slot.length);
        // The cut is behind the number, so the number's slot stays valid for the write below. A
        // header without a closing bracket is kept whole.
        if (close != std::string::npos) header.text.resize(close + 1);
        WriteAirSlot(&header, kHeaderNumber, number);
    } else {
        header = NewLine("[Begin Action " + std::to_string(number) + "]");
    }
    lines.push_back(Keep(header.text, ending));
    // In an empty file there is no last line to replace, so the header is simply inserted.
    return Replace(at, lines_.empty() ? 0 : 1, std::move(lines));
}

// The copy starts at titleFirst, so the comment lines right above the header are doubled as well;
// only the header's number differs. No blank line is added: those at the action's end are part of
// it and are copied along.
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
    lines.back() = WithEnding(lines.back(), EndingText(lines_[lastLine].ending));
    return Replace(lastLine, 1, std::move(lines));
}

// The comments above the header go with the action, while those above the next header stay, since
// the action's end lies before them.
AirFile::Edit AirFile::RemoveAction(int action) {
    const AirAction& a = At(action);
    // A file whose last action goes ends as that action ended.
    if (a.end == lines_.size() && a.titleFirst > 0)
        return Replace(a.titleFirst - 1, a.end - a.titleFirst + 1,
                       {WithEnding(lines_[a.titleFirst - 1], EndingText(lines_.back().ending))});
    return Replace(a.titleFirst, a.end - a.titleFirst, {});
}

// Takes the header's line from the spans, so the action itself need not be read.
AirFile::Edit AirFile::RenumberAction(int action, int32_t number) {
    const std::size_t header = spans_[static_cast<std::size_t>(action)].header;
    AirLine line = Line(header);
    SetAirSlot(&line, kHeaderNumber, number);
    return Replace(header, 1, {Keep(line)});
}

// The corners are written as given, in whatever order; AirBox::Rect sorts them when they are read.
AirFile::Edit AirFile::SetBox(int action, int list, int box, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2) {
    const std::size_t at =
        At(action).lists[static_cast<std::size_t>(list)].boxes[static_cast<std::size_t>(box)].line;
    AirLine line = Line(at);
    const int32_t values[] = {x1, y1, x2, y2};
    for (std::size_t k = 4; k-- > 0;) SetAirSlot(&line, kBoxX1 + k, values[k]);
    return Replace(at, 1, {Keep(line)});
}

// The index and the new count come from the boxes really there, not from the number the header
// states: a list with 2 boxes gets box 2 and the count 3, even if its header said 5.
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
    // The new box takes the ending of the line now last before that line is given the usual one;
    // the other way round, a missing ending at the end of the file would be lost. For a list
    // without boxes that line is the header.
    lines.push_back(Keep(box.text, EndingText(lines.back().ending)));
    lines[lines.size() - 2] = WithEnding(lines[lines.size() - 2], UsualEnding());
    return Replace(first, last + 1 - first, std::move(lines));
}

// Needs a list with at least one box. The boxes left are numbered again from 0, so taking box 1
// out of 0, 1, 2 leaves 0 and 1.
AirFile::Edit AirFile::RemoveBox(int action, int list, int box) {
    const AirBoxList& l = At(action).lists[static_cast<std::size_t>(list)];
    const std::size_t first = l.line, last = l.boxes.back().line;
    AirLine header = Line(first);
    SetAirSlot(&header, kListCount, static_cast<int32_t>(l.boxes.size() - 1));
    // Rebuilding from the header and the boxes alone loses no other line, because ReadAction ends
    // a list at the first line that is not a box. Removing the only box leaves the header with a
    // count of 0.
    std::vector<LineRef> lines{Keep(header)};
    int32_t index = 0;
    for (std::size_t k = 0; k < l.boxes.size(); ++k) {
        if (static_cast<int>(k) == box) continue;
        AirLine line = Line(l.boxes[k].line);
        SetAirSlot(&line, kBoxIndex, index++);
        lines.push_back(Keep(line));
    }
    lines.back() = WithEnding(lines.back(), EndingText(lines_[last].ending));
    return Replace(first, last + 1 - first, std::move(lines));
}

// An own list added here stands below the element's earlier ones, so it is the one in force for
// its kind. A default holds from this element on, except where an element has a list of its own of
// that kind.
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

// Elements that used the list fall back on what ReadAction then finds: a default of the same kind
// above them, or none.
AirFile::Edit AirFile::RemoveBoxList(int action, int list) {
    const AirBoxList& l = At(action).lists[static_cast<std::size_t>(list)];
    const std::size_t last = l.boxes.empty() ? l.line : l.boxes.back().line;
    return Replace(l.line, last + 1 - l.line, {});
}

// Changes how far the list reaches: a default counts for the following elements of the action, an
// own list for the next element only. The boxes below it are not touched.
AirFile::Edit AirFile::SetListDefault(int action, int list, bool isDefault) {
    const std::size_t at = At(action).lists[static_cast<std::size_t>(list)].line;
    const AirLine old = Line(at);
    if (old.isDefault == isDefault) return Replace(0, 0, {});
    std::string text = old.text;
    // "Default" right after "ClsnN", spelled as the format pages spell it.
    const std::string lower = LowerAscii(text);
    // Places found in the lowered copy are used on the text itself, which works because lowering
    // ASCII letters moves no byte. Only the search ignores case; the rest of the line keeps its
    // spelling.
    const std::size_t clsn = lower.find("clsn");
    if (isDefault) {
        // "Clsn2: 3" becomes "Clsn2Default: 3". The digit is searched from "clsn" on and is 1 or
        // 2, the two kinds there are.
        text.insert(lower.find_first_of("12", clsn) + 1, "Default");
    } else {
        // 7 is the length of "default", so "Clsn2Default: 3" becomes "Clsn2: 3".
        text.erase(lower.find("default", clsn), 7);
    }
    return Replace(at, 1, {Keep(text, old.ending)});
}
