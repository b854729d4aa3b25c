#include "sff/project/import_plan.h"

#include <map>
#include <tuple>
#include <utility>

#include "imaging/png_decoder.h"
#include "model/velmora_data.h"
#include "sff/format/sprite_codecs.h"

std::string Numbers(int group, int number, char between) {
    return std::to_string(group) + between + std::to_string(number);
}

std::string SpriteName(const SffFile& f, std::size_t i) {
    return "sprite " + std::to_string(i) + " (" + Numbers(f.sprites[i].group, f.sprites[i].number) +
           ")";
}

const SffSpriteNode& Stored(const SffFile& f, std::size_t i) {
    const SffSpriteNode& n = f.sprites[i];
    return n.length == 0 ? f.sprites[n.linkIndex] : n;
}

namespace {

// A project's compression options are the sprite node's format codes the maker writes for
// them: what an import counts in the file is what the project stores.
constexpr bool SameCode(CompressionCode code, SffFormat format) {
    return static_cast<int>(code) == static_cast<int>(format);
}
static_assert(SameCode(kCompressNone, kSffRaw) && SameCode(kCompressRle8, kSffRle8) &&
              SameCode(kCompressRle5, kSffRle5) && SameCode(kCompressLz5, kSffLz5));
// What the readers decode is what a picture of the project may be.
static_assert(kSffMaxSpriteSide == kMaxBitmapSide);

// "stem.ext" for the first file of a name, then "stem_2.ext", "stem_3.ext", ...
std::string UniqueName(std::map<std::string, int>* taken, const std::string& stem,
                       const char* ext) {
    const int seen = ++(*taken)[stem];
    return seen == 1 ? stem + ext : stem + "_" + std::to_string(seen) + ext;
}

// The format that most of the sprites of one depth use, as a Project tab code; fallback when
// there are none.
uint8_t MostUsed(const std::map<uint8_t, std::size_t>& uses, uint8_t fallback) {
    uint8_t best = fallback;
    std::size_t most = 0;
    for (const auto& [code, count] : uses)
        if (count > most) {
            best = code;
            most = count;
        }
    return best;
}

}  // namespace

