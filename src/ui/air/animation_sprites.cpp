/*
 * Finds the picture and axis for a pair of sprite numbers, in the project's records or in a sprite
 * file that takes their place. index() rebuilds the map from numbers to rows only when a question
 * follows a change; sprite() then reads the picture and keeps it in a cache held to a byte budget.
 * A change marks the map stale and empties the cache before changed() is emitted, so a listener
 * that asks at once gets the new sprites.
 */
#include "ui/air/animation_sprites.h"

#include "platform/path_split.h"
#include "sff/format/sff_reader.h"
#include "ui/document/project_document.h"
#include "ui/widgets/text_codec.h"

namespace {

// The picture as the preview composes it: 32-bit pixels, colour 0 of an indexed picture the
// clear one, as the game draws it. Converted once, when read.
QImage WithClearZero(QImage image) {
    // The colour table must be changed before the conversion, which replaces the indices with
    // their colours.
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() > 0) {
        QList<QRgb> table = image.colorTable();
        table[0] = qRgba(0, 0, 0, 0);
        image.setColorTable(table);
    }
    if (image.isNull() || image.format() == QImage::Format_ARGB32) return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

AnimationSprites::AnimationSprites(ProjectDocument& document, QObject* parent)
    : QObject(parent), document_(document) {
    auto sprites = [this](RecordKind kind) {
        if (kind == RecordKind::Sprite) projectChanged();
    };
    connect(&document_, &ProjectDocument::recordsInserted, this,
            [sprites](RecordKind kind, int, int) { sprites(kind); });
    connect(&document_, &ProjectDocument::recordsRemoved, this,
            [sprites](RecordKind kind, int, int) { sprites(kind); });
    connect(&document_, &ProjectDocument::recordMoved, this,
            [sprites](RecordKind kind, int, int) { sprites(kind); });
    connect(&document_, &ProjectDocument::recordChanged, this,
            [sprites](RecordKind kind, int) { sprites(kind); });
    connect(&document_, &ProjectDocument::projectReplaced, this, [this] {
        // The sprite file goes first: projectChanged() returns early while one is in use.
        sff_.reset();
        projectChanged();
    });
}

AnimationSprites::~AnimationSprites() = default;

QString AnimationSprites::sourceName() const {
    return sff_ ? sffName_ : QStringLiteral("the project");
}

void AnimationSprites::projectChanged() {
    if (sff_) return;
    stale_ = true;
    forgetPictures();
    emit changed();
}

void AnimationSprites::index() const {
    if (!stale_) return;
    rows_.clear();
    if (sff_) {
        for (std::size_t i = 0; i < sff_->sprites.size(); ++i)
            rows_.insert(Key(sff_->sprites[i].group, sff_->sprites[i].number), static_cast<int>(i));
    } else {
        const Velmora_Data& store = document_.store();
        // From the last record to the first, because insert replaces: if rows 2 and 7 share their
        // numbers, 7 goes in first and 2 takes its place.
        for (int i = store.GetSpriteCount(); i-- > 0;) {
            SpriteRecord record;
            if (store.GetSpriteFields(i, &record)) rows_.insert(Key(record.group, record.image), i);
        }
    }
    stale_ = false;
}

bool AnimationSprites::has(int32_t group, int32_t image) const {
    index();
    return rows_.contains(Key(group, image));
}

AnimationSprite AnimationSprites::sprite(int32_t group, int32_t image) const {
    index();
    const qint64 key = Key(group, image);
    if (const auto kept = pictures_.constFind(key); kept != pictures_.constEnd()) {
        // splice moves the key to the recent end without making a new node, so the iterator in
        // place_ stays valid.
        recency_.splice(recency_.end(), recency_, place_.value(key));
        return *kept;
    }
    // Stays not found when no row has these numbers; that answer is cached as well, at no cost in
    // picture bytes.
    AnimationSprite found;
    if (const auto row = rows_.constFind(key); row != rows_.constEnd()) {
        found = sff_ ? sffSprite(static_cast<std::size_t>(*row)) : projectSprite(*row);
        ++picturesRead_;
    }
    keep(key, found);
    return found;
}

AnimationSprite AnimationSprites::projectSprite(int row) const {
    AnimationSprite s;
    s.found = true;
    SpriteRecord record;
    document_.store().GetSpriteFields(row, &record);
    s.axisX = record.axisX;
    s.axisY = record.axisY;
    std::string path = document_.recordName(RecordKind::Sprite, row);
    // A name without a folder is the project folder's, as the export writes it.
    if (!path.empty() && path.front() != '/' && !document_.filePath().empty())
        path = std::string(SystemFolderPart(document_.filePath())) + path;
    QImage picture;
    // Read as PNG whatever the extension. On failure the picture stays null while found and the
    // axis remain set, so the sprite counts as present but with a problem.
    if (!picture.load(FromBytes(path), "PNG"))
        s.problem = QStringLiteral("%1 cannot be read").arg(FromBytes(path));
    s.image = WithClearZero(picture);
    return s;
}

AnimationSprite AnimationSprites::sffSprite(std::size_t node) const {
    AnimationSprite s;
    s.found = true;
    const SffSpriteNode& n = sff_->sprites[node];
    s.axisX = n.axisX;
    s.axisY = n.axisY;
    std::vector<uint8_t> pixels;
    std::string reason;
    if (!SffSpritePixels(*sff_, node, &pixels, &reason)) {
        s.problem = FromBytes(reason);
        return s;
    }
    // A node of length 0 borrows another's picture: size and palette come from the node it links
    // to, while the axis set above stays its own.
    const SffSpriteNode& stored = n.length == 0 ? sff_->sprites[n.linkIndex] : n;
    QImage picture(stored.width, stored.height, QImage::Format_Indexed8);
    // Copied row by row, since QImage pads each line to a multiple of four bytes: a picture 5 wide
    // takes 8 bytes a line there but 5 in pixels.
    for (int y = 0; y < stored.height; ++y)
        std::copy_n(pixels.data() + static_cast<std::size_t>(y) * stored.width, stored.width,
                    picture.scanLine(y));
    const std::vector<uint8_t> colours = SffPaletteColours(*sff_, stored.paletteIndex);
    QList<QRgb> table(256, qRgb(0, 0, 0));
    // Four bytes an entry, the fourth unused: c = 8 fills colour 2. A short palette leaves the
    // remaining colours black.
    for (std::size_t c = 0; c + 4 <= colours.size() && c / 4 < 256; c += 4)
        table[static_cast<int>(c / 4)] = qRgb(colours[c], colours[c + 1], colours[c + 2]);
    picture.setColorTable(table);
    s.image = WithClearZero(picture);
    return s;
}

bool AnimationSprites::takeFromSff(const std::string& path, std::string* reason) {
    // Read into a new object, so a failed read leaves the present source and its pictures as they
    // were.
    auto file = std::make_unique<SffFile>();
    if (!ReadSffFile(path, file.get(), reason)) return false;
    sff_ = std::move(file);
    sffName_ = FromBytes(std::string(SystemFileNamePart(path)));
    stale_ = true;
    forgetPictures();
    emit changed();
    return true;
}

// Called after a miss, so the key is not in the list yet. With a budget of 100, pictures of 40 and
// 50 kept and one of 30 to add, the older 40 goes and 80 are held. A lowered budget takes effect
// here, not when it is set.
void AnimationSprites::keep(qint64 key, const AnimationSprite& sprite) const {
    const qint64 bytes = sprite.image.sizeInBytes();
    // The least recently shown go until this one fits (one larger than the budget is kept
    // alone: it is the one on the screen).
    while (!recency_.empty() && keptBytes_ + bytes > budget_) {
        const qint64 oldest = recency_.front();
        keptBytes_ -= pictures_.value(oldest).image.sizeInBytes();
        pictures_.remove(oldest);
        place_.remove(oldest);
        recency_.pop_front();
    }
    pictures_.insert(key, sprite);
    place_.insert(key, recency_.insert(recency_.end(), key));
    keptBytes_ += bytes;
}

// These are cleared together: place_ holds iterators into recency_, and keptBytes_ is the sum of
// the sizes in pictures_.
void AnimationSprites::forgetPictures() {
    pictures_.clear();
    place_.clear();
    recency_.clear();
    keptBytes_ = 0;
}
