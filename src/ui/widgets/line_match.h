#pragma once
// What the find bar looks for in a record list: lines holding the typed text, case
// ignored, or, for a text written "g,i", the record of group g and number i as well.

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class LineMatch {
public:
    explicit LineMatch(const QString& text);

    bool empty() const { return text_.isEmpty(); }
    // line: a list line as the system's bytes; group and number: the numbers it shows.
    bool matches(const std::string& line, int32_t group, int32_t number) const;

private:
    QString text_;
    // The text in plain ASCII, lower case: compared byte by byte (no line is decoded).
    std::optional<std::string> ascii_;
    // A text without letters that have a case (digits, CJK): its bytes are looked for as
    // they stand.
    std::optional<std::string> caseless_;
    // Otherwise the ASCII runs of the text, lower case: a line that lacks one is passed over
    // before it would be decoded.
    std::vector<std::string> asciiRuns_;
    std::optional<std::pair<int32_t, int32_t>> numbers_;
};
