/*
 * Presents the document's records of one kind as list lines and searches them. The document's
 * signals are turned into Qt's begin and end calls, with a subclass hook run between them, so that
 * a subclass's own row data fits the store before views read again. Lines are not cached: data
 * goes through line and lineBytes to the subclass's lineParts on each request. findLine uses the
 * same lineBytes, so a search sees the bytes that are drawn, decoded only where the match needs
 * it.
 */
#include "ui/widgets/record_list_model.h"

#include <charconv>

#include "model/velmora_data.h"
#include "platform/path_split.h"
#include "ui/widgets/line_match.h"
#include "ui/widgets/text_codec.h"

RecordListModel::RecordListModel(const ProjectDocument& document, RecordKind kind, QObject* parent)
    : QAbstractListModel(parent), document_(document), kind_(kind) {
    const ProjectDocument* d = &document;
    connect(d, &ProjectDocument::recordsAboutToBeInserted, this,
            [this](RecordKind k, int first, int last) {
                if (k == kind_) beginInsertRows(QModelIndex(), first, last);
            });
    connect(d, &ProjectDocument::recordsInserted, this, [this](RecordKind k, int first, int last) {
        if (k != kind_) return;
        // The hook runs before endInsertRows because views may ask for the new rows during that
        // call. The removal, move and reset handlers keep the same order. Both ends are inclusive:
        // rows 4 to 6 are a count of 3.
        insertedRows(first, last - first + 1);
        endInsertRows();
    });
    connect(d, &ProjectDocument::recordsAboutToBeRemoved, this,
            [this](RecordKind k, int first, int last) {
                if (k == kind_) beginRemoveRows(QModelIndex(), first, last);
            });
    connect(d, &ProjectDocument::recordsRemoved, this, [this](RecordKind k, int first, int last) {
        if (k != kind_) return;
        removedRows(first, last - first + 1);
        endRemoveRows();
    });
    // Moving row 2 to 5 passes 6 as the destination; moving row 5 to 2 passes 2.
    connect(
        d, &ProjectDocument::recordAboutToBeMoved, this, [this](RecordKind k, int from, int to) {
            // Qt counts the destination before the move: one further when moving down.
            if (k == kind_)
                beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
        });
    connect(d, &ProjectDocument::recordMoved, this, [this](RecordKind k, int from, int to) {
        if (k != kind_) return;
        rowMoved(from, to);
        endMoveRows();
    });
    connect(d, &ProjectDocument::recordChanged, this, [this](RecordKind k, int row) {
        if (k != kind_) return;
        rowChanged(row);
        lineChanged(row);
    });
    connect(d, &ProjectDocument::projectAboutToBeReplaced, this, [this] { beginResetModel(); });
    connect(d, &ProjectDocument::projectReplaced, this, [this] {
        rowsReset();
        endResetModel();
    });
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: no row has children, which Qt asks about by passing a valid parent.
    if (parent.isValid()) return 0;
    return kind_ == RecordKind::Sprite ? store().GetSpriteCount() : store().GetPaletteCount();
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return QVariant();
    return line(index.row());
}

void RecordListModel::lineChanged(int row) {
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at, {Qt::DisplayRole});
}

void RecordListModel::storedName(int row, std::string* name) const {
    const int kind = kind_ == RecordKind::Sprite ? 0 : 1;
    const int length = store().GetNameLength(row, kind);
    // One byte more than the name, as GetName is given length + 1 bytes to fill. The last resize
    // drops that byte again: a length of 5 gives a buffer of 6 and a name of 5. A negative length
    // skips GetName, and that or a failed read leaves the name empty.
    name->resize(static_cast<std::size_t>(std::max(length, 0)) + 1);
    if (length < 0 || store().GetName(row, kind, name->data(), length + 1) != 1) name->clear();
    name->resize(std::min(name->size(), static_cast<std::size_t>(std::max(length, 0))));
}

bool RecordListModel::lineBytes(int row, LineParts* parts, std::string* out) const {
    out->clear();
    if (!lineParts(row, parts)) return false;
    // Room enough for the longest int32_t, "-2147483648" with 11 characters; to_chars writes no
    // terminator, so the length comes from its end pointer.
    char digits[16];
    auto number = [&](int32_t value) {
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out->append(digits, static_cast<std::size_t>(end - digits));
    };
    out->push_back('[');
    number(parts->group);
    out->append(parts->spaced ? ", " : ",");
    number(parts->number);
    out->append("] ");
    // Without a separator the whole name is shown. Group 3, number 7 and the name "art/walk.pcx",
    // split at index 3, give "[3,7] walk.pcx", or "[3, 7] walk.pcx" when spaced.
    const std::size_t separator = LastSeparator(parts->name);
    out->append(separator == std::string::npos
                    ? std::string_view(parts->name)
                    : std::string_view(parts->name).substr(separator + 1));
    return true;
}

QString RecordListModel::line(int row) const {
    LineParts parts;
    std::string bytes;
    if (!lineBytes(row, &parts, &bytes)) return QString();
    return FromBytes(bytes);
}

int RecordListModel::findLine(const LineMatch& match, int from, bool forward) const {
    const int count = rowCount();
    if (count == 0 || match.empty()) return -1;
    // Placed so that the first step lands on the right end: forwards from count - 1 wraps to row
    // 0, backwards from 0 wraps to count - 1.
    if (from < 0 || from >= count) from = forward ? count - 1 : 0;
    LineParts parts;
    std::string bytes;
    for (int k = 1; k <= count; ++k) {
        // With 5 rows and from 1, forwards visits 2, 3, 4, 0, 1 and backwards 0, 4, 3, 2, 1.
        // Adding count keeps the backward remainder from going negative.
        const int row = forward ? (from + k) % count : (from - k % count + count) % count;
        if (lineBytes(row, &parts, &bytes) && match.matches(bytes, parts.group, parts.number))
            return row;
    }
    return -1;
}
