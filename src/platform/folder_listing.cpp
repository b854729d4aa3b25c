#include "platform/folder_listing.h"

#include <dirent.h>
#include <algorithm>
#include <cstring>

#include "platform/path_split.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(Lower(a[i]));
        const auto cb = static_cast<unsigned char>(Lower(b[i]));
        if (ca != cb) return ca < cb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name) {
    // Iterative matching with one backtrack point for the last "*".
    std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<std::string> ListMatching(const std::string& pattern) {
    std::vector<std::string> names;
    const std::string folder = FolderPart(pattern);
    const std::string namePattern = FileNamePart(pattern);
    // opendir rather than std::filesystem: no exceptions, and names stay bytes.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (WildcardMatch(namePattern, name)) names.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}
