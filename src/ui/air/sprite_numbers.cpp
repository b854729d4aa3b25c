/*
 * Answers whether a group and image pair exists, from a set of packed 64-bit keys. Project signals
 * only mark the set stale and emit changed(); the next has() refills it from the store. Numbers
 * taken from a sprite file ignore project edits until projectReplaced ends that mode.
 */
#include "ui/air/sprite_numbers.h"

#include "sff/format/sff_reader.h"
#include "ui/document/project_document.h"

SpriteNumbers::SpriteNumbers(ProjectDocument& document, QObject* parent)
    : QObject(parent), document_(document) {
    auto sprites = [this](RecordKind kind) {
        if (kind == RecordKind::Sprite) projectChanged();
    };
    connect(&document_, &ProjectDocument::recordsInserted, this,
            [sprites](RecordKind kind, int, int) { sprites(kind); });
    connect(&document_, &ProjectDocument::recordsRemoved, this,
            [sprites](RecordKind kind, int, int) { sprites(kind); });
    connect(&document_, &ProjectDocument::recordChanged, this,
            [sprites](RecordKind kind, int) { sprites(kind); });
    connect(&document_, &ProjectDocument::projectReplaced, this, [this] {
        // Cleared first, because projectChanged() returns at once while the flag is set.
        fromSff_ = false;
        projectChanged();
    });
}

void SpriteNumbers::projectChanged() {
    if (fromSff_) return;
    stale_ = true;
    emit changed();
}

bool SpriteNumbers::has(int32_t group, int32_t image) const {
    if (stale_ && !fromSff_) {
        numbers_.clear();
        const Velmora_Data& store = document_.store();
        for (int i = 0; i < store.GetSpriteCount(); ++i) {
            SpriteRecord record;
            // Sprites sharing the same numbers fall into one key.
            if (store.GetSpriteFields(i, &record)) numbers_.insert(Key(record.group, record.image));
        }
        stale_ = false;
    }
    return numbers_.contains(Key(group, image));
}

bool SpriteNumbers::takeFromSff(const std::string& path, std::string* reason) {
    SffFile file;
    // Reading into a local file leaves the current set and flags untouched on failure.
    if (!ReadSffFile(path, &file, reason)) return false;
    numbers_.clear();
    for (const SffSpriteNode& node : file.sprites) numbers_.insert(Key(node.group, node.number));
    fromSff_ = true;
    stale_ = false;
    emit changed();
    return true;
}
