#pragma once
// Reading and writing AIR files on disk.

#include <cstddef>
#include <string>

#include "air/air_file.h"

// No AIR file a person writes comes near this; a larger file is refused, not read.
constexpr std::size_t kMaxAirFileBytes = std::size_t{64} << 20;

// Whether the file is read as an AIR file (named *.air, letter case ignored) or as a
// definition file whose actions stand among other sections (any other name).
bool IsAirFileName(const std::string& path);

// Reads the file; false with *reason ("file not found", "a folder, not a file", "larger than
// 64 MiB", "cannot be read") when it cannot be read. What it holds is never a reason.
bool ReadAirFile(const std::string& path, AirFile* file, std::string* reason);

// Writes the file's bytes through a temporary file renamed over path: no half file, ever.
bool WriteAirFile(const std::string& path, const AirFile& file, std::string* reason);

// One line an action, for a listing: "200 Light punch: 7 elements, looptime 31, Loopstart
// element 3, Clsn2, Clsn1" ("no loop" for an endless action; the box lists by kind, own and
// default).
std::string AirActionSummary(const AirAction& action);
