// The project document alone, without a window: the list models follow it through Qt's
// begin and end calls, and any sequence of changes, undone and redone at random, leaves the
// store equal to a plain list kept beside it.

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/velmora_data.h"
#include "test_support.h"
#include "ui/document/project_document.h"
#include "ui/palettes/palette_list_model.h"
#include "ui/sprites/sprite_list_model.h"

namespace {

// The whole record is zeroed before any field is set, because EntryOf later compares raw bytes: a
// stray byte in a reserved field or in padding would make two equal records look different.
SpriteRecord Sprite(int16_t group, int16_t image = 0) {
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    r.group = group;
    r.image = image;
    r.removeLast = 223;
    return r;
}

PaletteRecord Palette(int16_t group, int16_t number = 1) {
    PaletteRecord r;
    std::memset(&r, 0, sizeof r);
    r.group = group;
    r.number = number;
    r.lastColor = 255;
    return r;
}

// Reads the models as a view would, through rowCount and the default display role of column 0, so
// the expected strings below are the labels themselves.
QStringList Lines(const QAbstractItemModel& model) {
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i) out << model.index(i, 0).data().toString();
    return out;
}

TEST(ProjectDocument, ListModelsPassQtsModelTesterThroughEveryChange) {
    ProjectDocument document;
    SpriteListModel sprites(document);
    PaletteListModel palettes(document);
    // Fatal: the first rule broken ends the run with Qt's message.
    QAbstractItemModelTester spriteTester(&sprites,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester paletteTester(&palettes,
                                           QAbstractItemModelTester::FailureReportingMode::Fatal);
    // One entry of the script. The two lists are the full contents expected in both models after
    // the step has run, not just what it touched.
    struct Step {
        const char* what;
        std::function<bool()> run;
        QStringList sprites, palettes;
    };
    // The returned lambda copies g and name, which are gone by the time the step runs; only the
    // document is held by reference.
    auto add = [&](int16_t g, const char* name) {
        return [&document, g, name] { return document.addSprite(Sprite(g), name); };
    };
    // Each step starts from the lists the one before it left, so an entry can't be reordered or
    // dropped without rewriting those that follow. The labels show only the last part of a path:
    // "/s/a.png" appears as "a.png". A move's target is the row the record ends up in:
    // moveSprite(0, 2) turns 3, 1, 2 into 1, 2, 3.
    const Step steps[] = {
        {"add a sprite", add(1, "/s/a.png"), {"[1,0] a.png"}, {}},
        {"add a second", add(2, "/s/b.png"), {"[1,0] a.png", "[2,0] b.png"}, {}},
        {"add a third", add(3, "c.png"), {"[1,0] a.png", "[2,0] b.png", "[3,0] c.png"}, {}},
        {"duplicate the first",
         [&] { return document.duplicateSprite(0); },
         {"[1,0] a.png", "[1,0] a.png", "[2,0] b.png", "[3,0] c.png"},
         {}},
        {"delete the second",
         [&] { return document.deleteSprite(1); },
         {"[1,0] a.png", "[2,0] b.png", "[3,0] c.png"},
         {}},
        {"move the last up",
         [&] { return document.moveSprite(2, 1); },
         {"[1,0] a.png", "[3,0] c.png", "[2,0] b.png"},
         {}},
        {"move the first down",
         [&] { return document.moveSprite(0, 1); },
         {"[3,0] c.png", "[1,0] a.png", "[2,0] b.png"},
         {}},
        {"move the first to the end",
         [&] { return document.moveSprite(0, 2); },
         {"[1,0] a.png", "[2,0] b.png", "[3,0] c.png"},
         {}},
        {"replace the middle",
         [&] { return document.replaceSprite(1, Sprite(7, 8), "/x/long name.png"); },
         {"[1,0] a.png", "[7,8] long name.png", "[3,0] c.png"},
         {}},
        {"add a palette",
         [&] { return document.addPalette(Palette(1), "p/one.act"); },
         {"[1,0] a.png", "[7,8] long name.png", "[3,0] c.png"},
         {"[1, 1] one.act"}},
        {"add a palette",
         [&] { return document.addPalette(Palette(2), "two.pcx"); },
         {"[1,0] a.png", "[7,8] long name.png", "[3,0] c.png"},
         {"[1, 1] one.act", "[2, 1] two.pcx"}},
        {"replace a palette",
         [&] { return document.replacePalette(0, Palette(5, 6), "five.png"); },
         {"[1,0] a.png", "[7,8] long name.png", "[3,0] c.png"},
         {"[5, 6] five.png", "[2, 1] two.pcx"}},
        {"delete a palette",
         [&] { return document.deletePalette(0); },
         {"[1,0] a.png", "[7,8] long name.png", "[3,0] c.png"},
         {"[2, 1] two.pcx"}},
        {"delete the last sprite",
         [&] { return document.deleteSprite(2); },
         {"[1,0] a.png", "[7,8] long name.png"},
         {"[2, 1] two.pcx"}},
        {"add two sprites at once",
         [&] {
             return document.addSprites({Sprite(4), Sprite(5, 6)}, {"d.png", "/e/e.png"});
         },
         {"[1,0] a.png", "[7,8] long name.png", "[4,0] d.png", "[5,6] e.png"},
         {"[2, 1] two.pcx"}},
    };
    // Starts with the empty project, so states[k] is what the models show after k steps; the 15
    // steps give 16 states.
    std::vector<std::pair<QStringList, QStringList>> states{{{}, {}}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Fatal, since every later expectation builds on this step having been done.
        ASSERT_TRUE(s.run());
        EXPECT_EQ(Lines(sprites), s.sprites);
        EXPECT_EQ(Lines(palettes), s.palettes);
        states.push_back({s.sprites, s.palettes});
    }
    // Back to the start, step by step, and forward again: every change through the models.
    for (std::size_t k = states.size() - 1; k > 0; --k) {
        // One undo per entry works only because each entry is a single history step, the one
        // adding two sprites included.
        document.undo();
        EXPECT_EQ(Lines(sprites), states[k - 1].first) << "undo to state " << k - 1;
        EXPECT_EQ(Lines(palettes), states[k - 1].second) << "undo to state " << k - 1;
    }
    for (std::size_t k = 1; k < states.size(); ++k) {
        document.redo();
        EXPECT_EQ(Lines(sprites), states[k].first) << "redo to state " << k;
        EXPECT_EQ(Lines(palettes), states[k].second) << "redo to state " << k;
    }
    // Whole projects: emptied, and one taken over from a file.
    document.emptyProject();
    EXPECT_EQ(sprites.rowCount(), 0);
    EXPECT_EQ(palettes.rowCount(), 0);
    // A store filled on its own, with no document or model attached. Ownership passes to the
    // document in adoptProject, so opened must not be used after that call.
    auto opened = std::make_unique<Velmora_Data>();
    SpriteRecord r = Sprite(4);
    ASSERT_EQ(opened->AddSprite(&r, "d.png"), 1);
    document.adoptProject(std::move(opened), "/p/x.velmp");
    // The model was built on the document, not on a particular store, and so shows the new project
    // without being set up again.
    EXPECT_EQ(Lines(sprites), QStringList{"[4,0] d.png"});
}

TEST(ProjectDocument, RecordsAddedAtOnceComeAndGoAsOneRangeAndAllOrNone) {
    ProjectDocument document;
    SpriteListModel sprites(document);
    ASSERT_TRUE(document.addSprite(Sprite(1), "a.png"));
    // The arguments of rowsInserted and rowsRemoved are parent, first and last, so [1] and [2]
    // below are the first and last row.
    QSignalSpy inserted(&sprites, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&sprites, &QAbstractItemModel::rowsRemoved);
    ASSERT_TRUE(document.addSprites({Sprite(2), Sprite(3), Sprite(4)}, {"b", "c", "d"}));
    ASSERT_EQ(inserted.size(), 1);
    // With one sprite already in row 0, three more take rows 1 to 3 in a single signal; adding
    // them one by one would give three signals.
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), 3);
    EXPECT_EQ(document.history()->count(), 2) << "one step";
    document.undo();
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(removed[0][2].toInt(), 3);
    EXPECT_EQ(Lines(sprites), QStringList{"[1,0] a.png"});
    document.redo();
    // The spy keeps counting: one signal from the first insertion and one from the redo.
    EXPECT_EQ(inserted.size(), 2);
    EXPECT_EQ(Lines(sprites), (QStringList{"[1,0] a.png", "[2,0] b", "[3,0] c", "[4,0] d"}));

    // Two sprites where there is room for one: neither goes in.
    auto nearlyFull = std::make_unique<Velmora_Data>();
    SpriteRecord r = Sprite(0);
    // AddSprite is called on the bare store, which makes no history steps and sends no model
    // signals while it fills up.
    for (int i = 0; i < 65529; ++i) ASSERT_EQ(nearlyFull->AddSprite(&r, ""), 1);
    document.adoptProject(std::move(nearlyFull), "");
    // Drops the signals recorded so far, so that anything in the spy afterwards comes from the
    // refused call.
    inserted.clear();
    // The refusal must come before anything is begun: the count, the row signals and the history
    // are all checked to be untouched, so not even the first of the two may go in and be taken out
    // again.
    EXPECT_FALSE(document.addSprites({Sprite(1), Sprite(2)}, {"x", "y"}));
    EXPECT_EQ(document.store().GetSpriteCount(), 65529);
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_EQ(document.history()->count(), 0);
}

