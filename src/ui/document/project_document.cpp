#include "ui/document/project_document.h"

#include <cstring>
#include <new>
#include <utility>

#include "ui/document/record_changes.h"
#include "ui/document/record_traits.h"

namespace {

const char* const kAddSprite = "Add Sprite";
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
    project.reset();
    filePath_ = path;
    clearHistory();
    emit projectReplaced(Replacement::Opened);
}

void ProjectDocument::emptyProject() {
    emit projectAboutToBeReplaced();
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
    return 1;
}

void ProjectDocument::setOptions(const ProjectHeader& image) { store_.CopyOptions(&image); }

std::string ProjectDocument::recordName(RecordKind kind, int row) const {
    return WholeName(store_, kind == RecordKind::Sprite ? 0 : 1, row);
}

// --- Store changes between their signals.

template <typename Record>
bool ProjectDocument::insertRecord(int row, const Record& record, const std::string& name) {
    using Traits = RecordTraits<Record>;
    const int count = Traits::Count(store_);
    if (row < 0 || row > count) return false;
    // Whatever can fail happens before the lists hear of a new row.
    if (!Traits::Reserve(store_, name.size())) return false;
    emit recordAboutToBeInserted(Traits::kKind, row);
    Record copy = record;
    Traits::Add(store_, &copy, name.c_str());
    if (row < count) Traits::Move(store_, count, row);
    emit recordInserted(Traits::kKind, row);
    return true;
}

template <typename Record>
bool ProjectDocument::removeRecord(int row) {
    using Traits = RecordTraits<Record>;
    // A record whose name is whole can always be removed.
    if (store_.GetNameLength(row, Traits::kNameKind) < 0) return false;
    emit recordAboutToBeRemoved(Traits::kKind, row);
    Traits::Delete(store_, row);
    emit recordRemoved(Traits::kKind, row);
    return true;
}

template <typename Record>
bool ProjectDocument::moveRecord(int from, int to) {
    using Traits = RecordTraits<Record>;
    const int count = Traits::Count(store_);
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
    emit recordChanged(Traits::kKind, row);
}

// The changes call these from their own file.
template bool ProjectDocument::insertRecord(int, const SpriteRecord&, const std::string&);
template bool ProjectDocument::insertRecord(int, const PaletteRecord&, const std::string&);
template bool ProjectDocument::removeRecord<SpriteRecord>(int);
template bool ProjectDocument::removeRecord<PaletteRecord>(int);
template bool ProjectDocument::moveRecord<SpriteRecord>(int, int);
template bool ProjectDocument::moveRecord<PaletteRecord>(int, int);
template void ProjectDocument::setRecord(int, const SpriteRecord&, const std::string&);
template void ProjectDocument::setRecord(int, const PaletteRecord&, const std::string&);

// --- Record operations: a change made, then kept in the history.

template <typename Record>
bool ProjectDocument::addRecord(const Record& record, const std::string& name,
                                const QString& text) {
    const int row = RecordTraits<Record>::Count(store_);
    auto change = std::make_unique<InsertRecord<Record>>(*this, row, record, name);
    if (!change->apply()) return false;
    recordChange(std::move(change), text, RecordTraits<Record>::kKind, row, row);
    return true;
}

template <typename Record>
bool ProjectDocument::deleteRecord(int row, const QString& text) {
    auto change = std::make_unique<RemoveRecord<Record>>(*this, row);
    if (!change->apply()) return false;
    recordChange(std::move(change), text, RecordTraits<Record>::kKind, row, row);
    return true;
}

template <typename Record>
bool ProjectDocument::replaceRecord(int row, const Record& fields, const std::string& name,
                                    const QString& text) {
    using Traits = RecordTraits<Record>;
    Record stored;
    if (Traits::Get(store_, row, &stored) != 1) return false;
    // A commit that changes no byte is no step.
    if (Traits::SameFields(stored, fields) && WholeName(store_, Traits::kNameKind, row) == name)
        return false;
    auto change = std::make_unique<ReplaceRecord<Record>>(*this, row, fields, name);
    change->apply();
    recordChange(std::move(change), text, Traits::kKind, row, row);
    return true;
}

bool ProjectDocument::addSprite(const SpriteRecord& record, const std::string& name) {
    return addRecord(record, name, tr(kAddSprite));
}

bool ProjectDocument::duplicateSprite(int row) {
    SpriteRecord copy;
    if (store_.GetSprite(row, &copy) != 1) return false;
    auto change = std::make_unique<InsertRecord<SpriteRecord>>(*this, row + 1, copy,
                                                               recordName(RecordKind::Sprite, row));
    if (!change->apply()) return false;
    recordChange(std::move(change), tr(kDuplicateSprite), RecordKind::Sprite, row, row + 1);
    return true;
}

bool ProjectDocument::deleteSprite(int row) {
    return deleteRecord<SpriteRecord>(row, tr(kDeleteSprite));
}

bool ProjectDocument::moveSprite(int from, int to) {
    auto change = std::make_unique<MoveRecord<SpriteRecord>>(*this, from, to);
    if (!change->apply()) return false;
    recordChange(std::move(change), tr(to < from ? kMoveSpriteUp : kMoveSpriteDown),
                 RecordKind::Sprite, from, to);
    return true;
}

bool ProjectDocument::replaceSprite(int row, const SpriteRecord& fields, const std::string& name,
                                    const QString& text) {
    return replaceRecord(row, fields, name, text.isEmpty() ? tr(kEditSprite) : text);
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
    if (openDepth_++ == 0) openStep_ = std::make_unique<HistoryStep>(text, kind, shownRow);
}

void ProjectDocument::endStep(int shownRow) {
    if (--openDepth_ > 0) return;
    std::unique_ptr<HistoryStep> step = std::move(openStep_);
    if (step->empty()) return;
    step->setRowAfter(shownRow);
    history_.push(step.release());
}

void ProjectDocument::recordChange(std::unique_ptr<RecordChange> change, const QString& text,
                                   RecordKind kind, int rowBefore, int rowAfter) {
    if (openDepth_ > 0) {
        openStep_->add(std::move(change));
        return;
    }
    auto step = std::make_unique<HistoryStep>(text, kind, rowBefore);
    step->add(std::move(change));
    step->setRowAfter(rowAfter);
    history_.push(step.release());
}

void ProjectDocument::clearHistory() { history_.clear(); }

void ProjectDocument::undo() {
    if (openDepth_ > 0 || !history_.canUndo()) return;
    const auto* step = static_cast<const HistoryStep*>(history_.command(history_.index() - 1));
    const RecordKind kind = step->kind();
    const int row = step->rowBefore();
    history_.undo();
    emit stepApplied(kind, row);
}

void ProjectDocument::redo() {
    if (openDepth_ > 0 || !history_.canRedo()) return;
    const auto* step = static_cast<const HistoryStep*>(history_.command(history_.index()));
    const RecordKind kind = step->kind();
    const int row = step->rowAfter();
    history_.redo();
    emit stepApplied(kind, row);
}

ProjectDocument::Step::Step(ProjectDocument& document, const QString& text, RecordKind kind,
                            std::function<int()> shownRow)
    : document_(document), shownRow_(std::move(shownRow)) {
    document_.beginStep(text, kind, shownRow_());
}

ProjectDocument::Step::~Step() { document_.endStep(shownRow_()); }
