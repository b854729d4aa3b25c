#pragma once
// Opening files for reading without ever blocking: only regular files are opened, so a
// FIFO or a device named as a project, image or palette never hangs the window.

#include <sys/types.h>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A descriptor open for reading on a regular file, in blocking mode; -1 when the path
// cannot be opened or names anything but a regular file (folder, FIFO, device, socket).
// *size (when given) receives the file's length.
int OpenRegularFile(const char* path, off_t* size = nullptr);

// The same as a stdio stream ("rb"); nullptr on the same failures.
std::FILE* OpenRegularFileStream(const char* path, off_t* size = nullptr);

// Why a path cannot be opened as a regular file, as a message says it: "file not found", "a
// folder, not a file", "not a regular file" (a FIFO, a device, a socket) or "cannot be read:
// " and the system's reason; empty when it can be.
std::string WhyNotOpened(const char* path);

// Reads a whole regular file of at most maxBytes bytes into *bytes. false with *reason: why it
// cannot be opened (WhyNotOpened), "larger than N MiB", "not enough memory" or "cannot be
// read".
bool ReadWholeFile(const char* path, std::size_t maxBytes, std::vector<uint8_t>* bytes,
                   std::string* reason);

// true when the path names a regular file (after following links); never opens it.
bool IsRegularFile(const char* path);

// true when both paths exist and name the same file: the same device and inode, whatever
// the spelling, a symbolic link or a hard link.
bool IsSameFile(const std::string& a, const std::string& b);

// The working folder as the system names it (its bytes need not be valid UTF-8); "." when
// it cannot be read.
std::string CurrentFolder();
