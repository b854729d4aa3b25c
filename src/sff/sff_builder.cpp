#include "sff/sff_builder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "imaging/palette_files.h"
#include "platform/ascii_case.h"
#include "platform/cores.h"
#include "platform/file_read.h"
#include "sff/input_files.h"
#include "sff/source_image.h"
#include "sff/sprite_codecs.h"
#include "sff/sprite_shaping.h"

namespace {

constexpr int kFiveBitColours = 32;
// Nodes are numbered with 16 bits.
constexpr std::size_t kMostNodes = 65535;

std::string Place(const DefinitionSprite& s) {
    return std::to_string(s.group) + "," + std::to_string(s.number);
}

std::string PaletteName(int16_t group, int16_t number) {
    return std::to_string(group) + "," + std::to_string(number);
}

// "1 colour", "32 colours".
std::string Colours(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " colour" : " colours");
}

uint32_t PairKey(int16_t group, int16_t number) {
    return uint32_t{static_cast<uint16_t>(group)} << 16 | static_cast<uint16_t>(number);
}

// Colours as a palette node stores them: red, green, blue, 0.
std::vector<uint8_t> ColourBytes(const uint8_t (*rgb)[3], int first, int last) {
    std::vector<uint8_t> out;
    out.reserve(static_cast<std::size_t>(last - first + 1) * 4);
    for (int i = first; i <= last; ++i) out.insert(out.end(), {rgb[i][0], rgb[i][1], rgb[i][2], 0});
    return out;
}

struct PaletteSource {
    int line = 0;
    int16_t group = 0, number = 0;
    std::string file;  // as the definition spells it
    int first = 0, last = 0;
    bool detectByColours = false, discard = false;
    std::vector<uint8_t> colours;
    int storedAs = -1;  // node index, or the index of the earlier node it was discarded for
};

// What one sprite line becomes.
struct SpriteJob {
    const DefinitionSprite* line = nullptr;
    std::string path;
    int nameLink = -1;  // the earlier job this one repeats by name
    int paletteCount = 0;
    int paletteNode = -1;  // for usepal g,n
    // Filled by the worker:
    bool failed = false;
    std::string error;
    std::vector<std::string> warnings;
    std::vector<uint8_t> data;
    uint16_t width = 0, height = 0;
    int axisX = 0, axisY = 0;
    int shiftX = 0, shiftY = 0;  // what crop and autocrop cut at the left and top
    uint8_t format = 0, depth = 8;
    std::vector<uint8_t> ownPalette;
    uint64_t hash = 0, fileSize = 0;
    // Filled in order:
    int node = -1;
};

class Builder {
public:
    Builder(const Definition& d, const BuildSettings& s, const BuildReport& r, SffContent* c)
        : def_(d), settings_(s), report_(r), out_(c) {}

    bool Build(std::string* error) {
        *out_ = SffContent();
        for (const std::string& w : def_.warnings) Warn(w);
        if (def_.sprites.size() > kMostNodes)
            return Fail(error, Where(def_.sprites[kMostNodes].line) +
                                   "more than 65535 sprites: an SFF file holds no more");
        if (def_.palettes.size() > kMostNodes)
            return Fail(error, Where(def_.palettes[kMostNodes].line) +
                                   "more than 65535 palettes: an SFF file holds no more");
        if (!ReadPalettes(error) || !PlanSprites(error)) return false;
        return RunSprites(error);
    }

private:
    std::string Where(int line) const { return def_.path + ":" + std::to_string(line) + ": "; }
    static bool Fail(std::string* error, const std::string& message) {
        *error = message;
        return false;
    }
    void Say(const std::string& text) const {
        if (report_.progress) report_.progress(text);
    }
    void Warn(const std::string& text) const {
        if (report_.warning) report_.warning(text);
    }

    std::string Resolve(const BuildOptions& o, const std::string& name) const {
        return ResolveInputFile(def_.folder, o.inputDir, name);
    }

