/*
 * Applies edits to the project's store and keeps them undoable. A record operation builds a change
 * object and applies it; once that succeeds, recordChange() pushes it as a history step or adds it
 * to the step that a living Step holds open. The changes reach the store through the insert,
 * remove, move and set templates, which also emit the signals the views follow. Opening or
 * emptying the project goes past all this and clears the history, whose steps count on the rows of
 * the previous contents.
 */
#include "ui/document/project_document.h"

#include <cstring>
#include <new>
#include <utility>

#include "ui/document/record_changes.h"
#include "ui/document/record_traits.h"

namespace {

// Source texts only: tr() runs when a step is made, so the language in force then names it.
const char* const kAddSprite = "Add Sprite";
const char* const kAddSprites = "Add Sprites";
const char* const kDuplicateSprite = "Duplicate Sprite";
const char* const kDeleteSprite = "Delete Sprite";
const char* const kMoveSpriteUp = "Move Sprite Up";
const char* const kMoveSpriteDown = "Move Sprite Down";
const char* const kEditSprite = "Edit Sprite";
const char* const kAddPalette = "Add Palette";
const char* const kDeletePalette = "Delete Palette";
const char* const kEditPalette = "Edit Palette";

}  // namespace

ProjectDocument::ProjectDocument(QObject* parent) : QObject(parent) {}

ProjectDocument::~ProjectDocument() = default;

// --- The whole project.

std::unique_ptr<Velmora_Data> ProjectDocument::readProjectFile(const std::string& path,
                                                               int* result) {
    auto project = std::make_unique<Velmora_Data>();
    *result = project->ReadProject(path.c_str());
    if (*result != 1 && *result != 2) project.reset();
    return project;
}

void ProjectDocument::adoptProject(std::unique_ptr<Velmora_Data> project, const std::string& path) {
    emit projectAboutToBeReplaced();
    store_.Swap(*project);
    // The passed object is freed and the history cleared before projectReplaced, so a listener
    // never meets steps made for the previous contents.
    project.reset();
    filePath_ = path;
    clearHistory();
    emit projectReplaced(Replacement::Opened);
}

void ProjectDocument::emptyProject() {
    emit projectAboutToBeReplaced();
    // Path and history go before Reset(), so they are cleared even when it throws.
    filePath_.clear();
    clearHistory();
    try {
        store_.Reset();
    } catch (const std::bad_alloc&) {
        // The store is empty and whole all the same: the lists follow it, then the error
        // goes on to the window.
        emit projectReplaced(Replacement::Emptied);
        throw;
    }
    emit projectReplaced(Replacement::Emptied);
}

int ProjectDocument::writeProject(const std::string& path, std::string* reason) {
    if (store_.WriteProject(path.c_str(), reason) != 1) return 0;
    filePath_ = path;
    emit saved(path);
    return 1;
}

void ProjectDocument::setOptions(const ProjectHeader& image) { store_.CopyOptions(&image); }

std::string ProjectDocument::recordName(RecordKind kind, int row) const {
    return WholeName(store_, kind == RecordKind::Sprite ? 0 : 1, row);
}

// --- Store changes between their signals.

template <typename Record>
bool ProjectDocument::insertRecords(int row, const Record* records, const std::string* names,
                                    int count) {
    using Traits = RecordTraits<Record>;
    const int before = Traits::Count(store_);
    if (row < 0 || row > before || count < 1) return false;
    // Whatever can fail happens before the lists hear of new rows.
    std::vector<std::size_t> lengths(static_cast<std::size_t>(count));
    // One length per record, in bytes without the ending zero, lets a single Reserve() settle the
    // whole batch; nothing after it is checked.
    for (std::size_t k = 0; k < lengths.size(); ++k) lengths[k] = names[k].size();
    if (!Traits::Reserve(store_, lengths.data(), lengths.size())) return false;
    emit recordsAboutToBeInserted(Traits::kKind, row, row + count - 1);
    for (int k = 0; k < count; ++k) {
        Record copy = records[k];
        Traits::Add(store_, &copy, names[k].c_str());
        // Add() appends, so record k first stands at before + k and is then moved into place. With
        // 5 rows and 2 records going in at row 1, the first goes from 5 to 1 and the second from 6
        // to 2; the old row 1 ends at 3. Inserting at the end needs no move.
        if (row < before) Traits::Move(store_, before + k, row + k);
    }
    emit recordsInserted(Traits::kKind, row, row + count - 1);
    return true;
}

template <typename Record>
bool ProjectDocument::removeRecords(int row, int count) {
    using Traits = RecordTraits<Record>;
    if (count < 1) return false;
    // A record whose name is whole can always be removed.
    for (int k = row; k < row + count; ++k)
        if (store_.GetNameLength(k, Traits::kNameKind) < 0) return false;
    // Every row has passed the check by now, so a refusal emits no signal and removes nothing.
    emit recordsAboutToBeRemoved(Traits::kKind, row, row + count - 1);
    Traits::Delete(store_, row, count);
    emit recordsRemoved(Traits::kKind, row, row + count - 1);
    return true;
}

