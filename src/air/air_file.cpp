#include "air/air_file.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "platform/ascii_case.h"

namespace {

bool IsCommentLine(const AirLine& line) {
    if (line.kind != AirLineKind::Blank) return false;
    for (char c : line.text) {
        if (c == ' ' || c == '\t') continue;
        return c == ';';
    }
    return false;
}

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

AirFile::AirFile(std::string_view bytes, bool definitionFile)
    : text_(ParseAirText(bytes, definitionFile)) {
    ReadActions();
}

int AirFile::FindAction(int32_t number) const {
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].number == number) return static_cast<int>(i);
    return -1;
}

int32_t AirFile::NextActionNumber() const {
    int64_t highest = -1;
    for (const AirAction& a : actions_) highest = std::max<int64_t>(highest, a.number);
    return static_cast<int32_t>(std::min<int64_t>(highest + 1, INT32_MAX));
}

void AirFile::ReadActions() {
    actions_.clear();
    const std::vector<AirLine>& lines = text_.lines;
    AirAction* action = nullptr;
    int defaults[2] = {-1, -1}, own[2] = {-1, -1};
    int list = -1;  // the list the next box lines belong to
    bool loopstartPending = false;
    std::size_t blockStart = 0;  // where the next element's own lines may begin
    bool blockOpen = false;
    auto close = [&](std::size_t end) {
        if (action) action->end = end;
        action = nullptr;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const AirLine& line = lines[i];
        switch (line.kind) {
            case AirLineKind::Header: {
                std::size_t title = i;
                while (title > 0 && IsCommentLine(lines[title - 1])) --title;
                close(title);
                actions_.emplace_back();
                action = &actions_.back();
                action->number = line.values[kHeaderNumber];
                action->header = i;
                action->titleFirst = title;
                // The title: the comment directly above the header.
                if (i > 0 && IsCommentLine(lines[i - 1]))
                    action->title = CommentText(lines[i - 1].text);
                defaults[0] = defaults[1] = own[0] = own[1] = -1;
                list = -1;
                loopstartPending = false;
                blockOpen = false;
                break;
            }
            case AirLineKind::Foreign:
                close(i);
                list = -1;
                break;
            case AirLineKind::BoxList:
                if (!action) break;
                if (!blockOpen) {
                    blockStart = i;
                    blockOpen = true;
                }
                action->lists.push_back(
                    {i, line.boxKind, line.isDefault, line.values[kListCount], {}});
                list = static_cast<int>(action->lists.size()) - 1;
                (line.isDefault ? defaults : own)[line.boxKind - 1] = list;
                break;
            case AirLineKind::Box:
                if (!action || list < 0) break;
                action->lists[static_cast<std::size_t>(list)].boxes.push_back(
                    {i, line.boxKind, line.values[kBoxX1], line.values[kBoxX1 + 1],
                     line.values[kBoxX1 + 2], line.values[kBoxX1 + 3]});
                continue;  // the list stays open for the next box line
            case AirLineKind::Loopstart:
                if (!action) break;
                loopstartPending = true;
                action->loopstartLine = i;
                if (!blockOpen) {
                    blockStart = i;
                    blockOpen = true;
                }
                break;
            case AirLineKind::Element: {
                if (!action) break;
                AirElement e;
                e.line = i;
                e.firstLine = blockOpen ? blockStart : i;
                e.group = line.values[kElementGroup];
                e.image = line.values[kElementImage];
                e.x = line.values[kElementX];
                e.y = line.values[kElementY];
                e.time = line.values[kElementTime];
                if (line.HasSlot(kElementFlip)) e.flip = std::string(line.Slot(kElementFlip));
                if (line.HasSlot(kElementBlend)) e.blend = std::string(line.Slot(kElementBlend));
                for (int k = 0; k < 2; ++k) {
                    e.ownList[k] = own[k];
                    e.boxList[k] = own[k] >= 0 ? own[k] : defaults[k];
                    own[k] = -1;
                }
                if (loopstartPending) {
                    action->loopstart = static_cast<int>(action->elements.size());
                    loopstartPending = false;
                }
                action->elements.push_back(std::move(e));
                blockOpen = false;
                break;
            }
            case AirLineKind::Blank:
            case AirLineKind::Other:
                break;
        }
        // Any line but a box ends the box lines of a list.
        if (line.kind != AirLineKind::BoxList) list = -1;
    }
    close(lines.size());
}