// A change that is refused, or that would leave the record as it is, returns false and adds
// nothing to the history. Otherwise the user would meet undo steps with no visible effect.
TEST(ProjectDocument, ChangesThatChangeNothingAreNoSteps) {
    ProjectDocument document;
    ASSERT_TRUE(document.addSprite(Sprite(1), "a.png"));
    ASSERT_TRUE(document.addPalette(Palette(1), "a.act"));
    const int steps = document.history()->count();
    SpriteRecord same = Sprite(1);
    // The record now differs from the stored one in its bytes, yet the replacement must still
    // count as no change: the comparison covers just the fields a replacement takes over, and the
    // name.
    same.reserved[0] = 9;  // not a field a replacement takes
    EXPECT_FALSE(document.replaceSprite(0, same, "a.png"));
    EXPECT_FALSE(document.replacePalette(0, Palette(1), "a.act"));
    EXPECT_FALSE(document.moveSprite(0, 0));
    // Only row 0 exists, so this and the next three calls use rows outside the list, on either
    // side of it.
    EXPECT_FALSE(document.deleteSprite(1));
    EXPECT_FALSE(document.deletePalette(-1));
    EXPECT_FALSE(document.duplicateSprite(3));
    EXPECT_FALSE(document.replaceSprite(5, Sprite(2), "b.png"));
    EXPECT_EQ(document.history()->count(), steps);
    // The newest step is still the palette added above, so none of the refused calls slipped in a
    // step of its own.
    EXPECT_EQ(document.history()->undoText(), "Add Palette");
}

