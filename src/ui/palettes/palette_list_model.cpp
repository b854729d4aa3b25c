#include "ui/palettes/palette_list_model.h"

#include <cstring>

#include "model/velmora_data.h"
#include "platform/path_split.h"
#include "ui/widgets/text_codec.h"

PaletteListModel::PaletteListModel(const ProjectDocument& document, QObject* parent)
    : RecordListModel(document, RecordKind::Palette, parent) {}

QString PaletteListModel::line(int row) const {
    PaletteRecord record;
    if (store().GetPalette(row, &record) != 1) return QString();
    char name[256];
    std::memset(name, 0, sizeof name);
    store().GetName(row, 1, name, sizeof name);
    const QString file = FromBytes(FileNamePart(name));
    const Written* written = written_.find(row);
    if (!written)
        return QStringLiteral("[%1,%2] %3").arg(record.group).arg(record.number).arg(file);
    const int32_t group = written->typed ? written->group : record.group;
    const int32_t number = written->typed ? written->number : record.number;
    return QStringLiteral("[%1, %2] %3").arg(group).arg(number).arg(file);
}

void PaletteListModel::rowInserted(int row) {
    // A line the tab (or the history) puts in is in the tab's form.
    written_.inserted(row);
    written_.set(row, {false, 0, 0});
}

void PaletteListModel::showTypedNumbers(int row, int32_t typedGroup, int32_t typedNumber) {
    written_.set(row, {true, typedGroup, typedNumber});
    lineChanged(row);
}

void PaletteListModel::showCommitted(int row) {
    written_.set(row, {false, 0, 0});
    lineChanged(row);
}
