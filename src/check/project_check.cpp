#include "check/project_check.h"

#include <sys/stat.h>
#include <algorithm>
#include <functional>
#include <map>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "export/definition_line.h"
#include "imaging/palette_files.h"
#include "imaging/png_decoder.h"
#include "model/velmora_data.h"
#include "platform/cores.h"
#include "platform/escaped_text.h"
#include "platform/file_read.h"
#include "platform/path_split.h"
#include "platform/worker_pool.h"

namespace {

constexpr unsigned kMaxThreads = 8;

uint32_t Key(int16_t a, int16_t b) {
    return uint32_t{static_cast<uint16_t>(a)} << 16 | static_cast<uint16_t>(b);
}

std::string Pair(int a, int b) { return "[" + std::to_string(a) + "," + std::to_string(b) + "]"; }

constexpr std::size_t kNoJob = ~std::size_t{0};

// One distinct name and what it is used as; the problem found, empty when none.
struct FileJob {
    const std::string* name = nullptr;
    bool asSprite = false;
    bool asPalette = false;
    std::string spriteProblem;
    std::string paletteProblem;
    // The file the name leads to, when it is a regular file.
    dev_t device = 0;
    ino_t inode = 0;
    bool regular = false;
    std::size_t sameFileAs = kNoJob;  // an earlier name of the same file, which reads it
};

// What the name leads to: a regular file (its device and inode), or why it cannot be read
// at all, as both problems.
void Identify(FileJob* job) {
    struct stat st {};
    if (::stat(job->name->c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        job->regular = true;
        job->device = st.st_dev;
        job->inode = st.st_ino;
        return;
    }
    std::string why = WhyNotOpened(job->name->c_str());
    if (why.empty()) why = "cannot be read";  // it changed between the two looks
    job->spriteProblem = job->paletteProblem = why;
}

// stop, when set, ends a long decode early (the check is being cancelled).
void ReadFile(FileJob* job, const std::atomic<bool>* stop) {
    const std::string& name = *job->name;
    if (job->asSprite) {
        std::string reason;
        if (!PngDecodes(name.c_str(), &reason, stop))
            job->spriteProblem = "not readable as PNG: " + reason;
    }
    if (job->asPalette) {
        PaletteImage image;
        std::string pngError;
        switch (ReadPaletteFile(name.c_str(), &image, &pngError)) {
            case 1:
                break;
            case 0:
                job->paletteProblem = "holds no palette";
                break;
            case -1:
                job->paletteProblem = "not a palette file (ACT, PCX or PNG)";
                break;
            default:
                if (PaletteFileKindOf(name) == PaletteFileKind::Act)
                    job->paletteProblem = "not a palette file: an ACT file is 768 bytes long";
                else if (PaletteFileKindOf(name) == PaletteFileKind::Png)
                    job->paletteProblem = "not readable as PNG: " + pngError;
                else
                    job->paletteProblem = "cannot be read";
                break;
        }
    }
}

// work(i) for i in 0..count-1 on up to threads threads (at most kMaxThreads); false when
// cancelled.
bool OnThreads(std::size_t count, CheckProgress* progress, unsigned threads,
               const std::function<void(std::size_t)>& work) {
    if (threads == 0) threads = UsableCores();
    return ForEachOnThreads(count, std::min(threads, kMaxThreads),
                            progress ? &progress->cancelled : nullptr, work);
}

// Reads every job's file on up to threads threads, each file once however many names lead
// to it; false when cancelled.
bool ReadFiles(std::vector<FileJob>* jobs, CheckProgress* progress, unsigned threads) {
    std::vector<FileJob>& all = *jobs;
    if (!OnThreads(all.size(), progress, threads, [&](std::size_t i) { Identify(&all[i]); }))
        return false;
    // The first name of each file reads it for every use of the file.
    std::map<std::pair<dev_t, ino_t>, std::size_t> firstName;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!all[i].regular) continue;
        const auto [it, added] = firstName.emplace(std::make_pair(all[i].device, all[i].inode), i);
        if (added) continue;
        all[i].sameFileAs = it->second;
        all[it->second].asSprite = all[it->second].asSprite || all[i].asSprite;
        all[it->second].asPalette = all[it->second].asPalette || all[i].asPalette;
    }
    const bool read = OnThreads(all.size(), progress, threads, [&](std::size_t i) {
        if (all[i].regular && all[i].sameFileAs == kNoJob) {
            ReadFile(&all[i], progress ? &progress->cancelled : nullptr);
            if (progress) progress->filesRead.fetch_add(1, std::memory_order_relaxed);
        }
        if (progress) progress->filesDone.fetch_add(1, std::memory_order_relaxed);
    });
    if (!read) return false;
    for (FileJob& job : all)
        if (job.sameFileAs != kNoJob) {
            job.spriteProblem = all[job.sameFileAs].spriteProblem;
            job.paletteProblem = all[job.sameFileAs].paletteProblem;
        }
    return true;
}

}  // namespace

