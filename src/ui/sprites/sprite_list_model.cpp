/*
 * Lays remembered typed values over the store's record to make a sprite's line: showFieldsLine
 * keeps an entry only when it differs from the store, and lineParts reads it back.
 */
#include "ui/sprites/sprite_list_model.h"

#include "model/velmora_data.h"

SpriteListModel::SpriteListModel(const ProjectDocument& document, QObject* parent)
    : RecordListModel(document, RecordKind::Sprite, parent) {}

bool SpriteListModel::lineParts(int row, LineParts* parts) const {
    SpriteRecord record;
    if (store().GetSpriteFields(row, &record) != 1) return false;
    parts->group = record.group;
    parts->number = record.image;
    parts->spaced = false;
    const Written* written = written_.find(row);
    if (written) {
        parts->group = written->group;
        parts->number = written->image;
    }
    // An emptied File text is remembered as a difference, yet the line falls back to the stored
    // name.
    if (written && written->name && !written->name->empty())
        parts->name = *written->name;
    else
        storedName(row, &parts->name);
    return true;
}

// A typed group of 70000 can't equal the 16-bit stored one, so its entry stays; typing the stored
// values again drops it.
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

// With no entry for from, row to keeps whatever it had.
void SpriteListModel::copyLine(int from, int to) {
    if (const Written* written = written_.find(from)) {
        written_.set(to, *written);
        lineChanged(to);
    }
}
