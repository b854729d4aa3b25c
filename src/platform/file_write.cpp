#include "platform/file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/path_split.h"

namespace {

#ifdef VELMORA_FAULT_INJECTION
FileFault g_fault = FileFault::None;
bool g_noUnnamedFiles = false;
std::size_t g_faultAfter = 0;

// write(2) with the injected fault applied once `written` passes the threshold.
ssize_t WriteSome(int fd, const char* p, std::size_t n, std::size_t written) {
    if (g_fault == FileFault::Stall && written >= g_faultAfter)
        for (;;) ::pause();  // until the test kills the process
    if (g_fault == FileFault::Stall && n > g_faultAfter - written) n = g_faultAfter - written;
    if (g_fault == FileFault::ShortWrite || g_fault == FileFault::DiskFull) {
        if (written >= g_faultAfter) {
            if (g_fault == FileFault::ShortWrite) return 0;
            errno = ENOSPC;
            return -1;
        }
        if (n > g_faultAfter - written) n = g_faultAfter - written;
    }
    return ::write(fd, p, n);
}

int SyncFile(int fd) {
    if (g_fault == FileFault::SyncFails) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

int CloseFile(int fd) {
    int rc = ::close(fd);
    if (g_fault == FileFault::CloseFails) {
        errno = EIO;
        return -1;
    }
    return rc;
}
#else
ssize_t WriteSome(int fd, const char* p, std::size_t n, std::size_t) { return ::write(fd, p, n); }
int SyncFile(int fd) { return ::fsync(fd); }
int CloseFile(int fd) { return ::close(fd); }
#endif

// Writes every range; false with errno set on failure. A write that takes no bytes
// counts as a failure so that a stuck device cannot loop forever.
bool WriteAll(int fd, const ByteRange* ranges, std::size_t count) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char* p = static_cast<const char*>(ranges[i].data);
        std::size_t left = ranges[i].size;
        while (left > 0) {
            ssize_t n = WriteSome(fd, p, left, written);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (n == 0) {
                errno = EIO;
                return false;
            }
            p += n;
            left -= static_cast<std::size_t>(n);
            written += static_cast<std::size_t>(n);
        }
    }
    return true;
}

// The file a path finally names, following symbolic links (also one whose target does not
// exist yet), so that saving writes the target and the link stays a link. false (errno
// ELOOP) for a chain of more than 40 links.
bool FollowLinks(const std::string& path, std::string* target) {
    std::string at = path;
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = at;
            return true;
        }
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
        if (n < 0) return false;
        link.resize(static_cast<std::size_t>(n));
        if (link.empty() || link[0] == '/') {
            at = link;
        } else {
            std::string resolved(SystemFolderPart(at));
            resolved += link;
            at = std::move(resolved);
        }
    }
    errno = ELOOP;
    return false;
}

// Makes a rename inside the folder durable; a folder that cannot be synced (some file
// systems refuse) leaves the file in place all the same.
void SyncFolder(const std::string& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// ".velmora-<pid>-<attempt>.tmp" in the folder (which ends with "/" or is empty).
std::string TemporaryName(const std::string& folder, int attempt) {
    return folder + ".velmora-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) +
           ".tmp";
}

// A file without a name in the folder, open for writing; -1 where the file system (or the
// kernel) has no such files.
int OpenUnnamed(const char* folder) {
#ifdef VELMORA_FAULT_INJECTION
    if (g_noUnnamedFiles) {
        errno = EOPNOTSUPP;
        return -1;
    }
#endif
#ifdef O_TMPFILE
    // Such a file is named through /proc before the rename.
    if (::access("/proc/self/fd", X_OK) != 0) return -1;
    return ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
    (void)folder;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// Where files are written under a name: the temporary files that a killed writer left in
// the folder (those of processes that no longer run) go before the next one is made.
void RemoveStaleTemporaryFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, ".velmora-", 9) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(name + 9, &end, 10);
        if (end == name + 9 || *end != '-' || pid <= 0 || pid == ::getpid()) continue;
        char* last = nullptr;
        std::strtol(end + 1, &last, 10);
        if (last == end + 1 || std::strcmp(last, ".tmp") != 0) continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlink((folder + name).c_str());
    }
    ::closedir(dir);
}

std::string Reason(const char* what, int err) {
    // EINVAL stands for "not a regular file" here: the system's text would say less.
    if (err == EINVAL) return std::string(what);
    return std::string(what) + ": " + std::strerror(err);
}

}  // namespace

