/*
 * Decides whether a list line answers a typed search text. The constructor does the costly work
 * once: it sorts the text into one of three forms (plain ASCII, caseless, or mixed with its ASCII
 * runs) and separately tries to read it as a number pair. matches then tests the pair first and
 * the text form after it, so that a search over many lines decodes few of them.
 */
#include "ui/widgets/line_match.h"

#include <QRegularExpression>

#include "platform/ascii_case.h"
#include "ui/widgets/text_codec.h"

namespace {

// Whether line holds needle (lower-case ASCII), ASCII letters compared without case.
bool ContainsNoCase(const std::string& line, const std::string& needle) {
    // The sizes are unsigned: without this check the subtraction below would wrap round for a
    // needle longer than the line.
    if (needle.size() > line.size()) return false;
    const std::size_t last = line.size() - needle.size();
    for (std::size_t at = 0; at <= last; ++at) {
        std::size_t k = 0;
        while (k < needle.size() && LowerAsciiChar(line[at + k]) == needle[k]) ++k;
        if (k == needle.size()) return true;
    }
    return false;
}

}  // namespace

LineMatch::LineMatch(const QString& text) : text_(text) {
    bool ascii = true;
    for (const QChar c : text) ascii = ascii && c.unicode() < 0x80;
    if (ascii && !text.isEmpty()) {
        ascii_ = text.toLower().toStdString();
    } else if (text.toLower() == text && text.toUpper() == text) {
        caseless_ = ToStdBytes(text);
    } else {
        // "Café 12" becomes "café 12" and leaves the runs "caf" and " 12".
        std::string run;
        for (const QChar c : text.toLower()) {
            if (c.unicode() < 0x80) {
                run += static_cast<char>(c.unicode());
            } else if (!run.empty()) {
                asciiRuns_.push_back(run);
                run.clear();
            }
        }
        if (!run.empty()) asciiRuns_.push_back(run);
    }
    static const QRegularExpression pair(
        QStringLiteral("^\\s*\\[?\\s*(-?\\d{1,10})\\s*,\\s*(-?\\d{1,10})\\s*\\]?\\s*$"));
    // Both "3,7" and "[3, 7]" are read as group 3, number 7. Ten digits can exceed 32 bits, as
    // 9999999999 does, so the values are read as 64-bit and kept only when both fit int32_t.
    const QRegularExpressionMatch m = pair.match(text);
    if (m.hasMatch()) {
        bool okGroup = false, okNumber = false;
        const qlonglong group = m.captured(1).toLongLong(&okGroup);
        const qlonglong number = m.captured(2).toLongLong(&okNumber);
        if (okGroup && okNumber && group >= INT32_MIN && group <= INT32_MAX &&
            number >= INT32_MIN && number <= INT32_MAX)
            numbers_ = std::make_pair(static_cast<int32_t>(group), static_cast<int32_t>(number));
    }
}

bool LineMatch::matches(const std::string& line, int32_t group, int32_t number) const {
    if (text_.isEmpty()) return false;
    if (numbers_ && numbers_->first == group && numbers_->second == number) return true;
    if (ascii_) return ContainsNoCase(line, *ascii_);
    if (caseless_) return line.find(*caseless_) != std::string::npos;
    // A cheap filter: the runs may stand anywhere in the line and in any order, so a line that
    // passes still needs the full comparison below.
    for (const std::string& run : asciiRuns_)
        if (!ContainsNoCase(line, run)) return false;
    return FromBytes(line).contains(text_, Qt::CaseInsensitive);
}
