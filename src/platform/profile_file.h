#pragma once
// Settings files in the profile format: "[Section]" lines open sections, "key=value"
// lines give values. Section and key names match without regard to case; the first
// occurrence wins. Files are written with CR LF line ends, every other line kept.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct ProfileEntry {
    std::string section;
    std::string key;
    std::string value;
    // The key's line is taken out instead (nothing happens when there is none).
    bool remove = false;
};

// No settings file this program writes comes near this size; a larger one (a log written
// by mistake, a link to a device) is neither read nor written over.
constexpr std::size_t kMaxProfileBytes = std::size_t{1} << 20;

// Whether the profile format keeps path as it is: one line, no blanks at either end (values
// are read without them), and absolute.
bool StorableProfilePath(const std::string& path);

// A settings file read once and asked many times.
class ProfileFile {
public:
    enum class State {
        Read,     // read (or empty)
        Missing,  // no such file: every key has its default, writing creates it
        Refused   // not a regular file, larger than kMaxProfileBytes, or unreadable:
                  // every key has its default, and it is not written over
    };
    // Reads path: only a regular file, never waiting on a FIFO or a device.
    explicit ProfileFile(std::string path);

    State state() const { return state_; }
    int ReadInt(std::string_view section, std::string_view key, int defaultValue) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           const std::string& defaultValue) const;
    // Sets the keys in order (each in place, or at the end of its section, or in a new
    // section at the end), or removes those marked so, and writes the file once, every
    // other line kept. false, nothing
    // written, when the file was refused or cannot be written; *reason (when given) says why.
    bool WriteStrings(const std::vector<ProfileEntry>& entries, std::string* reason = nullptr);

private:
    std::string path_;
    State state_ = State::Missing;
    std::vector<std::string> lines_;
    bool byteOrderMark_ = false;  // the file starts with one, and keeps it when written
};
