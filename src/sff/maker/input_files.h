#pragma once
// The files a definition names, as a maker finds and compares them: a name taken from the
// definition's folder or input.dir, found without regard to letter case when no file of its
// exact spelling exists; files hashed and compared byte for byte for detectduplicates.

#include <cstddef>
#include <cstdint>
#include <string>

// Where a file named in a definition is read from: the name as it is when absolute, else
// under inputDir (taken from the current folder when relative), or under the definition's
// folder when inputDir is empty. When no file of that exact spelling exists, each part of the
// path is looked up without regard to letter case ("\\" counting as "/"); the exact path is
// returned when none is found either.
std::string ResolveInputFile(const std::string& definitionFolder, const std::string& inputDir,
                             const std::string& name);

// Why a file named in the definition could not be opened ("file not found", ...).
std::string NotOpened(const std::string& path);

// FNV-1a over n bytes, continuing from hash (0xCBF29CE484222325 to begin).
uint64_t Fnv1a(uint64_t hash, const uint8_t* p, std::size_t n);

// The file's bytes hashed and its size; false when it cannot be read.
bool HashFile(const std::string& path, uint64_t* hash, uint64_t* size);

// Whether two files hold the same bytes (false when either cannot be read).
bool SameFileBytes(const std::string& a, const std::string& b);
