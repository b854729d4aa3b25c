/*
 * Composes each line from the store when a view asks for it, laying the numbers as typed over the
 * stored ones. Those typed numbers are kept by row, so each insertion, removal or move has to
 * shift them as the store's rows shift, or they would show on another sprite's line.
 */
#include "ui/sprite_list_model.h"

#include <cstring>

#include "model/velmora_data.h"
#include "platform/path_split.h"
#include "ui/text_codec.h"

SpriteListModel::SpriteListModel(Velmora_Data& store, QObject* parent)
    : QAbstractListModel(parent), store_(store) {}

int SpriteListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || cleared_ ? 0 : store_.GetSpriteCount();
}

QString SpriteListModel::line(int row) const {
    SpriteRecord record;
    if (store_.GetSprite(row, &record) != 1) return QString();
    int32_t group = record.group, image = record.image;
    if (const auto* typed = typed_.find(row)) {
        group = typed->first;
        image = typed->second;
    }
    char name[256];
    // Zeroed first, so that the name is still a terminated string if the store writes nothing into
    // it.
    std::memset(name, 0, sizeof name);
    store_.GetName(row, 0, name, sizeof name);
    return QStringLiteral("[%1,%2] %3").arg(group).arg(image).arg(FromBytes(FileNamePart(name)));
}

QVariant SpriteListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return QVariant();
    return line(index.row());
}

void SpriteListModel::reload() {
    beginResetModel();
    typed_.clear();
    cleared_ = false;
    endResetModel();
}

void SpriteListModel::clear() {
    beginResetModel();
    typed_.clear();
    cleared_ = true;
    endResetModel();
}

void SpriteListModel::recordInserted(int row) {
    // The store already holds the record: rows from here on move one down.
    typed_.inserted(row);
    beginInsertRows(QModelIndex(), row, row);
    endInsertRows();
}

void SpriteListModel::recordRemoved(int row) {
    typed_.removed(row);
    beginRemoveRows(QModelIndex(), row, row);
    endRemoveRows();
}

void SpriteListModel::recordMoved(int from, int to) {
    // Qt refuses a move onto the same place, so equal rows must not get to beginMoveRows.
    // Otherwise, moving row 2 to 5 passes 6 as the destination, and moving 5 to 2 passes 2.
    if (from == to) return;
    typed_.moved(from, to);
    // Qt counts the destination before the move: one further when moving down.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    endMoveRows();
}

void SpriteListModel::recordChanged(int row, int32_t typedGroup, int32_t typedImage) {
    SpriteRecord record;
    if (store_.GetSprite(row, &record) != 1) return;
    // Numbers the store holds unchanged need no override, and an earlier one for this row is
    // removed; otherwise the line would go on showing the old typed numbers.
    if (record.group == typedGroup && record.image == typedImage)
        typed_.erase(row);
    else
        typed_.set(row, {typedGroup, typedImage});
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at, {Qt::DisplayRole});
}