// A Step object gathers the changes made during its lifetime into one history entry. Its callback
// supplies the row shown, and stepApplied hands that row back on undo and redo so the selection
// can follow.
TEST(ProjectDocument, StepsGatherChangesAndNameTheRecordsShownBeforeAndAfter) {
    ProjectDocument document;
    int shown = -1;
    std::vector<std::pair<RecordKind, int>> applied;
    QObject::connect(&document, &ProjectDocument::stepApplied,
                     [&](RecordKind kind, int row) { applied.emplace_back(kind, row); });
    {
        // The row shown before the step is -1 here, and undo must report it. The braces matter:
        // the step is complete only when this object is destroyed.
        ProjectDocument::Step step(document, "Add Sprite", RecordKind::Sprite,
                                   [&] { return shown; });
        ASSERT_TRUE(document.addSprite(Sprite(1), "a.png"));
        {
            // A step inside a step joins it.
            ProjectDocument::Step inner(document, "Inner", RecordKind::Sprite,
                                        [&] { return shown; });
            ASSERT_TRUE(document.replaceSprite(0, Sprite(2), "b.png"));
        }
        // Set while the outer step is still open, so 0 is the row it records as shown afterwards,
        // and the one redo reports.
        shown = 0;
    }
    {
        // A step without a change is no step.
        ProjectDocument::Step empty(document, "Nothing", RecordKind::Sprite, [&] { return shown; });
        EXPECT_FALSE(document.deleteSprite(4));
    }
    // Two changes and three Step objects leave one entry, under the outer name: the inner one
    // joined it and the empty one added nothing.
    ASSERT_EQ(document.history()->count(), 1);
    EXPECT_EQ(document.history()->undoText(), "Add Sprite");
    document.undo();
    EXPECT_EQ(document.store().GetSpriteCount(), 0);
    document.redo();
    ASSERT_EQ(document.store().GetSpriteCount(), 1);
    // Redo replays both gathered changes in order, the addition as "a.png" and then the
    // replacement by "b.png".
    EXPECT_EQ(document.recordName(RecordKind::Sprite, 0), "b.png");
    // Deleted with no Step around it, so the row reported by the next undo doesn't come from the
    // shown callback.
    ASSERT_TRUE(document.deleteSprite(0));
    document.undo();
    // One entry for each undo or redo: undo gives the row before the step, redo the row after it,
    // and undoing the deletion gives the row of the restored sprite. Doing a step for the first
    // time sends nothing.
    const std::vector<std::pair<RecordKind, int>> expected = {
        {RecordKind::Sprite, -1}, {RecordKind::Sprite, 0}, {RecordKind::Sprite, 0}};
    EXPECT_EQ(applied, expected);
}