    // Adds a palette node, or finds the earlier one it duplicates: by its colours, or by its
    // file and range when the colours it will hold are the same too (the reverse options can
    // make one file give two palettes). Only stored, unlinked palettes are compared with, the
    // first of each kind found. The source joins palettes_; its node index is returned, or -1
    // when the file holds as many palettes as it can.
    int StorePalette(PaletteSource p, const std::string& label) {
        if (out_->palettes.size() >= kMostNodes) return -1;
        const uint64_t colours = Fnv1a(0xCBF29CE484222325ull, p.colours.data(), p.colours.size());
        const uint64_t key = p.detectByColours ? colours : NameKey(p, colours);
        const PaletteSource* same = nullptr;
        const auto& index = p.detectByColours ? byColours_ : byName_;
        for (auto [it, end] = index.equal_range(key); it != end && !same; ++it) {
            const PaletteSource& q = palettes_[it->second];
            if (q.colours == p.colours &&
                (p.detectByColours || (q.file == p.file && q.first == p.first && q.last == p.last)))
                same = &q;
        }
        if (same && p.discard) {
            p.storedAs = same->storedAs;
            Say(label + ": discarded, the same as palette " +
                PaletteName(same->group, same->number));
        } else if (same) {
            p.storedAs = static_cast<int>(out_->palettes.size());
            SffPaletteNode node;
            node.group = p.group;
            node.number = p.number;
            node.linkIndex = static_cast<uint16_t>(same->storedAs);
            out_->AddPalette(node, {});
            fileSize_ += 16;
            Say(label + ": linked to palette " + PaletteName(same->group, same->number));
        } else {
            p.storedAs = static_cast<int>(out_->palettes.size());
            SffPaletteNode node;
            node.group = p.group;
            node.number = p.number;
            out_->AddPalette(node, p.colours);
            fileSize_ += 16 + p.colours.size();
            const std::size_t count = p.colours.size() / 4;
            Say(label + ": " + Colours(count));
            byColours_.emplace(colours, palettes_.size());
            byName_.emplace(NameKey(p, colours), palettes_.size());
        }
        palettes_.push_back(std::move(p));
        return palettes_.back().storedAs;
    }

    bool TooManyPalettes(int line, std::string* error) const {
        return Fail(error, Where(line) + "more than 65535 palettes: an SFF file holds no more");
    }

    static uint64_t NameKey(const PaletteSource& p, uint64_t colours) {
        const int range[2] = {p.first, p.last};
        uint64_t h = Fnv1a(colours, reinterpret_cast<const uint8_t*>(p.file.data()), p.file.size());
        return Fnv1a(h, reinterpret_cast<const uint8_t*>(range), sizeof range);
    }

    bool ReadPalettes(std::string* error) {
        for (const DefinitionPalette& line : def_.palettes) {
            const std::string path = Resolve(line.options, line.file);
            PaletteImage image{};
            const int result = ReadPaletteFile(path.c_str(), &image);
            const std::string what =
                "palette " + PaletteName(line.group, line.number) + " " + line.file + ": ";
            if (result == -1 || result == -2) {
                const bool missing = !IsRegularFile(path.c_str());
                return Fail(error, Where(line.line) + what +
                                       (missing        ? NotOpened(path)
                                        : result == -1 ? "not an ACT, PCX or PNG file"
                                                       : "cannot be read as a palette"));
            }
            if (result == 0) return Fail(error, Where(line.line) + what + "holds no palette");
            // The reader gives ACT files reversed and PNG and PCX files in order.
            const PaletteFileKind kind = PaletteFileKindOf(path);
            const bool reverse = (kind == PaletteFileKind::Act && line.options.palReverseAct) ||
                                 (kind == PaletteFileKind::Png && line.options.palReversePng);
            uint8_t rgb[256][3];
            for (int i = 0; i < 256; ++i) {
                const auto& e = image.entries[reverse ? 255 - i : i];
                rgb[i][0] = e[2];
                rgb[i][1] = e[1];
                rgb[i][2] = e[0];
            }
            PaletteSource p;
            p.line = line.line;
            p.group = line.group;
            p.number = line.number;
            p.file = line.file;
            p.first = line.first;
            p.last = line.last;
            p.detectByColours = line.options.palDetectDuplicates;
            p.discard = line.options.palDiscardDuplicates;
            p.colours = ColourBytes(rgb, line.first, line.last);
            const std::string label = "Palette " + PaletteName(p.group, p.number) + " " + p.file;
            if (StorePalette(std::move(p), label) < 0) return TooManyPalettes(line.line, error);
        }
        return true;
    }

