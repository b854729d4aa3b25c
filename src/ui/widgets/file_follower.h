#pragma once
// Following one file (or one folder) on the disk: changed() is emitted shortly after it is
// written, replaced, removed or created again, whichever way another program does it. The
// folder is watched too, since saving by writing a new file and renaming it over the old
// one replaces the file that was being watched; while the folder itself is gone (removed,
// moved away), the nearest folder around it is watched until it is back. Changes that come
// in a burst (a file written in several pieces) give one signal.

#include <sys/types.h>
#include <QObject>
#include <string>
#include <utility>

class QFileSystemWatcher;
class QTimer;

class FileFollower : public QObject {
    Q_OBJECT
public:
    // How long after the last change changed() comes.
    static constexpr int kSettleMilliseconds = 25;

    explicit FileFollower(QObject* parent = nullptr);

    // Follows path, a file (with the folder that holds it) or, with asFolder, a folder;
    // empty: nothing. Following the same path again changes nothing.
    void follow(const std::string& path, bool asFolder = false);
    const std::string& path() const { return path_; }

signals:
    void changed();

private:
    // The watches again: a replaced or removed file is no longer watched by the system.
    void rewatch();

    QFileSystemWatcher* watcher_;
    QTimer* settle_;
    std::string path_;
    bool asFolder_ = false;
    // The device and inode of the followed file when its watch was set; zero while it is gone.
    std::pair<dev_t, ino_t> watchedIdentity_{0, 0};
};