TEST(ProjectDocument, OpeningAndEmptyingClearTheHistoryAndSavingKeepsIt) {
    TempDir dir;
    ProjectDocument document;
    QSignalSpy saved(&document, &ProjectDocument::saved);
    ASSERT_TRUE(document.addSprite(Sprite(1), "a.png"));
    std::string reason;
    ASSERT_EQ(document.writeProject(dir.File("a.velmp"), &reason), 1);
    EXPECT_EQ(document.filePath(), dir.File("a.velmp"));
    EXPECT_TRUE(document.history()->canUndo()) << "saving is no step and clears nothing";
    // The folder doesn't exist, so the write fails with 0. The path must stay that of the last
    // successful save.
    EXPECT_EQ(document.writeProject(dir.File("no/such/folder/b.velmp"), &reason), 0);
    EXPECT_EQ(document.filePath(), dir.File("a.velmp"));
    ASSERT_EQ(saved.size(), 1) << "a failed save says nothing";
    EXPECT_EQ(saved[0][0].value<std::string>(), dir.File("a.velmp"));

    // Starts at a value that neither outcome below uses, so both -1 and 1 must have been written
    // by the call.
    int result = 0;
    EXPECT_EQ(ProjectDocument::readProjectFile(dir.File("missing.velmp"), &result), nullptr);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(document.history()->canUndo()) << "a refused file changes nothing";
    // Reading builds a separate store and leaves the document alone; only adoptProject swaps it
    // in. That is why a file that can't be read costs the user nothing.
    std::unique_ptr<Velmora_Data> read =
        ProjectDocument::readProjectFile(dir.File("a.velmp"), &result);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(result, 1);
    document.adoptProject(std::move(read), dir.File("a.velmp"));
    // The history goes even though the adopted project holds the same sprite, because its steps
    // belong to the store that was replaced.
    EXPECT_FALSE(document.history()->canUndo());
    // Gives the history something to lose; without it the checks after emptyProject would pass on
    // a history that was already empty.
    ASSERT_TRUE(document.addSprite(Sprite(2), "b.png"));
    document.emptyProject();
    EXPECT_FALSE(document.history()->canUndo());
    EXPECT_FALSE(document.history()->canRedo());
    EXPECT_EQ(document.filePath(), "");
}

// --- Random sequences against a plain reference.

struct Entry {
    std::vector<unsigned char> bytes;  // the record, its name offset zeroed
    std::string name;
    // Byte for byte, so fields the editor never shows must also survive each change, undo and
    // redo.
    bool operator==(const Entry& o) const { return bytes == o.bytes && name == o.name; }
};
// A plain value with no link to the document: copying it takes a snapshot, which is how the random
// test keeps one state per history step.
struct Reference {
    std::vector<Entry> sprites, palettes;
    bool operator==(const Reference& o) const {
        return sprites == o.sprites && palettes == o.palettes;
    }
};

// Works on a copy so the caller's record keeps its offset. The offset is zeroed because it says
// where the name lies in the pool, which may differ between two stores with equal contents; the
// name itself is kept beside the bytes instead.
template <typename Record>
Entry EntryOf(const Record& record, std::string name) {
    Record r = record;
    r.nameOffset = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(&r);
    return {std::vector<unsigned char>(p, p + sizeof r), std::move(name)};
}

