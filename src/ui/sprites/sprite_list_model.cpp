#include "ui/sprites/sprite_list_model.h"

#include <cstring>

#include "model/velmora_data.h"
#include "platform/path_split.h"
#include "ui/widgets/text_codec.h"

SpriteListModel::SpriteListModel(const ProjectDocument& document, QObject* parent)
    : RecordListModel(document, RecordKind::Sprite, parent) {}

QString SpriteListModel::line(int row) const {
    SpriteRecord record;
    if (store().GetSprite(row, &record) != 1) return QString();
    int32_t group = record.group, image = record.image;
    if (const auto* typed = typed_.find(row)) {
        group = typed->first;
        image = typed->second;
    }
    char name[256];
    std::memset(name, 0, sizeof name);
    store().GetName(row, 0, name, sizeof name);
    return QStringLiteral("[%1,%2] %3").arg(group).arg(image).arg(FromBytes(FileNamePart(name)));
}

void SpriteListModel::showTypedNumbers(int row, int32_t typedGroup, int32_t typedImage) {
    SpriteRecord record;
    if (store().GetSprite(row, &record) != 1) return;
    if (record.group == typedGroup && record.image == typedImage)
        typed_.erase(row);
    else
        typed_.set(row, {typedGroup, typedImage});
    lineChanged(row);
}