    // Which palette each sprite uses, and which sprites repeat an earlier file by name.
    bool PlanSprites(std::string* error) {
        jobs_.resize(def_.sprites.size());
        std::map<std::string, int> firstByName;
        // The [Pal] palettes of each pair, in line order, and the last sprite so far with an
        // own palette of each pair.
        std::unordered_map<uint32_t, std::vector<std::size_t>> givenPalettes;
        for (std::size_t k = 0; k < palettes_.size(); ++k)
            givenPalettes[PairKey(palettes_[k].group, palettes_[k].number)].push_back(k);
        std::unordered_map<uint32_t, std::size_t> lastOwnPalette;
        std::unordered_set<uint32_t> warnedOwn;
        // The pairs that sprite lines name: an own palette that shares one with a [Pal]
        // palette is worth a warning only then.
        std::unordered_set<uint32_t> usedPairs;
        for (const DefinitionSprite& s : def_.sprites)
            if (!s.options.useOwnPalette)
                usedPairs.insert(PairKey(s.options.usePalGroup, s.options.usePalNumber));
        for (std::size_t i = 0; i < jobs_.size(); ++i) {
            const DefinitionSprite& s = def_.sprites[i];
            SpriteJob& job = jobs_[i];
            job.line = &s;
            job.path = Resolve(s.options, s.file);
            if (!s.cropped && !s.options.spriteDetectDuplicates) {
                const auto [it, added] = firstByName.emplace(s.file, static_cast<int>(i));
                if (!added) job.nameLink = it->second;
            }
            if (s.options.useOwnPalette) {
                job.paletteCount = 256;
                const uint32_t key = PairKey(s.group, s.number);
                lastOwnPalette[key] = i;
                const auto given = givenPalettes.find(key);
                if (given != givenPalettes.end() && usedPairs.count(key) &&
                    warnedOwn.insert(key).second)
                    Warn(Where(s.line) + "warning: sprite " + Place(s) + " " + s.file +
                         ": its own palette has the numbers of palette " + Place(s) +
                         " given at line " + std::to_string(palettes_[given->second.front()].line) +
                         "; sprites that use palette " + Place(s) + " get that one");
                continue;
            }
            // The palette given last before this line in [Pal] with that group and number;
            // only when there is none, the own palette of the last sprite of those numbers
            // before it.
            const uint32_t key = PairKey(s.options.usePalGroup, s.options.usePalNumber);
            int found = -1;
            const auto given = givenPalettes.find(key);
            if (given != givenPalettes.end()) {
                // Lines in order: the last one before this line.
                const std::vector<std::size_t>& lines = given->second;
                auto before = std::partition_point(lines.begin(), lines.end(), [&](std::size_t k) {
                    return palettes_[k].line < s.line;
                });
                if (before != lines.begin()) {
                    const PaletteSource& p = palettes_[*--before];
                    found = p.storedAs;
                    job.paletteCount = static_cast<int>(p.colours.size() / 4);
                }
            }
            if (found == -1) {
                const auto own = lastOwnPalette.find(key);
                if (own != lastOwnPalette.end()) {
                    found = -2 - static_cast<int>(own->second);  // resolved when it is stored
                    job.paletteCount = 256;
                }
            }
            if (found == -1)
                return Fail(error, Where(s.line) + "sprite " + Place(s) + ": palette " +
                                       PaletteName(s.options.usePalGroup, s.options.usePalNumber) +
                                       " is not given before this line");
            job.paletteNode = found;
        }
        return true;
    }

