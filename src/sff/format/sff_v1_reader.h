#pragma once
// Reading SFF files of version 1.01, the older sprite file: a 512-byte header, then a chain of
// subfiles, each a 32-byte header and a PCX image, with a palette after the image unless the
// sprite takes the one before. Read into the same SffFile as version 2: each sprite node
// points at its PCX image (format kSffPcx), each distinct palette a node whose colours are
// kept after the file's bytes, the sprites' palettes resolved in file order.

#include <cstdint>
#include <string>
#include <vector>

#include "sff/format/sff_reader.h"

// Parses bytes (taken over) holding a version 1.01 file. false with *reason, naming the
// subfile, for a header that is not 1.01's, a subfile or its data past the file's end, a chain
// that does not go forward or does not end at the file's end after the counted sprites, a PCX
// image that cannot be read (pcx_image.h), anything after the image but 0x0C and 768 bytes
// of palette (or 0x0C alone for a sprite that takes the palette before), a first sprite that
// takes a palette before it, or a link that does not name an earlier unlinked sprite.
bool ParseSffV1(std::vector<uint8_t> bytes, SffFile* file, std::string* reason);