CheckInput CheckInputFrom(const Velmora_Data& store, const std::string& projectPath) {
    CheckInput input;
    input.projectPath = projectPath;
    char folder[256];
    if (store.GetHeaderPath(0, folder, sizeof folder)) input.characterFolder = folder;
    input.sprites.resize(static_cast<std::size_t>(store.GetSpriteCount()));
    for (int i = 0; i < store.GetSpriteCount(); ++i) {
        SpriteRecord record;
        store.GetSpriteFields(i, &record);
        CheckedRecord& c = input.sprites[static_cast<std::size_t>(i)];
        c.group = record.group;
        c.number = record.image;
        c.palGroup = record.palGroup;
        c.palNumber = record.palNumber;
        c.name = WholeName(store, 0, i);
    }
    input.palettes.resize(static_cast<std::size_t>(store.GetPaletteCount()));
    for (int i = 0; i < store.GetPaletteCount(); ++i) {
        PaletteRecord record;
        store.GetPalette(i, &record);
        CheckedRecord& c = input.palettes[static_cast<std::size_t>(i)];
        c.group = record.group;
        c.number = record.number;
        c.name = WholeName(store, 1, i);
    }
    return input;
}

namespace {

// The record by its index, its numbers and its file's name (the folder left out: the line is
// read by a person, and the record says where the file is).
std::string RecordLabel(const char* kind, std::size_t i, const CheckedRecord& r) {
    std::string text = kind;
    text += ' ';
    text += std::to_string(i);
    text += ' ';
    text += Pair(r.group, r.number);
    if (!r.name.empty()) {
        // A name that ends in "/" is shown whole.
        const std::string_view file = SystemFileNamePart(r.name);
        text += ' ';
        text += EscapeControls(file.empty() ? std::string_view(r.name) : file);
    }
    return text;
}

// Adds the problems in the order they are found.
struct Reporter {
    const std::vector<FileJob>& jobs;
    std::vector<ProjectProblem>* problems;

    void Add(ProblemPlace place, int index, std::string line) const {
        problems->push_back({place, index, std::move(line)});
    }
    // The name's own problems, then its file's.
    void NameProblems(ProblemPlace place, int index, const std::string& label,
                      const CheckedRecord& record, std::size_t job) const {
        if (const auto fault = DefinitionNameFaultOf(record.name);
            fault != DefinitionNameFault::None)
            Add(place, index, label + ": the file name " + DefinitionNameFaultText(fault));
        if (job == kNoJob) {
            Add(place, index, label + ": no file name");
            return;
        }
        const std::string& problem =
            place == ProblemPlace::Sprite ? jobs[job].spriteProblem : jobs[job].paletteProblem;
        if (!problem.empty()) Add(place, index, label + ": " + problem);
    }
};

// Each sprite's problems: its name and file, its numbers given twice, its palette.
void SpriteProblems(const CheckInput& input, const std::vector<std::size_t>& spriteJob,
                    const Reporter& report) {
    // The last palette of each pair, which a build gives the sprites that name the pair.
    std::unordered_map<uint32_t, std::size_t> palettePairs;
    palettePairs.reserve(input.palettes.size());
    for (std::size_t i = 0; i < input.palettes.size(); ++i)
        palettePairs[Key(input.palettes[i].group, input.palettes[i].number)] = i;
    // The pairs that sprites name: where an own palette and a project palette share one.
    std::unordered_set<uint32_t> usedPairs;
    for (const CheckedRecord& s : input.sprites)
        if (s.palGroup != -1) usedPairs.insert(Key(s.palGroup, s.palNumber));
    std::unordered_map<uint32_t, std::size_t> firstWith;
    firstWith.reserve(input.sprites.size());
    for (std::size_t i = 0; i < input.sprites.size(); ++i) {
        const CheckedRecord& s = input.sprites[i];
        const int index = static_cast<int>(i);
        const std::string text = RecordLabel("sprite", i, s);
        report.NameProblems(ProblemPlace::Sprite, index, text, s, spriteJob[i]);
        auto [first, isFirst] = firstWith.emplace(Key(s.group, s.number), i);
        if (!isFirst)
            report.Add(ProblemPlace::Sprite, index,
                       text + ": the same group and image number as sprite " +
                           std::to_string(first->second));
        if (s.palGroup != -1 && !palettePairs.count(Key(s.palGroup, s.palNumber)))
            report.Add(ProblemPlace::Sprite, index,
                       text + ": uses palette " + Pair(s.palGroup, s.palNumber) +
                           ", which the project does not have");
        // A sprite's own palette is numbered with the sprite's numbers; where a palette of the
        // project has those numbers too, the sprites that name them get the project's.
        if (s.palGroup == -1 && usedPairs.count(Key(s.group, s.number)))
            if (const auto given = palettePairs.find(Key(s.group, s.number));
                given != palettePairs.end()) {
                const std::string palette = "palette " + std::to_string(given->second);
                const std::string pair = Pair(s.group, s.number);
                std::string line = text;
                line += ": its own palette has the numbers of palette " + pair + " (";
                line += palette;
                line += "); sprites that use " + pair + " get ";
                line += palette;
                report.Add(ProblemPlace::Sprite, index, std::move(line));
            }
    }
}

}  // namespace

