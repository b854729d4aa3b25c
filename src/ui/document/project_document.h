#pragma once
// The one project being edited: the store, the file it was last opened from or saved to,
// and the history of its changes. Nothing else changes the store. Every change of a record
// is a step of the history that Undo takes back; the list models, the tabs and the preview
// follow the signals below instead of being told by the window.

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/velmora_data.h"

enum class RecordKind { Sprite, Palette };

class HistoryStep;
class RecordChange;

class ProjectDocument : public QObject {
    Q_OBJECT
public:
    // How the whole project was replaced.
    enum class Replacement { Opened, Emptied };

    explicit ProjectDocument(QObject* parent = nullptr);
    ~ProjectDocument() override;

    // Read freely; changed only through the operations below.
    const Velmora_Data& store() const { return store_; }
    // The history, for the Undo and Redo actions' texts and states.
    QUndoStack* history() { return &history_; }

    // The project file last opened or saved in this run; empty at start and after New.
    const std::string& filePath() const { return filePath_; }

    // --- The whole project. None of these is a step; opening and emptying clear the history.

    // Reads a project file into a store of its own, leaving this project alone: the store
    // read, or null. *result receives the reader's result (1 read, 2 read from a newer
    // format, -1 broken or unreadable, -2 newer format that cannot be read).
    static std::unique_ptr<Velmora_Data> readProjectFile(const std::string& path, int* result);
    // Makes a project read by readProjectFile this one, opened from path.
    void adoptProject(std::unique_ptr<Velmora_Data> project, const std::string& path);
    // An empty project (the folder and the reserved header bytes stay) with no file.
    void emptyProject();
    // 1 when every byte reached path, which then becomes the project's file; 0 with the
    // reason, the file and the path as they were.
    int writeProject(const std::string& path, std::string* reason);
    // The project options and the folder from a header image (what the Project tab shows).
    void setOptions(const ProjectHeader& image);

    // --- Records. Each call is a step of its own ("Delete Sprite"), or part of the step
    // that a Step gathers. A call that changes nothing (refused, or the same values) adds
    // nothing to the history and returns false.

    // Appends the record with its name; false when the store refuses it (the list is full
    // or there is no memory).
    bool addSprite(const SpriteRecord& record, const std::string& name);
    // Appends the records, each with its name, in one change: all of them, or none (false)
    // when the store cannot take them all.
    bool addSprites(const std::vector<SpriteRecord>& records,
                    const std::vector<std::string>& names);
    // Inserts a copy of sprite row, name and all, right behind it.
    bool duplicateSprite(int row);
    bool deleteSprite(int row);
    bool moveSprite(int from, int to);
    // Takes the editable fields (numbers and colour range) of fields and the name.
    // mergeKey 0 or more: a step right after one with the same key, of the same sprite,
    // joins it (and both go when together they change nothing).
    bool replaceSprite(int row, const SpriteRecord& fields, const std::string& name,
                       const QString& text = QString(), int mergeKey = -1);
    bool addPalette(const PaletteRecord& record, const std::string& name);
    bool deletePalette(int row);
    bool replacePalette(int row, const PaletteRecord& fields, const std::string& name);

    // The record's whole name, whatever its length; empty when it has none.
    std::string recordName(RecordKind kind, int row) const;

    // --- History.

    // One step back or forward; stepApplied then names the record to show.
    void undo();
    void redo();

    // Gathers every change made while it lives into one step named text (one user action:
    // "Add Sprite" with the commit of the fields before it). shownRow tells which record of
    // kind the window shows: taken when the step begins (shown again after Undo) and when
    // it ends (shown again after Redo). Steps inside a step join the outer one.
    class Step {
    public:
        Step(ProjectDocument& document, const QString& text, RecordKind kind,
             std::function<int()> shownRow);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        ProjectDocument& document_;
        std::function<int()> shownRow_;
    };

signals:
    // Rows first to last (both included) of kind come or go.
    void recordsAboutToBeInserted(RecordKind kind, int first, int last);
    void recordsInserted(RecordKind kind, int first, int last);
    void recordsAboutToBeRemoved(RecordKind kind, int first, int last);
    void recordsRemoved(RecordKind kind, int first, int last);
    void recordAboutToBeMoved(RecordKind kind, int from, int to);
    void recordMoved(RecordKind kind, int from, int to);
    // Numbers or name of the record changed.
    void recordChanged(RecordKind kind, int row);
    void projectAboutToBeReplaced();
    void projectReplaced(ProjectDocument::Replacement how);
    // After Undo or Redo: the record of kind to select and show, -1 for none.
    void stepApplied(RecordKind kind, int row);
    // Every byte of the project reached path, which is the project's file now.
    void saved(const std::string& path);

private:
    friend class RecordChange;

    // The store changes themselves, each between its two signals; used by the changes
    // that the history keeps. insertRecords puts count records with their names in at row,
    // refused (false, nothing changed) when the store cannot take them all; the others are
    // refused when a row is not there.
    template <typename Record>
    bool insertRecords(int row, const Record* records, const std::string* names, int count);
    template <typename Record>
    bool removeRecords(int row, int count);
    template <typename Record>
    bool moveRecord(int from, int to);
    template <typename Record>
    void setRecord(int row, const Record& fields, const std::string& name);

    template <typename Record>
    bool addRecord(const Record& record, const std::string& name, const QString& text);
    template <typename Record>
    bool deleteRecord(int row, const QString& text);
    template <typename Record>
    bool replaceRecord(int row, const Record& fields, const std::string& name, const QString& text,
                       int mergeKey = -1);

    // A step begins (or joins the one open) and ends; a step with no change is dropped.
    void beginStep(const QString& text, RecordKind kind, int shownRow);
    void endStep(int shownRow);
    // A change already made goes into the open step, or into a step of its own.
    void recordChange(std::unique_ptr<RecordChange> change, const QString& text, RecordKind kind,
                      int rowBefore, int rowAfter, int mergeKey = -1);
    void clearHistory();

    Velmora_Data store_;
    std::string filePath_;
    QUndoStack history_;
    std::unique_ptr<HistoryStep> openStep_;
    int openDepth_ = 0;
};
