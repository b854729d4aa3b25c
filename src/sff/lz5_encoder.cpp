// The LZ5 encoder: an optimal parse, block by block, over runs, short copies (offset up to
// 256, length up to 64) and long copies (offset up to 1024, length up to 258), priced in
// bits as they are written. A run or copy of at least kNiceLength pixels is taken at once and
// ends the block, which keeps long flat areas and repeated rows cheap to parse.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "sff/sprite_codecs.h"

namespace {

constexpr int kWindow = 1024;
constexpr int kShortMaxOffset = 256;
constexpr int kShortMaxLength = 64;
constexpr int kLongMinLength = 3;
constexpr int kLongMaxLength = 258;
constexpr int kRunShortMax = 7;
constexpr int kRunMaxLength = 263;
constexpr int kNiceLength = 40;
constexpr int kChainDepth = 24;
constexpr int kBlock = 4096;

// Prices in bits, the control bit included. Three short copies of four carry an offset
// byte, the fourth none: 15 bits each on average.
constexpr int kRunShortBits = 9;
constexpr int kRunLongBits = 17;
constexpr int kShortCopyBits = 15;
constexpr int kLongCopyBits = 25;
constexpr int kInfinity = std::numeric_limits<int>::max() / 2;

// Writes packets: control bytes every eight packets, and the short copies' offset cycle
// (the fourth copy's offset is spread over the top bits of all four packets' first bytes,
// so the first three are patched when the fourth is written).
class PacketWriter {
public:
    explicit PacketWriter(std::vector<uint8_t>* out) : out_(out) {}

    void Run(unsigned colour, int length) {
        Control(false);
        if (length <= kRunShortMax) {
            Put(static_cast<unsigned>(length) << 5 | colour);
        } else {
            Put(colour);
            Put(static_cast<unsigned>(length - 8));
        }
    }

    void Copy(int offset, int length) {
        Control(true);
        const auto v = static_cast<unsigned>(offset - 1);
        if (offset <= kShortMaxOffset && length <= kShortMaxLength) {
            const unsigned slot = shortCopies_++ & 3;
            if (slot < 3) {
                slotAt_[slot] = out_->size();
                Put(static_cast<unsigned>(length - 1));
                Put(v);
            } else {
                Put((v & 3) << 6 | static_cast<unsigned>(length - 1));
                for (unsigned s = 0; s < 3; ++s)
                    (*out_)[slotAt_[s]] =
                        static_cast<uint8_t>((*out_)[slotAt_[s]] | ((v >> (6 - 2 * s)) & 3) << 6);
            }
        } else {
            Put((v >> 8) << 6);
            Put(v & 0xFF);
            Put(static_cast<unsigned>(length - 3));
        }
    }

private:
    void Control(bool copy) {
        if (bits_ == 8) {
            controlAt_ = out_->size();
            out_->push_back(0);
            bits_ = 0;
        }
        if (copy) (*out_)[controlAt_] = static_cast<uint8_t>((*out_)[controlAt_] | 1u << bits_);
        ++bits_;
    }
    void Put(unsigned b) { out_->push_back(static_cast<uint8_t>(b)); }

