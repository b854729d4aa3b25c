// The LZ5 encoder: an optimal parse, block by block, over runs, short copies (offset up to
// 256, length up to 64) and long copies (offset up to 1024, length up to 258), priced in
// bits as they are written.
//
// Every packet that can start at a pixel costs the same whatever its length within its kind,
// so a packet is an offer: "any end from a to b for this price". The cheapest live offer
// still reaching a pixel is the way to it. That makes the parse optimal over every length of
// every kind for the matches found; the live offers are a short list (each reaching further
// than every cheaper one), and offers that begin further on wait in a ring until they do.
// The match search is skipped where the last pixel's longest copy still runs on.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "sff/format/sprite_codecs.h"

namespace {

constexpr int kWindow = 1024;
constexpr int kShortMaxOffset = 256;
constexpr int kShortMaxLength = 64;
constexpr int kLongMinLength = 3;
constexpr int kLongMaxLength = 258;
constexpr int kRunShortMax = 7;
constexpr int kRunMaxLength = 263;
// How many positions of each chain a search looks at: the six-pixel chain finds the long
// copies, the three-pixel one the short ones nearby.
constexpr int kLongChainDepth = 128;
constexpr int kShortChainDepth = 32;
// A copy that still runs on this far needs no new search at the next pixel.
constexpr int kCarryLength = 64;
constexpr int kBlock = 16384;
// Offers wait for their first pixel in a ring: the farthest first pixel is a long copy after
// the longest short copy, kShortMaxLength + 1 pixels on. A smaller ring would let an offer
// begin before its first pixel, that is, write a packet shorter than its kind allows.
constexpr int kWaitingRing = 128;
static_assert(kWaitingRing > kShortMaxLength + 1 && kWaitingRing > kRunShortMax + 1,
              "an offer must not wait past the ring");
static_assert((kWaitingRing & (kWaitingRing - 1)) == 0, "the ring is indexed by a mask");

// Prices in bits, the control bit included. Three short copies of four carry an offset
// byte, the fourth none: 15 bits each on average.
constexpr int kRunShortBits = 9;
constexpr int kRunLongBits = 17;
constexpr int kShortCopyBits = 15;
constexpr int kLongCopyBits = 25;

// Writes packets: control bytes every eight packets, and the short copies' offset cycle
// (the fourth copy's offset is spread over the top bits of all four packets' first bytes,
// so the first three are patched when the fourth is written).
class PacketWriter {
public:
    explicit PacketWriter(std::vector<uint8_t>* out) : out_(out) {}

    void Run(unsigned colour, int length) {
        assert(length >= 1 && length <= kRunMaxLength && colour < 32);
        Control(false);
        if (length <= kRunShortMax) {
            Put(static_cast<unsigned>(length) << 5 | colour);
        } else {
            Put(colour);
            Put(static_cast<unsigned>(length - 8));
        }
    }