    // Reads, shapes and encodes one sprite (on any thread).
    void MakeSprite(SpriteJob* job) const {
        const DefinitionSprite& s = *job->line;
        const BuildOptions& o = s.options;
        const std::string what = Where(s.line) + "sprite " + Place(s) + " " + s.file + ": ";
        auto fail = [&](const std::string& why) {
            job->failed = true;
            job->error = what + why;
        };
        if (o.spriteDetectDuplicates && !s.cropped &&
            !HashFile(job->path, &job->hash, &job->fileSize))
            return fail(IsRegularFile(job->path.c_str()) ? "cannot be read" : NotOpened(job->path));
        IndexedImage image;
        SourceKind kind = SourceKind::Png;
        std::string reason;
        if (!ReadSourceImage(job->path, &image, &kind, &reason))
            return fail(IsRegularFile(job->path.c_str()) ? reason : NotOpened(job->path));
        PixelRect cut{0, 0, image.width, image.height};
        if (s.cropped) {
            if (s.crop.x1 >= image.width || s.crop.y1 >= image.height)
                return fail("crop " + std::to_string(s.crop.x1) + "," + std::to_string(s.crop.y1) +
                            " lies outside the image (" + std::to_string(image.width) + " x " +
                            std::to_string(image.height) + ")");
            cut = {s.crop.x1, s.crop.y1, std::min(image.width - 1, s.crop.x2) - s.crop.x1 + 1,
                   std::min(image.height - 1, s.crop.y2) - s.crop.y1 + 1};
        }
        const ColourMapping mapping =
            MakeColourMapping(kind == SourceKind::Png && o.palReversePng, o);
        if (CutAndMap(&image, cut, mapping))
            job->warnings.push_back(Where(s.line) + "warning: sprite " + Place(s) + " " + s.file +
                                    ": pixels of the removed colours " +
                                    std::to_string(o.removeFirst) + ".." +
                                    std::to_string(o.removeLast) + " become colour 0");
        int left = cut.left, top = cut.top, width = cut.width, height = cut.height;
        if (o.autocrop) {
            const PixelRect kept = Autocrop(image.pixels.data(), width, height);
            left += kept.left;
            top += kept.top;
            width = kept.width;
            height = kept.height;
        }
        const std::size_t count =
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        image.pixels.resize(count);
        job->width = static_cast<uint16_t>(width);
        job->height = static_cast<uint16_t>(height);
        job->shiftX = left;
        job->shiftY = top;
        job->axisX = s.axisX - left;
        job->axisY = s.axisY - top;
        if (job->axisX < std::numeric_limits<int16_t>::min() ||
            job->axisY < std::numeric_limits<int16_t>::min())
            return fail("the axis " + std::to_string(job->axisX) + "," +
                        std::to_string(job->axisY) + " after cutting is out of range");
        bool seen[256] = {};
        for (std::size_t k = 0; k < count; ++k) seen[image.pixels[k]] = true;
        int highest = 255;
        while (highest > 0 && !seen[highest]) --highest;
        if (!ChooseDepth(job, highest, &reason)) return fail(reason);
        // Raw sprites are stored with depth 8: readers refuse raw depth 5.
        if (job->format == kSffRaw) job->depth = 8;
        if (job->format == kSffRaw)
            job->data = std::move(image.pixels);  // raw data is the pixels: no copy
        else
            EncodeSpriteData(job->format, image.pixels.data(), count, &job->data);
        if (o.useOwnPalette) OwnPalette(job, image, mapping.mirror, mapping.remove, seen);
    }