// Reads a store through its public getters into the form the reference uses. The second argument
// of the name calls selects the list: 0 for sprites, 1 for palettes.
Reference ReferenceOf(const Velmora_Data& store) {
    Reference out;
    for (int i = 0; i < store.GetSpriteCount(); ++i) {
        SpriteRecord r;
        store.GetSprite(i, &r);
        const int n = store.GetNameLength(i, 0);
        // One byte more than the name, for the terminator, which the resize below cuts off again:
        // "a.png" has length 5, is read into 6 bytes and ends up as 5. A negative length is
        // treated as an empty name here; CheckPool is what reports it.
        std::string name(static_cast<std::size_t>(std::max(n, 0)) + 1, '\0');
        store.GetName(i, 0, name.data(), n + 1);
        name.resize(static_cast<std::size_t>(std::max(n, 0)));
        out.sprites.push_back(EntryOf(r, name));
    }
    for (int i = 0; i < store.GetPaletteCount(); ++i) {
        PaletteRecord r;
        store.GetPalette(i, &r);
        const int n = store.GetNameLength(i, 1);
        std::string name(static_cast<std::size_t>(std::max(n, 0)) + 1, '\0');
        store.GetName(i, 1, name.data(), n + 1);
        name.resize(static_cast<std::size_t>(std::max(n, 0)));
        out.palettes.push_back(EntryOf(r, name));
    }
    return out;
}

// The pool holds exactly the names of the records: nothing left behind, nothing shared.
void CheckPool(const Velmora_Data& store) {
    ProjectHeader h;
    store.CopyHeader(&h);
    uint64_t used = 0;
    for (int i = 0; i < store.GetSpriteCount(); ++i) {
        // Checked before the cast, since a negative length would wrap around in the unsigned sum.
        // A failure here leaves only this function, not the test that called it.
        ASSERT_GE(store.GetNameLength(i, 0), 0) << "sprite " << i;
        // Each name takes its length plus one terminating byte, so "a.png" and an empty name
        // together need 6 + 1 = 7.
        used += static_cast<uint64_t>(store.GetNameLength(i, 0)) + 1;
    }
    for (int i = 0; i < store.GetPaletteCount(); ++i) {
        ASSERT_GE(store.GetNameLength(i, 1), 0) << "palette " << i;
        used += static_cast<uint64_t>(store.GetNameLength(i, 1)) + 1;
    }
    // Catches errors both ways: a deleted name left in the pool makes poolLength larger than the
    // sum, and two records sharing one name make it smaller.
    EXPECT_EQ(used, h.poolLength);
}

// Makes random user actions and applies each to the document and to the reference alike. All its
// choices come from one seeded generator, so a seed repeats the same sequence with the same
// standard library.
class RandomSession {
public:
    explicit RandomSession(unsigned seed) : random_(seed) {}

    // One user action: one or more changes, as one step when they are gathered.
    void Act(ProjectDocument& document, Reference& ref) {
        // One action in four gathers two or three changes; the others make a single one.
        const int changes = Pick(4) == 0 ? 2 + Pick(2) : 1;
        // Declared outside the if so that it lives until Act returns, after the last change. The
        // step is therefore closed by the time the caller looks at the history index.
        std::unique_ptr<ProjectDocument::Step> step;
        if (changes > 1)
            step = std::make_unique<ProjectDocument::Step>(document, "Several", RecordKind::Sprite,
                                                           [] { return 0; });
        // A fatal failure inside Change returns only from Change, so the loop goes on; the test
        // checks HasFatalFailure after Act.
        for (int k = 0; k < changes; ++k) Change(document, ref);
    }

    // Gives 0 to n - 1, both included. n must be at least 1, which is why callers pass a count
    // plus one or leave early when a list is empty.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

private:
    std::string Name() {
        // Covers an empty name, both kinds of path separator and a character of two UTF-8 bytes.
        // Pick(6) below must match the number of entries.
        static const char* const kNames[] = {
            "", "a.png", "/chars/hero/stand.png", "b.act", "D:\\pal\\fire.pcx", "h\xC3\xA9ros.png"};
        if (Pick(10) == 0) return std::string(250 + Pick(30), 'n');  // past 255 bytes too
        return kNames[Pick(6)];
    }
    SpriteRecord RandomSprite() {
        // The ranges are kept small so that equal records turn up often, which brings out
        // replacements that change nothing and swaps of equal neighbours.
        SpriteRecord r = Sprite(static_cast<int16_t>(Pick(5) - 1), static_cast<int16_t>(Pick(3)));
        r.axisX = static_cast<int16_t>(Pick(100) - 50);
        r.palGroup = static_cast<int16_t>(Pick(3) - 1);
        r.reserved[Pick(600)] = static_cast<uint8_t>(Pick(256));  // bytes that travel along
        return r;
    }
    PaletteRecord RandomPalette() {
        PaletteRecord r = Palette(static_cast<int16_t>(Pick(4)), static_cast<int16_t>(Pick(4)));
        r.firstColor = static_cast<uint8_t>(Pick(256));
        return r;
    }

