/*
 * Parses a definition into palette and sprite records in one pass over its text. Parse cuts the
 * text into lines, tracks the current section and hands each line to that section's method, which
 * stores its result through out_ or in options_. options_ gathers the settings seen so far, and a
 * palette or sprite line takes a copy of it, so an option must stand above the lines it is to
 * affect. line_ is shared as well and stamps records, warnings and errors. The first error ends
 * the parse, while warnings collect in the Definition.
 */
#include "sff/maker/definition_file.h"

#include <algorithm>
#include <limits>

#include "platform/ascii_case.h"
#include "platform/file_read.h"
#include "platform/path_split.h"
#include "platform/strict_int.h"
#include "platform/utf8_cut.h"
#include "sff/format/sprite_codecs.h"

namespace {

// A definition file is a page of text; anything this large is no definition.
constexpr std::size_t kMaxDefinitionBytes = std::size_t{64} << 20;

// Only blanks and tabs go, so a '\r' has to be removed before this is called. The result is a view
// of the same characters and is valid only as long as they are.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A line as a message quotes it: at most 60 bytes of it.
std::string Quoted(std::string_view line) {
    // The cut at 57 leaves room for the three dots: 57 + 3 = 60.
    return line.size() <= 60 ? std::string(line)
                             : std::string(line.substr(0, Utf8CutLength(line, 57))) + "...";
}

bool Integer(std::string_view text, int32_t* value) { return ParseStrictInt(Trim(text), value); }

bool Int16(std::string_view text, int16_t* value) {
    // Parsed as 32 bits first, so that 40000 fails the range check instead of being wrapped to
    // -25536 by the cast.
    int32_t v = 0;
    if (!Integer(text, &v) || v < std::numeric_limits<int16_t>::min() ||
        v > std::numeric_limits<int16_t>::max())
        return false;
    *value = static_cast<int16_t>(v);
    return true;
}

// "a,b" as two integers.
bool Pair(std::string_view text, int32_t* a, int32_t* b) {
    // Splits at the first comma, so "1,2,3" gives "1" and "2,3", and the second part must be an
    // integer by itself. On false, *a may already have been written.
    const std::size_t comma = text.find(',');
    return comma != std::string_view::npos && Integer(text.substr(0, comma), a) &&
           Integer(text.substr(comma + 1), b);
}

// "group, number, name, a, b": two numbers at the start and two at the end; the name is
// what lies between, trimmed, and may hold commas and blanks.
struct RecordFields {
    int16_t group = 0, number = 0;
    std::string_view name;
    int32_t a = 0, b = 0;
};

// Finds two commas from the left and two from the right and takes the name from between them. In
// "0,3,big, red.png,16,32" c1 to c4 are 1, 3, 16 and 19, so the name is the 12 characters from 4,
// "big, red.png", and its own comma does no harm.
bool SplitRecord(std::string_view text, RecordFields* f) {
    const std::size_t c1 = text.find(',');
    if (c1 == std::string_view::npos) return false;
    const std::size_t c2 = text.find(',', c1 + 1);
    const std::size_t c4 = text.rfind(',');
    if (c2 == std::string_view::npos || c4 == std::string_view::npos || c4 <= c2) return false;
    // c4 lies after c2 here, so the search back from c4 - 1 stops at c2 at the latest.
    const std::size_t c3 = text.rfind(',', c4 - 1);
    if (c3 == std::string_view::npos || c3 < c2) return false;
    // A name with no room ("1,2,3,4" has none) is no record either.
    if (c3 == c2) return false;
    // The name is set before the numbers are checked, so *f may be used only after true. An empty
    // name passes: "1,2,,3,4" is a record here, and PaletteLine and SpriteLine reject it with a
    // message of their own.
    f->name = Trim(text.substr(c2 + 1, c3 - c2 - 1));
    return Int16(text.substr(0, c1), &f->group) &&
           Int16(text.substr(c1 + 1, c2 - c1 - 1), &f->number) &&
           Integer(text.substr(c3 + 1, c4 - c3 - 1), &f->a) && Integer(text.substr(c4 + 1), &f->b);
}

// Serves one parse: options_ starts with the defaults and is not reset at a section head, so a
// second [Option] section adds to the first. The Definition is borrowed and must outlive the
// Parser.
class Parser {
public:
    explicit Parser(Definition* out) : out_(out) {}

