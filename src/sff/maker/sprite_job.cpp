#include "sff/maker/sprite_job.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

#include "platform/file_read.h"
#include "sff/format/sprite_codecs.h"
#include "sff/maker/input_files.h"
#include "sff/maker/source_image.h"
#include "sff/maker/sprite_shaping.h"

BuildProblem ProblemAt(BuildProblemKind kind, int line) {
    BuildProblem p;
    p.kind = kind;
    p.line = line;
    return p;
}

// A problem of the sprite line s, naming its file or not.
BuildProblem SpriteProblem(BuildProblemKind kind, const DefinitionSprite& s, bool namingFile) {
    BuildProblem p = ProblemAt(kind, s.line);
    p.subject = BuildSubject::Sprite;
    p.group = s.group;
    p.number = s.number;
    if (namingFile) p.file = s.file;
    return p;
}

BuildProblem AsWarning(BuildProblem p) {
    p.warning = true;
    return p;
}

// Colours as a palette node stores them: red, green, blue, 0.
std::vector<uint8_t> ColourBytes(const uint8_t (*rgb)[3], int first, int last) {
    std::vector<uint8_t> out;
    out.reserve(static_cast<std::size_t>(last - first + 1) * 4);
    for (int i = first; i <= last; ++i) out.insert(out.end(), {rgb[i][0], rgb[i][1], rgb[i][2], 0});
    return out;
}

namespace {

constexpr int kFiveBitColours = 32;

// The depth and format of the sprite by its palette's size: 5 bits (every pixel must then
// lie within the palette) or 8 (a pixel beyond it is warned of); false with job->error.
bool ChooseDepth(SpriteJob* job, int highest) {
    const DefinitionSprite& s = *job->line;
    const BuildOptions& o = s.options;
    BuildProblem beyond = SpriteProblem(BuildProblemKind::PixelBeyondPalette, s, true);
    beyond.numbers[0] = highest;
    beyond.numbers[1] = job->paletteCount;
    beyond.numbers[2] = o.usePalGroup;
    beyond.numbers[3] = o.usePalNumber;
    beyond.ownPalette = o.useOwnPalette;
    if (job->paletteCount <= kFiveBitColours) {
        if (highest >= job->paletteCount) {
            job->failed = true;
            job->error = std::move(beyond);
            return false;
        }
        job->depth = 5;
        job->format = o.compress5;
        return true;
    }
    if (highest >= job->paletteCount) job->warnings.push_back(AsWarning(std::move(beyond)));
    job->depth = 8;
    job->format = o.compress8;
    return true;
}

// The sprite's own palette in the order of its stored pixels: mirrored with them, and
// shifted down past the removed colours as they are. A stored pixel whose colour the
// file's palette lacks (a PNG palette of fewer entries) is warned of: it shows black.
void OwnPalette(SpriteJob* job, const IndexedImage& image, bool mirror, bool remove,
                const bool (&seen)[256]) {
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
    if (beyond >= 0) {
        BuildProblem warning =
            AsWarning(SpriteProblem(BuildProblemKind::PixelBeyondPalette, s, true));
        warning.numbers[0] = beyond;
        warning.numbers[1] = image.paletteEntries;
        warning.ownPalette = true;
        job->warnings.push_back(std::move(warning));
    }
    job->ownPalette = ColourBytes(rgb, 0, 255);
}

}  // namespace

void MakeSprite(SpriteJob* job) {
    const DefinitionSprite& s = *job->line;
    const BuildOptions& o = s.options;
    auto fail = [&](BuildProblemKind kind, std::initializer_list<int64_t> numbers = {},
                    std::string text = {}) {
        job->failed = true;
        job->error = SpriteProblem(kind, s, true);
        std::copy(numbers.begin(), numbers.end(), job->error.numbers);
        job->error.text = std::move(text);
    };
    // A file that is not there is said so, whatever its reading found.
    auto unread = [&](BuildProblemKind kind, std::string reason) {
        if (IsRegularFile(job->path.c_str())) return fail(kind, {}, std::move(reason));
        fail(BuildProblemKind::NotOpened, {}, NotOpened(job->path));
    };
    if (o.spriteDetectDuplicates && !s.cropped && !HashFile(job->path, &job->hash, &job->fileSize))
        return unread(BuildProblemKind::FileUnreadable, {});
    IndexedImage image;
    SourceKind kind = SourceKind::Png;
    std::string reason;
    if (!ReadSourceImage(job->path, &image, &kind, &reason))
        return unread(BuildProblemKind::ImageUnreadable, std::move(reason));
    PixelRect cut{0, 0, image.width, image.height};
    if (s.cropped) {
        if (s.crop.x1 >= image.width || s.crop.y1 >= image.height)
            return fail(BuildProblemKind::CropOutside,
                        {s.crop.x1, s.crop.y1, image.width, image.height});
        cut = {s.crop.x1, s.crop.y1, std::min(image.width - 1, s.crop.x2) - s.crop.x1 + 1,
               std::min(image.height - 1, s.crop.y2) - s.crop.y1 + 1};
    }
    const ColourMapping mapping = MakeColourMapping(kind == SourceKind::Png && o.palReversePng, o);
    if (CutAndMap(&image, cut, mapping)) {
        BuildProblem removed = AsWarning(SpriteProblem(BuildProblemKind::RemovedColours, s, true));
        removed.numbers[0] = o.removeFirst;
        removed.numbers[1] = o.removeLast;
        job->warnings.push_back(std::move(removed));
    }
    int left = cut.left, top = cut.top, width = cut.width, height = cut.height;
    if (o.autocrop) {
        const PixelRect kept = Autocrop(image.pixels.data(), width, height);
        left += kept.left;
        top += kept.top;
        width = kept.width;
        height = kept.height;
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    image.pixels.resize(count);
    job->width = static_cast<uint16_t>(width);
    job->height = static_cast<uint16_t>(height);
    job->shiftX = left;
    job->shiftY = top;
    job->axisX = s.axisX - left;
    job->axisY = s.axisY - top;
    if (job->axisX < std::numeric_limits<int16_t>::min() ||
        job->axisY < std::numeric_limits<int16_t>::min()) {
        fail(BuildProblemKind::AxisAfterCutting, {job->axisX, job->axisY});
        job->error.numbered = true;
        return;
    }
    bool seen[256] = {};
    for (std::size_t k = 0; k < count; ++k) seen[image.pixels[k]] = true;
    int highest = 255;
    while (highest > 0 && !seen[highest]) --highest;
    if (!ChooseDepth(job, highest)) return;
    // Raw sprites are stored with depth 8: readers refuse raw depth 5.
    if (job->format == kSffRaw) job->depth = 8;
    if (job->format == kSffRaw)
        job->data = std::move(image.pixels);  // raw data is the pixels: no copy
    else
        EncodeSpriteData(job->format, image.pixels.data(), count, &job->data);
    if (o.useOwnPalette) OwnPalette(job, image, mapping.mirror, mapping.remove, seen);
}
