#pragma once
// The lines of a record list (sprites or palettes), read from the store when they are
// drawn. Rows follow the project document: each change of the store reaches the views
// between Qt's begin and end calls, and a project opened or emptied resets the list.

#include <QAbstractListModel>
#include <cstdint>
#include <string>

#include "ui/document/project_document.h"

class LineMatch;

class RecordListModel : public QAbstractListModel {
public:
    RecordListModel(const ProjectDocument& document, RecordKind kind, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // What a line shows: "[group,number] name", with a blank after the comma when spaced;
    // name is the record's whole name (the line shows its file-name part).
    struct LineParts {
        int32_t group = 0, number = 0;
        bool spaced = false;
        std::string name;
    };

    // The line as drawn.
    QString line(int row) const;
    // The line as the system's bytes into *out; parts is room to work in (both keep their
    // capacity from call to call). false when there is no such row.
    bool lineBytes(int row, LineParts* parts, std::string* out) const;
    // The next row after `from` (or before it, backwards) whose line matches, going round
    // the end; `from` itself comes last. -1 when none does; from -1 starts at the first row
    // (or the last).
    int findLine(const LineMatch& match, int from, bool forward) const;

protected:
    const Velmora_Data& store() const { return document_.store(); }
    // Row's numbers, form and name; false when there is no such row.
    virtual bool lineParts(int row, LineParts* parts) const = 0;
    // The record's stored name into *name.
    void storedName(int row, std::string* name) const;
    // Repaints row's line.
    void lineChanged(int row);

    // What a subclass keeps for some rows beyond the store follows the rows.
    virtual void rowsReset() = 0;
    virtual void insertedRows(int first, int count) = 0;
    virtual void removedRows(int first, int count) = 0;
    virtual void rowMoved(int from, int to) = 0;
    // The record's numbers or name changed in the store.
    virtual void rowChanged(int row) = 0;

private:
    const ProjectDocument& document_;
    RecordKind kind_;
};
