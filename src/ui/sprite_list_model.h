#pragma once
// The lines of the sprite list, read from the store when they are drawn: "[group,image]
// name", the name being the file-name part of the sprite's file. A line written from the
// fields shows the numbers as typed, which may lie outside the 16 bits the store keeps;
// those lines are remembered here until the sprite is next shown from the store.

#include <QAbstractListModel>
#include <utility>

#include "ui/row_overrides.h"

class Velmora_Data;

class SpriteListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SpriteListModel(Velmora_Data& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The store's records changed wholesale (a project opened, a new one).
    void reload();
    // Shows no lines until the next reload, whatever the store holds (New empties the
    // lists before it empties the store).
    void clear();
    // The store has one record more at row (appended or inserted), one fewer, one moved.
    void recordInserted(int row);
    void recordRemoved(int row);
    void recordMoved(int from, int to);
    // Row's line now shows these numbers (as typed) with the store's name.
    void recordChanged(int row, int32_t typedGroup, int32_t typedImage);

    // The line as drawn, for tests.
    QString line(int row) const;

private:
    Velmora_Data& store_;
    bool cleared_ = false;
    // Rows whose numbers as typed differ from the stored ones.
    RowOverrides<std::pair<int32_t, int32_t>> typed_;
};