#ifdef VELMORA_FAULT_INJECTION
void InjectFileFault(FileFault fault, std::size_t afterBytes) {
    // No unnamed files holds beside any other fault, until None clears both.
    if (fault == FileFault::NoUnnamedFiles) {
        g_noUnnamedFiles = true;
        return;
    }
    if (fault == FileFault::None) g_noUnnamedFiles = false;
    g_fault = fault;
    g_faultAfter = afterBytes;
}
#endif

bool MayReplaceFile(const std::string& path) {
    std::string file;
    if (!FollowLinks(path, &file)) return false;
    struct stat target {};
    if (::stat(file.c_str(), &target) != 0) {
        if (errno == ENOENT) return true;  // a new file
        return false;
    }
    if (S_ISDIR(target.st_mode)) {
        errno = EISDIR;
        return false;
    }
    // A FIFO or a device in its place is no file of ours: it is not replaced (root could
    // otherwise rename over a device node).
    if (!S_ISREG(target.st_mode)) {
        errno = EINVAL;
        return false;
    }
    // The rename would go round a write protection that an open for writing respects.
    return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
}

bool ReplaceFileSafely(const std::string& path, const ByteRange* ranges, std::size_t count,
                       std::string* error) {
    auto fail = [&](const char* what, int err) {
        if (error) *error = Reason(what, err);
        return false;
    };
    std::string file;
    if (!FollowLinks(path, &file)) return fail("cannot follow the link", errno);
    if (!MayReplaceFile(file)) {
        const int err = errno;
        return fail(err == EISDIR   ? "cannot replace a folder"
                    : err == EINVAL ? "cannot replace it: it is not a regular file"
                                    : "cannot write the file",
                    err);
    }
    struct stat target {};
    const bool targetExists = ::stat(file.c_str(), &target) == 0;

    // The temporary file lies beside the file it replaces, on the same file system. Its
    // name stays short whatever the file's: a name near the 255-byte limit can be saved.
    const std::string folder(SystemFolderPart(file));
    // Unnamed while it is written where the file system allows it, so that a kill leaves
    // nothing behind; named only for the moment before the rename.
    // A writer killed between naming its file and the rename left it behind, on either path.
    RemoveStaleTemporaryFiles(folder);
    int fd = OpenUnnamed(folder.empty() ? "." : folder.c_str());
    const bool unnamed = fd >= 0;
    std::string tmp;
    if (!unnamed) {
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            tmp = TemporaryName(folder, attempt);
            fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) return fail("cannot create the file", errno);
        }
        if (fd < 0) return fail("cannot create the file", EEXIST);
    }

    auto abandon = [&](const char* what, int err, bool closeIt) {
        if (closeIt) ::close(fd);
        if (!tmp.empty()) ::unlink(tmp.c_str());
        return fail(what, err);
    };
    if (targetExists) (void)::fchmod(fd, target.st_mode & 07777);
    if (!WriteAll(fd, ranges, count)) return abandon("cannot write the file", errno, true);
    if (SyncFile(fd) != 0) return abandon("cannot flush the file to disk", errno, true);
    if (unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        for (int attempt = 0; attempt < 100 && tmp.empty(); ++attempt) {
            const std::string name = TemporaryName(folder, attempt);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                tmp = name;
            else if (errno != EEXIST)
                return abandon("cannot put the file in place", errno, true);
        }
        if (tmp.empty()) return abandon("cannot put the file in place", EEXIST, true);
    }
    if (CloseFile(fd) != 0) return abandon("cannot close the file", errno, false);
    if (::rename(tmp.c_str(), file.c_str()) != 0)
        return abandon("cannot put the file in place", errno, false);
    SyncFolder(folder);
    return true;
}

bool WriteNewFile(const std::string& path, const ByteRange* ranges, std::size_t count,
                  std::string* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (error) *error = Reason("cannot create the file", errno);
        return false;
    }
    const char* what = nullptr;
    int err = 0;
    if (!WriteAll(fd, ranges, count)) {
        what = "cannot write the file";
        err = errno;
        ::close(fd);
    } else if (CloseFile(fd) != 0) {
        what = "cannot close the file";
        err = errno;
    }
    if (!what) return true;
    ::unlink(path.c_str());
    if (error) *error = Reason(what, err);
    return false;
}
