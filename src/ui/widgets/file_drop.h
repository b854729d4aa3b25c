#pragma once
// Files dropped from a file manager onto a part of a window. A drag is taken when every item
// is a local file and the part's test says yes, or else the test of the nearest part
// further out that takes drops (a project file dropped on a list opens as one dropped on
// the window); when none says yes, the drop cursor refuses it.

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class QMimeData;
class QWidget;

class FileDrop : public QObject {
    Q_OBJECT
public:
    using Paths = std::vector<std::string>;
    // The dragged paths (the system's bytes) may be dropped here.
    using Accepts = std::function<bool(const Paths&)>;
    using Dropped = std::function<void(const Paths&)>;

    // Lets target (the viewport, for a list) take drops; the filter is owned by target.
    static void Install(QWidget* target, Accepts accepts, Dropped dropped);
    // A text field takes dropped text only: files dragged over it are the parts' around it
    // (a project file dropped on a field opens), or refused; never pasted as their names.
    static void KeepFilesOutOf(QWidget* field);

    // The local files the data names, or nothing when any item is no local file.
    static Paths LocalFiles(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FileDrop(QWidget* target, Accepts accepts, Dropped dropped, bool textToTarget = false);
    // The part that takes paths: this one or one further out; null when none does.
    FileDrop* taker(const Paths& paths);

    Accepts accepts_;
    Dropped dropped_;
    bool textToTarget_;  // a drag of text without URLs is the target's own
    // The drag over the target answered last, and the part that takes it (none: refused).
    const QMimeData* answered_ = nullptr;
    QPointer<FileDrop> taker_;
};

// Tests for the usual cases: every path a regular file whose name ends with one of the
// extensions (any case), or exactly one path that is a folder.
bool AllFilesWithExtensions(const FileDrop::Paths& paths,
                            std::initializer_list<const char*> extensions);
bool OneFolder(const FileDrop::Paths& paths);

// The paths in the order the PNG list shows names: by file name without regard to letter
// case, then by its bytes, then by the whole path.
FileDrop::Paths InNameOrder(FileDrop::Paths paths);
