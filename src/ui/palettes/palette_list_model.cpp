#include "ui/palettes/palette_list_model.h"

#include "model/velmora_data.h"
#include "platform/path_split.h"
#include "ui/widgets/text_codec.h"

PaletteListModel::PaletteListModel(const ProjectDocument& document, QObject* parent)
    : RecordListModel(document, RecordKind::Palette, parent) {}

QString PaletteListModel::line(int row) const {
    PaletteRecord record;
    if (store().GetPalette(row, &record) != 1) return QString();
    const Written* written = written_.find(row);
    const std::string name = written && written->name ? *written->name : WholeName(store(), 1, row);
    const QString file = FromBytes(FileNamePart(name));
    if (!written)
        return QStringLiteral("[%1,%2] %3").arg(record.group).arg(record.number).arg(file);
    const int32_t group = written->typed ? written->group : record.group;
    const int32_t number = written->typed ? written->number : record.number;
    return QStringLiteral("[%1, %2] %3").arg(group).arg(number).arg(file);
}

void PaletteListModel::rowInserted(int row) {
    // A line the tab (or the history) puts in is in the tab's form.
    written_.inserted(row);
    written_.set(row, Written{});
}

std::optional<std::string> PaletteListModel::textIfOther(int row,
                                                         const std::string& fileText) const {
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