    // Makes one change on both sides. The reference is updated by plain vector operations that
    // spell out what the document call should do, and the row counts are taken from it, not from
    // the document under test.
    void Change(ProjectDocument& document, Reference& ref) {
        const int sprites = static_cast<int>(ref.sprites.size());
        const int palettes = static_cast<int>(ref.palettes.size());
        // 7 and 8 both fall to the default case, so replacing a palette is twice as likely as any
        // other change.
        switch (Pick(9)) {
            case 0: {
                SpriteRecord r = RandomSprite();
                const std::string name = Name();
                ASSERT_TRUE(document.addSprite(r, name));
                ref.sprites.push_back(EntryOf(r, name));
                break;
            }
            case 1: {
                const int i = Pick(sprites + 1);  // one past the end: refused
                EXPECT_EQ(document.duplicateSprite(i), i < sprites);
                // The copy goes directly after its original. Inserting an element of the same
                // vector is allowed; the standard library has to cope with it.
                if (i < sprites) ref.sprites.insert(ref.sprites.begin() + i + 1, ref.sprites[i]);
                break;
            }
            case 2: {
                // With an empty list this picks row 0, which must be refused like any other row
                // past the end.
                const int i = Pick(sprites + 1);
                EXPECT_EQ(document.deleteSprite(i), i < sprites);
                if (i < sprites) ref.sprites.erase(ref.sprites.begin() + i);
                break;
            }
            case 3: {
                if (sprites == 0) break;
                const int from = Pick(sprites), to = Pick(sprites);
                EXPECT_EQ(document.moveSprite(from, to), from != to);
                // Copied before the erase shifts the rows. The target counts rows after the
                // removal: moving 0 to 2 in A, B, C gives B, C, A. Equal rows put the entry back
                // where it was.
                Entry moved = ref.sprites[from];
                ref.sprites.erase(ref.sprites.begin() + from);
                ref.sprites.insert(ref.sprites.begin() + to, moved);
                break;
            }
            case 4: {
                if (sprites == 0) break;
                const int i = Pick(sprites);
                SpriteRecord r = RandomSprite();
                // Keeps the old name half the time, so that replacements changing only fields, or
                // nothing at all, occur as well.
                const std::string name = Pick(2) ? Name() : ref.sprites[i].name;
                // The result isn't checked here, since the random record may match the old one.
                // The caller compares the history index and the reference instead.
                document.replaceSprite(i, r, name);
                // Only the editable fields and the name change; the rest stays.
                SpriteRecord kept;
                // Starts from the old bytes, so the random reserved byte in r is not carried over,
                // just as in the document.
                std::memcpy(&kept, ref.sprites[i].bytes.data(), sizeof kept);
                kept.group = r.group;
                kept.image = r.image;
                kept.axisX = r.axisX;
                kept.axisY = r.axisY;
                kept.palGroup = r.palGroup;
                kept.palNumber = r.palNumber;
                kept.removeFirst = r.removeFirst;
                kept.removeLast = r.removeLast;
                ref.sprites[i] = EntryOf(kept, name);
                break;
            }
            case 5: {
                PaletteRecord r = RandomPalette();
                const std::string name = Name();
                ASSERT_TRUE(document.addPalette(r, name));
                ref.palettes.push_back(EntryOf(r, name));
                break;
            }
            case 6: {
                const int i = Pick(palettes + 1);
                EXPECT_EQ(document.deletePalette(i), i < palettes);
                if (i < palettes) ref.palettes.erase(ref.palettes.begin() + i);
                break;
            }
            default: {
                if (palettes == 0) break;
                const int i = Pick(palettes);
                PaletteRecord r = RandomPalette();
                const std::string name = Name();
                document.replacePalette(i, r, name);
                // As with sprites, the old record is the base and only the four editable fields
                // and the name are taken from the new one.
                PaletteRecord kept;
                std::memcpy(&kept, ref.palettes[i].bytes.data(), sizeof kept);
                kept.group = r.group;
                kept.number = r.number;
                kept.firstColor = r.firstColor;
                kept.lastColor = r.lastColor;
                ref.palettes[i] = EntryOf(kept, name);
                break;
            }
        }
    }

