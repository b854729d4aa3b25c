/*
 * Packs palette-index pixels into the stored forms of a sprite and unpacks them again. For RLE8,
 * RLE5 and LZ5, DecodeSpriteData checks the size prefix and hands the rest to a StreamDecoder,
 * which holds the read and write positions while the format's loop pulls bytes and emits runs and
 * copies until the expected pixels are out. Each body encoder writes the packets that loop reads,
 * so a change to one side needs the other; LZ5's encoder is in lz5_encoder.cpp.
 */
#include "sff/format/sprite_codecs.h"

#include <algorithm>
#include <cstring>

#include "platform/little_endian.h"
#include "sff/format/pcx_image.h"

namespace {

constexpr std::size_t kPrefixBytes = 4;

void Put(std::vector<uint8_t>* out, unsigned value) { out->push_back(static_cast<uint8_t>(value)); }

// Length of the run of equal pixels at i, at most limit.
std::size_t RunAt(const uint8_t* pixels, std::size_t count, std::size_t i, std::size_t limit) {
    // i must be below count; the result is then at least 1, which keeps the encoders' loops
    // moving.
    const std::size_t end = std::min(count, i + limit);
    std::size_t j = i + 1;
    while (j < end && pixels[j] == pixels[i]) ++j;
    return j - i;
}

// Reads the stream; every read and write is checked against its end.
class StreamDecoder {
public:
    StreamDecoder(const uint8_t* data, std::size_t size, uint8_t* pixels, std::size_t count)
        : data_(data), size_(size), pixels_(pixels), count_(count) {}

    bool Byte(unsigned* value) {
        if (in_ >= size_) return Fail("the data ends before the pixels do");
        *value = data_[in_++];
        return true;
    }
    bool Fill(unsigned colour, std::size_t n) {
        // out_ stays at or below count_, so this subtraction cannot wrap.
        if (n > count_ - out_) return Fail("a run passes the end of the sprite");
        std::memset(pixels_ + out_, static_cast<int>(colour), n);
        out_ += n;
        return true;
    }
    bool Copy(std::size_t offset, std::size_t n) {
        if (offset == 0 || offset > out_) return Fail("a copy reaches before the first pixel");
        if (n > count_ - out_) return Fail("a copy passes the end of the sprite");
        // One by one: a copy may overlap what it writes.
        for (std::size_t k = 0; k < n; ++k, ++out_) pixels_[out_] = pixels_[out_ - offset];
        return true;
    }
    bool Done() const { return out_ == count_; }
    bool Fail(const char* why) {
        reason_ = why;
        return false;
    }
    const char* reason() const { return reason_; }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t in_ = 0;
    uint8_t* pixels_;
    std::size_t count_;
    std::size_t out_ = 0;
    const char* reason_ = "";
};

// A byte with top bits 01 starts a run: its low six bits are the length and the next byte the
// colour, so 0x45 0x07 gives five pixels of 7. Any other byte is one pixel. A run of length 0
// writes nothing but uses up input, so the loop still ends.
bool DecodeRle8(StreamDecoder* s) {
    while (!s->Done()) {
        unsigned b = 0, value = 0;
        if (!s->Byte(&b)) return false;
        if ((b & 0xC0) == 0x40) {
            if (!s->Byte(&value) || !s->Fill(value, b & 0x3F)) return false;
        } else if (!s->Fill(b, 1)) {
            return false;
        }
    }
    return true;
}

// A packet is a run length less one, a head, a colour if the head's top bit is set, then as many
// short runs as its low bits say. In hex, 04 82 03 21 45 gives five pixels of 3, two of 1 and
// three of 5.
bool DecodeRle5(StreamDecoder* s) {
    while (!s->Done()) {
        unsigned run = 0, head = 0, colour = 0;
        if (!s->Byte(&run) || !s->Byte(&head)) return false;
        if ((head & 0x80) && !s->Byte(&colour)) return false;
        if (!s->Fill(colour, run + 1)) return false;
        for (unsigned d = head & 0x7F; d > 0; --d) {
            unsigned b = 0;
            if (!s->Byte(&b) || !s->Fill(b & 0x1F, (b >> 5) + 1)) return false;
        }
    }
    return true;
}

bool DecodeLz5(StreamDecoder* s) {
    unsigned control = 0, bitsLeft = 0;
    unsigned shortCopies = 0, saved = 0;
    while (!s->Done()) {
        if (bitsLeft == 0) {
            if (!s->Byte(&control)) return false;
            bitsLeft = 8;
        }
        // A control byte serves eight packets, lowest bit first.
        const bool copy = control & 1;
        control >>= 1;
        --bitsLeft;
        unsigned p = 0;
        if (!s->Byte(&p)) return false;
        if (!copy) {
            // The top three bits hold a run of 1 to 7: 0x63 is three pixels of 3. When they are 0,
            // a length byte follows, for runs of 8 to 263.
            if (p >> 5) {
                if (!s->Fill(p & 0x1F, p >> 5)) return false;
            } else {
                unsigned n = 0;
                if (!s->Byte(&n) || !s->Fill(p & 0x1F, n + 8)) return false;
            }
        } else if ((p & 0x3F) == 0) {
            // Six low bits of 0 mark a long copy, with the top two bits of its offset in p: 0x40
            // 0x05 0x00 copies three pixels from 262 back.
            unsigned low = 0, length = 0;
            if (!s->Byte(&low) || !s->Byte(&length)) return false;
            if (!s->Copy((((p & 0xC0) << 2) | low) + 1, length + 3)) return false;
        } else {
            unsigned offset = 0;
            const unsigned slot = shortCopies++ & 3;
            // Four short copies in a row of slots lend their top bits, highest first, to the
            // fourth one's offset. Bits 10, 01, 11, 00 build 0x9C, 156, so the fourth copies from
            // 157 back without an offset byte. Runs and long copies in between do not move the
            // slot.
            saved |= (p & 0xC0) >> (2 * slot);
            if (slot < 3) {
                if (!s->Byte(&offset)) return false;
            } else {
                offset = saved;
                saved = 0;
            }
            if (!s->Copy(offset + 1, (p & 0x3F) + 1)) return false;
        }
    }
    return true;
}

}  // namespace

