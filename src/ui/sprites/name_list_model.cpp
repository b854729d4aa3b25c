/*
 * Decodes a name only when a view asks for it; replacing the names resets the model, so views lose
 * their current item.
 */
#include "ui/sprites/name_list_model.h"

#include "ui/widgets/text_codec.h"

QVariant NameListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() ||
        index.row() >= static_cast<int>(names_.size()))
        return QVariant();
    return FromBytes(names_[static_cast<std::size_t>(index.row())]);
}

void NameListModel::setNames(std::vector<std::string> names) {
    beginResetModel();
    names_ = std::move(names);
    endResetModel();
}
