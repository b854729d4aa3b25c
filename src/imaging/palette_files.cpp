/*
 * Turns the palettes of three file kinds into one layout of 256 blue, green, red, 0 entries.
 * ReadPaletteFile picks the reader by extension alone and maps its outcome to a common set of
 * codes. PCX and ACT tables are read straight from fixed positions, while PNG goes through libpng,
 * whose errors jump back into ReadPlte. ReadPngPalette owns the file and the libpng structures
 * around that jump and releases them on both outcomes.
 */
#include "imaging/palette_files.h"

#include <png.h>
#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "imaging/png_decoder.h"
#include "platform/ascii_case.h"
#include "platform/file_read.h"

namespace {

// 256 colours of three bytes each.
constexpr std::size_t kTableBytes = 768;
constexpr uint8_t kPcxPaletteMarker = 12;

class File {
public:
    // The stream may be null, so callers check get() before using Length or ReadAt.
    explicit File(const char* path) : f_(OpenRegularFileStream(path)) {}
    ~File() {
        if (f_) std::fclose(f_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    std::FILE* get() const { return f_; }
    // The file's length, or -1 (a folder, an unreadable file).
    long Length() const {
        struct stat st {};
        if (::fstat(fileno(f_), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
        return static_cast<long>(st.st_size);
    }
    // A short read counts as a failure, so a true result means all n bytes were filled.
    bool ReadAt(long offset, void* dst, std::size_t n) const {
        return std::fseek(f_, offset, SEEK_SET) == 0 && std::fread(dst, 1, n, f_) == n;
    }

private:
    std::FILE* f_;
};

int ReadPcx(const char* path, PaletteImage* image) {
    File f(path);
    if (!f.get()) return -2;
    const long length = f.Length();
    if (length < 0) return -2;
    if (length < static_cast<long>(kTableBytes + 1)) return 0;
    uint8_t tail[kTableBytes + 1];
    // The marker and the table are the last 769 bytes: in a file of 1000 bytes they start at
    // offset 231.
    if (!f.ReadAt(length - static_cast<long>(sizeof tail), tail, sizeof tail)) return -2;
    if (tail[0] != kPcxPaletteMarker) return 0;
    RgbTriplesToPaletteImage(tail + 1, image);
    return 1;
}

int ReadAct(const char* path, PaletteImage* image) {
    File f(path);
    if (!f.get()) return -2;
    if (f.Length() != static_cast<long>(kTableBytes)) return -2;
    uint8_t table[kTableBytes];
    if (!f.ReadAt(0, table, sizeof table)) return -2;
    // The file's last triplet is colour 0.
    for (int i = 0; i < 256; ++i) {
        // Reading backwards also turns red, green, blue into blue, green, red: entry 0 takes bytes
        // 767, 766, 765 and entry 255 takes bytes 2, 1, 0.
        image->entries[i][0] = table[767 - 3 * i];
        image->entries[i][1] = table[766 - 3 * i];
        image->entries[i][2] = table[765 - 3 * i];
        image->entries[i][3] = 0;
    }
    return 1;
}

// Lives in ReadPngPalette's frame, which the jump does not unwind, so its pointers and message are
// still valid for the cleanup.
struct PngRead {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string message;  // libpng's error, kept rather than printed
};

// libpng requires an error handler not to return. The message is copied before the jump, which
// lands at the setjmp in ReadPlte.
void KeepPngError(png_structp png, png_const_charp message) {
    static_cast<PngRead*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

// An empty handler is needed because libpng prints warnings itself when given none.
void DropPngWarning(png_structp, png_const_charp) {}

// The libpng part, with nothing to destroy across its setjmp.
int ReadPlte(PngRead* r, PaletteImage* image) {
    // Reached a second time when libpng fails later on; the image may then be partly filled, or
    // untouched.
    if (setjmp(png_jmpbuf(r->png))) return -1;
    BeginPngRead(r->png, r->info, r->file, 0);  // only the palette is read: any size
    png_colorp palette = nullptr;
    int count = 0;
    // Without a PLTE chunk every entry becomes white and 0 is returned. With 16 colours, entries
    // 16 to 255 are white and 16 is returned.
    if (!png_get_PLTE(r->png, r->info, &palette, &count)) count = 0;
    if (count > 256) count = 256;
    for (int i = 0; i < 256; ++i) {
        if (i < count) {
            image->entries[i][0] = palette[i].blue;
            image->entries[i][1] = palette[i].green;
            image->entries[i][2] = palette[i].red;
        } else {
            image->entries[i][0] = image->entries[i][1] = image->entries[i][2] = 255;
        }
        image->entries[i][3] = 0;
    }
    return count;
}

}  // namespace

// Triplet 2 occupies bytes 6, 7, 8 and is stored as 8, 7, 6, so the input must hold all 768 bytes.
void RgbTriplesToPaletteImage(const uint8_t* triples, PaletteImage* image) {
    for (std::size_t i = 0; i < 256; ++i) {
        image->entries[i][0] = triples[3 * i + 2];
        image->entries[i][1] = triples[3 * i + 1];
        image->entries[i][2] = triples[3 * i];
        image->entries[i][3] = 0;
    }
}

void CopyPaletteImage(const PaletteImage* source, PaletteImage* destination) {
    std::memcpy(destination, source, sizeof(PaletteImage));
}

int ReadPngPalette(const char* path, PaletteImage* image, std::string* error) {
    PngRead r;
    r.file = OpenRegularFileStream(path);
    if (!r.file) {
        if (error) *error = "cannot be opened";
        return -1;
    }
    // KeepPngError gets &r back as its error pointer.
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, KeepPngError, DropPngWarning);
    if (r.png) r.info = png_create_info_struct(r.png);
    const int count = r.png && r.info ? ReadPlte(&r, image) : -1;
    if (r.png) png_destroy_read_struct(&r.png, r.info ? &r.info : nullptr, nullptr);
    std::fclose(r.file);
    // No message means that creating a libpng structure failed before any reading began.
    if (count < 0 && error) *error = r.message.empty() ? "not enough memory" : r.message;
    return count;
}

int ReadPaletteFile(const char* path, PaletteImage* image, std::string* pngError) {
    switch (PaletteFileKindOf(path)) {
        case PaletteFileKind::Png: {
            const int n = ReadPngPalette(path, image, pngError);
            // The entry count is folded into the shared codes: 16 gives 1, 0 stays 0, and -1
            // becomes -2 because -1 here means an unsupported kind.
            return n < 0 ? -2 : n == 0 ? 0 : 1;
        }
        case PaletteFileKind::Pcx:
            return ReadPcx(path, image);
        case PaletteFileKind::Act:
            return ReadAct(path, image);
        case PaletteFileKind::None:
            break;
    }
    return -1;
}

PaletteFileKind PaletteFileKindOf(std::string_view path) {
    // The extension is what follows the last "." anywhere in the path, folders included.
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return PaletteFileKind::None;
    // "a.b/file" yields "b/file", which matches no kind, and a name ending in "." yields an empty
    // extension, also None.
    const std::string_view ext = path.substr(dot + 1);
    if (EqualIgnoringAsciiCase(ext, "png")) return PaletteFileKind::Png;
    if (EqualIgnoringAsciiCase(ext, "pcx")) return PaletteFileKind::Pcx;
    if (EqualIgnoringAsciiCase(ext, "act")) return PaletteFileKind::Act;
    return PaletteFileKind::None;
}
