#pragma once
// What a name may be to stand in a line of a definition file: a maker reads the file line by
// line, cuts every line at its first ";" (a comment follows) and takes names through areas of
// 256 bytes. The export, the check, the import and the maker all ask this.

#include <cstring>
#include <string_view>

#include "model/project_layout.h"
#include "platform/path_split.h"

enum class DefinitionNameFault {
    None,
    TooLong,    // more than 255 bytes
    LineBreak,  // a carriage return or a line feed would end the line
    Semicolon,  // the rest of the line would be read as a comment
};

// The first fault of the name, in the order above.
inline DefinitionNameFault DefinitionNameFaultOf(std::string_view name, bool limitLength = true) {
    if (limitLength && name.size() > kMaxNameLength) return DefinitionNameFault::TooLong;
    if (HoldsLineBreak(name)) return DefinitionNameFault::LineBreak;
    if (!name.empty() && std::memchr(name.data(), ';', name.size()))
        return DefinitionNameFault::Semicolon;
    return DefinitionNameFault::None;
}

// What the name does wrong, to follow "the file name" or a folder's description: "is longer
// than 255 bytes", "holds a line break", "holds a \";\", which starts a comment in the
// definition file"; empty for None.
inline const char* DefinitionNameFaultText(DefinitionNameFault fault) {
    switch (fault) {
        case DefinitionNameFault::TooLong:
            return "is longer than 255 bytes";
        case DefinitionNameFault::LineBreak:
            return "holds a line break";
        case DefinitionNameFault::Semicolon:
            return "holds a \";\", which starts a comment in the definition file";
        case DefinitionNameFault::None:
            break;
    }
    return "";
}