    void Copy(int offset, int length) {
        // A short copy is 2 to 64 pixels from up to 256 back, a long one 3 to 258 from up to
        // 1024 back.
        assert(offset >= 1 && offset <= kWindow && length >= 2 && length <= kLongMaxLength);
        assert(length >= kLongMinLength || offset <= kShortMaxOffset);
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

// The match finder's tables, one set a thread, kept from sprite to sprite without clearing:
// positions are counted on from one sprite to the next with a window's gap between, so
// whatever an earlier sprite left lies out of reach.
struct MatchTables {
    MatchTables() {
        head6.fill(kNowhere);
        head3.fill(kNowhere);
        head2.fill(kNowhere);
        prev6.fill(kNowhere);
        prev3.fill(kNowhere);
    }
    static constexpr int64_t kNowhere = std::numeric_limits<int64_t>::min() / 2;
    // Chains of the positions with the same next six pixels (hashed) and three (exact).
    std::array<int64_t, 1 << 16> head6;
    std::array<int64_t, 1 << 15> head3;
    std::array<int64_t, 1 << 10> head2;
    std::array<int64_t, kWindow> prev6;
    std::array<int64_t, kWindow> prev3;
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
        const std::size_t block = static_cast<std::size_t>(std::min<int64_t>(n_, kBlock)) + 1;
        cost_.resize(block);
        fromStart_.resize(block);
        fromOffset_.resize(block);
    }

    void Encode() {
        for (int64_t start = 0; start < n_;) start = ParseBlock(start);
        t_.base += n_ + kWindow + 1;
    }

private:
    struct Matches {
        int shortLength = 0, shortOffset = 0;  // the longest with an offset up to 256
        int longLength = 0, longOffset = 0;    // the longest within the window
    };

    // Any end from first to last (block positions), from start, at this price.
    struct Offer {
        int price;
        int last;
        int first;
        int start;
        int offset;  // 0: a run
    };

    unsigned Key3(int64_t i) const {
        return (p_[i] & 0x1Fu) | (p_[i + 1] & 0x1Fu) << 5 | (p_[i + 2] & 0x1Fu) << 10;
    }
    unsigned Key2(int64_t i) const { return (p_[i] & 0x1Fu) | (p_[i + 1] & 0x1Fu) << 5; }
    unsigned Key6(int64_t i) const {
        const uint32_t k = Key3(i) | Key3(i + 3) << 15;
        return (k * 2654435761u) >> 16;
    }

    // Every position is inserted once, in order.
    void Insert(int64_t i) {
        const int64_t g = t_.base + i;
        const auto slot = static_cast<std::size_t>(g & (kWindow - 1));
        if (i + 5 < n_) {
            const unsigned key = Key6(i);
            t_.prev6[slot] = t_.head6[key];
            t_.head6[key] = g;
        }
        if (i + 2 < n_) {
            const unsigned key = Key3(i);
            t_.prev3[slot] = t_.head3[key];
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

    // Looks at up to depth positions of a chain, nearest first, for longer copies than m
    // holds.
    void Walk(int64_t i, int64_t candidate, const std::array<int64_t, kWindow>& prev, int depth,
              int limit, Matches* m) const {
        const int64_t g = t_.base + i;
        const uint8_t* a = p_ + i;
        for (; g - candidate <= kWindow && depth > 0; --depth) {
            const int offset = static_cast<int>(g - candidate);
            const uint8_t* b = a - offset;
            // A candidate must pass the best length so far of the copies it could improve.
            const int beat = offset <= kShortMaxOffset && m->shortLength < kShortMaxLength
                                 ? std::min(m->shortLength, m->longLength)
                                 : m->longLength;
            if (beat == 0 || beat >= limit || a[beat] == b[beat]) {
                const int length = CommonLength(a, b, limit);
                if (offset <= kShortMaxOffset && length > m->shortLength) {
                    m->shortLength = std::min(length, kShortMaxLength);
                    m->shortOffset = offset;
                }
                if (length > m->longLength) {
                    m->longLength = length;
                    m->longOffset = offset;
                    if (length == limit) return;
                }
            }
            candidate = prev[static_cast<std::size_t>(candidate & (kWindow - 1))];
        }
    }

    Matches Search(int64_t i) const {
        Matches m;
        const int limit = static_cast<int>(std::min<int64_t>(kLongMaxLength, n_ - i));
        if (limit >= 6) Walk(i, t_.head6[Key6(i)], t_.prev6, kLongChainDepth, limit, &m);
        if (limit >= kLongMinLength && m.longLength < limit)
            Walk(i, t_.head3[Key3(i)], t_.prev3, kShortChainDepth, limit, &m);
        if (m.shortLength < 2 && i + 1 < n_) {
            const int64_t back = t_.base + i - t_.head2[Key2(i)];
            if (back <= kShortMaxOffset) {
                m.shortLength = 2;
                m.shortOffset = static_cast<int>(back);
            }
        }
        return m;
    }

    // The matches at i: the last pixel's carried on while its longest copy runs on far
    // enough (the same offsets, one pixel shorter), else searched.
    Matches Find(int64_t i) {
        const Matches& last = last_;
        const bool capped = last.longLength == kLongMaxLength;
        if (last.longLength > kCarryLength && !capped) {
            Matches m;
            m.longLength = last.longLength - 1;
            m.longOffset = last.longOffset;
            if (last.shortLength > 2) {
                // A short copy capped at 64 may still run on 64 pixels from here.
                m.shortOffset = last.shortOffset;
                m.shortLength =
                    last.shortLength == kShortMaxLength && last.shortOffset == last.longOffset
                        ? std::min(m.longLength, kShortMaxLength)
                        : last.shortLength - 1;
            }
            last_ = m;
            return m;
        }
        last_ = Search(i);
        return last_;
    }

    void AddOffer(int start, int first, int last, int bits, int offset) {
        if (first > last) return;
        const Offer o{cost_[static_cast<std::size_t>(start)] + bits, last, first, start, offset};
        if (first == start + 1)
            Activate(o);
        else
            waiting_[static_cast<std::size_t>(first) & (kWaitingRing - 1)].push_back(o);
    }

    // An offer that reaches no further than another one for no less is of no use: the live
    // offers stay a short list, each reaching further than every cheaper one.
    void Activate(const Offer& o) {
        for (const Offer& e : live_)
            if (e.price <= o.price && e.last >= o.last) return;
        live_.erase(
            std::remove_if(live_.begin(), live_.end(),
                           [&o](const Offer& e) { return e.price >= o.price && e.last <= o.last; }),
            live_.end());
        live_.push_back(o);
    }

    // Writes the cheapest way found to position start + k.
    void EmitPath(int64_t start, int k) {
        path_.clear();
        while (k > 0) {
            const int from = fromStart_[static_cast<std::size_t>(k)];
            path_.push_back({k - from, fromOffset_[static_cast<std::size_t>(k)]});
            k = from;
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

    // Parses from start to the block's end, writes it and returns where the next starts.
    int64_t ParseBlock(int64_t start) {
        const int end = static_cast<int>(std::min<int64_t>(kBlock, n_ - start));
        live_.clear();
        for (auto& w : waiting_) w.clear();
        cost_[0] = 0;
        for (int k = 0;; ++k) {
            if (k > 0) {
                auto& waiting = waiting_[static_cast<std::size_t>(k) & (kWaitingRing - 1)];
                for (const Offer& o : waiting) Activate(o);
                waiting.clear();
                live_.erase(std::remove_if(live_.begin(), live_.end(),
                                           [k](const Offer& e) { return e.last < k; }),
                            live_.end());
                const Offer& best = *std::min_element(
                    live_.begin(), live_.end(),
                    [](const Offer& a, const Offer& b) { return a.price < b.price; });
                assert(best.first <= k && best.last >= k);  // the offer reaches k
                cost_[static_cast<std::size_t>(k)] = best.price;
                fromStart_[static_cast<std::size_t>(k)] = best.start;
                fromOffset_[static_cast<std::size_t>(k)] = static_cast<uint16_t>(best.offset);
            }
            if (k == end) break;
            const int64_t i = start + k;
            const int run = RunAt(i);
            const Matches m = Find(i);
            Insert(i);
            AddOffer(k, k + 1, k + std::min(run, kRunShortMax), kRunShortBits, 0);
            AddOffer(k, k + kRunShortMax + 1, k + run, kRunLongBits, 0);
            AddOffer(k, k + 2, k + m.shortLength, kShortCopyBits, m.shortOffset);
            AddOffer(k, k + std::max(kLongMinLength, m.shortLength + 1), k + m.longLength,
                     kLongCopyBits, m.longOffset);
        }
        EmitPath(start, end);
        return start + end;
    }

    static MatchTables& Tables() {
        thread_local MatchTables tables;
        return tables;
    }

    const uint8_t* p_;
    int64_t n_;
    PacketWriter writer_;
    MatchTables& t_;
    Matches last_;
    int64_t runStart_ = 0, runEnd_ = 0;
    std::vector<int> cost_;
    std::vector<int> fromStart_;
    std::vector<uint16_t> fromOffset_;
    std::vector<Offer> live_;
    std::array<std::vector<Offer>, kWaitingRing> waiting_;
    std::vector<std::pair<int, int>> path_;
};

}  // namespace

void EncodeLz5Body(const uint8_t* pixels, std::size_t count, std::vector<uint8_t>* out) {
    if (count == 0) return;
    Lz5Encoder(pixels, count, out).Encode();
}
