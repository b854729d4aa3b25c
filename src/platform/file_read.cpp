/*
 * Opens and reads regular files and answers questions about paths. OpenRegularFile does the
 * checked open that the stream and whole-file readers build on; when it fails, ReadWholeFile has
 * WhyNotOpened look at the path afresh for a message. The remaining functions query the system
 * without opening anything.
 */
#include "platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <new>

int OpenRegularFile(const char* path, off_t* size) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st {};
    // Checked on the descriptor, not the path, so the type and size belong to the very file that
    // was opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    if (size) *size = st.st_size;
    return fd;
}

std::FILE* OpenRegularFileStream(const char* path, off_t* size) {
    const int fd = OpenRegularFile(path, size);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    // A successful fdopen hands the descriptor to the stream, whose fclose closes it; after a
    // failure it is still ours.
    if (!f) ::close(fd);
    return f;
}

bool ReadWholeFile(const char* path, std::size_t maxBytes, std::vector<uint8_t>* bytes,
                   std::string* reason) {
    bytes->clear();
    off_t size = 0;
    const int fd = OpenRegularFile(path, &size);
    if (fd < 0) {
        // Saved first, because the calls inside WhyNotOpened can overwrite errno.
        const int error = errno;
        *reason = WhyNotOpened(path);
        // The second look can find nothing wrong, for example when the open failed for want of
        // descriptors; the saved error then speaks.
        if (reason->empty()) *reason = "cannot be read: " + std::string(std::strerror(error));
        return false;
    }
    bool ok = false;
    // Tested before the resize, so an oversized file costs no memory.
    if (static_cast<uint64_t>(size) > maxBytes) {
        *reason = "larger than " + std::to_string(maxBytes >> 20) + " MiB";
    } else {
        try {
            bytes->resize(static_cast<std::size_t>(size));
            std::size_t got = 0;
            // Starting at 1 lets the loop begin; 0 (end of file) or an error ends it, and EINTR
            // sets it back to 1 to retry.
            ssize_t n = 1;
            while (got < bytes->size() && n > 0) {
                n = ::read(fd, bytes->data() + got, bytes->size() - got);
                if (n > 0)
                    got += static_cast<std::size_t>(n);
                else if (n < 0 && errno == EINTR)
                    n = 1;
            }
            // A file that shrank after its size was taken falls short here and fails.
            ok = got == bytes->size();
            if (!ok) *reason = "cannot be read";
        } catch (const std::bad_alloc&) {
            *reason = "not enough memory";
        }
    }
    ::close(fd);
    if (!ok) bytes->clear();
    return ok;
}

std::string WhyNotOpened(const char* path) {
    struct stat st {};
    if (::stat(path, &st) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return "file not found";
        return "cannot be read: " + std::string(std::strerror(error));
    }
    if (S_ISDIR(st.st_mode)) return "a folder, not a file";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (::access(path, R_OK) != 0) return "cannot be read: " + std::string(std::strerror(errno));
    return {};
}

bool IsRegularFile(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat x {
    }, y{};
    // Inode numbers are unique only within one device, so both must match.
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

std::string CurrentFolder() {
    std::string folder(4096, '\0');
    while (!::getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE) return ".";
        // ERANGE means the buffer was too small: 4096 becomes 8192, and so on.
        folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    return folder;
}
