/*
 * Finds where a path's folder ends and cuts it there, for either code page. The three part
 * functions all rest on LastSeparator, so they agree on the split, and FolderPart followed by
 * FileNamePart gives back the whole path.
 */
#include "platform/path_split.h"

namespace {

bool IsLeadByte(unsigned char c, CodePage cp) {
    if (cp != CodePage::ShiftJis) return false;
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool IsSeparator(char c) { return c == '\\' || c == ':' || c == '/'; }

}  // namespace

std::size_t LastSeparator(std::string_view path, CodePage cp) {
    if (cp == CodePage::Utf8) return LastSeparator(path);
    std::size_t last = std::string_view::npos;
    // Scanned from the front because a Shift-JIS trail byte can equal a backslash: 0x83 0x5C is
    // one character, which a scan from the end would take for a separator.
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(path[i]), cp)) {
            ++i;  // skip the trail byte
            continue;
        }
        if (IsSeparator(path[i])) last = i;
    }
    return last;
}

std::string FolderPart(std::string_view path, CodePage cp) {
    std::size_t i = LastSeparator(path, cp);
    return i == std::string_view::npos ? std::string() : std::string(path.substr(0, i + 1));
}

std::string FileNamePart(std::string_view path, CodePage cp) {
    std::size_t i = LastSeparator(path, cp);
    return i == std::string_view::npos ? std::string(path) : std::string(path.substr(i + 1));
}

std::string FolderPartNoSeparator(std::string_view path, CodePage cp) {
    std::size_t i = LastSeparator(path, cp);
    if (i == std::string_view::npos) return std::string();
    // A drive ("C:"), a root ("/", "C:\") or a doubled separator keeps its separator:
    // without it the folder would name something else.
    const bool keep = path[i] == ':' || i == 0 || LastSeparator(path.substr(0, i), cp) == i - 1;
    // For "a//b" i is 2 and the separator before it is at 1, so the result is "a//"; "a/b" gives
    // "a".
    return std::string(path.substr(0, keep ? i + 1 : i));
}
