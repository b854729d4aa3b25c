/*
 * Turns file names from a definition into paths on disk, and hashes and compares files so that
 * equal ones can be found. ResolveInputFile joins a name to its folder, then FindIgnoringCase
 * tries that spelling, the same with forward slashes, and last a walk through the path part by
 * part. A hash match from HashFile only suggests equal files, since different bytes can share a
 * hash; SameFileBytes settles it. No state is kept between calls.
 */
#include "sff/maker/input_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/file_read.h"

namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of folder whose name equals name without regard to letter case; empty if none.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name) {
    // An empty folder is the start of a relative path, so the current folder is listed.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    const std::string wanted = LowerAscii(name);
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        if (LowerAscii(entry->d_name) == wanted) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// The path must not be empty, as its first character is read; ResolveInputFile checks that. An
// empty result means that some part matched nothing.
std::string FindIgnoringCase(std::string path) {
    if (IsRegularFile(path.c_str())) return path;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (IsRegularFile(path.c_str())) return path;
    std::string built = path.front() == '/' ? "/" : "";
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        const std::string part = path.substr(at, slash - at);
        at = slash + 1;
        if (part.empty()) continue;
        std::string next = built + part;
        // A part that exists as spelled is kept, so it wins over a neighbour differing only in
        // case.
        if (!Exists(next)) {
            const std::string entry = FindEntryIgnoringCase(built, part);
            if (entry.empty()) return {};
            next = built + entry;
        }
        // Only a part followed by a separator gets a slash: with "art" on disk, "Art/a.png" grows
        // as "art/", then "art/a.png".
        built = slash < path.size() ? next + "/" : next;
    }
    return built;
}

}  // namespace

std::string NotOpened(const std::string& path) {
    std::string why = WhyNotOpened(path.c_str());
    return why.empty() ? "cannot be read" : why;
}

// Feeding the result back in as hash gives the same value as one call over the joined bytes, so
// block boundaries don't matter.
uint64_t Fnv1a(uint64_t hash, const uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 0x100000001B3ull;
    return hash;
}

// The file's bytes hashed, for finding sprites whose files are the same; false when it cannot
// be read.
bool HashFile(const std::string& path, uint64_t* hash, uint64_t* size) {
    off_t length = 0;
    const int fd = OpenRegularFile(path.c_str(), &length);
    if (fd < 0) return false;
    uint64_t h = 0xCBF29CE484222325ull;
    std::vector<uint8_t> buffer(1 << 16);
    ssize_t n = 0;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
        h = Fnv1a(h, buffer.data(), static_cast<std::size_t>(n));
    ::close(fd);
    *hash = h;
    *size = static_cast<uint64_t>(length);
    // The loop ends with 0 at the end of the file and a negative n on a read error.
    return n == 0;
}

bool SameFileBytes(const std::string& a, const std::string& b) {
    const int fa = OpenRegularFile(a.c_str()), fb = OpenRegularFile(b.c_str());
    bool same = fa >= 0 && fb >= 0;
    std::vector<uint8_t> x(1 << 16), y(1 << 16);
    while (same) {
        const ssize_t n = ::read(fa, x.data(), x.size());
        // Once a has ended, one byte is asked of b: getting it means b is longer, so the counts
        // differ.
        const ssize_t m =
            n > 0 ? ::read(fb, y.data(), static_cast<std::size_t>(n)) : ::read(fb, y.data(), 1);
        if (n != m || n < 0)
            same = false;
        else if (n == 0)
            break;
        else
            same = std::memcmp(x.data(), y.data(), static_cast<std::size_t>(n)) == 0;
    }
    if (fa >= 0) ::close(fa);
    if (fb >= 0) ::close(fb);
    return same;
}

std::string ResolveInputFile(const std::string& definitionFolder, const std::string& inputDir,
                             const std::string& name) {
    std::string path;
    if (!name.empty() && name.front() == '/') {
        path = name;
    } else {
        std::string base = inputDir.empty() ? definitionFolder : inputDir;
        if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
        path = base + name;
    }
    const std::string found = path.empty() ? path : FindIgnoringCase(path);
    return found.empty() ? path : found;
}
