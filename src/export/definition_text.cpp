#include "export/definition_text.h"

#include "export/definition_builder.h"

#include <cerrno>
#include <cstring>

#include "model/velmora_data.h"
#include "platform/file_write.h"
#include "platform/path_split.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

constexpr char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Decimal text of v at p (at most 11 bytes); returns the end. Two digits at a time: a
// sprite line holds four numbers, and this is most of the definition pass.
inline char* PutInt(char* p, int v) {
    unsigned u = static_cast<unsigned>(v);
    if (v < 0) {
        *p++ = '-';
        u = 0u - u;
    }
    if (u < 10) {
        *p++ = static_cast<char>('0' + u);
        return p;
    }
    char digits[10];
    int n = 10;
    while (u >= 100) {
        const unsigned rest = u % 100;
        u /= 100;
        n -= 2;
        std::memcpy(digits + n, kTwoDigits + std::size_t{2} * rest, 2);
    }
    if (u >= 10) {
        n -= 2;
        std::memcpy(digits + n, kTwoDigits + std::size_t{2} * u, 2);
    } else {
        digits[--n] = static_cast<char>('0' + u);
    }
    std::memcpy(p, digits + n, static_cast<std::size_t>(10 - n));
    return p + (10 - n);
}

}  // namespace

namespace definition_parts {

const char* Compress5Name(uint8_t code) {
    return code == kCompressLz5 ? "lz5" : code == kCompressRle5 ? "rle5" : "none";
}
const char* Compress8Name(uint8_t code) { return code == kCompressRle8 ? "rle8" : "none"; }
const char* Compress24Name(uint8_t code) {
    return code == kCompressRle16 ? "rle16" : code == kCompressRle24 ? "rle24" : "none";
}

std::string OutputFileName(std::string_view projectFilePath) {
    std::string name = FileNamePart(projectFilePath);
    if (name.empty()) name = "Velmora_file";
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name + ".sff\n";
}

// A name in the input folder itself is written bare; any other name as stored. The input
// folder ends with a separator (or is empty), so the name's folder equals it exactly when
// the name starts with it and holds no separator after it.
std::string_view NameAsWritten(std::string_view name, std::string_view inputDir) {
    if (name.size() < inputDir.size() ||
        std::memcmp(name.data(), inputDir.data(), inputDir.size()) != 0)
        return name;
    const std::string_view rest = name.substr(inputDir.size());
    for (char separator : {'/', '\\', ':'})
        if (std::memchr(rest.data(), separator, rest.size())) return name;
    return rest;
}

std::string NameProblem(int kind, int i, std::string_view name) {
    const DefinitionNameFault fault = DefinitionNameFaultOf(name);
    if (fault == DefinitionNameFault::None) return std::string();
    return (kind == 0 ? "Sprite " : "Palette ") + std::to_string(i) + ": the file name " +
           DefinitionNameFaultText(fault) + ".";
}

}  // namespace definition_parts

std::string_view DefinitionText::operator[](std::size_t i) const {
    std::size_t start = starts_[i];
    std::size_t end = (i + 1 < starts_.size() ? starts_[i + 1] : bytes_.size()) - kLineEnd.size();
    return FileBytes().substr(start, end - start);
}

std::vector<std::string> DefinitionText::Items() const {
    std::vector<std::string> items;
    items.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) items.emplace_back((*this)[i]);
    return items;
}

void DefinitionText::BeginItem() { starts_.push_back(static_cast<uint32_t>(bytes_.size())); }

void DefinitionText::EndItem() { Append(kLineEnd); }

void DefinitionText::AddRecordLine(int a, int b, std::string_view name, int c, int d) {
    starts_.push_back(static_cast<uint32_t>(bytes_.size()));
    char* p = bytes_.Room(std::size_t{4} * 12 + name.size() + 2);
    p = PutInt(p, a);
    *p++ = ',';
    p = PutInt(p, b);
    *p++ = ',';
    std::memcpy(p, name.data(), name.size());
    p += name.size();
    *p++ = ',';
    p = PutInt(p, c);
    *p++ = ',';
    p = PutInt(p, d);
    *p++ = '\r';
    *p++ = '\n';
    bytes_.SetEnd(p);
}

void DefinitionText::AddKeyLine(std::string_view key, int a, bool withB, int b) {
    starts_.push_back(static_cast<uint32_t>(bytes_.size()));
    char* p = bytes_.Room(key.size() + std::size_t{2} * 12 + 2);
    std::memcpy(p, key.data(), key.size());
    p = PutInt(p + key.size(), a);
    if (withB) {
        *p++ = ',';
        p = PutInt(p, b);
    }
    *p++ = '\r';
    *p++ = '\n';
    bytes_.SetEnd(p);
}

void DefinitionText::Reserve(std::size_t bytes, std::size_t items) {
    bytes_.Reserve(bytes);
    starts_.reserve(items);
}

DefinitionText BuildDefinitionText(const Velmora_Data& store, std::string_view projectFilePath) {
    return BuildDefinitionTextFrom(store, projectFilePath);
}

bool WriteDefinitionFile(const std::string& path, const DefinitionText& text, std::string* error) {
    // Only a new file or a regular one the user may write: a FIFO in its place would hold
    // the export for ever, a write-protected file stays protected.
    if (!MayReplaceFile(path)) {
        const int err = errno;
        if (error)
            *error = "Cannot create file \"" + path +
                     "\": " + (err == EINVAL ? "Not a regular file" : std::strerror(err));
        return false;
    }
    // Written beside and renamed over it: a failure leaves the old file, or none.
    const std::string_view bytes = text.FileBytes();
    const ByteRange range{bytes.data(), bytes.size()};
    std::string reason;
    if (!ReplaceFileSafely(path, &range, 1, &reason)) {
        if (error) *error = "Cannot create file \"" + path + "\": " + reason;
        return false;
    }
    return true;
}
