/*
 * Reads a line's text into a kind, slots and values, and writes changed values back into the same
 * text. ParseAirLine cuts the comment off and picks the readers worth trying by the first byte
 * that is no blank; each reader walks a Cursor over the body. The body starts where the text
 * starts, so a slot's offset holds for the whole line. The setters replace a slot's bytes and move
 * the slots behind it, so a line can be edited repeatedly without parsing it again.
 */
#include "air/air_text.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/ascii_case.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A cursor over a line's body (the text before any ";").
class Cursor {
public:
    // Holds a view, not a copy: the line's text has to outlive the cursor.
    explicit Cursor(std::string_view body) : body_(body) {}

    void SkipBlanks() {
        while (at_ < body_.size() && IsBlank(body_[at_])) ++at_;
    }
    bool AtEnd() {
        SkipBlanks();
        return at_ == body_.size();
    }
    // The keyword, letter case ignored, after any blanks.
    bool Keyword(std::string_view word) {
        // A mismatch consumes blanks only, so another word can be tried at the same place, as
        // ClsnKind does with "1" and "2". Nothing has to separate two words: "[BeginAction 5]"
        // reads as a header too.
        SkipBlanks();
        if (!EqualIgnoringAsciiCase(body_.substr(at_, word.size()), word)) return false;
        at_ += word.size();
        return true;
    }
    bool Char(char c) {
        SkipBlanks();
        if (at_ >= body_.size() || body_[at_] != c) return false;
        ++at_;
        return true;
    }
    // An optional sign and decimal digits within 32 bits, after any blanks.
    bool Int(AirSlot* slot, int32_t* value) {
        SkipBlanks();
        std::size_t end = at_;
        if (end < body_.size() && (body_[end] == '-' || body_[end] == '+')) ++end;
        const std::size_t digits = end;
        while (end < body_.size() && body_[end] >= '0' && body_[end] <= '9') ++end;
        if (end == digits) return false;
        long long v = 0;
        for (std::size_t k = digits; k < end; ++k) {
            v = v * 10 + (body_[k] - '0');
            // Stopping here keeps v far from overflowing however many digits follow. 2147483648
            // itself gets through because "-2147483648" is valid; without the minus, the range
            // test below refuses it.
            if (v > 2147483648LL) return false;  // past any 32-bit number (leading zeros pass)
        }
        if (body_[at_] == '-') v = -v;
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return false;
        *value = static_cast<int32_t>(v);
        // The casts lose nothing, since ParseAirLine runs no reader on a text longer than
        // kMaxAirLineBytes.
        slot->at = static_cast<uint16_t>(at_);
        slot->length = static_cast<uint16_t>(end - at_);
        at_ = end;
        return true;
    }
    // A field up to the next "," or the body's end, its blanks around it left out (an empty
    // field is a slot of length 0 where its text would begin).
    AirSlot Field() {
        SkipBlanks();
        std::size_t end = at_;
        while (end < body_.size() && body_[end] != ',') ++end;
        std::size_t last = end;
        while (last > at_ && IsBlank(body_[last - 1])) --last;
        const AirSlot slot{static_cast<uint16_t>(at_), static_cast<uint16_t>(last - at_)};
        // The cursor stays on the comma, which the loop in ReadElement takes before it asks for
        // the next field.
        at_ = end;
        return slot;
    }

private:
    std::string_view body_;
    std::size_t at_ = 0;
};

bool ReadHeader(std::string_view body, AirLine* line) {
    Cursor c(body);
    AirSlot slot;
    int32_t number = 0;
    if (!c.Char('[') || !c.Keyword("begin") || !c.Keyword("action") || !c.Int(&slot, &number) ||
        !c.Char(']') || !c.AtEnd())
        return false;
    // The line is written only after the whole body has matched, so a reader that fails leaves
    // nothing behind for the next one. The box readers do the same.
    line->kind = AirLineKind::Header;
    line->valueSlots.assign(&slot, &slot + 1);
    line->values.assign(&number, &number + 1);
    return true;
}

