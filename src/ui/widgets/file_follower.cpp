#include "ui/widgets/file_follower.h"

#include <sys/stat.h>
#include <QFileSystemWatcher>
#include <QTimer>

namespace {

QString Local(const std::string& bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The folder a file name lies in: "." for a name without one, "/" for one at the root. A
// final "/" belongs to the name ("chars/" lies in ".").
std::string FolderOf(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder itself when it exists, else the nearest one around it that does.
std::string NearestFolder(std::string folder) {
    struct stat st {};
    while (!(::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) && folder != "/" &&
           folder != ".")
        folder = FolderOf(folder);
    return folder;
}

}  // namespace

FileFollower::FileFollower(QObject* parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)), settle_(new QTimer(this)) {
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMilliseconds);
    auto touched = [this] {
        rewatch();
        settle_->start();
    };
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, touched);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, touched);
    connect(settle_, &QTimer::timeout, this, [this] {
        rewatch();
        emit changed();
    });
}

void FileFollower::follow(const std::string& path, bool asFolder) {
    if (path == path_ && asFolder == asFolder_) {
        rewatch();
        return;
    }
    path_ = path;
    asFolder_ = asFolder;
    watchedIdentity_ = {0, 0};
    settle_->stop();
    // The watches follow: what the new path needs stays (the folder of a file beside the
    // last one: a watch set on a folder of thousands of files costs the system time that
    // grows with them), the rest goes.
    if (path_.empty()) {
        const QStringList watched = watcher_->files() + watcher_->directories();
        if (!watched.isEmpty()) watcher_->removePaths(watched);
    }
    rewatch();
}

void FileFollower::rewatch() {
    if (path_.empty()) return;
    // The followed file or folder itself while it is there (a file's name only when it is a
    // regular file, a folder's only when it is a folder: no watch on what cannot be it), and
    // the nearest folder that exists around it, which sees it replaced, moved away and back,
    // however much of the path went away meanwhile.
    struct stat st {};
    const bool there =
        ::stat(path_.c_str(), &st) == 0 && (asFolder_ ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
    QStringList wanted;
    if (there) wanted << Local(path_);
    // The folder around a followed folder too: the system tells a folder's own watch
    // nothing when the folder is moved away, but its parent sees the move.
    wanted << Local(NearestFolder(FolderOf(path_)));
    // A name that now leads to another file (a link replaced by the file, a file renamed
    // over it) is watched again: the system's watch stays with the file it was set on.
    const std::pair<dev_t, ino_t> identity =
        there ? std::make_pair(st.st_dev, st.st_ino) : std::make_pair(dev_t{0}, ino_t{0});
    const bool renewed = there && identity != watchedIdentity_;
    watchedIdentity_ = identity;
    QStringList stale;
    for (const QString& p : watcher_->files() + watcher_->directories())
        if (!wanted.contains(p) || (renewed && p == Local(path_))) stale << p;
    if (!stale.isEmpty()) watcher_->removePaths(stale);
    const QStringList watched = watcher_->files() + watcher_->directories();
    QStringList missing;
    for (const QString& p : wanted)
        if (!watched.contains(p)) missing << p;
    if (!missing.isEmpty()) watcher_->addPaths(missing);
}
