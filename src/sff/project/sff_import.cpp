#include "sff/project/sff_import.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "export/definition_line.h"
#include "imaging/png_decoder.h"
#include "imaging/png_encoder.h"
#include "imaging/png_indices.h"
#include "model/velmora_data.h"
#include "platform/cores.h"
#include "platform/file_write.h"
#include "platform/path_split.h"
#include "platform/worker_pool.h"
#include "sff/format/sff_reader.h"
#include "sff/format/sprite_codecs.h"
#include "sff/project/import_plan.h"

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The folder to write into: made when it does not exist, refused when it holds anything.
// Lies in the folder while an import writes it: a folder that still holds it after the
// import's process is gone (killed) holds an unfinished import.
constexpr const char* kUnfinishedMarker = ".velmora-import-unfinished";

bool EndsWith(const std::string& name, const char* end) {
    const std::size_t n = std::strlen(end);
    return name.size() > n && name.compare(name.size() - n, n, end) == 0;
}

// The names in a folder that holds the marker and nothing but the files an import writes
// (PNG and ACT files, the project and the safe writer's temporary files); false for any other
// folder.
bool UnfinishedImportFiles(const std::string& folder, std::vector<std::string>* names) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return false;
    bool marked = false, ours = true;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        std::string path = folder;
        path += '/';
        path += name;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            ours = false;
            break;
        }
        if (name == kUnfinishedMarker)
            marked = true;
        else if (!EndsWith(name, ".png") && !EndsWith(name, ".act") && !EndsWith(name, ".velmp") &&
                 !(name.rfind(".velmora-", 0) == 0 && EndsWith(name, ".tmp")))
            ours = false;
        names->push_back(name);
    }
    ::closedir(d);
    return marked && ours;
}

// An unfinished import's folder is emptied for a new import; false, with nothing removed, for
// any other folder.
bool ClearUnfinishedImport(const std::string& folder) {
    std::vector<std::string> names;
    if (!UnfinishedImportFiles(folder, &names)) return false;
    // The marker goes last: a folder left half cleared is still known.
    for (const std::string& name : names)
        if (name != kUnfinishedMarker) ::unlink((folder + '/').append(name).c_str());
    return ::unlink((folder + "/" + kUnfinishedMarker).c_str()) == 0;
}

// A folder held open while an import writes into it, and the path that reaches it through
// the descriptor (/proc/self/fd/N/) where the system offers one that leads to the same
// folder; its own path otherwise.
class OpenedFolder {
public:
    explicit OpenedFolder(const std::string& folder) : path_(folder) {
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        const std::string through = "/proc/self/fd/" + std::to_string(fd_);
        struct stat opened {
        }, reached{};
        if (::fstat(fd_, &opened) == 0 && ::stat(through.c_str(), &reached) == 0 &&
            opened.st_dev == reached.st_dev && opened.st_ino == reached.st_ino)
            path_ = through + "/";
    }
    ~OpenedFolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenedFolder(const OpenedFolder&) = delete;
    OpenedFolder& operator=(const OpenedFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

// The folders made for an import, outermost first: removed again, innermost first.
void RemoveFolders(const std::vector<std::string>& made) {
    for (auto f = made.rbegin(); f != made.rend(); ++f) ::rmdir(f->c_str());
}

// Makes folder and every folder above it that does not exist (as mkdir -p), adding each one
// made to *made; false with *reason, the ones made removed again.
bool MakeFolders(const std::string& folder, std::vector<std::string>* made, std::string* reason) {
    std::size_t at = 0;
    while (at != std::string::npos) {
        at = folder.find('/', at + 1);
        const std::string part = folder.substr(0, at);
        struct stat st {};
        if (part.empty() || ::stat(part.c_str(), &st) == 0) continue;
        if (errno != ENOENT || ::mkdir(part.c_str(), 0777) != 0) {
            *reason = part + ": cannot make the folder: " + std::strerror(errno);
            RemoveFolders(*made);
            made->clear();
            return false;
        }
        made->push_back(part);
    }
    return true;
}

bool PrepareFolder(const std::string& folder, std::vector<std::string>* made, std::string* absolute,
                   std::string* reason) {
    made->clear();
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            *reason = folder + ": not a folder";
            return false;
        }
        DIR* d = ::opendir(folder.c_str());
        if (!d) {
            *reason = folder + ": cannot be read: " + std::strerror(errno);
            return false;
        }
        bool empty = true;
        while (const dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
                empty = false;
                break;
            }
        ::closedir(d);
        if (!empty && !ClearUnfinishedImport(folder)) {
            *reason = folder + ": the folder is not empty; choose an empty or a new one";
            return false;
        }
    } else if (errno != ENOENT) {
        *reason = folder + ": cannot make the folder: " + std::strerror(errno);
        return false;
    } else if (!MakeFolders(folder, made, reason)) {
        return false;
    }
    char* resolved = ::realpath(folder.c_str(), nullptr);
    if (!resolved) {
        *reason = folder + ": " + std::strerror(errno);
        RemoveFolders(*made);
        return false;
    }
    *absolute = resolved;
    std::free(resolved);
    if (absolute->empty() || absolute->back() != '/') *absolute += '/';
    return true;
}