    // The depth and format of the sprite by its palette's size: 5 bits (every pixel must then
    // lie within the palette) or 8 (a pixel beyond it is warned of); false with *why.
    bool ChooseDepth(SpriteJob* job, int highest, std::string* why) const {
        const DefinitionSprite& s = *job->line;
        const BuildOptions& o = s.options;
        const std::string paletteName =
            o.useOwnPalette ? std::string("its own palette")
                            : "palette " + PaletteName(o.usePalGroup, o.usePalNumber);
        const std::string beyond = "pixel index " + std::to_string(highest) + " is beyond the " +
                                   Colours(static_cast<std::size_t>(job->paletteCount)) + " of " +
                                   paletteName;
        if (job->paletteCount <= kFiveBitColours) {
            if (highest >= job->paletteCount) {
                *why = beyond;
                return false;
            }
            job->depth = 5;
            job->format = o.compress5;
            return true;
        }
        if (highest >= job->paletteCount)
            job->warnings.push_back(Where(s.line) + "warning: sprite " + Place(s) + " " + s.file +
                                    ": " + beyond);
        job->depth = 8;
        job->format = o.compress8;
        return true;
    }

    // The sprite's own palette in the order of its stored pixels: mirrored with them, and
    // shifted down past the removed colours as they are. A stored pixel whose colour the
    // file's palette lacks (a PNG palette of fewer entries) is warned of: it shows black.
    void OwnPalette(SpriteJob* job, const IndexedImage& image, bool mirror, bool remove,
                    const bool (&seen)[256]) const {
        const DefinitionSprite& s = *job->line;
        const BuildOptions& o = s.options;
        const int removedCount = remove ? o.removeLast - o.removeFirst + 1 : 0;
        uint8_t rgb[256][3] = {};
        int beyond = -1;
        for (int n = 0; n < 256; ++n) {
            // The index the stored value n came from, before the removal.
            const int from = !remove || n < o.removeFirst ? n : n + removedCount;
            const int entry = mirror ? 255 - from : from;
            const bool real = from <= 255 && entry < image.paletteEntries;
            if (from <= 255)
                for (int c = 0; c < 3; ++c) rgb[n][c] = image.palette[entry][c];
            if (!real && seen[n] && n != 0 && beyond < 0) beyond = n;
        }
        if (beyond >= 0)
            job->warnings.push_back(Where(s.line) + "warning: sprite " + Place(s) + " " + s.file +
                                    ": pixel index " + std::to_string(beyond) + " is beyond the " +
                                    Colours(static_cast<std::size_t>(image.paletteEntries)) +
                                    " of its own palette");
        job->ownPalette = ColourBytes(rgb, 0, 255);
    }

    // Stores sprite i once every sprite before it is stored: links, own palettes, nodes.
    bool StoreSprite(std::size_t i, std::string* error) {
        SpriteJob& job = jobs_[i];
        const DefinitionSprite& s = *job.line;
        for (const std::string& w : job.warnings) Warn(w);
        if (job.failed) return Fail(error, job.error);
        int link = job.nameLink;
        if (link < 0 && s.options.spriteDetectDuplicates && !s.cropped) link = SameBytesAs(i);
        if (link >= 0) return StoreLink(i, static_cast<std::size_t>(link), error);
        if (job.axisX > std::numeric_limits<int16_t>::max() ||
            job.axisY > std::numeric_limits<int16_t>::max())
            return Fail(error, Where(s.line) + "sprite " + Place(s) + ": the axis is out of range");
        const int palette = PaletteOf(i);
        if (palette < 0) return TooManyPalettes(s.line, error);
        SffSpriteNode node;
        node.group = s.group;
        node.number = s.number;
        node.width = job.width;
        node.height = job.height;
        node.axisX = static_cast<int16_t>(job.axisX);
        node.axisY = static_cast<int16_t>(job.axisY);
        node.format = job.format;
        node.depth = job.depth;
        node.paletteIndex = static_cast<uint16_t>(palette);
        node.flags = s.options.decompressOnLoad && job.format != kSffRaw ? 1 : 0;
        // The file's size so far: a build that passes what an SFF file can address stops at
        // the sprite that passes it, before the rest are made.
        fileSize_ += 28 + job.data.size();
        if (fileSize_ > settings_.largestFile)
            return Fail(error, Where(s.line) + "sprite " + Place(s) +
                                   ": the sprite file would be larger than 4 GiB with it");
        Say("Sprite " + Place(s) + " " + s.file + ": " + std::to_string(job.width) + " x " +
            std::to_string(job.height) + ", " + SffFormatName(job.format) + ", " +
            std::to_string(job.depth) + " bit, " + std::to_string(job.data.size()) + " bytes");
        job.node = static_cast<int>(out_->AddSprite(node, std::move(job.data)));
        return true;
    }

