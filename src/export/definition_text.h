#pragma once
// The definition text that sprmake2 reads, built from the project store.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/page_buffer.h"

class Velmora_Data;

// An ordered list of text items, kept as the bytes of the file they make: each item
// followed by CR LF. Items may hold line feeds of their own.
class DefinitionText {
public:
    std::size_t size() const { return starts_.size(); }
    // Item i without its CR LF.
    std::string_view operator[](std::size_t i) const;
    std::vector<std::string> Items() const;
    // Every item followed by CR LF, the last one too: the definition file's bytes.
    std::string_view FileBytes() const { return std::string_view(bytes_.data(), bytes_.size()); }

    // One whole item. Inline, so that a literal's bytes are copied without a call.
    void Add(std::string_view item) {
        starts_.push_back(static_cast<uint32_t>(bytes_.size()));
        char* p = bytes_.Room(item.size() + 2);
        __builtin_memcpy(p, item.data(), item.size());
        p[item.size()] = '\r';
        p[item.size() + 1] = '\n';
        bytes_.SetEnd(p + item.size() + 2);
    }
    // An item built piece by piece: BeginItem, Append..., EndItem.
    void BeginItem();
    void Append(std::string_view s) { bytes_.Append(s.data(), s.size()); }
    void Append(char c) { bytes_.Append(c); }
    void EndItem();
    void Reserve(std::size_t bytes, std::size_t items);
    // A whole record line "a,b,name,c,d", written straight into the buffer.
    void AddRecordLine(int a, int b, std::string_view name, int c, int d);
    // "key" a, or "key" a "," b when withB.
    void AddKeyLine(std::string_view key, int a, bool withB, int b);

    // Why the text must not be written, naming the record or the field ("Sprite 12: the
    // file name holds a line break."); empty when it may. The file is read by a program that
    // writes files: a line break would add lines of its own, a name cut at 255 bytes would
    // name a file that does not exist.
    const std::string& problem() const { return problem_; }
    // Keeps the first problem found.
    void NoteProblem(std::string problem) {
        if (problem_.empty()) problem_ = std::move(problem);
    }

private:
    std::string problem_;
    ByteBuffer bytes_;
    PageArray<uint32_t> starts_;  // where each item begins in bytes_
};

// Builds the items from the store and the current project file path (empty when the
// project was never opened or saved). The store is only read.
DefinitionText BuildDefinitionText(const Velmora_Data& store, std::string_view projectFilePath);

// Writes the text's bytes to path: a new file, or in place of a regular file the user may
// write, through a temporary file renamed over it (a failure leaves the old file or none).
// false on any failure, with a message naming the file in *error ("Cannot create file ...").
bool WriteDefinitionFile(const std::string& path, const DefinitionText& text, std::string* error);
