#pragma once
// Writing whole files from a few byte ranges, with every failure reported.

#include <cstddef>
#include <string>

struct ByteRange {
    const void* data;
    std::size_t size;
};

// Whether path may be replaced by a file written in its place: it does not exist yet, or it
// is a regular file (a symbolic link is followed) that this process may write. false with
// errno set otherwise: EISDIR for a folder, EINVAL for anything else that is no regular file
// (a FIFO, a device), EACCES for a file that is write-protected for this user.
bool MayReplaceFile(const std::string& path);

// Writes the ranges to a temporary file beside path (unnamed while it is written where the
// file system allows, else ".velmora-<pid>-<n>.tmp", and such files of processes that no
// longer run are removed first), flushes it to disk, renames it over path and syncs the
// folder. A symbolic link at path is followed: its target is replaced
// and the link stays. Refused as MayReplaceFile says. On any failure the file at path is left
// as it was, the temporary file is removed, false is returned and *error (when given)
// receives the reason.
bool ReplaceFileSafely(const std::string& path, const ByteRange* ranges, std::size_t count,
                       std::string* error);

// Creates path as a new file, never replacing anything (an existing name is refused), and
// writes the ranges, without waiting for the disk. On failure no file is left and *error
// (when given) receives the reason.
bool WriteNewFile(const std::string& path, const ByteRange* ranges, std::size_t count,
                  std::string* error);

#ifdef VELMORA_FAULT_INJECTION
// Fault injection, in test builds only: makes the writers above fail as a full disk, a
// device that stops taking bytes, a failing flush or a failing close would.
// NoUnnamedFiles: the file system offers no unnamed temporary files (O_TMPFILE); it holds
// beside the other faults until None. Stall: the writer stops for good after afterBytes, to
// be killed there.
enum class FileFault { None, ShortWrite, DiskFull, SyncFails, CloseFails, NoUnnamedFiles, Stall };
void InjectFileFault(FileFault fault, std::size_t afterBytes = 0);
#endif
