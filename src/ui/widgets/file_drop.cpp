#include "ui/widgets/file_drop.h"

#include <sys/stat.h>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/ascii_case.h"
#include "platform/file_read.h"
#include "platform/folder_listing.h"

namespace {

bool EndsWithNoCase(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           EqualIgnoringAsciiCase(std::string_view(text).substr(text.size() - end.size()), end);
}

}  // namespace

FileDrop::FileDrop(QWidget* target, Accepts accepts, Dropped dropped, bool textToTarget)
    : QObject(target),
      accepts_(std::move(accepts)),
      dropped_(std::move(dropped)),
      textToTarget_(textToTarget) {}

void FileDrop::Install(QWidget* target, Accepts accepts, Dropped dropped) {
    target->setAcceptDrops(true);
    target->installEventFilter(new FileDrop(target, std::move(accepts), std::move(dropped)));
}

void FileDrop::KeepFilesOutOf(QWidget* field) {
    field->installEventFilter(new FileDrop(
        field, [](const Paths&) { return false; }, [](const Paths&) {}, true));
}

FileDrop::Paths FileDrop::LocalFiles(const QMimeData* data) {
    Paths paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return {};
        // The path's own bytes: a name that is not UTF-8 comes percent-encoded byte by
        // byte, which decoding to text would lose.
        const QByteArray path =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (path.isEmpty() || path.contains('\0')) return {};
        paths.emplace_back(path.constData(), static_cast<std::size_t>(path.size()));
    }
    return paths;
}

FileDrop* FileDrop::taker(const Paths& paths) {
    if (paths.empty()) return nullptr;
    // This part first, then the nearest parts further out that take drops.
    for (QWidget* w = qobject_cast<QWidget*>(parent()); w; w = w->parentWidget()) {
        auto* drop = w->findChild<FileDrop*>(QString(), Qt::FindDirectChildrenOnly);
        if (drop && drop->accepts_(paths)) return drop;
    }
    return nullptr;
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
    // A drag of text alone into a text field is the field's (every drag event is a drop
    // event).
    const QEvent::Type type = event->type();
    if (textToTarget_ &&
        (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) &&
        !static_cast<QDropEvent*>(event)->mimeData()->hasUrls())
        return false;
    switch (type) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // The files of a drag stay what they were while it moves over the part: the
            // answer at its entry holds (each answer looks at every file on the disk).
            if (type == QEvent::DragEnter || drag->mimeData() != answered_) {
                answered_ = drag->mimeData();
                taker_ = taker(LocalFiles(drag->mimeData()));
            }
            if (!taker_) {
                drag->ignore();
                return true;
            }
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::DragLeave:
            answered_ = nullptr;
            return QObject::eventFilter(watched, event);
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const Paths paths = LocalFiles(drop->mimeData());
            FileDrop* to = drop->mimeData() == answered_ ? taker_.data() : taker(paths);
            answered_ = nullptr;
            if (!to) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // After the drop has been answered: what it starts may ask questions, and the
            // program the files came from waits for the answer meanwhile.
            QMetaObject::invokeMethod(
                to, [to, paths] { to->dropped_(paths); }, Qt::QueuedConnection);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

bool AllFilesWithExtensions(const FileDrop::Paths& paths,
                            std::initializer_list<const char*> extensions) {
    if (paths.empty()) return false;
    for (const std::string& path : paths) {
        bool named = false;
        for (const char* extension : extensions) named = named || EndsWithNoCase(path, extension);
        if (!named || !IsRegularFile(path.c_str())) return false;
    }
    return true;
}

bool OneFolder(const FileDrop::Paths& paths) {
    struct stat st {};
    return paths.size() == 1 && ::stat(paths[0].c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FileDrop::Paths InNameOrder(FileDrop::Paths paths) {
    SortAsListed(&paths);
    return paths;
}