bool CheckProject(const CheckInput& input, std::vector<ProjectProblem>* problems,
                  CheckProgress* progress, unsigned threads) {
    problems->clear();
    // Every distinct name once, in the order of first use.
    std::vector<FileJob> jobs;
    std::unordered_map<std::string_view, std::size_t> jobOf;
    auto jobFor = [&](const std::string& name, bool sprite) -> std::size_t {
        auto [it, added] = jobOf.emplace(name, jobs.size());
        if (added) {
            jobs.emplace_back();
            jobs.back().name = &name;
        }
        (sprite ? jobs[it->second].asSprite : jobs[it->second].asPalette) = true;
        return it->second;
    };
    std::vector<std::size_t> spriteJob(input.sprites.size(), kNoJob);
    std::vector<std::size_t> paletteJob(input.palettes.size(), kNoJob);
    jobs.reserve(input.sprites.size() + input.palettes.size());
    for (std::size_t i = 0; i < input.sprites.size(); ++i)
        if (!input.sprites[i].name.empty()) spriteJob[i] = jobFor(input.sprites[i].name, true);
    for (std::size_t i = 0; i < input.palettes.size(); ++i)
        if (!input.palettes[i].name.empty()) paletteJob[i] = jobFor(input.palettes[i].name, false);
    if (progress) progress->filesTotal = jobs.size();
    if (!ReadFiles(&jobs, progress, threads)) return false;

    const Reporter report{jobs, problems};
    if (const auto fault = DefinitionNameFaultOf(FileNamePart(input.projectPath), false);
        fault != DefinitionNameFault::None)
        report.Add(
            ProblemPlace::Project, -1,
            std::string("project: the project file's name ") + DefinitionNameFaultText(fault));
    if (const auto fault = DefinitionNameFaultOf(input.characterFolder);
        fault != DefinitionNameFault::None)
        report.Add(
            ProblemPlace::Project, -1,
            std::string("project: the character sprite folder ") + DefinitionNameFaultText(fault));
    SpriteProblems(input, spriteJob, report);
    // Two palettes of one pair: a sprite that names it gets the later one from a build.
    std::unordered_map<uint32_t, std::size_t> firstWith;
    for (std::size_t i = 0; i < input.palettes.size(); ++i) {
        const CheckedRecord& p = input.palettes[i];
        const std::string text = RecordLabel("palette", i, p);
        report.NameProblems(ProblemPlace::Palette, static_cast<int>(i), text, p, paletteJob[i]);
        auto [first, isFirst] = firstWith.emplace(Key(p.group, p.number), i);
        if (!isFirst)
            report.Add(
                ProblemPlace::Palette, static_cast<int>(i),
                text + ": the same group and number as palette " + std::to_string(first->second));
    }
    problems->insert(problems->end(), input.airProblems.begin(), input.airProblems.end());
    return true;
}