    bool Parse(std::string_view text, BuildProblem* error) {
        enum class Section { None, Output, Option, Pal, Sprite } section = Section::None;
        int outputLine = 0;
        // A byte order mark that an editor put before the first line is no part of it.
        std::size_t at = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
        // With "<=" a text that ends in a newline gets one more pass over an empty line, which is
        // skipped. After the last line `at` is size + 1, and that ends the loop.
        for (line_ = 1; at <= text.size(); ++line_) {
            std::size_t end = text.find('\n', at);
            if (end == std::string_view::npos) end = text.size();
            std::string_view s = text.substr(at, end - at);
            at = end + 1;
            // The comment is cut before the line is looked at in any other way, so a ';' ends it
            // even inside a file name or a value.
            if (const std::size_t semicolon = s.find(';'); semicolon != std::string_view::npos)
                s = s.substr(0, semicolon);
            // This must come before Trim, which would stop at the '\r' and leave the blanks in
            // front of it.
            if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
            s = Trim(s);
            if (s.empty()) continue;
            if (s.front() == '[') {
                // Text after the ']' is ignored, and neither case nor outer blanks count: "[ PAL
                // ]" opens the same section as "[Pal]".
                const std::size_t close = s.find(']');
                if (close == std::string_view::npos)
                    return Fail(error, "a section head without ']': " + Quoted(s));
                const std::string name = LowerAscii(Trim(s.substr(1, close - 1)));
                if (name == "output") {
                    section = Section::Output;
                    // Kept for the error about a missing output file; with several [Output] heads
                    // the last one counts.
                    outputLine = line_;
                } else if (name == "option") {
                    section = Section::Option;
                } else if (name == "pal") {
                    section = Section::Pal;
                } else if (name == "sprite") {
                    section = Section::Sprite;
                } else {
                    return Fail(error,
                                "unknown section [" + std::string(s.substr(1, close - 1)) + "]");
                }
                continue;
            }
            bool ok = false;
            switch (section) {
                case Section::None:
                    return Fail(error, "a line outside any section: " + Quoted(s));
                case Section::Output:
                    ok = OutputLine(s, error);
                    break;
                case Section::Option:
                    ok = OptionLine(s, error);
                    break;
                case Section::Pal:
                    ok = PaletteLine(s, error);
                    break;
                case Section::Sprite:
                    ok = SpriteLine(s, error);
                    break;
            }
            // The section's method has already filled *error through Fail.
            if (!ok) return false;
        }
        if (out_->outputFile.empty()) {
            // At the [Output] head, or at the file's last line when there is none.
            int last = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
            // Newlines alone count one too few when the last line has none: "a\nb" holds one
            // newline but two lines. line_ cannot be used for this, as the loop has moved it past
            // the end.
            if (!text.empty() && text.back() != '\n') ++last;
            line_ = outputLine ? outputLine : std::max(1, last);
            return Fail(error, "no output file: the [Output] section needs \"filename = ...\"");
        }
        return true;
    }

private:
    // Returns false so that a caller can report and leave in one statement. The fresh BuildProblem
    // clears whatever *error held and has the kind DefinitionLine, for which BuildProblemText
    // gives `text` unchanged.
    bool Fail(BuildProblem* error, const std::string& message) const {
        *error = BuildProblem();
        error->line = line_;
        error->text = message;
        return false;
    }
    // Does not stop the parse. The method can be const because only the Definition behind out_
    // changes, not the Parser.
    void Warn(const std::string& message) const {
        BuildProblem warning;
        warning.warning = true;
        warning.line = line_;
        warning.text = message;
        out_->warnings.push_back(std::move(warning));
    }

    // Splits at the first '=', so later ones stay in the value: "filename = a=b.sff" gives
    // "a=b.sff". The key is lowered for comparison and the value keeps its case. An empty value
    // passes, an empty key does not.
    static bool KeyValue(std::string_view s, std::string* key, std::string_view* value) {
        const std::size_t eq = s.find('=');
        if (eq == std::string_view::npos) return false;
        *key = LowerAscii(Trim(s.substr(0, eq)));
        *value = Trim(s.substr(eq + 1));
        return !key->empty();
    }

