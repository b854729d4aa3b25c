#pragma once
// Cutting 8-bit texts in the locale's encoding (UTF-8) without splitting a character.
// Bytes that are not valid UTF-8 are left as they are: only a run of continuation bytes
// after a lead byte counts as one character.

#include <cstddef>
#include <string_view>

// The length of the longest prefix of at most max bytes that does not end inside a
// multi-byte character.
std::size_t Utf8CutLength(std::string_view text, std::size_t max);

// The length of text without a multi-byte character that is cut off at its end (one whose
// remaining bytes have not arrived yet); text.size() when it ends on a whole character.
std::size_t Utf8CompleteLength(std::string_view text);
