#pragma once
// A sprite's source: an 8-bit indexed or greyscale PNG, or an 8-bit PCX, read as palette
// indices with the file's own 256 colours.

#include <string>

#include "imaging/png_indices.h"

enum class SourceKind { Png, Pcx };

// Tells the kind by the file's first bytes, reads it into *image and *kind. false with
// *reason ("not an indexed PNG or 8-bit PCX file", the decoder's reason, ...).
bool ReadSourceImage(const std::string& path, IndexedImage* image, SourceKind* kind,
                     std::string* reason);

// Decodes an 8-bit, one-plane PCX image held in memory: run-length rows of bytes-per-line
// bytes (the extra bytes beyond the width dropped), the palette the last 768 bytes, in order.
bool DecodePcx(const uint8_t* data, std::size_t size, IndexedImage* image, std::string* reason);