    bool OutputLine(std::string_view s, BuildProblem* error) {
        std::string key;
        std::string_view value;
        if (!KeyValue(s, &key, &value)) return Fail(error, "cannot read '" + Quoted(s) + "'");
        if (key != "filename") return Fail(error, "unknown key '" + key + "' in [Output]");
        if (value.empty()) return Fail(error, "the output file name is empty");
        // A later filename line replaces an earlier one.
        out_->outputFile = std::string(value);
        return true;
    }

    bool Flag(std::string_view value, bool* flag, BuildProblem* error) const {
        // Compared as text, so "01" or "true" is an error rather than a number to interpret.
        if (value == "0" || value == "1") {
            *flag = value == "1";
            return true;
        }
        return Fail(error, "'" + std::string(value) + "' is not 0 or 1");
    }

    // Shared by the sprite.usepal option and a sprite line's usepal item; `o` decides whether the
    // choice holds for the following lines or for one sprite.
    bool UsePal(std::string_view value, BuildOptions* o, BuildProblem* error) const {
        int32_t g = 0, n = 0;
        // A lone number other than -1 falls through to Pair, which fails for want of a comma.
        if (Integer(value, &g) && g == -1) {
            o->useOwnPalette = true;
            return true;
        }
        if (!Pair(value, &g, &n))
            return Fail(error,
                        "usepal '" + std::string(value) + "' is neither -1 nor group,number");
        // "-1,0" also means the own palette. The second number must be an integer but is not used,
        // and usePalGroup and usePalNumber keep their old values, so useOwnPalette has to be
        // tested before they are read.
        if (g == -1) {
            o->useOwnPalette = true;
            return true;
        }
        // Checked before the casts below, which would otherwise turn group 65537 into group 1.
        if (g < std::numeric_limits<int16_t>::min() || g > std::numeric_limits<int16_t>::max() ||
            n < std::numeric_limits<int16_t>::min() || n > std::numeric_limits<int16_t>::max())
            return Fail(error, "usepal " + std::string(value) + " is out of range");
        o->useOwnPalette = false;
        o->usePalGroup = static_cast<int16_t>(g);
        o->usePalNumber = static_cast<int16_t>(n);
        return true;
    }

    bool OptionLine(std::string_view s, BuildProblem* error) {
        std::string key;
        std::string_view value;
        if (!KeyValue(s, &key, &value)) return Fail(error, "cannot read '" + Quoted(s) + "'");
        BuildOptions& o = options_;
        // The lowered copy is only for comparing with the known words; the folder and the error
        // messages use the value as written.
        const std::string v = LowerAscii(value);
        if (key == "input.dir") {
            o.inputDir = std::string(value);
        } else if (key == "sprite.compress.5") {
            if (v == "none")
                o.compress5 = kSffRaw;
            else if (v == "lz5")
                o.compress5 = kSffLz5;
            else if (v == "rle5")
                o.compress5 = kSffRle5;
            else
                return Fail(error, "sprite.compress.5 '" + std::string(value) +
                                       "' is not none, lz5 or rle5");
        } else if (key == "sprite.compress.8") {
            if (v == "none")
                o.compress8 = kSffRaw;
            else if (v == "rle8")
                o.compress8 = kSffRle8;
            else
                return Fail(error,
                            "sprite.compress.8 '" + std::string(value) + "' is not none or rle8");
        } else if (key == "sprite.compress.24") {
            // Both words are accepted with a warning and nothing is stored, so a definition that
            // asks for them still parses.
            if (v == "rle16" || v == "rle24")
                Warn(v +
                     " is not available: true-colour sprites are not made from 8-bit sources, "
                     "so it changes nothing");
            else if (v != "none")
                return Fail(error, "sprite.compress.24 '" + std::string(value) +
                                       "' is not none, rle16 or rle24");
        } else if (key == "sprite.decompressonload") {
            return Flag(value, &o.decompressOnLoad, error);
        } else if (key == "sprite.detectduplicates") {
            return Flag(value, &o.spriteDetectDuplicates, error);
        } else if (key == "sprite.autocrop") {
            return Flag(value, &o.autocrop, error);
        } else if (key == "pal.detectduplicates") {
            return Flag(value, &o.palDetectDuplicates, error);
        } else if (key == "pal.discardduplicates") {
            return Flag(value, &o.palDiscardDuplicates, error);
        } else if (key == "pal.reverseact") {
            return Flag(value, &o.palReverseAct, error);
        } else if (key == "pal.reversepng") {
            return Flag(value, &o.palReversePng, error);
        } else if (key == "sprite.usepal") {
            return UsePal(value, &o, error);
        } else if (key == "sprite.removecolors") {
            int32_t a = 0, b = 0;
            // Only a lone -1 switches the removal off; "-1,0" fails the test a >= 0 below and is
            // an error, unlike in UsePal.
            if (Integer(value, &a) && a == -1) {
                o.removeColors = false;
            } else if (Pair(value, &a, &b) && a >= 0 && a <= b && b <= 255) {
                o.removeColors = true;
                o.removeFirst = a;
                o.removeLast = b;
            } else {
                return Fail(error, "sprite.removecolors '" + std::string(value) +
                                       "' is neither -1 nor first,last within 0..255");
            }
        } else {
            return Fail(error, "unknown option '" + key + "'");
        }
        return true;
    }

