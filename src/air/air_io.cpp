#include "air/air_io.h"

#include <cstdint>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/escaped_text.h"
#include "platform/file_read.h"
#include "platform/file_write.h"

bool IsAirFileName(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
           EqualIgnoringAsciiCase(std::string_view(path).substr(dot), ".air");
}

bool ReadAirFile(const std::string& path, AirFile* file, std::string* reason) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path.c_str(), kMaxAirFileBytes, &bytes, reason)) return false;
    *file = AirFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                    !IsAirFileName(path));
    return true;
}

bool WriteAirFile(const std::string& path, const AirFile& file, std::string* reason) {
    const std::string bytes = file.Bytes();
    const ByteRange range{bytes.data(), bytes.size()};
    return ReplaceFileSafely(path, &range, 1, reason);
}

std::string AirActionSummary(const AirAction& action) {
    std::string line = std::to_string(action.number);
    if (!action.title.empty()) line += " " + EscapeControls(action.title);
    line += ": " + std::to_string(action.elements.size()) +
            (action.elements.size() == 1 ? " element" : " elements");
    const int64_t looptime = AirLooptime(action);
    line += looptime < 0 ? ", no loop" : ", looptime " + std::to_string(looptime);
    if (action.loopstart >= 0)
        line += ", Loopstart element " + std::to_string(action.loopstart + 1);
    // The kinds of box lists, in the order they first appear.
    std::vector<std::string> kinds;
    for (const AirBoxList& list : action.lists) {
        const std::string name =
            "Clsn" + std::to_string(list.kind) + (list.isDefault ? "Default" : "");
        bool seen = false;
        for (const std::string& k : kinds) seen = seen || k == name;
        if (!seen) kinds.push_back(name);
    }
    for (const std::string& k : kinds) line += ", " + k;
    return line;
}