bool PlanImport(const SffFile& f, ImportPlan* plan, std::string* reason) {
    // A project's lists grow in steps up to their 16-bit limit.
    constexpr std::size_t kMostRecords =
        std::size_t{kMaxRecordSlots / kRecordGrowStep} * kRecordGrowStep;
    if (f.sprites.size() > kMostRecords || f.palettes.size() > kMostRecords) {
        *reason = "it holds " + std::to_string(f.sprites.size()) + " sprites and " +
                  std::to_string(f.palettes.size()) + " palettes; a project holds at most " +
                  std::to_string(kMostRecords) + " of each";
        return false;
    }
    std::map<std::string, int> taken;
    plan->paletteFiles.resize(f.palettes.size());
    plan->paletteColours.resize(f.palettes.size());
    for (std::size_t i = 0; i < f.palettes.size(); ++i) {
        const SffPaletteNode& n = f.palettes[i];
        if (n.length == 0) {
            plan->paletteFiles[i] = plan->paletteFiles[n.linkIndex];
            plan->paletteColours[i] = plan->paletteColours[n.linkIndex];
            continue;
        }
        if (n.colourCount < 1 || n.colourCount > 256) {
            *reason = "palette " + std::to_string(i) + " (" + Numbers(n.group, n.number) +
                      ") holds " + std::to_string(n.colourCount) +
                      " colours; an ACT file holds 1 to 256";
            return false;
        }
        plan->paletteFiles[i] =
            UniqueName(&taken, "pal-" + Numbers(n.group, n.number, '-'), ".act");
        plan->paletteColours[i] = n.colourCount;
    }
    std::map<uint8_t, std::size_t> fiveBit, eightBit;
    plan->spriteFiles.resize(f.sprites.size());
    plan->sharesDataOf.assign(f.sprites.size(), -1);
    // Where each stored sprite's data lies: a later sprite with the same is read once.
    std::map<std::tuple<uint32_t, uint32_t, bool, uint8_t, uint32_t, uint16_t>, std::size_t> data;
    for (std::size_t i = 0; i < f.sprites.size(); ++i) {
        const SffSpriteNode& n = f.sprites[i];
        const SffSpriteNode& s = Stored(f, i);
        const std::string what = SpriteName(f, i);
        if (s.format == kSffPng24 || s.format == kSffPng32) {
            *reason =
                what + " is a " + SffFormatName(s.format) + " sprite, not an 8-bit indexed one";
            return false;
        }
        // A project names a palette by its numbers: the build takes the last one given with
        // them, and group -1 stands for a sprite's own palette.
        const SffPaletteNode& p = f.palettes[s.paletteIndex];
        if (p.group == -1) {
            *reason = what + " uses palette " + Numbers(p.group, p.number) +
                      ": a project cannot name a palette of group -1";
            return false;
        }
        for (std::size_t k = s.paletteIndex + 1u; k < f.palettes.size(); ++k)
            if (f.palettes[k].group == p.group && f.palettes[k].number == p.number) {
                *reason = what + " uses palette " + std::to_string(s.paletteIndex) + " (" +
                          Numbers(p.group, p.number) + "), but palette " + std::to_string(k) +
                          " has the same numbers and a build would take that one";
                return false;
            }
        if (n.length == 0) {
            plan->spriteFiles[i] = plan->spriteFiles[n.linkIndex];
            continue;
        }
        const auto [shared, first] =
            data.emplace(std::make_tuple(n.offset, n.length, (n.flags & 1) != 0, n.format,
                                         uint32_t{n.width} << 16 | n.height, n.paletteIndex),
                         i);
        if (!first) {
            plan->sharesDataOf[i] = static_cast<int>(shared->second);
            plan->spriteFiles[i] = plan->spriteFiles[shared->second];
            continue;
        }
        if (n.width == 0 || n.height == 0 || n.width > kMaxBitmapSide ||
            n.height > kMaxBitmapSide) {
            *reason = what + " is " + std::to_string(n.width) + " x " + std::to_string(n.height) +
                      " pixels; a sprite file holds 1 to " + std::to_string(kMaxBitmapSide) +
                      " pixels a side";
            return false;
        }
        plan->spriteFiles[i] = UniqueName(&taken, Numbers(n.group, n.number, '-'), ".png");
        const bool five = plan->paletteColours[n.paletteIndex] <= 32;
        // Counted by format code, which is the project's compression code.
        if (five && (n.format == kSffLz5 || n.format == kSffRle5 || n.format == kSffRaw))
            ++fiveBit[n.format];
        if (!five && (n.format == kSffRle8 || n.format == kSffRaw)) ++eightBit[n.format];
        if (n.flags & 1) plan->options.decompressOnLoad = 1;
    }
    // Numbers given twice: imported as they are, said now rather than by a later check.
    std::map<std::pair<int, int>, std::size_t> firstSprite, firstPalette;
    for (std::size_t i = 0; i < f.sprites.size(); ++i) {
        const auto [at, added] = firstSprite.emplace(
            std::make_pair(int{f.sprites[i].group}, int{f.sprites[i].number}), i);
        if (!added)
            plan->warnings.push_back(SpriteName(f, i) + " has the numbers of sprite " +
                                     std::to_string(at->second) + "; renumber one of them");
    }
    for (std::size_t i = 0; i < f.palettes.size(); ++i) {
        const SffPaletteNode& p = f.palettes[i];
        const auto [at, added] =
            firstPalette.emplace(std::make_pair(int{p.group}, int{p.number}), i);
        if (!added)
            plan->warnings.push_back("palette " + std::to_string(i) + " (" +
                                     Numbers(p.group, p.number) + ") has the numbers of palette " +
                                     std::to_string(at->second) + "; renumber one of them");
    }
    plan->options.compress5 = MostUsed(fiveBit, kCompressLz5);
    plan->options.compress8 = MostUsed(eightBit, kCompressRle8);
    return true;
}
