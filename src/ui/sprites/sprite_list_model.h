#pragma once
// The lines of the sprite list: "[group,image] name", the name being the file-name part of
// the sprite's file. A line written from the fields shows the numbers as typed, which may
// lie outside the 16 bits the store keeps; those lines are remembered here until the
// sprite's numbers next change in the store.

#include <utility>

#include "ui/widgets/record_list_model.h"
#include "ui/widgets/row_overrides.h"

class SpriteListModel : public RecordListModel {
public:
    explicit SpriteListModel(const ProjectDocument& document, QObject* parent = nullptr);

    QString line(int row) const override;
    // Row's line shows these numbers (as typed) with the store's name.
    void showTypedNumbers(int row, int32_t typedGroup, int32_t typedImage);

protected:
    void rowsReset() override { typed_.clear(); }
    void rowInserted(int row) override { typed_.inserted(row); }
    void rowRemoved(int row) override { typed_.removed(row); }
    void rowMoved(int from, int to) override { typed_.moved(from, to); }
    // The line shows what the store holds.
    void rowChanged(int row) override { typed_.erase(row); }

private:
    // Rows whose numbers as typed differ from the stored ones.
    RowOverrides<std::pair<int32_t, int32_t>> typed_;
};
