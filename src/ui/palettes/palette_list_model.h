#pragma once
// The lines of the palette list. A project just opened shows "[group,number] name"; a line
// the tab wrote shows "[group, number] name", with the numbers as typed when it was added,
// as stored when it was committed or changed by Undo or Redo, and the name part of the File
// text it was written from (which may be longer than the name stored).

#include <optional>
#include <string>

#include "ui/widgets/record_list_model.h"
#include "ui/widgets/row_overrides.h"

class PaletteListModel : public RecordListModel {
public:
    explicit PaletteListModel(const ProjectDocument& document, QObject* parent = nullptr);

    // Row was added from these typed numbers and File text.
    void showTypedNumbers(int row, int32_t typedGroup, int32_t typedNumber,
                          const std::string& fileText);
    // Row was committed from File text: its line shows the stored numbers, in the tab's form.
    void showCommitted(int row, const std::string& fileText);

protected:
    bool lineParts(int row, LineParts* parts) const override;
    void rowsReset() override { written_.clear(); }
    void insertedRows(int first, int count) override;
    void removedRows(int first, int count) override { written_.removed(first, count); }
    void rowMoved(int from, int to) override { written_.moved(from, to); }
    void rowChanged(int row) override { written_.set(row, Written{}); }

private:
    struct Written {
        bool typed = false;  // the numbers below, not the stored ones
        int32_t group = 0, number = 0;
        std::optional<std::string> name;  // when the File text's differs from the store's
    };
    std::optional<std::string> textIfOther(int row, const std::string& fileText) const;

    RowOverrides<Written> written_;
};