// The files written so far, removed again when the import does not finish.
class WrittenFiles {
public:
    void Add(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        paths_.push_back(path);
    }
    // In the reverse order of writing: the marker written first goes last.
    void RemoveAll() {
        for (auto p = paths_.rbegin(); p != paths_.rend(); ++p) ::unlink(p->c_str());
        paths_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<std::string> paths_;
};

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, WrittenFiles* written,
               std::string* reason) {
    const ByteRange range{bytes.data(), bytes.size()};
    if (!WriteNewFile(path, &range, 1, reason)) {
        *reason = path + ": " + *reason;
        return false;
    }
    written->Add(path);
    return true;
}

// An ACT file whose colour 255 - i is the palette's colour i, black beyond its colours.
std::vector<uint8_t> ActBytes(const std::vector<uint8_t>& colours) {
    std::vector<uint8_t> act(768, 0);
    for (std::size_t i = 0; i < colours.size() / 4 && i < 256; ++i)
        std::memcpy(&act[3 * (255 - i)], &colours[4 * i], 3);
    return act;
}

bool PixelsFitPalette(const std::vector<uint8_t>& pixels, int colours, std::string* reason) {
    if (colours > 32) return true;
    const uint8_t highest = pixels.empty() ? 0 : *std::max_element(pixels.begin(), pixels.end());
    if (highest < colours) return true;
    *reason = "pixel index " + std::to_string(highest) + " is beyond the " +
              std::to_string(colours) + " colours of its palette, which a build refuses";
    return false;
}

// A thread's buffers, kept from sprite to sprite.
struct SpriteBuffers {
    std::vector<uint8_t> pixels, png;
};

// Writes sprite i's PNG file: its pixels in its palette's colours, or for a PNG sprite the
// PNG it holds, which must be 8-bit indexed and of the sprite's size.
bool WriteSprite(const SffFile& f, const ImportPlan& plan, std::size_t i, WrittenFiles* written,
                 SpriteBuffers* buffers, std::string* reason) {
    const SffSpriteNode& n = f.sprites[i];
    const std::string path = plan.ioFolder + plan.spriteFiles[i];
    const int colours = plan.paletteColours[n.paletteIndex];
    std::vector<uint8_t>& png = buffers->png;
    if (n.format == kSffPng8) {
        const uint32_t block = n.flags & 1 ? f.secondBlockOffset : f.firstBlockOffset;
        const uint8_t* data = f.bytes.data() + block + n.offset;
        // 4 bytes of size, then the PNG file; its header (IHDR) gives size, depth and kind.
        if (n.length < 4 + 33 || std::memcmp(data + 4, kPngSignature, 8) != 0) {
            *reason = "its data holds no PNG file";
            return false;
        }
        const uint8_t* ihdr = data + 4 + 16;
        const uint32_t w =
            static_cast<uint32_t>(ihdr[0] << 24 | ihdr[1] << 16 | ihdr[2] << 8 | ihdr[3]);
        const uint32_t h =
            static_cast<uint32_t>(ihdr[4] << 24 | ihdr[5] << 16 | ihdr[6] << 8 | ihdr[7]);
        if (ihdr[8] != 8 || ihdr[9] != 3) {
            *reason = "its PNG is not 8-bit indexed";
            return false;
        }
        if (w != n.width || h != n.height) {
            *reason = "its PNG is " + std::to_string(w) + " x " + std::to_string(h) + " pixels";
            return false;
        }
        png.assign(data + 4, data + n.length);
        if (!WriteFile(path, png, written, reason)) return false;
        // Read back as the build reads it: a damaged PNG is found now, not at the next build.
        IndexedImage image;
        if (!LoadPngIndices(path.c_str(), &image, reason)) return false;
        if (image.width != n.width || image.height != n.height) {
            *reason = "its PNG cannot be read whole";
            return false;
        }
        return PixelsFitPalette(image.pixels, colours, reason);
    }
    std::vector<uint8_t>& pixels = buffers->pixels;
    if (!SffSpritePixels(f, i, &pixels, reason)) return false;
    if (!PixelsFitPalette(pixels, colours, reason)) return false;
    // The palette's colours, and black for any index above them that a pixel uses.
    const std::vector<uint8_t> rgba = SffPaletteColours(f, n.paletteIndex);
    const int highest = *std::max_element(pixels.begin(), pixels.end());
    const int entries = std::max(colours, highest + 1);
    uint8_t table[256 * 3] = {};
    for (std::size_t k = 0; k < static_cast<std::size_t>(colours); ++k)
        std::memcpy(&table[3 * k], &rgba[4 * k], 3);
    if (!EncodeIndexedPng(pixels.data(), n.width, n.height, table, entries, &png, reason))
        return false;
    return WriteFile(path, png, written, reason);
}

