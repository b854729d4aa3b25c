#pragma once
// Splitting 8-bit paths into folder and file name. Separators are "\", ":" and "/";
// a byte that trails a double-byte character is never a separator.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

enum class CodePage {
    Utf8,      // the locale's encoding on Linux; no trail byte is ever below 0x80
    ShiftJis,  // lead bytes 0x81-0x9F and 0xE0-0xFC take the next byte as their trail
};

// Whether the text holds a carriage return or a line feed, which would end a line of a
// definition file or a list. Two vectorised scans (find_first_of would call memchr once a
// byte: a third of the export's time at 65,530 names).
inline bool HoldsLineBreak(std::string_view text) {
    return !text.empty() && (std::memchr(text.data(), '\n', text.size()) != nullptr ||
                             std::memchr(text.data(), '\r', text.size()) != nullptr);
}

// A path of this system split at its last "/" only: a backslash or a colon is an ordinary
// byte of a file name here. The folder keeps its "/" and is empty when there is none; the
// name is what follows it, the whole path when there is none.
inline std::string_view SystemFolderPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}
inline std::string_view SystemFileNamePart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Index of the last separator, or npos when there is none.
std::size_t LastSeparator(std::string_view path, CodePage cp);

// The same in the locale's encoding: UTF-8 never puts a byte below 0x80 inside a
// multi-byte character, so a scan from the end is exact. Inline: the definition pass
// calls it for every name.
inline std::size_t LastSeparator(std::string_view path) {
    for (std::size_t i = path.size(); i-- > 0;) {
        const char c = path[i];
        if (c == '\\' || c == '/' || c == ':') return i;
    }
    return std::string_view::npos;
}

// Everything up to and including the last separator; empty when there is none.
std::string FolderPart(std::string_view path, CodePage cp = CodePage::Utf8);

// What follows the last separator; the whole path when there is none.
std::string FileNamePart(std::string_view path, CodePage cp = CodePage::Utf8);

// The folder part without its final separator, except where the separator is what makes
// the folder: "C:hero.png" gives "C:", "C:\\hero.png" gives "C:\\", "/x.png" gives "/".
std::string FolderPartNoSeparator(std::string_view path, CodePage cp = CodePage::Utf8);
