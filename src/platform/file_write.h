#pragma once
// Writing whole files from a few byte ranges, with every failure reported.

#include <cstddef>
#include <string>

struct ByteRange {
    const void* data;
    std::size_t size;
};

// Writes the ranges to a temporary file beside path, flushes it to disk, renames it over
// path and syncs the folder. A symbolic link at path is followed: its target is replaced
// and the link stays. On any failure the file at path is left as it was, the temporary file is
// removed, false is returned and *error (when given) receives the reason.
bool ReplaceFileSafely(const std::string& path, const ByteRange* ranges, std::size_t count,
                       std::string* error);

// Creates path (or empties it) and writes the ranges in place. false on any failure,
// with *error receiving a message that names the file.
bool WriteFileInPlace(const std::string& path, const ByteRange* ranges, std::size_t count,
                      std::string* error);

#ifdef VELMORA_FAULT_INJECTION
// Fault injection, in test builds only: makes the writers above fail as a full disk, a
// device that stops taking bytes, a failing flush or a failing close would.
enum class FileFault { None, ShortWrite, DiskFull, SyncFails, CloseFails };
void InjectFileFault(FileFault fault, std::size_t afterBytes = 0);
#endif
