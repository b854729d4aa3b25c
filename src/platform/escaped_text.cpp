/*
 * One pass appends each byte either unchanged or as an escape; a C1 control is the one case that
 * consumes two bytes.
 */
#include "platform/escaped_text.h"

std::string EscapeControls(std::string_view name) {
    static const char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the c < 0x20 test.
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '\r') {
            shown += "\\r";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            shown += "\\x";
            shown += kHex[c >> 4];
            shown += kHex[c & 15];
        } else if (c == 0xC2 && i + 1 < name.size() &&
                   static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
            const auto code = static_cast<unsigned char>(name[++i]);
            shown += "\\u00";
            shown += kHex[code >> 4];
            shown += kHex[code & 15];
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}
