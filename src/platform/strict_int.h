#pragma once
// Reading numbers typed into fields: an optional sign and decimal digits within the signed
// 32-bit range, nothing else (no blanks, no other bases). Anything else is not an integer.

#include <cstdint>
#include <string>
#include <string_view>

// true and *value for an integer; false (value untouched) for anything else.
bool ParseStrictInt(std::string_view text, int32_t* value);

// The integer, or fallback when the text is not one.
int32_t StrictIntOr(std::string_view text, int32_t fallback);

// The message for a text that had to be an integer: "'abc' is not a valid integer value".
std::string NotAnIntegerMessage(std::string_view text);

// A number as a field keeps it after arithmetic: the low 32 bits, read as signed.
inline int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
