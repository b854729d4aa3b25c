#include "sff/maker/sff_builder.h"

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
#include "sff/format/sprite_codecs.h"
#include "sff/maker/input_files.h"
#include "sff/maker/sprite_job.h"

namespace {

// Nodes are numbered with 16 bits.
constexpr std::size_t kMostNodes = 65535;

std::string Place(const DefinitionSprite& s) {
    return std::to_string(s.group) + "," + std::to_string(s.number);
}

std::string PaletteName(int16_t group, int16_t number) {
    return std::to_string(group) + "," + std::to_string(number);
}

uint32_t PairKey(int16_t group, int16_t number) {
    return uint32_t{static_cast<uint16_t>(group)} << 16 | static_cast<uint16_t>(number);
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

class Builder {
public:
    Builder(const Definition& d, const BuildSettings& s, const BuildReport& r, SffContent* c)
        : def_(d), settings_(s), report_(r), out_(c) {}

    bool Build(BuildProblem* error) {
        *out_ = SffContent();
        for (const BuildProblem& w : def_.warnings) Warn(w);
        if (def_.sprites.size() > kMostNodes)
            return Fail(error,
                        ProblemAt(BuildProblemKind::TooManySprites, def_.sprites[kMostNodes].line));
        if (def_.palettes.size() > kMostNodes)
            return TooManyPalettes(def_.palettes[kMostNodes].line, error);
        if (!ReadPalettes(error) || !PlanSprites(error)) return false;
        return RunSprites(error);
    }

private:
    static bool Fail(BuildProblem* error, BuildProblem problem) {
        *error = std::move(problem);
        return false;
    }
    void Say(const std::string& text) const {
        if (report_.progress) report_.progress(text);
    }
    void Warn(const BuildProblem& problem) const {
        if (report_.warning) report_.warning(problem);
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
            Say(label + ": " + ColourCount(static_cast<int64_t>(count)));
            byColours_.emplace(colours, palettes_.size());
            byName_.emplace(NameKey(p, colours), palettes_.size());
        }
        palettes_.push_back(std::move(p));
        return palettes_.back().storedAs;
    }

    static bool TooManyPalettes(int line, BuildProblem* error) {
        return Fail(error, ProblemAt(BuildProblemKind::TooManyPalettes, line));
    }

    static uint64_t NameKey(const PaletteSource& p, uint64_t colours) {
        const int range[2] = {p.first, p.last};
        uint64_t h = Fnv1a(colours, reinterpret_cast<const uint8_t*>(p.file.data()), p.file.size());
        return Fnv1a(h, reinterpret_cast<const uint8_t*>(range), sizeof range);
    }

    bool ReadPalettes(BuildProblem* error) {
        for (const DefinitionPalette& line : def_.palettes) {
            const std::string path = Resolve(line.options, line.file);
            PaletteImage image{};
            const int result = ReadPaletteFile(path.c_str(), &image);
            BuildProblem problem = ProblemAt(BuildProblemKind::NoPalette, line.line);
            problem.subject = BuildSubject::Palette;
            problem.group = line.group;
            problem.number = line.number;
            problem.file = line.file;
            if (result == -1 || result == -2) {
                if (!IsRegularFile(path.c_str())) {
                    problem.kind = BuildProblemKind::NotOpened;
                    problem.text = NotOpened(path);
                } else {
                    problem.kind = result == -1 ? BuildProblemKind::NotAPaletteFile
                                                : BuildProblemKind::PaletteUnreadable;
                }
                return Fail(error, std::move(problem));
            }
            if (result == 0) return Fail(error, std::move(problem));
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
    bool PlanSprites(BuildProblem* error) {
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
                    warnedOwn.insert(key).second) {
                    BuildProblem shadowed =
                        AsWarning(SpriteProblem(BuildProblemKind::OwnPaletteShadowed, s, true));
                    shadowed.numbers[0] = palettes_[given->second.front()].line;
                    Warn(shadowed);
                }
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
            if (found == -1) {
                BuildProblem problem = SpriteProblem(BuildProblemKind::PaletteNotGiven, s, false);
                problem.numbers[0] = s.options.usePalGroup;
                problem.numbers[1] = s.options.usePalNumber;
                return Fail(error, std::move(problem));
            }
            job.paletteNode = found;
        }
        return true;
    }

    // Stores sprite i once every sprite before it is stored: links, own palettes, nodes.
    bool StoreSprite(std::size_t i, BuildProblem* error) {
        SpriteJob& job = jobs_[i];
        const DefinitionSprite& s = *job.line;
        for (const BuildProblem& w : job.warnings) Warn(w);
        if (job.failed) return Fail(error, job.error);
        int link = job.nameLink;
        if (link < 0 && s.options.spriteDetectDuplicates && !s.cropped) link = SameBytesAs(i);
        if (link >= 0) return StoreLink(i, static_cast<std::size_t>(link), error);
        if (job.axisX > std::numeric_limits<int16_t>::max() ||
            job.axisY > std::numeric_limits<int16_t>::max())
            return Fail(error, SpriteProblem(BuildProblemKind::AxisOutOfRange, s, false));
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
            return Fail(error, SpriteProblem(BuildProblemKind::FileTooLarge, s, false));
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
    bool StoreLink(std::size_t i, std::size_t link, BuildProblem* error) {
        SpriteJob& job = jobs_[i];
        const DefinitionSprite& s = *job.line;
        const SpriteJob& target = jobs_[link];
        const int axisX = s.axisX - target.shiftX, axisY = s.axisY - target.shiftY;
        if (axisX < std::numeric_limits<int16_t>::min() ||
            axisY < std::numeric_limits<int16_t>::min() ||
            axisX > std::numeric_limits<int16_t>::max() ||
            axisY > std::numeric_limits<int16_t>::max())
            return Fail(error, SpriteProblem(BuildProblemKind::AxisAfterCutting, s, false));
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

    bool RunSprites(BuildProblem* error) {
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
                        job.error = ProblemAt(BuildProblemKind::NoMemory, job.line->line);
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
              const BuildReport& report, SffContent* content, BuildProblem* error) {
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
