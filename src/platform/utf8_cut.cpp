#include "platform/utf8_cut.h"

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// How many bytes a character starting with c takes; 1 for anything but a lead byte.
std::size_t SequenceLength(unsigned char c) {
    if (c >= 0xF0 && c <= 0xF7) return 4;
    if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
    if (c >= 0xC0) return 2;
    return 1;
}

// Where the character that holds byte `at` begins, looking back at most three bytes;
// `at` itself when no lead byte is found that close.
std::size_t CharacterStart(std::string_view text, std::size_t at) {
    for (std::size_t back = 0; back < 4 && back <= at; ++back) {
        const auto c = static_cast<unsigned char>(text[at - back]);
        if (!IsContinuation(c)) return SequenceLength(c) > back ? at - back : at;
    }
    return at;
}

}  // namespace

std::size_t Utf8CutLength(std::string_view text, std::size_t max) {
    if (text.size() <= max) return text.size();
    // Byte `max` is the first one left out: when it continues a character, so does the cut.
    const std::size_t start = CharacterStart(text, max);
    if (start == max) return max;
    return SequenceLength(static_cast<unsigned char>(text[start])) > max - start ? start : max;
}

std::size_t Utf8CompleteLength(std::string_view text) {
    if (text.empty()) return 0;
    const std::size_t last = text.size() - 1;
    const std::size_t start = CharacterStart(text, last);
    const std::size_t length = SequenceLength(static_cast<unsigned char>(text[start]));
    return start + length > text.size() ? start : text.size();
}