    // The earlier stored sprite whose file holds the same bytes as sprite i's, -1 for none
    // (only stored ones are kept in the table, so a file given many times is compared once).
    int SameBytesAs(std::size_t i) {
        const SpriteJob& job = jobs_[i];
        std::size_t first = i;
        for (auto [it, end] = hashedSprites_.equal_range(job.hash); it != end; ++it) {
            const SpriteJob& q = jobs_[it->second];
            if (it->second < first && q.fileSize == job.fileSize &&
                (q.path == job.path || SameFileBytes(q.path, job.path)))
                first = it->second;
        }
        if (first < i) return static_cast<int>(first);
        hashedSprites_.emplace(job.hash, i);
        return -1;
    }

    // Sprite i stored as a link to an earlier one: its own numbers and axis, moved by what the
    // target's cutting moved.
    bool StoreLink(std::size_t i, std::size_t link, std::string* error) {
        SpriteJob& job = jobs_[i];
        const DefinitionSprite& s = *job.line;
        const SpriteJob& target = jobs_[link];
        const int axisX = s.axisX - target.shiftX, axisY = s.axisY - target.shiftY;
        if (axisX < std::numeric_limits<int16_t>::min() ||
            axisY < std::numeric_limits<int16_t>::min() ||
            axisX > std::numeric_limits<int16_t>::max() ||
            axisY > std::numeric_limits<int16_t>::max())
            return Fail(error, Where(s.line) + "sprite " + Place(s) +
                                   ": the axis after cutting is out of range");
        job.shiftX = target.shiftX;
        job.shiftY = target.shiftY;
        SffSpriteNode node;
        node.group = s.group;
        node.number = s.number;
        node.axisX = static_cast<int16_t>(axisX);
        node.axisY = static_cast<int16_t>(axisY);
        node.linkIndex = static_cast<uint16_t>(target.node);
        node.paletteIndex = out_->sprites[static_cast<std::size_t>(target.node)].paletteIndex;
        job.node = static_cast<int>(out_->sprites.size());
        fileSize_ += 28;
        out_->AddSprite(node, {});
        std::vector<uint8_t>().swap(job.data);
        Say("Sprite " + Place(s) + " " + s.file + ": linked to sprite " +
            std::to_string(target.node));
        return true;
    }