    std::mt19937 random_;
};

TEST(ProjectDocument, RandomChangesUndoneAndRedoneAtRandomFollowAPlainReference) {
    TempDir dir;
    // Each execution tries new sequences. The trace prints the seed of a failing run; using it as
    // firstSeed makes that run the first one.
    const unsigned firstSeed = std::random_device{}();
    for (unsigned run = 0; run < 20; ++run) {
        const unsigned seed = firstSeed + run;
        SCOPED_TRACE("seed " + std::to_string(seed));
        ProjectDocument document;
        SpriteListModel spriteLines(document);
        PaletteListModel paletteLines(document);
        RandomSession session(seed);
        // The history as the reference sees it: a state per step, and where we stand.
        std::vector<Reference> states{Reference{}};
        // Index into states, kept equal to the history index; states after it are those redo can
        // still reach.
        std::size_t at = 0;
        for (int action = 0; action < 120; ++action) {
            const int roll = session.Pick(10);
            if (roll == 0) {
                document.undo();
                // Undo at the start of the history, like redo at its end, is called anyway and
                // must do nothing.
                if (at > 0) --at;
            } else if (roll == 1) {
                document.redo();
                if (at + 1 < states.size()) ++at;
            } else {
                Reference next = states[at];
                const int before = document.history()->index();
                session.Act(document, next);
                if (::testing::Test::HasFatalFailure()) return;
                // What changes the project is a step (then nothing is left to redo); a
                // step may leave it looking the same (two equal records swapped).
                const bool stepped = document.history()->index() != before;
                if (!stepped) {
                    // No step means the reference must not have moved either; a change missing
                    // from the history would show up here.
                    ASSERT_TRUE(next == states[at]) << "action " << action;
                }
                if (stepped) {
                    // A new step after some undos discards what could have been redone: with five
                    // states and at = 2, three are kept, the new one becomes the fourth and at
                    // becomes 3.
                    states.resize(at + 1);
                    states.push_back(next);
                    ++at;
                }
            }
            ASSERT_EQ(document.history()->index(), static_cast<int>(at)) << "action " << action;
            // Compares the entire store after every action, so a fault is reported at the action
            // that caused it and not at the end of the run.
            ASSERT_TRUE(ReferenceOf(document.store()) == states[at]) << "action " << action;
            ASSERT_EQ(spriteLines.rowCount(), document.store().GetSpriteCount());
            ASSERT_EQ(paletteLines.rowCount(), document.store().GetPaletteCount());
            CheckPool(document.store());
        }
        while (document.history()->canUndo()) document.undo();
        ASSERT_TRUE(ReferenceOf(document.store()) == states[0]) << "everything undone";
        const std::string start = dir.File("start.velmp");
        // Saved with everything undone, so this file must hold an empty project, whatever was
        // added and removed in between.
        ASSERT_EQ(document.store().WriteProject(start.c_str()), 1);
        while (document.history()->canRedo()) document.redo();
        // The last state is the end of the redo chain, because states dropped by a newer step were
        // cut from the list.
        ASSERT_TRUE(ReferenceOf(document.store()) == states.back()) << "everything redone";
        // The saved file reads back record for record and name for name.
        const std::string end = dir.File("end.velmp");
        ASSERT_EQ(document.store().WriteProject(end.c_str()), 1);
        for (const auto& [file, state] :
             {std::make_pair(start, states[0]), std::make_pair(end, states.back())}) {
            // A fresh store for each file, so nothing from the document's own store can hide a
            // record that was not written.
            Velmora_Data read;
            ASSERT_EQ(read.ReadProject(file.c_str()), 1);
            EXPECT_TRUE(ReferenceOf(read) == state) << file;
        }
    }
}

}  // namespace