    bool PaletteLine(std::string_view s, BuildProblem* error) {
        RecordFields f;
        if (!SplitRecord(s, &f))
            return Fail(error, "cannot read the palette line '" + Quoted(s) +
                                   "' (group, number, file, first, last)");
        if (f.name.empty()) return Fail(error, "the palette line names no file");
        // Three tests are enough for both ends: with a <= b, a >= 0 also keeps b from being
        // negative and b <= 255 also limits a. So 0 to 31 passes, while 16 to 300 and 31 to 0
        // fail.
        if (f.a < 0 || f.b > 255 || f.a > f.b)
            return Fail(error, "colours " + std::to_string(f.a) + " to " + std::to_string(f.b) +
                                   " are not a range within 0..255");
        DefinitionPalette p;
        p.line = line_;
        p.group = f.group;
        p.number = f.number;
        p.file = std::string(f.name);
        p.first = f.a;
        p.last = f.b;
        // A copy, so an option changed further down leaves this palette as it is.
        p.options = options_;
        out_->palettes.push_back(std::move(p));
        return true;
    }

    // Works in two steps, since a value is complete only when the next key appears. "usepal = 1,1,
    // crop = 0,0,31,31" is cut at each comma into six pieces, which join to usepal "1,1" and crop
    // "0,0,31,31"; only then are the values read. When an item is repeated, the last one holds.
    bool SpriteItems(std::string_view items, DefinitionSprite* sprite, BuildProblem* error) const {
        // Items are "key = value" separated by commas; values hold commas themselves, so a
        // piece without "=" belongs to the item before it.
        std::vector<std::pair<std::string, std::string>> parsed;
        std::size_t at = 0;
        // Empty `items` still gives one empty piece, which has no item before it to join and
        // fails, so a '?' that ends a record must be followed by an item.
        while (at <= items.size()) {
            std::size_t comma = items.find(',', at);
            if (comma == std::string_view::npos) comma = items.size();
            const std::string_view piece = items.substr(at, comma - at);
            at = comma + 1;
            std::string key;
            std::string_view value;
            if (KeyValue(piece, &key, &value)) {
                parsed.emplace_back(key, std::string(value));
            } else if (!parsed.empty()) {
                parsed.back().second += "," + std::string(Trim(piece));
            } else {
                return Fail(error, "cannot read the item '" + std::string(Trim(piece)) + "'");
            }
        }
        for (const auto& [key, value] : parsed) {
            if (key == "usepal") {
                if (!UsePal(value, &sprite->options, error)) return false;
            } else if (key == "crop") {
                const std::string_view v = value;
                // When a comma is not found, npos + 1 wraps to 0 and the next search starts over,
                // so c3 can be set although c2 is not. The tests below therefore check all three
                // before any of them is used to cut.
                const std::size_t c1 = v.find(','), c2 = v.find(',', c1 + 1),
                                  c3 = v.find(',', c2 + 1);
                int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                if (c1 == std::string_view::npos || c2 == std::string_view::npos ||
                    c3 == std::string_view::npos || !Integer(v.substr(0, c1), &x1) ||
                    !Integer(v.substr(c1 + 1, c2 - c1 - 1), &y1) ||
                    !Integer(v.substr(c2 + 1, c3 - c2 - 1), &x2) || !Integer(v.substr(c3 + 1), &y2))
                    return Fail(error, "crop '" + value + "' is not x1,y1,x2,y2");
                // The corners are inclusive, so x2 == x1 is valid and means a crop one pixel wide.
                // The image's size is not known at this point, so only the order and the sign are
                // checked.
                if (x1 < 0 || y1 < 0 || x2 < x1 || y2 < y1)
                    return Fail(error, "crop " + value + " is not a rectangle of the image");
                sprite->cropped = true;
                sprite->crop = {x1, y1, x2, y2};
            } else {
                return Fail(error, "unknown item '" + key + "'");
            }
        }
        return true;
    }