    // The palette node sprite i uses: its own, stored now, or the one its usepal names;
    // -1 when the file holds as many palettes as it can.
    int PaletteOf(std::size_t i) {
        SpriteJob& job = jobs_[i];
        const DefinitionSprite& s = *job.line;
        int palette = job.paletteNode;
        if (s.options.useOwnPalette) {
            PaletteSource p;
            p.line = s.line;
            p.group = s.group;
            p.number = s.number;
            p.file = s.file;
            p.first = 0;
            p.last = 255;
            p.detectByColours = s.options.palDetectDuplicates;
            p.discard = s.options.palDiscardDuplicates;
            p.colours = std::move(job.ownPalette);
            const std::string ownLabel =
                "Palette " + PaletteName(p.group, p.number) + " " + p.file + " (own)";
            palette = StorePalette(std::move(p), ownLabel);
            if (palette >= 0) ownPaletteOf_[i] = palette;
        } else if (palette <= -2) {
            const auto owner = static_cast<std::size_t>(-2 - palette);
            const auto it = ownPaletteOf_.find(owner);
            // The sprite that gave the palette may itself repeat another: its target's palette.
            palette = it != ownPaletteOf_.end()
                          ? it->second
                          : out_->sprites[static_cast<std::size_t>(jobs_[owner].node)].paletteIndex;
        }
        return palette;
    }

    bool RunSprites(std::string* error) {
        const std::size_t n = jobs_.size();
        std::vector<uint8_t> done(n, 0);
        std::atomic<std::size_t> next{0};
        // The first sprite that failed: the ones after it need no work, the ones before it
        // are still made, since they are stored (and reported) first.
        std::atomic<std::size_t> failAt{n};
        auto noteFailure = [&failAt](std::size_t i) {
            std::size_t current = failAt.load();
            while (i < current && !failAt.compare_exchange_weak(current, i)) {
            }
        };
        std::mutex mutex;
        std::condition_variable finished;
        auto work = [&] {
            for (std::size_t i; (i = next.fetch_add(1)) < n;) {
                SpriteJob& job = jobs_[i];
                if (job.nameLink < 0 && i < failAt.load()) {
                    try {
                        MakeSprite(&job);
                    } catch (const std::bad_alloc&) {
                        job.failed = true;
                        job.error = Where(job.line->line) + "not enough memory";
                    }
                    if (job.failed) noteFailure(i);
                }
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    done[i] = 1;
                }
                finished.notify_one();
            }
        };
        unsigned threads = settings_.threads ? settings_.threads : UsableCores();
        threads = std::max(1u, std::min(threads, 64u));
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t) {
            try {
                pool.emplace_back(work);
            } catch (const std::system_error&) {
                break;  // no more threads: the ones started do the work
            }
        }
        // Not one could be started: every sprite is made here first, then stored.
        if (pool.empty()) work();
        // Sprites are stored in order as they come in, on this thread, so messages keep the
        // definition's order and every link and palette is decided as it would be one by one.
        bool ok = true;
        for (std::size_t i = 0; i < n && ok; ++i) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                finished.wait(lock, [&] { return done[i] != 0; });
            }
            ok = StoreSprite(i, error);
            if (!ok) noteFailure(i);
        }
        for (std::thread& t : pool) t.join();
        return ok;
    }

    const Definition& def_;
    const BuildSettings& settings_;
    const BuildReport& report_;
    SffContent* out_;
    std::vector<PaletteSource> palettes_;
    std::vector<SpriteJob> jobs_;
    // The header, the nodes, colours and data stored so far.
    uint64_t fileSize_ = 512;
    std::map<std::size_t, int> ownPaletteOf_;
    // Stored, unlinked palettes (indices into palettes_) by a hash of their colours, and of
    // their file, range and colours.
    std::unordered_multimap<uint64_t, std::size_t> byColours_, byName_;
    // Sprites whose files were hashed for detectduplicates, by hash and size.
    std::unordered_multimap<uint64_t, std::size_t> hashedSprites_;
};

}  // namespace

bool BuildSff(const Definition& definition, const BuildSettings& settings,
              const BuildReport& report, SffContent* content, std::string* error) {
    return Builder(definition, settings, report, content).Build(error);
}

SffCounts CountSff(const SffContent& content) {
    SffCounts c;
    c.sprites = content.sprites.size();
    c.palettes = content.palettes.size();
    for (const auto& d : content.spriteData) c.linkedSprites += d.empty();
    for (const auto& d : content.paletteColours) c.linkedPalettes += d.empty();
    return c;
}
