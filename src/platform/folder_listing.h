#pragma once
// Listing the entries of a folder that match a wildcard pattern, as a file search does:
// the pattern's folder part names the folder (the working folder when it has none), its
// name part is matched against each entry's name without regard to letter case ("*" any
// run of bytes, "?" one byte). Sub-folders that match are listed too.

#include <string>
#include <vector>

// The names (without folder) of the matching entries, sorted by name without regard to
// case, then by bytes. Empty when the folder cannot be read.
std::vector<std::string> ListMatching(const std::string& pattern);

// Sorts paths as a listing sorts names: by the file name (what follows the last "/")
// without regard to letter case, then by its bytes, then by the whole path.
void SortAsListed(std::vector<std::string>* paths);

// true when name matches the wildcard pattern, letters compared without regard to case.
bool WildcardMatch(const std::string& pattern, const std::string& name);
