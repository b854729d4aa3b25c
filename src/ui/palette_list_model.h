#pragma once
// The lines of the palette list, read from the store when they are drawn. A project just
// opened shows "[group,number] name"; a line the tab wrote shows "[group, number] name",
// with the numbers as typed when it was added, as stored when it was committed.

#include <QAbstractListModel>

#include "ui/row_overrides.h"

class Velmora_Data;

class PaletteListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PaletteListModel(Velmora_Data& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void reload();
    // Shows no lines until the next reload.
    void clear();
    // The store has one record more at its end, added from these typed numbers.
    void recordAdded(int32_t typedGroup, int32_t typedNumber);
    void recordRemoved(int row);
    // Row was committed: its line now shows the stored numbers, in the tab's form.
    void recordCommitted(int row);

    QString line(int row) const;

private:
    struct Written {
        bool typed = false;  // the numbers below, not the stored ones
        int32_t group = 0, number = 0;
    };
    Velmora_Data& store_;
    RowOverrides<Written> written_;
    bool cleared_ = false;
};