template <typename Record>
bool ProjectDocument::moveRecord(int from, int to) {
    using Traits = RecordTraits<Record>;
    const int count = Traits::Count(store_);
    // The target must be an existing row, so one past the end is refused; so is a move onto
    // itself, which would change nothing.
    if (from == to || from < 0 || to < 0 || from >= count || to >= count) return false;
    emit recordAboutToBeMoved(Traits::kKind, from, to);
    Traits::Move(store_, from, to);
    emit recordMoved(Traits::kKind, from, to);
    return true;
}

template <typename Record>
void ProjectDocument::setRecord(int row, const Record& fields, const std::string& name) {
    using Traits = RecordTraits<Record>;
    // When the name cannot be stored (no memory) the numbers still are, as a commit does.
    Traits::Set(store_, row, &fields, name.c_str());
    // Rows neither come, go nor shift here, so one signal after the change is enough.
    emit recordChanged(Traits::kKind, row);
}

// The changes call these from their own file.
template bool ProjectDocument::insertRecords(int, const SpriteRecord*, const std::string*, int);
// The template bodies stand in this file, so other files can link only against the types listed
// here. A further record type needs its own line for each of the four.
template bool ProjectDocument::insertRecords(int, const PaletteRecord*, const std::string*, int);
template bool ProjectDocument::removeRecords<SpriteRecord>(int, int);
template bool ProjectDocument::removeRecords<PaletteRecord>(int, int);
template bool ProjectDocument::moveRecord<SpriteRecord>(int, int);
template bool ProjectDocument::moveRecord<PaletteRecord>(int, int);
template void ProjectDocument::setRecord(int, const SpriteRecord&, const std::string&);
template void ProjectDocument::setRecord(int, const PaletteRecord&, const std::string&);

// --- Record operations: a change made, then kept in the history.

template <typename Record>
bool ProjectDocument::addRecord(const Record& record, const std::string& name,
                                const QString& text) {
    // The count before the insertion is the row the new record will get.
    const int row = RecordTraits<Record>::Count(store_);
    auto change = std::make_unique<InsertRecords<Record>>(*this, row, std::vector<Record>{record},
                                                          std::vector<std::string>{name});
    // A refused change is destroyed with its pointer and never reaches the history.
    if (!change->apply()) return false;
    recordChange(std::move(change), text, RecordTraits<Record>::kKind, row, row);
    return true;
}

template <typename Record>
bool ProjectDocument::deleteRecord(int row, const QString& text) {
    auto change = std::make_unique<RemoveRecord<Record>>(*this, row);
    if (!change->apply()) return false;
    // The same row serves both ways: Undo shows the record brought back there, Redo the one that
    // slid up into its place, if there is one.
    recordChange(std::move(change), text, RecordTraits<Record>::kKind, row, row);
    return true;
}

template <typename Record>
bool ProjectDocument::replaceRecord(int row, const Record& fields, const std::string& name,
                                    const QString& text, int mergeKey) {
    using Traits = RecordTraits<Record>;
    Record stored;
    if (Traits::Get(store_, row, &stored) != 1) return false;
    // A commit that changes no byte is no step.
    if (Traits::SameFields(stored, fields) && WholeName(store_, Traits::kNameKind, row) == name)
        return false;
    auto change = std::make_unique<ReplaceRecord<Record>>(*this, row, fields, name);
    change->apply();
    // The key is only passed on here; inside an open step recordChange() ignores it.
    recordChange(std::move(change), text, Traits::kKind, row, row, mergeKey);
    return true;
}

bool ProjectDocument::addSprite(const SpriteRecord& record, const std::string& name) {
    return addRecord(record, name, tr(kAddSprite));
}

bool ProjectDocument::duplicateSprite(int row) {
    SpriteRecord copy;
    if (store_.GetSprite(row, &copy) != 1) return false;
    auto change = std::make_unique<InsertRecords<SpriteRecord>>(
        *this, row + 1, std::vector<SpriteRecord>{copy},
        std::vector<std::string>{recordName(RecordKind::Sprite, row)});
    if (!change->apply()) return false;
    // Undo shows the original and Redo the copy: duplicating row 4 gives 4 and 5.
    recordChange(std::move(change), tr(kDuplicateSprite), RecordKind::Sprite, row, row + 1);
    return true;
}

bool ProjectDocument::addSprites(const std::vector<SpriteRecord>& records,
                                 const std::vector<std::string>& names) {
    // insertRecords() reads one name for each record, so the two lists must be equally long.
    if (records.empty() || records.size() != names.size()) return false;
    const int row = store_.GetSpriteCount();
    // With 10 sprites and 3 new ones, the new rows are 10 to 12 and Redo shows 12.
    const int last = row + static_cast<int>(records.size()) - 1;
    auto change = std::make_unique<InsertRecords<SpriteRecord>>(*this, row, records, names);
    if (!change->apply()) return false;
    recordChange(std::move(change), tr(kAddSprites), RecordKind::Sprite, row, last);
    return true;
}

