#include "ui/widgets/file_follower.h"

#include <QFileSystemWatcher>
#include <QTimer>

namespace {

QString Local(const std::string& bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The folder a file name lies in: "." for a name without one, "/" for one at the root.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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
    settle_->stop();
    const QStringList watched = watcher_->files() + watcher_->directories();
    if (!watched.isEmpty()) watcher_->removePaths(watched);
    rewatch();
}

void FileFollower::rewatch() {
    if (path_.empty()) return;
    QStringList wanted;
    if (asFolder_) {
        wanted << Local(path_);
    } else {
        wanted << Local(path_) << Local(FolderOf(path_));
    }
    const QStringList watched = watcher_->files() + watcher_->directories();
    QStringList missing;
    for (const QString& p : wanted)
        if (!watched.contains(p)) missing << p;
    // Paths that do not exist (yet) are refused; the folder's watch sees them come.
    if (!missing.isEmpty()) watcher_->addPaths(missing);
}
