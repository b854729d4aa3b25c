/*
 * Turns a palette record into the parts of its list line, laying what the tab wrote over what the
 * store holds. An entry in written_ marks a line as the tab's; rows without one show the stored
 * values in the form of an opened project. The entries go by row number, so they must follow every
 * insertion, removal and move.
 */
#include "ui/palettes/palette_list_model.h"

#include "model/velmora_data.h"

PaletteListModel::PaletteListModel(const ProjectDocument& document, QObject* parent)
    : RecordListModel(document, RecordKind::Palette, parent) {}

bool PaletteListModel::lineParts(int row, LineParts* parts) const {
    PaletteRecord record;
    if (store().GetPalette(row, &record) != 1) return false;
    const Written* written = written_.find(row);
    if (written && written->name)
        parts->name = *written->name;
    else
        storedName(row, &parts->name);
    parts->spaced = written != nullptr;
    const bool typed = written && written->typed;
    parts->group = typed ? written->group : record.group;
    parts->number = typed ? written->number : record.number;
    return true;
}

void PaletteListModel::insertedRows(int first, int count) {
    // A line the tab (or the history) puts in is in the tab's form.
    written_.inserted(first, count);
    // The entries of later rows are shifted first; an empty entry then gives the new row the tab's
    // form with stored numbers and name.
    for (int row = first; row < first + count; ++row) written_.set(row, Written{});
}

std::optional<std::string> PaletteListModel::textIfOther(int row,
                                                         const std::string& fileText) const {
    // The stored name needs no copy in the entry.
    if (fileText == WholeName(store(), 1, row)) return std::nullopt;
    return fileText;
}

void PaletteListModel::showTypedNumbers(int row, int32_t typedGroup, int32_t typedNumber,
                                        const std::string& fileText) {
    written_.set(row, Written{true, typedGroup, typedNumber, textIfOther(row, fileText)});
    lineChanged(row);
}

void PaletteListModel::showCommitted(int row, const std::string& fileText) {
    written_.set(row, Written{false, 0, 0, textIfOther(row, fileText)});
    lineChanged(row);
}
