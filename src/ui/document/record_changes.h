#pragma once
// What the history keeps: one change of one record (inserted, removed, moved, replaced),
// able to make itself again and to take itself back, and the step that holds the changes
// of one user action.

#include <QString>
#include <QUndoCommand>
#include <memory>
#include <string>
#include <vector>

#include "ui/document/project_document.h"

class RecordChange {
public:
    explicit RecordChange(ProjectDocument& document) : document_(document) {}
    virtual ~RecordChange() = default;
    RecordChange(const RecordChange&) = delete;
    RecordChange& operator=(const RecordChange&) = delete;

    // Makes the change; false when the store refused it (nothing changed then).
    virtual bool apply() = 0;
    // Takes it back: the store as it was before apply.
    virtual void revert() = 0;
    // Becomes this change followed by later, a change of the same kind made right after it;
    // false (nothing changed) when the two cannot be one.
    virtual bool absorb(const RecordChange& /*later*/) { return false; }
    // Applying it changes nothing.
    virtual bool changesNothing() const { return false; }

protected:
    template <typename Record>
    bool insert(int row, const std::vector<Record>& records,
                const std::vector<std::string>& names) {
        return document_.insertRecords(row, records.data(), names.data(),
                                       static_cast<int>(records.size()));
    }
    template <typename Record>
    bool insert(int row, const Record& record, const std::string& name) {
        return document_.insertRecords(row, &record, &name, 1);
    }
    template <typename Record>
    bool remove(int row, int count = 1) {
        return document_.removeRecords<Record>(row, count);
    }
    template <typename Record>
    bool move(int from, int to) {
        return document_.moveRecord<Record>(from, to);
    }
    template <typename Record>
    void set(int row, const Record& fields, const std::string& name) {
        document_.setRecord(row, fields, name);
    }
    const Velmora_Data& store() const { return document_.store(); }

    ProjectDocument& document_;
};

// Records with their names put in at row, one after another.
template <typename Record>
class InsertRecords : public RecordChange {
public:
    InsertRecords(ProjectDocument& document, int row, std::vector<Record> records,
                  std::vector<std::string> names)
        : RecordChange(document),
          row_(row),
          records_(std::move(records)),
          names_(std::move(names)) {}
    bool apply() override { return insert(row_, records_, names_); }
    void revert() override { remove<Record>(row_, static_cast<int>(records_.size())); }

private:
    int row_;
    std::vector<Record> records_;
    std::vector<std::string> names_;
};

// The record at row taken out; taking it back puts it in at its place with its name and
// every byte it had.
template <typename Record>
class RemoveRecord : public RecordChange {
public:
    RemoveRecord(ProjectDocument& document, int row);
    bool apply() override { return remove<Record>(row_); }
    void revert() override { insert(row_, record_, name_); }

private:
    int row_;
    Record record_;
    std::string name_;
};

template <typename Record>
class MoveRecord : public RecordChange {
public:
    MoveRecord(ProjectDocument& document, int from, int to)
        : RecordChange(document), from_(from), to_(to) {}
    bool apply() override { return move<Record>(from_, to_); }
    void revert() override { move<Record>(to_, from_); }

private:
    int from_, to_;
};

// The editable fields and the name of the record at row, before and after.
template <typename Record>
class ReplaceRecord : public RecordChange {
public:
    ReplaceRecord(ProjectDocument& document, int row, const Record& after, std::string afterName);
    bool apply() override {
        set(row_, after_, afterName_);
        return true;
    }
    void revert() override { set(row_, before_, beforeName_); }
    bool absorb(const RecordChange& later) override;
    bool changesNothing() const override;

private:
    int row_;
    Record before_, after_;
    std::string beforeName_, afterName_;
};

// One step of the history: the changes of one user action, made already when the step is
// pushed, and the record of kind the window showed before and after it.
class HistoryStep : public QUndoCommand {
public:
    HistoryStep(const QString& text, RecordKind kind, int rowBefore)
        : QUndoCommand(text), kind_(kind), rowBefore_(rowBefore), rowAfter_(rowBefore) {}

    void add(std::unique_ptr<RecordChange> change) { changes_.push_back(std::move(change)); }
    bool empty() const { return changes_.empty(); }
    void setRowAfter(int row) { rowAfter_ = row; }
    // Steps with the same key (0 or more) that follow each other in the history become one,
    // as long as each holds one change of one record; -1: never.
    void setMergeKey(int key) { mergeKey_ = key; }
    int id() const override { return mergeKey_ < 0 ? -1 : 1; }
    bool mergeWith(const QUndoCommand* other) override;
    RecordKind kind() const { return kind_; }
    int rowBefore() const { return rowBefore_; }
    int rowAfter() const { return rowAfter_; }

    void redo() override;
    void undo() override;

private:
    RecordKind kind_;
    int rowBefore_, rowAfter_;
    int mergeKey_ = -1;
    std::vector<std::unique_ptr<RecordChange>> changes_;
    // The changes were made before the step reached the history: its first redo, which
    // the history runs as it takes the step in, has nothing to do.
    bool madeAlready_ = true;
};
