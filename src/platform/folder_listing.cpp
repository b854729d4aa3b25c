#include "platform/folder_listing.h"

#include <dirent.h>
#include <algorithm>
#include <cstring>

#include "platform/path_split.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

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
    // Sorted once by keys lowered in advance, then by bytes.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string key = names[i];
        for (char& c : key) c = Lower(c);
        keys.emplace_back(std::move(key), i);
    }
    std::sort(keys.begin(), keys.end(), [&names](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return names[a.second] < names[b.second];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const auto& k : keys) sorted.push_back(std::move(names[k.second]));
    return sorted;
}