bool ProjectDocument::deleteSprite(int row) {
    return deleteRecord<SpriteRecord>(row, tr(kDeleteSprite));
}

bool ProjectDocument::moveSprite(int from, int to) {
    auto change = std::make_unique<MoveRecord<SpriteRecord>>(*this, from, to);
    if (!change->apply()) return false;
    // A lower row number is further up the list. The rows follow the moved record, to its old
    // place on Undo and its new one on Redo.
    recordChange(std::move(change), tr(to < from ? kMoveSpriteUp : kMoveSpriteDown),
                 RecordKind::Sprite, from, to);
    return true;
}

bool ProjectDocument::replaceSprite(int row, const SpriteRecord& fields, const std::string& name,
                                    const QString& text, int mergeKey) {
    return replaceRecord(row, fields, name, text.isEmpty() ? tr(kEditSprite) : text, mergeKey);
}

bool ProjectDocument::addPalette(const PaletteRecord& record, const std::string& name) {
    return addRecord(record, name, tr(kAddPalette));
}

bool ProjectDocument::deletePalette(int row) {
    return deleteRecord<PaletteRecord>(row, tr(kDeletePalette));
}

bool ProjectDocument::replacePalette(int row, const PaletteRecord& fields,
                                     const std::string& name) {
    return replaceRecord(row, fields, name, tr(kEditPalette));
}

// --- History.

void ProjectDocument::beginStep(const QString& text, RecordKind kind, int shownRow) {
    // Only the outermost call makes the step, so the text, kind and row of nested ones are
    // dropped.
    if (openDepth_++ == 0) openStep_ = std::make_unique<HistoryStep>(text, kind, shownRow);
}

void ProjectDocument::endStep(int shownRow) {
    // With one step inside another the depth goes 1, 2, 1, 0, and only the last end pushes. Each
    // beginStep() therefore needs exactly one endStep(), which Step's constructor and destructor
    // provide.
    if (--openDepth_ > 0) return;
    std::unique_ptr<HistoryStep> step = std::move(openStep_);
    if (step->empty()) return;
    step->setRowAfter(shownRow);
    history_.push(step.release());
}

void ProjectDocument::recordChange(std::unique_ptr<RecordChange> change, const QString& text,
                                   RecordKind kind, int rowBefore, int rowAfter, int mergeKey) {
    // The change is already applied, so it is only added, in the order made. The open step keeps
    // its own text and rows.
    if (openDepth_ > 0) {
        openStep_->add(std::move(change));
        return;
    }
    auto step = std::make_unique<HistoryStep>(text, kind, rowBefore);
    step->add(std::move(change));
    step->setRowAfter(rowAfter);
    step->setMergeKey(mergeKey);
    // The stack takes ownership, and push() calls the step's redo() at once although the change is
    // already in the store, so that first call must not apply it again.
    history_.push(step.release());
}

void ProjectDocument::clearHistory() { history_.clear(); }

void ProjectDocument::undo() {
    // While a step is open, its changes are in the store but not yet on the stack; undoing an
    // older step beneath them would break the order.
    if (openDepth_ > 0 || !history_.canUndo()) return;
    // index() is the number of steps now done: with 3 done, Undo takes command 2. The cast relies
    // on the stack holding nothing but HistoryStep objects.
    const auto* step = static_cast<const HistoryStep*>(history_.command(history_.index() - 1));
    // Copied before undo(), because QUndoStack may delete a command that has become obsolete
    // during the call.
    const RecordKind kind = step->kind();
    const int row = step->rowBefore();
    history_.undo();
    emit stepApplied(kind, row);
}

void ProjectDocument::redo() {
    if (openDepth_ > 0 || !history_.canRedo()) return;
    // The next step to redo stands at index() itself, and the row shown is the one from after the
    // change.
    const auto* step = static_cast<const HistoryStep*>(history_.command(history_.index()));
    const RecordKind kind = step->kind();
    const int row = step->rowAfter();
    history_.redo();
    emit stepApplied(kind, row);
}

ProjectDocument::Step::Step(ProjectDocument& document, const QString& text, RecordKind kind,
                            std::function<int()> shownRow)
    : document_(document), shownRow_(std::move(shownRow)) {
    // The parameter has been moved from, so the member is called. It must hold a callable, or
    // std::function throws.
    document_.beginStep(text, kind, shownRow_());
}

// The callback runs once more here, so whatever it refers to must outlive the Step. An exception
// leaving this destructor would end the program.
ProjectDocument::Step::~Step() { document_.endStep(shownRow_()); }