// Writes every unlinked sprite, on `threads` threads. The first failure in sprite order is
// the one reported; a cancel or a failure stops the others at their next sprite.
bool WriteSprites(const SffFile& f, const ImportPlan& plan, unsigned threads,
                  SffImportControl* control, WrittenFiles* written, std::string* reason) {
    std::atomic<bool> stop{false};
    std::mutex failMutex;
    std::size_t failedAt = SIZE_MAX;
    // Each thread keeps its buffers from sprite to sprite.
    auto makeWork = [&]() -> ItemWork {
        auto buffers = std::make_shared<SpriteBuffers>();
        return [&, buffers](std::size_t i) {
            if (control->cancel.load()) {
                stop = true;
                return;
            }
            // A link, or data another sprite's file holds already.
            if (f.sprites[i].length == 0 || plan.sharesDataOf[i] >= 0) {
                ++control->done;
                return;
            }
            std::string why;
            bool ok = false;
            try {
                ok = WriteSprite(f, plan, i, written, buffers.get(), &why);
            } catch (const std::bad_alloc&) {
                why = "not enough memory";
            }
            if (ok) {
                ++control->done;
                return;
            }
            std::lock_guard<std::mutex> lock(failMutex);
            if (i < failedAt) {
                failedAt = i;
                *reason = SpriteName(f, i) + ": " + why;
            }
            stop = true;
        };
    };
    ForEachOnThreadsWith(f.sprites.size(), threads, &stop, makeWork);
    return failedAt == SIZE_MAX;
}

// The project: one palette record a palette and one sprite record a sprite, in file order.
bool WriteProjectFile(const SffFile& f, const ImportPlan& plan, const std::string& path,
                      WrittenFiles* written, std::string* reason) {
    Velmora_Data store;
    ProjectHeader header{};
    store.CopyHeader(&header);
    std::memset(header.charFolder, 0, sizeof header.charFolder);
    std::memcpy(header.charFolder, plan.folder.data(), plan.folder.size());
    header.compress5 = plan.options.compress5;
    header.compress8 = plan.options.compress8;
    header.compress24 = 0;
    header.decompressOnLoad = plan.options.decompressOnLoad;
    header.sprDetectDuplicates = 0;
    header.autocrop = 0;
    header.palDiscardDuplicates = 0;
    header.palReverseAct = 0;
    header.palReversePng = 0;
    header.palDetectDuplicates = 0;
    std::memset(header.reservedOptions, 0, sizeof header.reservedOptions);
    store.CopyOptions(&header);
    for (std::size_t i = 0; i < f.palettes.size(); ++i) {
        PaletteRecord r{};
        r.group = f.palettes[i].group;
        r.number = f.palettes[i].number;
        r.firstColor = 0;
        r.lastColor = static_cast<uint8_t>(plan.paletteColours[i] - 1);
        if (!store.AddPalette(&r, (plan.folder + plan.paletteFiles[i]).c_str())) {
            *reason = "not enough memory for the project";
            return false;
        }
    }
    for (std::size_t i = 0; i < f.sprites.size(); ++i) {
        const SffSpriteNode& n = f.sprites[i];
        const SffPaletteNode& p = f.palettes[Stored(f, i).paletteIndex];
        SpriteRecord r{};
        r.group = n.group;
        r.image = n.number;
        r.axisX = n.axisX;
        r.axisY = n.axisY;
        r.palGroup = p.group;
        r.palNumber = p.number;
        r.removeFirst = 255;  // "8bit (use 0-255)": no colours removed
        r.removeLast = 255;
        if (!store.AddSprite(&r, (plan.folder + plan.spriteFiles[i]).c_str())) {
            *reason = "not enough memory for the project";
            return false;
        }
    }
    if (!store.WriteProject(path.c_str(), reason)) {
        *reason = path + ": " + *reason;
        return false;
    }
    written->Add(path);
    return true;
}

}  // namespace

bool CheckSffImport(const std::string& sffPath, std::string* reason) {
    SffFile file;
    ImportPlan plan;
    if (ReadSffFile(sffPath, &file, reason) && PlanImport(file, &plan, reason)) return true;
    *reason = sffPath + ": " + *reason;
    return false;
}

bool ImportFolderIsFree(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return false;
    std::vector<std::string> names;
    if (UnfinishedImportFiles(folder, &names)) return true;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return false;
    bool empty = true;
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) empty = false;
    ::closedir(d);
    return empty;
}

