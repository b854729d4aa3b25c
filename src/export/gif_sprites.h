#pragma once
// The sprites an animation GIF is made of, read without the window: from a project (its
// records' PNG files and axes) or from a sprite file, each read once when first asked for.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "export/animation_gif.h"

class Velmora_Data;
struct SffFile;

class GifSpriteFiles {
public:
    GifSpriteFiles();
    ~GifSpriteFiles();

    // false with *reason when the file cannot be read.
    bool OpenProject(const std::string& path, std::string* reason);
    bool OpenSff(const std::string& path, std::string* reason);

    // The sprite of group and image; nullptr when there is none or it cannot be read.
    const GifPicture* Sprite(int32_t group, int32_t image);
    GifSprites Source() {
        return [this](int32_t group, int32_t image) { return Sprite(group, image); };
    }

private:
    bool ReadProjectSprite(int row, GifPicture* out) const;
    bool ReadSffSprite(std::size_t node, GifPicture* out) const;

    std::unique_ptr<Velmora_Data> store_;
    std::string projectFolder_;
    std::unique_ptr<SffFile> sff_;
    // The first record (or node) of each pair of numbers; the pictures read so far (nullptr:
    // none to read).
    std::map<std::pair<int32_t, int32_t>, std::size_t> index_;
    std::map<std::pair<int32_t, int32_t>, std::unique_ptr<GifPicture>> read_;
};
