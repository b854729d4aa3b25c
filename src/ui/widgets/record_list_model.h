#pragma once
// The lines of a record list (sprites or palettes), read from the store when they are
// drawn. Rows follow the project document: each change of the store reaches the views
// between Qt's begin and end calls, and a project opened or emptied resets the list.

#include <QAbstractListModel>

#include "ui/document/project_document.h"

class RecordListModel : public QAbstractListModel {
public:
    RecordListModel(const ProjectDocument& document, RecordKind kind, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The line as drawn.
    virtual QString line(int row) const = 0;

protected:
    const Velmora_Data& store() const { return document_.store(); }
    // Repaints row's line.
    void lineChanged(int row);

    // What a subclass keeps for some rows beyond the store follows the rows.
    virtual void rowsReset() = 0;
    virtual void rowInserted(int row) = 0;
    virtual void rowRemoved(int row) = 0;
    virtual void rowMoved(int from, int to) = 0;
    // The record's numbers or name changed in the store.
    virtual void rowChanged(int row) = 0;

private:
    const ProjectDocument& document_;
    RecordKind kind_;
};