std::string SffFormatName(uint8_t format) {
    switch (format) {
        case kSffRaw:
            return "raw";
        case kSffRle8:
            return "rle8";
        case kSffRle5:
            return "rle5";
        case kSffLz5:
            return "lz5";
        case kSffPng8:
            return "png8";
        case kSffPng24:
            return "png24";
        case kSffPng32:
            return "png32";
        case kSffPcx:
            return "pcx";
        default:
            return "format " + std::to_string(format);
    }
}

void EncodeRle8Body(const uint8_t* pixels, std::size_t count, std::vector<uint8_t>* out) {
    for (std::size_t i = 0; i < count;) {
        const std::size_t run = RunAt(pixels, count, i, 63);
        const uint8_t value = pixels[i];
        // A lone pixel from 0x40 to 0x7F would read as a run marker, so it is written as a run of
        // one. Pixels 5, 5, 5, 0x41 become 0x43 0x05 0x41 0x41.
        if (run >= 2 || (value & 0xC0) == 0x40) {
            Put(out, 0x40 + static_cast<unsigned>(run));
            Put(out, value);
        } else {
            Put(out, value);
        }
        i += run;
    }
}

void EncodeRle5Body(const uint8_t* pixels, std::size_t count, std::vector<uint8_t>* out) {
    for (std::size_t i = 0; i < count;) {
        // A packet: one run of up to 256 pixels, then up to 127 runs of up to 8 that follow.
        const std::size_t run = RunAt(pixels, count, i, 256);
        const unsigned colour = pixels[i] & 0x1Fu;
        Put(out, static_cast<unsigned>(run - 1));
        // An index, not a pointer, since later pushes may move the buffer before the count of
        // short runs is added to this byte.
        const std::size_t headAt = out->size();
        // Colour 0 needs no byte of its own: DecodeRle5 starts each packet with it.
        Put(out, colour ? 0x80u : 0u);
        if (colour) Put(out, colour);
        i += run;
        unsigned tail = 0;
        while (i < count && tail < 127) {
            // A limit of 9, one more than fits, tells a run of exactly 8 from a longer one. Ten
            // pixels of 3, two of 1 and nine of 0 give 09 81 03 21, then 08 00 in hex.
            const std::size_t next = RunAt(pixels, count, i, 9);
            if (next > 8) break;  // a long run starts a packet of its own
            Put(out, static_cast<unsigned>(next - 1) << 5 | (pixels[i] & 0x1Fu));
            i += next;
            ++tail;
        }
        (*out)[headAt] = static_cast<uint8_t>((*out)[headAt] | tail);
    }
}

void EncodeSpriteData(uint8_t format, const uint8_t* pixels, std::size_t count,
                      std::vector<uint8_t>* out) {
    out->clear();
    if (format == kSffRaw) {
        out->assign(pixels, pixels + count);
        return;
    }
    uint8_t size[4];
    StoreLe32(size, count);
    out->insert(out->end(), size, size + 4);
    if (format == kSffRle8) EncodeRle8Body(pixels, count, out);
    if (format == kSffRle5) EncodeRle5Body(pixels, count, out);
    if (format == kSffLz5) EncodeLz5Body(pixels, count, out);
}

bool DecodeSpriteData(uint8_t format, const uint8_t* data, std::size_t size, std::size_t count,
                      uint8_t* pixels, std::string* reason) {
    auto fail = [reason](const std::string& why) {
        if (reason) *reason = why;
        return false;
    };
    if (format == kSffRaw) {
        if (size < count) return fail("the data ends before the pixels do");
        // memcpy must not be given null pointers, even for 0 bytes.
        if (count) std::memcpy(pixels, data, count);
        return true;
    }
    if (format == kSffPcx) return DecodePcx(data, size, pixels, count, reason);
    if (format != kSffRle8 && format != kSffRle5 && format != kSffLz5)
        return fail(SffFormatName(format) + " sprites are not decoded here");
    if (size < kPrefixBytes) return fail("the data ends before its size");
    const uint32_t declared = LoadLe32(data);
    if (declared != count)
        return fail("decoded size " + std::to_string(declared) + " is not width x height (" +
                    std::to_string(count) + ")");
    StreamDecoder s(data + kPrefixBytes, size - kPrefixBytes, pixels, count);
    const bool ok = format == kSffRle8   ? DecodeRle8(&s)
                    : format == kSffRle5 ? DecodeRle5(&s)
                                         : DecodeLz5(&s);
    // On failure the pixels decoded so far stay in the caller's buffer. Input left over after the
    // last pixel is not an error.
    return ok ? true : fail(s.reason());
}