AirFile::Edit AirFile::Replace(std::size_t first, std::size_t count, std::vector<AirLine> lines) {
    std::vector<AirLine>& all = text_.lines;
    first = std::min(first, all.size());
    count = std::min(count, all.size() - first);
    Edit edit;
    edit.first = first;
    edit.insertedCount = lines.size();
    edit.removed.assign(
        std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(first)),
        std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(first + count)));
    all.erase(all.begin() + static_cast<std::ptrdiff_t>(first),
              all.begin() + static_cast<std::ptrdiff_t>(first + count));
    all.insert(all.begin() + static_cast<std::ptrdiff_t>(first),
               std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    ReadActions();
    return edit;
}

AirFile::Edit AirFile::Undo(const Edit& edit) {
    return Replace(edit.first, edit.insertedCount, edit.removed);
}

AirLine AirFile::NewLine(std::string text) const { return ReadAirLine(text, AirLineEnding(text_)); }

bool AirFile::NearestLine(std::size_t near, AirLineKind kind, AirLine* out) const {
    const std::vector<AirLine>& lines = text_.lines;
    for (std::size_t d = 0; d <= lines.size(); ++d) {
        if (near >= d && near - d < lines.size() && lines[near - d].kind == kind) {
            *out = lines[near - d];
            return true;
        }
        if (near + d < lines.size() && lines[near + d].kind == kind) {
            *out = lines[near + d];
            return true;
        }
        if (near < d && near + d >= lines.size()) break;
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
    line.text.resize(last.at + last.length);
    line.slots.resize(kElementTime + 1);
    line.ending = AirLineEnding(text_);
    const int32_t values[] = {group, image, x, y, time};
    for (int k = kElementTime; k >= 0; --k)
        SetAirSlot(&line, static_cast<std::size_t>(k), values[k]);
    return line;
}

AirLine AirFile::NewBoxLine(std::size_t near, uint8_t kind, int32_t index, int32_t x1, int32_t y1,
                            int32_t x2, int32_t y2) const {
    AirLine line;
    if (NearestLine(near, AirLineKind::Box, &line) && line.boxKind == kind) {
        const AirSlot& last = line.slots[kBoxX1 + 3];
        line.text.resize(last.at + last.length);
        line.ending = AirLineEnding(text_);
        // Box numbers stand in columns (" Clsn2[0] = -13,  0, 16,-79"): each new number takes
        // the width of its neighbour's number and the blanks before it, right-aligned.
        const int32_t values[] = {index, x1, y1, x2, y2};
        for (int k = 4; k >= 1; --k) {
            const AirSlot slot = line.slots[static_cast<std::size_t>(k)];
            std::size_t from = slot.at;
            while (from > 0 && line.text[from - 1] == ' ') --from;
            std::string number = std::to_string(values[k]);
            const std::size_t width = slot.at + slot.length - from;
            if (number.size() < width) number.insert(0, width - number.size(), ' ');
            line.text.replace(from, width, number);
        }
        AirLine box = ReadAirLine(line.text, line.ending);
        if (box.kind == AirLineKind::Box) {
            SetAirSlot(&box, kBoxIndex, index);
            return box;
        }
    }
    return NewLine(" Clsn" + std::to_string(kind) + "[" + std::to_string(index) +
                   "] = " + std::to_string(x1) + "," + std::to_string(y1) + ", " +
                   std::to_string(x2) + "," + std::to_string(y2));
}

AirFile::Edit AirFile::SetElementValue(int action, int element, int slot, int32_t value) {
    const AirElement& e =
        actions_[static_cast<std::size_t>(action)].elements[static_cast<std::size_t>(element)];
    AirLine line = text_.lines[e.line];
    SetAirSlot(&line, static_cast<std::size_t>(slot), value);
    return Replace(e.line, 1, {std::move(line)});
}

AirFile::Edit AirFile::SetElementText(int action, int element, int slot, std::string_view text) {
    const AirElement& e =
        actions_[static_cast<std::size_t>(action)].elements[static_cast<std::size_t>(element)];
    AirLine line = text_.lines[e.line];
    SetAirTextSlot(&line, static_cast<std::size_t>(slot), text);
    return Replace(e.line, 1, {std::move(line)});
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
    const AirAction& a = actions_[static_cast<std::size_t>(action)];
    std::size_t where;
    if (static_cast<std::size_t>(at) < a.elements.size()) {
        where = OwnLines(a, a.elements[static_cast<std::size_t>(at)]).front();
    } else if (!a.elements.empty()) {
        where = a.elements.back().line + 1;
    } else {
        // After the header and whatever stands below it before a blank line.
        where = a.header + 1;
        while (where < a.end && text_.lines[where].kind != AirLineKind::Blank) ++where;
    }
    return Replace(where, 0, {NewElementLine(where, group, image, x, y, time)});
}

AirFile::Edit AirFile::DuplicateElement(int action, int element) {
    const AirAction& a = actions_[static_cast<std::size_t>(action)];
    const AirElement& e = a.elements[static_cast<std::size_t>(element)];
    std::vector<AirLine> copy;
    for (std::size_t line : OwnLines(a, e)) copy.push_back(text_.lines[line]);
    if (copy.back().ending.empty()) copy.back().ending = AirLineEnding(text_);
    // After the element: the lines after it keep their places.
    std::vector<AirLine> lines{text_.lines[e.line]};
    if (lines[0].ending.empty()) lines[0].ending = AirLineEnding(text_);
    for (AirLine& l : copy) lines.push_back(std::move(l));
    lines.back().ending = text_.lines[e.line].ending;
    return Replace(e.line, 1, std::move(lines));
}

AirFile::Edit AirFile::RemoveElement(int action, int element) {
    const AirAction& a = actions_[static_cast<std::size_t>(action)];
    const std::vector<std::size_t> own = OwnLines(a, a.elements[static_cast<std::size_t>(element)]);
    std::vector<AirLine> kept;
    for (std::size_t i = own.front(); i <= own.back(); ++i)
        if (!std::binary_search(own.begin(), own.end(), i)) kept.push_back(text_.lines[i]);
    // The file's last line keeps having no ending.
    if (own.back() + 1 == text_.lines.size() && !kept.empty()) kept.back().ending.clear();
    return Replace(own.front(), own.back() - own.front() + 1, std::move(kept));
}

AirFile::Edit AirFile::MoveElement(int action, int element, int to) {
    const AirAction& a = actions_[static_cast<std::size_t>(action)];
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
    std::vector<AirLine> block;
    for (std::size_t i : moving) block.push_back(text_.lines[i]);
    std::vector<AirLine> lines;
    const std::string lastEnding = text_.lines[last - 1].ending;
    for (std::size_t i = first; i <= last; ++i) {
        if (i == target)
            for (const AirLine& l : block) lines.push_back(l);
        if (i < last && !std::binary_search(moving.begin(), moving.end(), i))
            lines.push_back(text_.lines[i]);
    }
    // Every line but the span's last ends as lines do; the last keeps the span's last ending.
    for (AirLine& l : lines)
        if (l.ending.empty()) l.ending = AirLineEnding(text_);
    lines.back().ending = lastEnding;
    return Replace(first, last - first, std::move(lines));
}

AirFile::Edit AirFile::SetLoopstart(int action, int element) {
    const AirAction& a = actions_[static_cast<std::size_t>(action)];
    std::size_t first = a.end, last = a.header;
    if (a.loopstart >= 0) {
        first = std::min(first, a.loopstartLine);
        last = std::max(last, a.loopstartLine);
    }
    std::size_t where = 0;
    if (element >= 0) {
        where = OwnLines(a, a.elements[static_cast<std::size_t>(element)]).front();
        // Before a Loopstart already there, or the element's block: the Loopstart first.
        first = std::min(first, where);
        last = std::max(last, where);
    }
    if (first > last) return Replace(0, 0, {});
    std::vector<AirLine> lines;
    for (std::size_t i = first; i <= last && i < text_.lines.size(); ++i) {
        if (element >= 0 && i == where) {
            AirLine loop;
            if (!NearestLine(where, AirLineKind::Loopstart, &loop)) loop = NewLine("Loopstart");
            loop.ending = AirLineEnding(text_);
            lines.push_back(std::move(loop));
        }
        if (text_.lines[i].kind == AirLineKind::Loopstart && i >= a.header && i < a.end) continue;
        lines.push_back(text_.lines[i]);
    }
    const std::size_t end = std::min(last + 1, text_.lines.size());
    if (end == text_.lines.size() && !lines.empty())
        lines.back().ending = text_.lines[end - 1].ending;
    return Replace(first, end - first, std::move(lines));
}

AirFile::Edit AirFile::AddAction(int32_t number) {
    std::vector<AirLine> lines;
    const std::string ending = AirLineEnding(text_);
    std::size_t at = text_.lines.size();
    std::vector<AirLine> replaced;
    // The last line gains an ending; a blank line parts the new action from the one before.
    if (at > 0) {
        AirLine lastLine = text_.lines[at - 1];
        const bool blank = lastLine.kind == AirLineKind::Blank && lastLine.text.empty();
        if (lastLine.ending.empty()) lastLine.ending = ending;
        --at;
        lines.push_back(std::move(lastLine));
        if (!blank) lines.push_back(NewLine(""));
    }
    AirLine header;
    if (NearestLine(at, AirLineKind::Header, &header)) {
        const AirSlot& slot = header.slots[kHeaderNumber];
        // The header as its neighbour is written, without the neighbour's comment.
        const std::size_t close = header.text.find(']', slot.at + slot.length);
        if (close != std::string::npos) header.text.resize(close + 1);
        header.ending = ending;
        header.values[kHeaderNumber] = number + 1;  // written below in any case
        SetAirSlot(&header, kHeaderNumber, number);
    } else {
        header = NewLine("[Begin Action " + std::to_string(number) + "]");
    }
    lines.push_back(std::move(header));
    return Replace(at, text_.lines.empty() ? 0 : 1, std::move(lines));
}

AirFile::Edit AirFile::DuplicateAction(int action, int32_t number) {
    const AirAction& a = actions_[static_cast<std::size_t>(action)];
    std::vector<AirLine> lines(text_.lines.begin() + static_cast<std::ptrdiff_t>(a.titleFirst),
                               text_.lines.begin() + static_cast<std::ptrdiff_t>(a.end));
    for (AirLine& l : lines)
        if (l.ending.empty()) l.ending = AirLineEnding(text_);
    SetAirSlot(&lines[a.header - a.titleFirst], kHeaderNumber, number);
    // Inserted after the action: the line before keeps its ending, the last copied line takes
    // the place of the action's last.
    std::vector<AirLine> all;
    const std::size_t lastLine = a.end - 1;
    AirLine before = text_.lines[lastLine];
    const std::string lastEnding = before.ending;
    if (before.ending.empty()) before.ending = AirLineEnding(text_);
    all.push_back(std::move(before));
    for (AirLine& l : lines) all.push_back(std::move(l));
    all.back().ending = lastEnding;
    return Replace(lastLine, 1, std::move(all));
}

AirFile::Edit AirFile::RemoveAction(int action) {
    const AirAction& a = actions_[static_cast<std::size_t>(action)];
    std::vector<AirLine> kept;
    // A file whose last action goes ends as that action ended.
    if (a.end == text_.lines.size() && a.titleFirst > 0) {
        AirLine before = text_.lines[a.titleFirst - 1];
        before.ending = text_.lines.back().ending;
        kept.push_back(std::move(before));
        return Replace(a.titleFirst - 1, a.end - a.titleFirst + 1, std::move(kept));
    }
    return Replace(a.titleFirst, a.end - a.titleFirst, {});
}

AirFile::Edit AirFile::RenumberAction(int action, int32_t number) {
    const std::size_t header = actions_[static_cast<std::size_t>(action)].header;
    AirLine line = text_.lines[header];
    SetAirSlot(&line, kHeaderNumber, number);
    return Replace(header, 1, {std::move(line)});
}

AirFile::Edit AirFile::SetBox(int action, int list, int box, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2) {
    const AirBox& b = actions_[static_cast<std::size_t>(action)]
                          .lists[static_cast<std::size_t>(list)]
                          .boxes[static_cast<std::size_t>(box)];
    AirLine line = text_.lines[b.line];
    const int32_t values[] = {x1, y1, x2, y2};
    for (int k = 3; k >= 0; --k) SetAirSlot(&line, static_cast<std::size_t>(kBoxX1 + k), values[k]);
    return Replace(b.line, 1, {std::move(line)});
}

AirFile::Edit AirFile::AddBox(int action, int list, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2) {
    const AirBoxList& l =
        actions_[static_cast<std::size_t>(action)].lists[static_cast<std::size_t>(list)];
    const std::size_t last = l.boxes.empty() ? l.line : l.boxes.back().line;
    std::vector<AirLine> lines(text_.lines.begin() + static_cast<std::ptrdiff_t>(l.line),
                               text_.lines.begin() + static_cast<std::ptrdiff_t>(last + 1));
    SetAirSlot(&lines.front(), kListCount, static_cast<int32_t>(l.boxes.size() + 1));
    AirLine box = NewBoxLine(last, l.kind, static_cast<int32_t>(l.boxes.size()), x1, y1, x2, y2);
    box.ending = lines.back().ending;
    if (lines.back().ending.empty()) lines.back().ending = AirLineEnding(text_);
    lines.push_back(std::move(box));
    return Replace(l.line, last + 1 - l.line, std::move(lines));
}

AirFile::Edit AirFile::RemoveBox(int action, int list, int box) {
    const AirBoxList& l =
        actions_[static_cast<std::size_t>(action)].lists[static_cast<std::size_t>(list)];
    const std::size_t last = l.boxes.back().line;
    std::vector<AirLine> lines;
    AirLine header = text_.lines[l.line];
    SetAirSlot(&header, kListCount, static_cast<int32_t>(l.boxes.size() - 1));
    lines.push_back(std::move(header));
    int32_t index = 0;
    for (std::size_t k = 0; k < l.boxes.size(); ++k) {
        if (static_cast<int>(k) == box) continue;
        AirLine line = text_.lines[l.boxes[k].line];
        SetAirSlot(&line, kBoxIndex, index++);
        lines.push_back(std::move(line));
    }
    lines.back().ending = text_.lines[last].ending;
    return Replace(l.line, last + 1 - l.line, std::move(lines));
}

AirFile::Edit AirFile::AddBoxList(int action, int element, uint8_t kind, bool isDefault, int32_t x1,
                                  int32_t y1, int32_t x2, int32_t y2) {
    const AirAction& a = actions_[static_cast<std::size_t>(action)];
    const AirElement& e = a.elements[static_cast<std::size_t>(element)];
    // Right before the element: after its other lists and any Loopstart.
    std::string lead;
    AirLine near;
    if (NearestLine(e.line, AirLineKind::BoxList, &near))
        lead = near.text.substr(0, near.text.find_first_not_of(" \t"));
    AirLine header =
        NewLine(lead + "Clsn" + std::to_string(kind) + (isDefault ? "Default" : "") + ": 1");
    AirLine box = NewBoxLine(e.line, kind, 0, x1, y1, x2, y2);
    return Replace(e.line, 0, {std::move(header), std::move(box)});
}

AirFile::Edit AirFile::RemoveBoxList(int action, int list) {
    const AirBoxList& l =
        actions_[static_cast<std::size_t>(action)].lists[static_cast<std::size_t>(list)];
    const std::size_t last = l.boxes.empty() ? l.line : l.boxes.back().line;
    return Replace(l.line, last + 1 - l.line, {});
}

AirFile::Edit AirFile::SetListDefault(int action, int list, bool isDefault) {
    const AirBoxList& l =
        actions_[static_cast<std::size_t>(action)].lists[static_cast<std::size_t>(list)];
    const AirLine& old = text_.lines[l.line];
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
    return Replace(l.line, 1, {ReadAirLine(text, old.ending)});
}
