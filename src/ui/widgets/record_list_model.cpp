#include "ui/widgets/record_list_model.h"

RecordListModel::RecordListModel(const ProjectDocument& document, RecordKind kind, QObject* parent)
    : QAbstractListModel(parent), document_(document), kind_(kind) {
    const ProjectDocument* d = &document;
    connect(d, &ProjectDocument::recordAboutToBeInserted, this, [this](RecordKind k, int row) {
        if (k == kind_) beginInsertRows(QModelIndex(), row, row);
    });
    connect(d, &ProjectDocument::recordInserted, this, [this](RecordKind k, int row) {
        if (k != kind_) return;
        rowInserted(row);
        endInsertRows();
    });
    connect(d, &ProjectDocument::recordAboutToBeRemoved, this, [this](RecordKind k, int row) {
        if (k == kind_) beginRemoveRows(QModelIndex(), row, row);
    });
    connect(d, &ProjectDocument::recordRemoved, this, [this](RecordKind k, int row) {
        if (k != kind_) return;
        rowRemoved(row);
        endRemoveRows();
    });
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
