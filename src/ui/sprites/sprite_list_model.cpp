#include "ui/sprites/sprite_list_model.h"

#include "model/velmora_data.h"
#include "platform/path_split.h"
#include "ui/widgets/text_codec.h"

SpriteListModel::SpriteListModel(const ProjectDocument& document, QObject* parent)
    : RecordListModel(document, RecordKind::Sprite, parent) {}

QString SpriteListModel::line(int row) const {
    SpriteRecord record;
    if (store().GetSprite(row, &record) != 1) return QString();
    int32_t group = record.group, image = record.image;
    std::string name;
    if (const Written* written = written_.find(row)) {
        group = written->group;
        image = written->image;
        if (written->name) name = *written->name;
    }
    if (name.empty()) name = WholeName(store(), 0, row);
    return QStringLiteral("[%1,%2] %3").arg(group).arg(image).arg(FromBytes(FileNamePart(name)));
}

void SpriteListModel::showFieldsLine(int row, int32_t typedGroup, int32_t typedImage,
                                     const std::string& fileText) {
    SpriteRecord record;
    if (store().GetSprite(row, &record) != 1) return;
    Written written{typedGroup, typedImage, std::nullopt};
    if (fileText != WholeName(store(), 0, row)) written.name = fileText;
    if (record.group == typedGroup && record.image == typedImage && !written.name)
        written_.erase(row);
    else
        written_.set(row, written);
    lineChanged(row);
}

void SpriteListModel::copyLine(int from, int to) {
    if (const Written* written = written_.find(from)) {
        written_.set(to, *written);
        lineChanged(to);
    }
}