    bool SpriteLine(std::string_view s, BuildProblem* error) {
        DefinitionSprite sprite;
        sprite.line = line_;
        // Copied before the items are read, so that a usepal on this line changes this sprite
        // alone and not options_.
        sprite.options = options_;
        RecordFields f;
        bool read = false;
        // The "?" that ends the record: the first one before which a whole record stands (a
        // name may hold "?" itself).
        for (std::size_t q = s.find('?'); q != std::string_view::npos && !read;
             q = s.find('?', q + 1)) {
            std::string_view record = Trim(s.substr(0, q));
            // Allows a comma between the record and the '?', as in "0,3,hero.png,16,32, ? usepal =
            // 1,1"; left in place, it would be taken for the last of the four outer commas.
            if (!record.empty() && record.back() == ',')
                record = Trim(record.substr(0, record.size() - 1));
            // In "0,0,a?b.png,1,2 ? usepal = 1,1" the text before the first '?' is "0,0,a", which
            // has too few commas, so the search goes on to the second one.
            if (SplitRecord(record, &f)) {
                read = true;
                // Once a whole record stands before the '?', a bad item is an error, and no later
                // '?' is tried.
                if (!SpriteItems(s.substr(q + 1), &sprite, error)) return false;
            }
        }
        // Reached when no '?' ends a record: either the line has none, or they all belong to the
        // name, as in "0,0,what?.png,1,2". This call also overwrites what failed attempts left in
        // f.
        if (!read && !SplitRecord(s, &f))
            return Fail(error, "cannot read the sprite line '" + Quoted(s) +
                                   "' (group, number, file, x, y)");
        if (f.name.empty()) return Fail(error, "the sprite line names no file");
        // The fields are 32 bits wide in the record, so an axis of 40000 parses and has to be
        // rejected here.
        if (f.a < std::numeric_limits<int16_t>::min() ||
            f.a > std::numeric_limits<int16_t>::max() ||
            f.b < std::numeric_limits<int16_t>::min() || f.b > std::numeric_limits<int16_t>::max())
            return Fail(error, "the axis " + std::to_string(f.a) + "," + std::to_string(f.b) +
                                   " is out of range");
        sprite.group = f.group;
        sprite.number = f.number;
        // f.name is a view of the text being parsed, so the sprite needs its own copy.
        sprite.file = std::string(f.name);
        sprite.axisX = f.a;
        sprite.axisY = f.b;
        out_->sprites.push_back(std::move(sprite));
        return true;
    }

    Definition* out_;
    BuildOptions options_;
    int line_ = 0;
};

}  // namespace

// *out is cleared first, so records and warnings of an earlier parse do not mix with the new ones.
bool ParseDefinition(std::string_view text, const std::string& path, Definition* out,
                     BuildProblem* error) {
    *out = Definition();
    out->path = path;
    out->folder = std::string(SystemFolderPart(path));
    return Parser(out).Parse(text, error);
}

bool ReadDefinitionFile(const std::string& path, Definition* out, BuildProblem* error) {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!ReadWholeFile(path.c_str(), kMaxDefinitionBytes, &bytes, &reason)) {
        *error = BuildProblem();
        // `line` stays 0, as the problem concerns the whole file, and BuildProblemLine then prints
        // the path without a number. *out is not touched on this path.
        error->kind = BuildProblemKind::DefinitionFile;
        error->text = reason;
        return false;
    }
    // The view is valid only while `bytes` exists, which is long enough because the Definition
    // stores strings of its own and no views.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return ParseDefinition(text, path, out, error);
}