// "ClsnN" and its kind.
bool ClsnKind(Cursor* c, uint8_t* kind) {
    if (!c->Keyword("clsn")) return false;
    if (c->Keyword("1"))
        *kind = 1;
    else if (c->Keyword("2"))
        *kind = 2;
    else
        return false;
    return true;
}

bool ReadBoxList(std::string_view body, AirLine* line) {
    Cursor c(body);
    uint8_t kind = 0;
    AirSlot slot;
    int32_t count = 0;
    if (!ClsnKind(&c, &kind)) return false;
    const bool isDefault = c.Keyword("default");
    if (!c.Char(':') || !c.Int(&slot, &count) || !c.AtEnd()) return false;
    line->kind = AirLineKind::BoxList;
    line->boxKind = kind;
    line->isDefault = isDefault;
    line->valueSlots.assign(&slot, &slot + 1);
    line->values.assign(&count, &count + 1);
    return true;
}

bool ReadBox(std::string_view body, AirLine* line) {
    Cursor c(body);
    uint8_t kind = 0;
    AirSlot valueSlots[5];
    int32_t values[5];
    if (!ClsnKind(&c, &kind) || !c.Char('[') || !c.Int(&valueSlots[0], &values[0]) ||
        !c.Char(']') || !c.Char('='))
        return false;
    // x1 follows the "=", so a comma is required only from k = 2 on. In "Clsn2[0] = -10, -80, 12,
    // 0" the index slot is at 6 and the x1 slot at 11 with length 3.
    for (int k = 1; k < 5; ++k)
        if ((k > 1 && !c.Char(',')) || !c.Int(&valueSlots[k], &values[k])) return false;
    if (!c.AtEnd()) return false;
    line->kind = AirLineKind::Box;
    line->boxKind = kind;
    line->valueSlots.assign(valueSlots, valueSlots + 5);
    line->values.assign(values, values + 5);
    return true;
}

bool ReadElement(std::string_view body, AirLine* line) {
    Cursor c(body);
    AirSlot valueSlots[5];
    int32_t values[5];
    for (int k = 0; k < 5; ++k)
        if ((k > 0 && !c.Char(',')) || !c.Int(&valueSlots[k], &values[k])) return false;
    // These are stored before the line is known to fit: "0,0,0,0,5 x" fails only at the end, and
    // ParseAirLine then clears them.
    line->valueSlots.assign(valueSlots, valueSlots + 5);
    line->values.assign(values, values + 5);
    // Flip, blend and whatever follows them: text fields, kept as written.
    while (c.Char(',')) line->valueSlots.push_back(c.Field());
    if (!c.AtEnd()) return false;
    line->kind = AirLineKind::Element;
    return true;
}

// Where the body ends: at the first ";".
std::string_view Body(std::string_view text) {
    const std::size_t semicolon = text.find(';');
    return semicolon == std::string_view::npos ? text : text.substr(0, semicolon);
}

char FirstNonBlank(std::string_view body) {
    for (char ch : body)
        if (!IsBlank(ch)) return ch;
    return '\0';
}

bool IsBlankBody(std::string_view body) {
    for (char ch : body)
        if (!IsBlank(ch)) return false;
    return true;
}

// Shifts the slots after slot i by delta bytes.
void ShiftSlots(AirLine* line, std::size_t i, long delta) {
    // Compares places in the text, not indices. Slot i keeps its own start, since only its length
    // changes.
    for (std::size_t k = 0; k < line->valueSlots.size(); ++k)
        if (k != i && line->valueSlots[k].at > line->valueSlots[i].at)
            line->valueSlots[k].at =
                static_cast<uint16_t>(static_cast<long>(line->valueSlots[k].at) + delta);
}

void ReplaceSlot(AirLine* line, std::size_t i, std::string_view text) {
    AirSlot& slot = line->valueSlots[i];
    // The old length is needed both for this replacement and for delta, so it is overwritten only
    // afterwards. Turning a time "5" at 12 into "10" gives delta 1, and a flip slot at 14 moves to
    // 15.
    line->text.replace(slot.at, slot.length, text);
    const long delta = static_cast<long>(text.size()) - static_cast<long>(slot.length);
    slot.length = static_cast<uint16_t>(text.size());
    ShiftSlots(line, i, delta);
}

}  // namespace

