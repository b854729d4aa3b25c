/*
 * Finds sprites by their pair of numbers and hands them out as top-down 0xAARRGGBB pictures with
 * an axis. One of the two open calls must succeed first: it keeps the opened source and fills
 * index_, which maps each pair to a row or node. Sprite then decodes on first request and keeps
 * the result in read_. Neither map is cleared by an open call, so an object serves one source.
 */
#include "export/gif_sprites.h"

#include "export/project_export.h"
#include "imaging/png_decoder.h"
#include "imaging/preview_bitmap.h"
#include "model/velmora_data.h"
#include "platform/path_split.h"
#include "sff/format/sff_reader.h"

// Defaulted here because the header only forward-declares the two types its unique_ptr members
// must destroy.
GifSpriteFiles::GifSpriteFiles() = default;
GifSpriteFiles::~GifSpriteFiles() = default;

bool GifSpriteFiles::OpenProject(const std::string& path, std::string* reason) {
    auto store = std::make_unique<Velmora_Data>();
    const int read = store->ReadProject(path.c_str());
    // 2 is a newer format that could still be read, so it is accepted like 1.
    if (read != 1 && read != 2) {
        *reason = read == -2 ? "a newer format that this version cannot read"
                             : UnreadableProjectReason(path);
        return false;
    }
    // Walks backwards so that lower rows overwrite higher ones: with rows 2 and 5 sharing a pair,
    // 5 is stored first and 2 replaces it.
    for (int i = store->GetSpriteCount() - 1; i >= 0; --i) {
        SpriteRecord record;
        store->GetSpriteFields(i, &record);
        index_[{record.group, record.image}] = static_cast<std::size_t>(i);  // the first wins
    }
    store_ = std::move(store);
    projectFolder_ = std::string(SystemFolderPart(path));
    return true;
}

bool GifSpriteFiles::OpenSff(const std::string& path, std::string* reason) {
    auto sff = std::make_unique<SffFile>();
    if (!ReadSffFile(path, sff.get(), reason)) return false;
    // The test comes before the decrement, so the unsigned counter stops at 0 and an empty file
    // runs no step.
    for (std::size_t i = sff->sprites.size(); i-- > 0;)
        index_[{sff->sprites[i].group, sff->sprites[i].number}] = i;
    sff_ = std::move(sff);
    return true;
}

// A failed or unknown pair is stored as nullptr too, so it is not tried again. The returned
// picture belongs to read_.
const GifPicture* GifSpriteFiles::Sprite(int32_t group, int32_t image) {
    const std::pair<int32_t, int32_t> key{group, image};
    if (auto it = read_.find(key); it != read_.end()) return it->second.get();
    std::unique_ptr<GifPicture> picture;
    if (auto at = index_.find(key); at != index_.end()) {
        picture = std::make_unique<GifPicture>();
        const bool ok = sff_ ? ReadSffSprite(at->second, picture.get())
                             : ReadProjectSprite(static_cast<int>(at->second), picture.get());
        if (!ok) picture.reset();
    }
    return (read_[key] = std::move(picture)).get();
}

bool GifSpriteFiles::ReadProjectSprite(int row, GifPicture* out) const {
    SpriteRecord record;
    store_->GetSpriteFields(row, &record);
    std::string path = WholeName(*store_, 0, row);
    // A name without a folder is the project folder's, as the export writes it.
    if (!path.empty() && path.front() != '/') path = projectFolder_ + path;
    const std::unique_ptr<PreviewBitmap> bitmap =
        LoadPngBitmap(path.c_str(), nullptr, nullptr, nullptr, nullptr, true);
    if (!bitmap) return false;
    out->width = bitmap->width();
    out->height = bitmap->height();
    out->axisX = record.axisX;
    out->axisY = record.axisY;
    out->pixels.resize(std::size_t(out->width) * std::size_t(out->height));
    const int bytes = bitmap->bitCount() / 8;
    for (int y = 0; y < out->height; ++y) {
        const uint8_t* line = bitmap->TopDownRow(y);
        for (int x = 0; x < out->width; ++x) {
            const uint8_t* p = line + std::size_t(x) * std::size_t(bytes);
            // A 24-bit bitmap has no fourth byte and counts as opaque: bytes 10 20 30 (hex) become
            // 0xFF302010.
            const uint32_t alpha = bytes == 4 ? p[3] : 255u;
            out->pixels[std::size_t(y) * std::size_t(out->width) + std::size_t(x)] =
                alpha << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        }
    }
    return true;
}

bool GifSpriteFiles::ReadSffSprite(std::size_t node, GifPicture* out) const {
    const SffSpriteNode& n = sff_->sprites[node];
    std::vector<uint8_t> indices;
    std::string reason;
    if (!SffSpritePixels(*sff_, node, &indices, &reason)) return false;
    // A node of length 0 borrows size and palette from the node it links to, but keeps its own
    // axis.
    const SffSpriteNode& stored = n.length == 0 ? sff_->sprites[n.linkIndex] : n;
    const std::vector<uint8_t> colours = SffPaletteColours(*sff_, stored.paletteIndex);
    out->width = stored.width;
    out->height = stored.height;
    out->axisX = n.axisX;
    out->axisY = n.axisY;
    out->pixels.resize(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const std::size_t c = std::size_t(indices[i]) * 4;
        // Colour 0 is the clear one, as the game draws it.
        out->pixels[i] = indices[i] == 0 || c + 3 > colours.size()
                             ? 0u
                             : 0xFF000000u | uint32_t{colours[c]} << 16 |
                                   uint32_t{colours[c + 1]} << 8 | colours[c + 2];
    }
    return true;
}
