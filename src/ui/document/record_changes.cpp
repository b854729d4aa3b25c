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

void HistoryStep::undo() {
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) (*it)->revert();
}
