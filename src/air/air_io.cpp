/*
 * Moves AIR text between disk and memory, and sums an action up in one line. A read checks the
 * size against the limit before allocating, fills one string and moves it into a new AirFile; the
 * caller's object is assigned only once every byte has arrived, so a failed read leaves it as it
 * was.
 */
#include "air/air_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/escaped_text.h"
#include "platform/file_read.h"
#include "platform/file_write.h"

bool IsAirFileName(const std::string& path) {
    // Only the last dot counts: "hero.air.bak" yields ".bak" and is no AIR name, and in "a.b/hero"
    // the dot belongs to the folder.
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
           EqualIgnoringAsciiCase(std::string_view(path).substr(dot), ".air");
}

bool ReadAirFile(const std::string& path, AirFile* file, std::string* reason) {
    off_t size = 0;
    const int fd = OpenRegularFile(path.c_str(), &size);
    if (fd < 0) {
        *reason = WhyNotOpened(path.c_str());
        if (reason->empty()) *reason = "cannot be read";
        return false;
    }
    if (static_cast<uint64_t>(size) > kMaxAirFileBytes) {
        ::close(fd);
        *reason = "larger than " + std::to_string(kMaxAirFileBytes >> 20) + " MiB";
        return false;
    }
    // Read straight into the text the file keeps.
    std::string bytes;
    bool read = true;
    try {
        // Up to 64 MiB is allocated here, inside the try so that the handler can close the
        // descriptor and report the failure.
        bytes.resize(static_cast<std::size_t>(size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, &bytes[got], bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            // Zero means the file ended before the size taken at opening; got then stays short and
            // the read is refused as a whole.
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        read = got == bytes.size();
    } catch (const std::bad_alloc&) {
        ::close(fd);
        *reason = "not enough memory";
        return false;
    }
    ::close(fd);
    if (!read) {
        *reason = "cannot be read";
        return false;
    }
    *file = AirFile(std::move(bytes), !IsAirFileName(path));
    return true;
}

bool WriteAirFile(const std::string& path, const AirFile& file, std::string* reason) {
    // The range below only points into this string, so it has to live until the write returns.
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
    // loopstart counts from 0, so index 2 is shown as element 3.
    if (action.loopstart >= 0)
        line += ", Loopstart element " + std::to_string(action.loopstart + 1);
    // The kinds of box lists, in the order they first appear.
    std::vector<std::string> kinds;
    for (const AirBoxList& list : action.lists) {
        const std::string name =
            "Clsn" + std::to_string(list.kind) + (list.isDefault ? "Default" : "");
        bool seen = false;
        // A linear search is enough: two kinds, each own or default, give at most four names.
        for (const std::string& k : kinds) seen = seen || k == name;
        if (!seen) kinds.push_back(name);
    }
    for (const std::string& k : kinds) line += ", " + k;
    return line;
}