void ParseAirLine(std::string_view text, AirLine* line) {
    // The caller may reuse one AirLine for many lines, so whatever the last one left is reset
    // first.
    line->valueSlots.clear();
    line->values.clear();
    line->boxKind = 0;
    line->isDefault = false;
    const std::string_view body = Body(text);
    // Slots hold 16-bit offsets, so the length is tested before any reader runs. An overlong line
    // can still be Blank, for instance when it is one long comment.
    if (text.size() > kMaxAirLineBytes) {
        line->kind = IsBlankBody(body) ? AirLineKind::Blank : AirLineKind::Other;
    } else if (IsBlankBody(body)) {
        line->kind = AirLineKind::Blank;
    } else if (const char first = FirstNonBlank(body);
               (first == '[' && ReadHeader(body, line)) ||
               ((first == 'C' || first == 'c') &&
                (ReadBoxList(body, line) || ReadBox(body, line))) ||
               (((first >= '0' && first <= '9') || first == '-' || first == '+') &&
                ReadElement(body, line))) {
    } else if (Cursor c(body);
               (first == 'L' || first == 'l') && c.Keyword("loopstart") && c.AtEnd()) {
        line->kind = AirLineKind::Loopstart;
    } else {
        line->kind = AirLineKind::Other;
        // ReadElement may have filled these before it failed; a line of no form must offer no
        // slots to edit.
        line->valueSlots.clear();
        line->values.clear();
    }
}

AirLine ReadAirLine(std::string_view text, std::string ending) {
    AirLine line;
    line.text = std::string(text);
    line.ending = std::move(ending);
    ParseAirLine(line.text, &line);
    return line;
}

char AirFirstNonBlank(std::string_view text) { return FirstNonBlank(Body(text)); }

void SetAirSlot(AirLine* line, std::size_t i, int32_t value) {
    if (i >= line->valueSlots.size()) return;
    // A slot spelled "+05" that is set to 5 stays "+05" here, while WriteAirSlot would make it
    // "5".
    if (i < line->values.size() && line->values[i] == value) return;  // the spelling stays
    WriteAirSlot(line, i, value);
}

void WriteAirSlot(AirLine* line, std::size_t i, int32_t value) {
    if (i >= line->valueSlots.size()) return;
    if (i < line->values.size()) line->values[i] = value;
    ReplaceSlot(line, i, std::to_string(value));
}

void SetAirTextSlot(AirLine* line, std::size_t i, std::string_view text) {
    // Only an element line is sure to have the y and time slots that the separator is taken from
    // below.
    if (line->kind != AirLineKind::Element || i < kElementFlip) return;
    if (i < line->valueSlots.size()) {
        if (line->Slot(i) != text) ReplaceSlot(line, i, text);
        return;
    }
    // New fields go after the last one, separated as the time is from the y offset.
    const AirSlot& y = line->valueSlots[kElementY];
    const AirSlot& time = line->valueSlots[kElementTime];
    std::string separator = line->text.substr(y.at + y.length, time.at - y.at - y.length);
    if (separator.find(',') == std::string::npos) separator = ",";
    // Setting blend on a line without flip runs twice: "0,0, 0, 0, 7" first gains an empty flip,
    // then the text, giving "0,0, 0, 0, 7, , A" for "A". Each insertion is right behind the last
    // slot, before any blanks or comment, so no existing slot has to move.
    while (line->valueSlots.size() <= i) {
        const AirSlot& last = line->valueSlots.back();
        const std::size_t at = std::size_t{last.at} + last.length;
        const std::string field = line->valueSlots.size() == i ? std::string(text) : std::string();
        line->text.insert(at, separator + field);
        line->valueSlots.push_back(
            {static_cast<uint16_t>(at + separator.size()), static_cast<uint16_t>(field.size())});
    }
}
