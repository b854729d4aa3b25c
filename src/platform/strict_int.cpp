/*
 * Turns typed text into a 32-bit integer, refusing instead of clamping whatever does not fit.
 */
#include "platform/strict_int.h"

bool ParseStrictInt(std::string_view text, int32_t* value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Empty text and a lone sign both end here.
    if (i == text.size()) return false;
    // Accumulated as a negative number, which reaches one further than a positive one.
    int64_t n = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        n = n * 10 - (c - '0');
        // Tested after each digit, so a long text cannot overflow n.
        if (n < INT32_MIN) return false;
    }
    // 2147483648 fits only with a minus sign.
    if (!negative && n == INT32_MIN) return false;
    *value = static_cast<int32_t>(negative ? n : -n);
    return true;
}

int32_t StrictIntOr(std::string_view text, int32_t fallback) {
    int32_t v = fallback;
    return ParseStrictInt(text, &v) ? v : fallback;
}

std::string NotAnIntegerMessage(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid integer value";
}
