#pragma once
// Settings files in the profile format: "[Section]" lines open sections, "key=value"
// lines give values. Section and key names match without regard to case; the first
// occurrence wins. Files are written with CR LF line ends, every other line kept.

#include <string>
#include <string_view>
#include <vector>

// The key's value read as an integer: optional sign, then the leading digits ("12px"
// reads 12, "abc" reads 0). defaultValue when the file, section or key is missing.
int ProfileReadInt(const std::string& path, std::string_view section, std::string_view key,
                   int defaultValue);

// The key's value with surrounding blanks removed; defaultValue when missing.
std::string ProfileReadString(const std::string& path, std::string_view section,
                              std::string_view key, const std::string& defaultValue);

// Replaces the key's value where it stands, or adds the key at the end of its section, or
// the section at the end of the file. false when the file cannot be written (the old file
// then stays as it was).
bool ProfileWriteString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

struct ProfileEntry {
    std::string section;
    std::string key;
    std::string value;
};
// The same for several keys in order, the file written once.
bool ProfileWriteStrings(const std::string& path, const std::vector<ProfileEntry>& entries);
