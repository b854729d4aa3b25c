#pragma once
// Writing an SFF file, version 2.00.

#include <cstdint>
#include <string>
#include <vector>

#include "sff/format/sff_file.h"

// Fills in every node's offset and length (a linked node repeats its target's) and returns
// the header and the nodes; the colours and data follow them in the order WriteSffFile
// writes. false with *error when the file would pass 4 GiB or a link names no earlier
// unlinked node.
bool LayOutSff(SffContent* content, std::vector<uint8_t>* headerAndNodes, std::string* error);

// Lays the file out and writes it beside path, renamed over it when every byte is on disk: a
// failure leaves the old file, or none. *size receives the file's length.
bool WriteSffFile(const std::string& path, SffContent* content, uint64_t* size, std::string* error);

// The same file's bytes in memory.
bool SffFileBytes(SffContent* content, std::vector<uint8_t>* bytes, std::string* error);
