/*
 * Loads a small settings text into a vector of lines, answers lookups from that vector and
 * rewrites the whole file when entries change. The constructor reads the disk once and sets the
 * state; lookups then scan the lines in memory, so later changes on disk are not seen. Lookups and
 * edits share Find, so an edit lands on the very line a lookup would have answered from. Writing
 * works on a copy of the lines and adopts it only once the file has been replaced.
 */
#include "platform/profile_file.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/file_read.h"
#include "platform/file_write.h"

namespace {

// The result views the caller's characters and lives no longer than they do.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The file's lines, or the reason it is not read.
ProfileFile::State ReadLines(const std::string& path, std::vector<std::string>* lines,
                             bool* byteOrderMark) {
    lines->clear();
    *byteOrderMark = false;
    off_t size = 0;
    const int fd = OpenRegularFile(path.c_str(), &size);
    if (fd < 0) {
        // The open failed: a look by name tells an absent path, which a write may create, from one
        // that exists and must be left alone. Any stat error other than ENOENT counts as Refused.
        struct stat st {};
        return ::stat(path.c_str(), &st) != 0 && errno == ENOENT ? ProfileFile::State::Missing
                                                                 : ProfileFile::State::Refused;
    }
    std::string text;
    // The cast turns a negative size into a huge one, which fails the limit as well.
    bool whole = static_cast<uint64_t>(size) <= kMaxProfileBytes;
    if (whole) {
        // At most one byte more than the size said: a file that grew past the limit since is
        // refused all the same.
        text.resize(static_cast<std::size_t>(size) + 1);
        std::size_t got = 0;
        // A read may return less than asked, so it repeats until the buffer is full, the file ends
        // or an error comes. For a 10-byte file the buffer holds 11, and the read for the last
        // byte returns 0.
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // 0 is the end of the file and keeps what was read; a negative result refuses the
                // file, so that a partial text is never written back over it.
                whole = n == 0;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
        whole = whole && got <= kMaxProfileBytes;
    }
    ::close(fd);
    if (!whole) return ProfileFile::State::Refused;
    // A UTF-8 byte-order mark (editors add one) is no part of the first line.
    std::size_t start = 0;
    // A text shorter than three bytes simply compares unequal, so no length test is needed.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        *byteOrderMark = true;
        start = 3;
    }
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its line end. A text that has one gives no extra empty line:
        // "a\nb\n" yields a and b.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
        start = end + 1;
    }
    return ProfileFile::State::Read;
}

// The section name of a "[name]" line, or nothing.
std::optional<std::string_view> SectionOf(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    // Whatever follows the first ']' is ignored. "[]" gives an empty name, which is still a
    // section, unlike nullopt.
    std::size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// The key and value of a "key=value" line, or nothing.
bool KeyValueOf(std::string_view line, std::string_view* key, std::string_view* value) {
    // Only the first '=' divides the line: "a = b=c" gives the key "a" and the value "b=c".
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    *key = Trim(line.substr(0, eq));
    *value = Trim(line.substr(eq + 1));
    return true;
}

// Indices into the vector of lines, -1 for what was not found. They hold only until a line is
// inserted or erased.
struct Place {
    long sectionLine = -1;  // the "[section]" line
    long keyLine = -1;      // the key's line within it
    long lastLine = -1;     // the section's last key line (or its head)
};

Place Find(const std::vector<std::string>& lines, std::string_view section, std::string_view key) {
    Place place;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto name = SectionOf(lines[i])) {
            if (inside) break;  // the first section of that name ended
            if (EqualIgnoringAsciiCase(*name, section)) {
                inside = true;
                place.sectionLine = place.lastLine = static_cast<long>(i);
            }
            continue;
        }
        if (!inside) continue;
        std::string_view k, v;
        if (KeyValueOf(lines[i], &k, &v)) {
            // Every key line moves this on, matching or not, so the scan continues after a match.
            // With "[A]", "x=1", a blank line and "[B]", lastLine is 1 and a new key goes in at 2,
            // before the blank line.
            place.lastLine = static_cast<long>(i);
            if (place.keyLine < 0 && EqualIgnoringAsciiCase(k, key))
                place.keyLine = static_cast<long>(i);
        }
    }
    return place;
}

// A key with nothing after its '=' gives an empty string rather than nullopt, so it does not fall
// back to the default.
std::optional<std::string> Lookup(const std::vector<std::string>& lines, std::string_view section,
                                  std::string_view key) {
    Place place = Find(lines, section, key);
    if (place.keyLine < 0) return std::nullopt;
    std::string_view k, v;
    KeyValueOf(lines[static_cast<std::size_t>(place.keyLine)], &k, &v);
    return std::string(v);
}

// Takes the leading digits and stops at the first other character: "12px" is 12 and "abc" is 0, so
// a key that is present but not numeric reads as 0, not as the default.
int ReadIntText(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    long long value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Held at one past INT_MAX, so a long run of digits cannot overflow, and a negative number
        // can still reach INT_MIN; a positive one is brought down to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

}  // namespace

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {
    state_ = ReadLines(path_, &lines_, &byteOrderMark_);
}

int ProfileFile::ReadInt(std::string_view section, std::string_view key, int defaultValue) const {
    const std::optional<std::string> text = Lookup(lines_, section, key);
    return text ? ReadIntText(*text) : defaultValue;
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    const std::string& defaultValue) const {
    const std::optional<std::string> text = Lookup(lines_, section, key);
    return text ? *text : defaultValue;
}

bool ProfileFile::WriteStrings(const std::vector<ProfileEntry>& entries, std::string* reason) {
    if (state_ == State::Refused) {
        if (reason) *reason = "it is not a settings file this program reads";
        return false;
    }
    std::vector<std::string> lines = lines_;
    for (const ProfileEntry& e : entries) {
        const std::string entry = e.key + "=" + e.value;
        // Searched afresh for each entry, since earlier ones may have moved lines or added the
        // section: two entries for a new section share one head.
        Place place = Find(lines, e.section, e.key);
        if (e.remove) {
            if (place.keyLine >= 0) lines.erase(lines.begin() + place.keyLine);
        } else if (place.keyLine >= 0) {
            lines[static_cast<std::size_t>(place.keyLine)] = entry;
        } else if (place.sectionLine >= 0) {
            lines.insert(lines.begin() + place.lastLine + 1, entry);
        } else {
            lines.push_back("[" + e.section + "]");
            lines.push_back(entry);
        }
    }
    std::string text = byteOrderMark_ ? "\xEF\xBB\xBF" : "";
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    const ByteRange range{text.data(), text.size()};
    if (!ReplaceFileSafely(path_, &range, 1, reason)) return false;
    // Memory follows the disk only after success, so a failed write leaves lookups answering as
    // before.
    lines_ = std::move(lines);
    state_ = State::Read;
    return true;
}

bool StorableProfilePath(const std::string& path) {
    if (path.empty() || path.front() != '/') return false;
    if (path.find_first_of("\r\n") != std::string::npos) return false;
    const char last = path.back();
    // Trim would drop a trailing blank when the value is read back, giving a different path.
    return last != ' ' && last != '\t';
}