    std::vector<uint8_t>* out_;
    std::size_t controlAt_ = 0;
    unsigned bits_ = 8;
    unsigned shortCopies_ = 0;
    std::array<std::size_t, 3> slotAt_{};
};

int CopyBits(int offset, int length) {
    return offset <= kShortMaxOffset && length <= kShortMaxLength ? kShortCopyBits : kLongCopyBits;
}

// The match finder's tables, one set a thread, kept from sprite to sprite without clearing:
// positions are counted on from one sprite to the next with a window's gap between, so
// whatever an earlier sprite left lies out of reach.
struct MatchTables {
    MatchTables() {
        head3.fill(kNowhere);
        head2.fill(kNowhere);
        prev.fill(kNowhere);
    }
    static constexpr int64_t kNowhere = std::numeric_limits<int64_t>::min() / 2;
    std::array<int64_t, 1 << 15> head3;
    std::array<int64_t, 1 << 10> head2;
    std::array<int64_t, kWindow> prev;
    int64_t base = 0;  // where the current sprite's first pixel is counted
};

// The length of the common start of a and b, at most limit, eight bytes at a time.
int CommonLength(const uint8_t* a, const uint8_t* b, int limit) {
    int n = 0;
    while (n + 8 <= limit) {
        uint64_t x = 0, y = 0;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) return n + __builtin_ctzll(x ^ y) / 8;
        n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

class Lz5Encoder {
public:
    Lz5Encoder(const uint8_t* pixels, std::size_t count, std::vector<uint8_t>* out)
        : p_(pixels), n_(static_cast<int64_t>(count)), writer_(out), t_(Tables()) {
        cost_.resize(kBlock + kNiceLength + 1);
        fromLength_.resize(cost_.size());
        fromOffset_.resize(cost_.size());
    }

    void Encode() {
        int64_t start = 0;
        while (start < n_) start = ParseBlock(start);
        t_.base += n_ + kWindow + 1;
    }

private:
    struct Matches {
        int shortLength = 0, shortOffset = 0;  // the longest with an offset up to 256
        int longLength = 0, longOffset = 0;    // the longest within the window
    };

    unsigned Key3(int64_t i) const {
        return (p_[i] & 0x1Fu) | (p_[i + 1] & 0x1Fu) << 5 | (p_[i + 2] & 0x1Fu) << 10;
    }
    unsigned Key2(int64_t i) const { return (p_[i] & 0x1Fu) | (p_[i + 1] & 0x1Fu) << 5; }

    // Every position is inserted once, in order.
    void Insert(int64_t i) {
        const int64_t g = t_.base + i;
        if (i + 2 < n_) {
            const unsigned key = Key3(i);
            t_.prev[static_cast<std::size_t>(g & (kWindow - 1))] = t_.head3[key];
            t_.head3[key] = g;
        }
        if (i + 1 < n_) t_.head2[Key2(i)] = g;
    }

    int RunAt(int64_t i) {
        if (i >= runEnd_ || p_[i] != p_[runStart_]) {
            runStart_ = i;
            runEnd_ = i + 1;
            while (runEnd_ < n_ && p_[runEnd_] == p_[i]) ++runEnd_;
        }
        return static_cast<int>(std::min<int64_t>(runEnd_ - i, kRunMaxLength));
    }

    Matches Find(int64_t i) const {
        Matches m;
        const int limit = static_cast<int>(std::min<int64_t>(kLongMaxLength, n_ - i));
        if (limit >= kLongMinLength) {
            const int64_t g = t_.base + i;
            int64_t candidate = t_.head3[Key3(i)];
            for (int depth = 0; g - candidate <= kWindow && depth < kChainDepth; ++depth) {
                const uint8_t* a = p_ + i;
                const uint8_t* b = a - (g - candidate);
                // Nearer candidates come first, so one that is no longer than the best so far
                // improves neither the short nor the long copy.
                if (m.longLength == 0 || m.longLength >= limit ||
                    a[m.longLength] == b[m.longLength]) {
                    const int length = CommonLength(a, b, limit);
                    const int offset = static_cast<int>(g - candidate);
                    if (offset <= kShortMaxOffset && length > m.shortLength) {
                        m.shortLength = std::min(length, kShortMaxLength);
                        m.shortOffset = offset;
                    }
                    if (length > m.longLength) {
                        m.longLength = length;
                        m.longOffset = offset;
                        if (length >= kNiceLength) break;
                    }
                }
                candidate = t_.prev[static_cast<std::size_t>(candidate & (kWindow - 1))];
            }
        }
        if (m.shortLength < 2 && i + 1 < n_) {
            const int64_t back = t_.base + i - t_.head2[Key2(i)];
            if (back <= kShortMaxOffset) {
                m.shortLength = 2;
                m.shortOffset = static_cast<int>(back);
            }
        }
        return m;
    }

    void Relax(int k, int length, int bits, int offset) {
        // Prices beyond what any step has reached yet are set as steps reach them: a block
        // often ends after a few pixels, at a long run.
        for (; reached_ < k + length; ++reached_)
            cost_[static_cast<std::size_t>(reached_) + 1] = kInfinity;
        const int c = cost_[static_cast<std::size_t>(k)] + bits;
        const std::size_t to = static_cast<std::size_t>(k) + static_cast<std::size_t>(length);
        auto& target = cost_[to];
        if (c < target) {
            target = c;
            fromLength_[to] = static_cast<uint16_t>(length);
            fromOffset_[to] = static_cast<uint16_t>(offset);
        }
    }

    // Writes the cheapest way found to position start + k.
    void EmitPath(int64_t start, int k) {
        path_.clear();
        while (k > 0) {
            const int length = fromLength_[static_cast<std::size_t>(k)];
            path_.push_back({length, fromOffset_[static_cast<std::size_t>(k)]});
            k -= length;
        }
        for (auto it = path_.rbegin(); it != path_.rend(); ++it) {
            const int64_t at = start + k;
            if (it->second == 0)
                writer_.Run(p_[at] & 0x1Fu, it->first);
            else
                writer_.Copy(it->second, it->first);
            k += it->first;
        }
    }

    // Parses from start to the block's end or the first nice run or copy, writes it and
    // returns where the next block starts.
    int64_t ParseBlock(int64_t start) {
        cost_[0] = 0;
        reached_ = 0;
        for (int k = 0;; ++k) {
            const int64_t i = start + k;
            if (k == kBlock || i == n_) {
                EmitPath(start, k);
                return i;
            }
            const int run = RunAt(i);
            const Matches m = Find(i);
            Insert(i);
            if (run >= kNiceLength || m.longLength >= kNiceLength) {
                EmitPath(start, k);
                int length = 0;
                if (run >= m.longLength) {
                    length = run;
                    writer_.Run(p_[i] & 0x1Fu, run);
                } else if (m.shortLength == m.longLength) {
                    length = m.shortLength;
                    writer_.Copy(m.shortOffset, length);
                } else {
                    length = m.longLength;
                    writer_.Copy(m.longOffset, length);
                }
                for (int64_t j = i + 1; j < i + length; ++j) Insert(j);
                return i + length;
            }
            for (int length = 1; length <= run; ++length)
                Relax(k, length, length <= kRunShortMax ? kRunShortBits : kRunLongBits, 0);
            for (int length = 2; length <= m.shortLength; ++length)
                Relax(k, length, CopyBits(m.shortOffset, length), m.shortOffset);
            for (int length = std::max(kLongMinLength, m.shortLength + 1); length <= m.longLength;
                 ++length)
                Relax(k, length, CopyBits(m.longOffset, length), m.longOffset);
        }
    }

    static MatchTables& Tables() {
        thread_local MatchTables tables;
        return tables;
    }

    const uint8_t* p_;
    int64_t n_;
    PacketWriter writer_;
    MatchTables& t_;
    int64_t runStart_ = 0, runEnd_ = 0;
    std::vector<int> cost_;
    int reached_ = 0;
    std::vector<uint16_t> fromLength_;
    std::vector<uint16_t> fromOffset_;
    std::vector<std::pair<int, int>> path_;
};

}  // namespace

void EncodeLz5Body(const uint8_t* pixels, std::size_t count, std::vector<uint8_t>* out) {
    if (count == 0) return;
    Lz5Encoder(pixels, count, out).Encode();
}
