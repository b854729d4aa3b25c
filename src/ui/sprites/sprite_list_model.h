#pragma once
// The lines of the sprite list: "[group,image] name", the name being the file-name part of
// the sprite's file. A line written from the fields shows the numbers as typed, which may
// lie outside the 16 bits the store keeps, and the name part of the File text, which may
// be longer than the name stored; such lines are remembered here until the sprite next
// changes in the store.

#include <optional>
#include <string>

#include "ui/widgets/record_list_model.h"
#include "ui/widgets/row_overrides.h"

class SpriteListModel : public RecordListModel {
public:
    explicit SpriteListModel(const ProjectDocument& document, QObject* parent = nullptr);

    // Row's line as the fields wrote it: these numbers (as typed) and the name part of the
    // File text.
    void showFieldsLine(int row, int32_t typedGroup, int32_t typedImage,
                        const std::string& fileText);
    // Row to shows the very line of row from (a duplicate).
    void copyLine(int from, int to);

protected:
    bool lineParts(int row, LineParts* parts) const override;
    void rowsReset() override { written_.clear(); }
    void insertedRows(int first, int count) override { written_.inserted(first, count); }
    void removedRows(int first, int count) override { written_.removed(first, count); }
    void rowMoved(int from, int to) override { written_.moved(from, to); }
    // The line shows what the store holds.
    void rowChanged(int row) override { written_.erase(row); }

private:
    struct Written {
        int32_t group = 0, image = 0;
        std::optional<std::string> name;  // when the File text's differs from the store's
    };
    RowOverrides<Written> written_;
};
