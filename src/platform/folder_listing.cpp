/*
 * Lists the entries of a folder whose names fit a pattern, in an order that does not depend on how
 * the file system returns them. ListMatching splits the pattern into folder and name part, filters
 * the entries through WildcardMatch and hands the names to SortAsListed, which also orders full
 * paths in place.
 */
#include "platform/folder_listing.h"

#include <dirent.h>
#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/ascii_case.h"
#include "platform/path_split.h"

namespace {}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name) {
    // Iterative matching with one backtrack point for the last "*".
    std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || LowerAsciiChar(pattern[p]) == LowerAsciiChar(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string::npos) {
            // Let the star take one more byte and retry from there: "*ab" on "aab" fails at the
            // second "a", resumes with n = 1 and then matches.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here, so anything left in the pattern besides stars has nothing to
    // match.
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
    SortAsListed(&names);
    return names;
}

void SortAsListed(std::vector<std::string>* paths) {
    // Keys lowered once in advance: the file name's, then its bytes, then the whole path.
    struct Key {
        std::string lowered;
        std::string_view name;
        std::size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(paths->size());
    for (std::size_t i = 0; i < paths->size(); ++i) {
        const std::string& path = (*paths)[i];
        const std::string_view name = SystemFileNamePart(path);
        std::string lowered(name);
        for (char& c : lowered) c = LowerAsciiChar(c);
        keys.push_back({std::move(lowered), name, i});
    }
    std::sort(keys.begin(), keys.end(), [paths](const Key& a, const Key& b) {
        // "b/A.pcx" sorts before "a/a.pcx": the lowered names tie and "A" is the smaller byte, so
        // the folders are not compared.
        if (a.lowered != b.lowered) return a.lowered < b.lowered;
        if (a.name != b.name) return a.name < b.name;
        return (*paths)[a.index] < (*paths)[b.index];
    });
    std::vector<std::string> sorted;
    sorted.reserve(paths->size());
    // Moving changes the strings that the name views and the comparison read, so it has to wait
    // until the sort is done.
    for (const Key& k : keys) sorted.push_back(std::move((*paths)[k.index]));
    *paths = std::move(sorted);
}
