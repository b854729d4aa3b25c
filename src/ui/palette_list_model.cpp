/*
 * Supplies the palette list's text by reading the store anew for each line, so no line text is
 * kept. Beside the store it keeps one note per row the tab wrote, which picks the line's form and
 * the source of its numbers. The record... methods expect the store to have changed already; they
 * bring the notes in line and then tell the view.
 */
#include "ui/palette_list_model.h"

#include <cstring>

#include "model/velmora_data.h"
#include "platform/path_split.h"
#include "ui/text_codec.h"

PaletteListModel::PaletteListModel(Velmora_Data& store, QObject* parent)
    : QAbstractListModel(parent), store_(store) {}

int PaletteListModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so a valid parent has no rows.
    return parent.isValid() || cleared_ ? 0 : store_.GetPaletteCount();
}

QString PaletteListModel::line(int row) const {
    PaletteRecord record;
    if (store_.GetPalette(row, &record) != 1) return QString();
    char name[256];
    std::memset(name, 0, sizeof name);
    store_.GetName(row, 1, name, sizeof name);
    const QString file = FromBytes(FileNamePart(name));
    const Written* written = written_.find(row);
    if (!written)
        return QStringLiteral("[%1,%2] %3").arg(record.group).arg(record.number).arg(file);
    // A note with typed false keeps the tab's form but takes the stored numbers.
    const int32_t group = written->typed ? written->group : record.group;
    const int32_t number = written->typed ? written->number : record.number;
    return QStringLiteral("[%1, %2] %3").arg(group).arg(number).arg(file);
}

QVariant PaletteListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return QVariant();
    return line(index.row());
}

void PaletteListModel::reload() {
    beginResetModel();
    written_.clear();
    cleared_ = false;
    endResetModel();
}

void PaletteListModel::clear() {
    beginResetModel();
    written_.clear();
    cleared_ = true;
    endResetModel();
}

void PaletteListModel::recordAdded(int32_t typedGroup, int32_t typedNumber) {
    // The new record is already counted: with 5 records it is row 4.
    const int row = store_.GetPaletteCount() - 1;
    written_.set(row, {true, typedGroup, typedNumber});
    beginInsertRows(QModelIndex(), row, row);
    endInsertRows();
}

void PaletteListModel::recordRemoved(int row) {
    written_.removed(row);
    beginRemoveRows(QModelIndex(), row, row);
    endRemoveRows();
}

void PaletteListModel::recordCommitted(int row) {
    written_.set(row, {false, 0, 0});
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at, {Qt::DisplayRole});
}