SffImportResult ImportSff(const std::string& sffPath, const std::string& folder, unsigned threads,
                          SffImportControl* control, SffImportSummary* summary,
                          std::string* reason) {
    *summary = SffImportSummary();
    SffFile file;
    if (!ReadSffFile(sffPath, &file, reason)) {
        *reason = sffPath + ": " + *reason;
        return SffImportResult::Failed;
    }
    ImportPlan plan;
    if (!PlanImport(file, &plan, reason)) {
        *reason = sffPath + ": " + *reason;
        return SffImportResult::Failed;
    }
    control->total = file.palettes.size() + file.sprites.size();
    if (control->cancel) return SffImportResult::Cancelled;

    std::vector<std::string> made;
    if (!PrepareFolder(folder, &made, &plan.folder, reason)) return SffImportResult::Failed;
    // The names go into the project's 255-byte fields and the definition's lines.
    std::string stem = FileNamePart(sffPath);
    if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0)
        stem.erase(dot);
    const std::string projectPath = plan.folder + stem + ".velmp";
    std::size_t longest = 0;
    for (const std::string& name : plan.spriteFiles) longest = std::max(longest, name.size());
    for (const std::string& name : plan.paletteFiles) longest = std::max(longest, name.size());
    // The project's names and the name of the file it builds go into definition lines.
    const DefinitionNameFault folderFault = DefinitionNameFaultOf(plan.folder, false);
    const DefinitionNameFault stemFault = DefinitionNameFaultOf(stem, false);
    if (folderFault != DefinitionNameFault::None || stemFault != DefinitionNameFault::None ||
        plan.folder.size() + longest > kMaxNameLength) {
        *reason =
            folderFault != DefinitionNameFault::None
                ? plan.folder + ": the folder's path " + DefinitionNameFaultText(folderFault) +
                      "; choose another folder"
            : stemFault != DefinitionNameFault::None
                ? sffPath + ": the file's name " + DefinitionNameFaultText(stemFault) +
                      "; rename it or a copy of it"
                : plan.folder + ": the folder's path is too long for the project's 255-byte names";
        RemoveFolders(made);
        return SffImportResult::Failed;
    }

    // From here on every file goes through the folder as it is now, whatever its path leads
    // to later.
    const OpenedFolder opened(plan.folder);
    plan.ioFolder = opened.path();
    WrittenFiles written;
    auto undo = [&](SffImportResult result) {
        written.RemoveAll();
        RemoveFolders(made);
        // The files named by the folder's own path, not the one through the descriptor.
        for (std::size_t at = 0; plan.ioFolder != plan.folder &&
                                 (at = reason->find(plan.ioFolder, at)) != std::string::npos;
             at += plan.folder.size())
            reason->replace(at, plan.ioFolder.size(), plan.folder);
        return result;
    };
    const std::string marker = plan.ioFolder + kUnfinishedMarker;
    try {
        if (!WriteFile(marker, {}, &written, reason)) return undo(SffImportResult::Failed);
        for (std::size_t i = 0; i < file.palettes.size(); ++i) {
            if (control->cancel) return undo(SffImportResult::Cancelled);
            if (file.palettes[i].length != 0 &&
                !WriteFile(plan.ioFolder + plan.paletteFiles[i],
                           ActBytes(SffPaletteColours(file, i)), &written, reason))
                return undo(SffImportResult::Failed);
            ++control->done;
        }
        if (!WriteSprites(file, plan, threads, control, &written, reason)) {
            *reason = sffPath + ": " + *reason;
            return undo(SffImportResult::Failed);
        }
        if (control->cancel) return undo(SffImportResult::Cancelled);
        if (!WriteProjectFile(file, plan, plan.ioFolder + stem + ".velmp", &written, reason))
            return undo(SffImportResult::Failed);
    } catch (const std::bad_alloc&) {
        *reason = "not enough memory";
        return undo(SffImportResult::Failed);
    }
    // Finished: the folder is the user's now.
    ::unlink(marker.c_str());
    summary->projectPath = projectPath;
    summary->projectPathAsGiven =
        folder + (folder.empty() || folder.back() == '/' ? "" : "/") + stem + ".velmp";
    // Sprites that share another's data are imported as links to it.
    for (std::size_t i = 0; i < file.sprites.size(); ++i)
        ++(file.sprites[i].length == 0 || plan.sharesDataOf[i] >= 0 ? summary->linkedSprites
                                                                    : summary->sprites);
    for (const SffPaletteNode& n : file.palettes)
        ++(n.length == 0 ? summary->linkedPalettes : summary->palettes);
    summary->sprites += summary->linkedSprites;
    summary->palettes += summary->linkedPalettes;
    summary->versionOne = file.majorVersion == 1;
    summary->storedPalettes = file.storedPalettes;
    summary->warnings = std::move(plan.warnings);
    return SffImportResult::Imported;
}
