/*
 * Captures one record's state around an edit so that the history can replay it or take it back.
 * The constructors read the old state from the store, so a change must be built before it is
 * applied. HistoryStep runs its changes forwards on redo and backwards on undo, and takes in a
 * following step when both amount to one edit of the same record.
 */
#include "ui/document/record_changes.h"

#include "ui/document/record_traits.h"

template <typename Record>
RemoveRecord<Record>::RemoveRecord(ProjectDocument& document, int row)
    : RecordChange(document), row_(row) {
    std::memset(&record_, 0, sizeof record_);
    RecordTraits<Record>::Get(store(), row, &record_);
    name_ = WholeName(store(), RecordTraits<Record>::kNameKind, row);
}

template <typename Record>
ReplaceRecord<Record>::ReplaceRecord(ProjectDocument& document, int row, const Record& after,
                                     std::string afterName)
    : RecordChange(document), row_(row), after_(after), afterName_(std::move(afterName)) {
    std::memset(&before_, 0, sizeof before_);
    RecordTraits<Record>::Get(store(), row, &before_);
    beforeName_ = WholeName(store(), RecordTraits<Record>::kNameKind, row);
}

template <typename Record>
bool ReplaceRecord<Record>::absorb(const RecordChange& later) {
    const auto* next = dynamic_cast<const ReplaceRecord<Record>*>(&later);
    if (!next || next->row_ != row_) return false;
    // before_ stays as it is: axisX going 3 to 5, then 5 to 9, becomes one change of 3 to 9.
    after_ = next->after_;
    afterName_ = next->afterName_;
    return true;
}

template <typename Record>
bool ReplaceRecord<Record>::changesNothing() const {
    return RecordTraits<Record>::SameFields(before_, after_) && beforeName_ == afterName_;
}

template class RemoveRecord<SpriteRecord>;
template class RemoveRecord<PaletteRecord>;
template class ReplaceRecord<SpriteRecord>;
template class ReplaceRecord<PaletteRecord>;

void HistoryStep::redo() {
    if (madeAlready_) {
        madeAlready_ = false;
        return;
    }
    for (auto& change : changes_) change->apply();
}

bool HistoryStep::mergeWith(const QUndoCommand* other) {
    const auto* next = dynamic_cast<const HistoryStep*>(other);
    // absorb comes last because it alters this step, so the other tests must have passed by then.
    if (!next || next->mergeKey_ != mergeKey_ || mergeKey_ < 0 || next->kind_ != kind_ ||
        changes_.size() != 1 || next->changes_.size() != 1 ||
        !changes_.front()->absorb(*next->changes_.front()))
        return false;
    rowAfter_ = next->rowAfter_;
    // Back where it began: the history drops the step.
    setObsolete(changes_.front()->changesNothing());
    return true;
}

void HistoryStep::undo() {
    // Last change first: a change's row number counts on the changes before it still being in
    // place.
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) (*it)->revert();
}
