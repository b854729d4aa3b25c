// The Palette tab driven as a user drives it, every step checked against the store.

#include <png.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cstring>

#include "imaging/png_writer.h"
#include "model/velmora_data.h"
#include "platform/path_split.h"
#include "ui/palettes/palette_list_model.h"
#include "ui/palettes/palette_tab.h"
#include "ui/ui_test_support.h"
#include "ui/widgets/record_list_view.h"
#include "ui/window/main_window.h"

namespace {

// Fixture for the palette tests. The store, the list model, the selected line and the scroll bar
// must agree after a user action, which CheckInvariants verifies. Typed values stay in the edit
// fields until something commits them: adding a palette, clicking another line, or a direct commit
// call.
class PaletteTabTest : public MainWindowTest {
protected:
    // form is used after Start(), as in the other tests, and the tab must be in the active window,
    // because Qt gives keyboard focus only there and the Keys test depends on it.
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        tab = form->paletteTab();
        ShowTabActive(tab);
    }

    // Checks that the edited palette, the selected line and the scroll bar share one index within
    // 0 to count - 1; with an empty store the edited index is -1 and the scroll bar is disabled. A
    // failed ASSERT here leaves just this helper, and the calling test goes on.
    void CheckInvariants(const std::string& where) {
        SCOPED_TRACE(where);
        const int count = store.GetPaletteCount();
        ASSERT_EQ(tab->paletteModel()->rowCount(), count);
        if (count > 0) {
            EXPECT_EQ(Child<RecordListView>(tab, "paletteList")->selectedRow(),
                      tab->editedPaletteIndex());
            EXPECT_EQ(Child<QScrollBar>(tab, "paletteScrollBar")->value(),
                      tab->editedPaletteIndex());
            EXPECT_GE(tab->editedPaletteIndex(), 0);
            EXPECT_TRUE(Child<QScrollBar>(tab, "paletteScrollBar")->isEnabled());
            EXPECT_EQ(Child<QScrollBar>(tab, "paletteScrollBar")->maximum(), count - 1);
        } else {
            EXPECT_EQ(tab->editedPaletteIndex(), -1);
            EXPECT_FALSE(Child<QScrollBar>(tab, "paletteScrollBar")->isEnabled());
            EXPECT_EQ(Child<QScrollBar>(tab, "paletteScrollBar")->maximum(), 0);
        }
    }

    void ClickLine(int row) { ClickRow(Child<RecordListView>(tab, "paletteList"), row); }

    void Add() { QTest::mouseClick(Child<QPushButton>(tab, "addPaletteButton"), Qt::LeftButton); }

    PaletteRecord Stored(int i) {
        PaletteRecord r;
        store.GetPalette(i, &r);
        return r;
    }

    std::string StoredName(int i) {
        char name[256] = {};
        store.GetName(i, 1, name, sizeof name);
        return name;
    }

    PaletteTab* tab = nullptr;
};

}  // namespace

TEST_F(PaletteTabTest, AddFirstAndSecondThenClickTheFirst) {
    CheckInvariants("start");
    Child<QLineEdit>(tab, "fileEdit")->setText("D:\\pal\\a.act");
    Add();
    CheckInvariants("first");
    EXPECT_EQ(tab->paletteModel()->line(0), "[1, 1] a.act");
    EXPECT_EQ(Child<QLineEdit>(tab, "numberEdit")->text(), "1");
    EXPECT_TRUE(prompts.shown.empty()) << "nothing checks that the file exists";
    Add();
    CheckInvariants("second");
    EXPECT_EQ(tab->paletteModel()->line(1), "[1, 1] a.act");
    EXPECT_EQ(Child<RecordListView>(tab, "paletteList")->selectedRow(), 1);
    EXPECT_EQ(Child<QLineEdit>(tab, "numberEdit")->text(), "2");
    ClickLine(0);
    CheckInvariants("first clicked");
    EXPECT_EQ(Stored(1).number, 2);
    EXPECT_EQ(tab->paletteModel()->line(1), "[1, 2] a.act");
    EXPECT_EQ(Child<QLineEdit>(tab, "numberEdit")->text(), "1");
}

// Three palettes, the first selected: the new palette is appended, the fields go into the
// first, and the selection moves to the second, whose Palette field is advanced.
TEST_F(PaletteTabTest, AddWithAnEarlierPaletteSelectedSelectsTheLineAfterIt) {
    // The group typed after each Add is committed by the next Add, or by the click for the last
    // one. This leaves groups 10, 11, 12 and numbers 1, 2, 3 in the store.
    for (int i = 0; i < 3; ++i) {
        Add();
        Child<QLineEdit>(tab, "groupEdit")->setText(QString::number(10 + i));
    }
    ClickLine(0);
    Child<QLineEdit>(tab, "groupEdit")->setText("77");
    Add();
    CheckInvariants("after the add");
    ASSERT_EQ(store.GetPaletteCount(), 4);
    EXPECT_EQ(tab->editedPaletteIndex(), 1) << "the line after the selected one";
    EXPECT_EQ(Child<RecordListView>(tab, "paletteList")->selectedRow(), 1);
    EXPECT_EQ(Child<QScrollBar>(tab, "paletteScrollBar")->value(), 1);
    EXPECT_EQ(Stored(0).group, 77) << "the fields went into the palette they showed";
    EXPECT_EQ(Stored(3).group, 77);
    EXPECT_EQ(tab->paletteModel()->line(3), "[77, 1] ");
    EXPECT_EQ(Stored(1).group, 11) << "the neighbour is shown, not changed";
    EXPECT_EQ(Stored(1).number, 2);
    EXPECT_EQ(Child<QLineEdit>(tab, "groupEdit")->text(), "11");
    EXPECT_EQ(Child<QLineEdit>(tab, "numberEdit")->text(), "3") << "its number plus 1";
}

TEST_F(PaletteTabTest, NumbersAreNarrowedAndTypedLinesShowThemAsTyped) {
    Child<QLineEdit>(tab, "startColorEdit")->setText("-1");
    Child<QLineEdit>(tab, "endColorEdit")->setText("256");
    Child<QLineEdit>(tab, "groupEdit")->setText("70000");
    Add();
    // The store keeps the low bits: -1 becomes 255 and 256 becomes 0 in a byte, 70000 becomes
    // 70000 - 65536 = 4464 in 16 bits, and the 300 further down becomes 44.
    EXPECT_EQ(Stored(0).firstColor, 255);
    EXPECT_EQ(Stored(0).lastColor, 0);
    EXPECT_EQ(Stored(0).group, int16_t(70000 & 0xFFFF));
    EXPECT_EQ(tab->paletteModel()->line(0), "[70000, 1] ");
    // Adding writes the line from the typed text and a commit rewrites it from the stored value,
    // so "[70000, 1] " turns into "[4464, 1] ".
    tab->commitPaletteFields(0);
    EXPECT_EQ(tab->paletteModel()->line(0),
              QStringLiteral("[%1, 1] ").arg(int16_t(70000 & 0xFFFF)));
    Child<QLineEdit>(tab, "endColorEdit")->setText("300");
    tab->commitPaletteFields(0);
    EXPECT_EQ(Stored(0).lastColor, 44);
}

TEST_F(PaletteTabTest, RangePresets) {
    struct Case {
        const char* button;
        const char* start;
        const char* end;
        const char* startAfter;
        const char* endAfter;
    };
    // The 5bit button switches between 224-255 and 0-31 and looks at the text, not at the number:
    // "0" with "255" gives 224-255, while "00" with "255" gives 0-31. The 8bit button gives 0-255
    // even when the fields hold no numbers.
    const Case cases[] = {
        {"5bit", "0", "255", "224", "255"}, {"5bit", "224", "255", "0", "31"},
        {"5bit", "0", "31", "224", "255"},  {"5bit", "00", "255", "0", "31"},
        {"5bit", " 0", "31", "224", "255"}, {"8bit", "224", "255", "0", "255"},
        {"8bit", "abc", "x", "0", "255"},
    };
    for (const Case& c : cases) {
        Child<QLineEdit>(tab, "startColorEdit")->setText(c.start);
        Child<QLineEdit>(tab, "endColorEdit")->setText(c.end);
        QTest::mouseClick(c.button == std::string("5bit")
                              ? Child<QToolButton>(tab, "fiveBitButton")
                              : Child<QToolButton>(tab, "eightBitButton"),
                          Qt::LeftButton);
        EXPECT_EQ(Child<QLineEdit>(tab, "startColorEdit")->text(), c.startAfter)
            << c.button << " " << c.start << "-" << c.end;
        EXPECT_EQ(Child<QLineEdit>(tab, "endColorEdit")->text(), c.endAfter)
            << c.button << " " << c.start << "-" << c.end;
    }
    EXPECT_EQ(store.GetPaletteCount(), 0) << "presets change only the fields";
}

TEST_F(PaletteTabTest, DeleteTheLastAndTheOnly) {
    for (int i = 0; i < 3; ++i) {
        Add();
        Child<QLineEdit>(tab, "groupEdit")->setText(QString::number(i));
    }
    // Groups 0 and 1 were committed by the Add that followed them; the last one has no such Add,
    // so it is committed here.
    tab->commitEditedPalette();
    QTest::mouseClick(Child<QToolButton>(tab, "deleteButton"), Qt::LeftButton);
    CheckInvariants("last deleted");
    EXPECT_EQ(store.GetPaletteCount(), 2);
    EXPECT_EQ(Child<QLineEdit>(tab, "groupEdit")->text(), "1");
    // Ends only if the clicks keep removing palettes; a delete that did nothing would hang the
    // test here.
    while (store.GetPaletteCount() > 1)
        QTest::mouseClick(Child<QToolButton>(tab, "deleteButton"), Qt::LeftButton);
    // Typed but not committed, so 55 can still be in the field afterwards only if deleting the
    // last remaining palette reloads nothing.
    Child<QLineEdit>(tab, "groupEdit")->setText("55");
    QTest::mouseClick(Child<QToolButton>(tab, "deleteButton"), Qt::LeftButton);
    CheckInvariants("only deleted");
    EXPECT_EQ(Child<QLineEdit>(tab, "groupEdit")->text(), "55")
        << "the fields keep the deleted palette's values";
    QTest::mouseClick(Child<QToolButton>(tab, "deleteButton"),
                      Qt::LeftButton);  // nothing selected: nothing happens
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(PaletteTabTest, ShowColoursForEachReaderResult) {
    // Files of every kind.
    std::string act(768, '\0');
    // The colours are all distinct, red i with green 255 - i, so a palette read in the wrong order
    // cannot pass: colour 0 must be 0x00FF07 and colour 200 must be (200, 55, 7).
    for (int i = 0; i < 256; ++i) {
        // The file's last triplet is colour 0: colour i is triplet 255 - i.
        act[(255 - i) * 3] = char(i);            // red
        act[(255 - i) * 3 + 1] = char(255 - i);  // green
        act[(255 - i) * 3 + 2] = char(7);        // blue
    }
    WriteBytes(dir.File("good.act"), act);
    WriteBytes(dir.File("long.act"), act + "four");
    WriteBytes(dir.File("x.bmp"), "BM");
    PngContent rgb;
    rgb.colorType = PNG_COLOR_TYPE_RGB;
    rgb.samples = {1, 2, 3};
    WritePng(dir.File("rgb.png"), rgb);
    PngContent sixteen;
    sixteen.width = 16;
    sixteen.colorType = PNG_COLOR_TYPE_PALETTE;
    sixteen.bitDepth = 4;
    for (int i = 0; i < 16; ++i) {
        sixteen.samples.push_back(uint16_t(i));
        sixteen.palette.insert(sixteen.palette.end(), {uint8_t(i * 16), 0, 200});
    }
    WritePng(dir.File("sixteen.png"), sixteen);

    // Adds a palette for the file and shows it. The prompts are cleared after the Add, so the
    // returned kinds come from the button alone.
    auto showOf = [&](const std::string& file) {
        Child<QLineEdit>(tab, "fileEdit")->setText(QString::fromStdString(file));
        Add();
        prompts.shown.clear();
        QTest::mouseClick(Child<QToolButton>(tab, "showColoursButton"), Qt::LeftButton);
        return prompts.Kinds();
    };
    // Cells are 10 pixels wide, 16 to a row, and the middle of one is read to keep off the lines:
    // index 200 is column 8, row 12, pixel (85, 125). The mask drops alpha.
    auto cell = [&](int index) {
        return tab->colourGrid().pixel((index % 16) * 10 + 5, (index / 16) * 10 + 5) & 0xFFFFFF;
    };
    const int before = tab->gridCompositions();
    EXPECT_EQ(showOf(dir.File("good.act")), QStringList{});
    EXPECT_EQ(tab->gridCompositions(), before + 1);
    EXPECT_EQ(cell(0), 0x00FF07u);
    EXPECT_EQ(cell(200), (200u << 16) | (55u << 8) | 7u);
    const QRgb line = tab->palette().color(QPalette::Button).rgb() & 0xFFFFFF;
    // Grid lines run along the left and top edges of the cells: x = 10 is the left edge of column
    // 1 and y = 0 the top edge of row 0, while the last pixel column and row still show colour
    // 255.
    EXPECT_EQ(tab->colourGrid().pixel(10, 15) & 0xFFFFFF, line);
    EXPECT_EQ(tab->colourGrid().pixel(15, 0) & 0xFFFFFF, line);
    EXPECT_EQ(tab->colourGrid().pixel(159, 155) & 0xFFFFFF, cell(255)) << "no line on the right";
    EXPECT_EQ(tab->colourGrid().pixel(155, 159) & 0xFFFFFF, cell(255)) << "no line at the bottom";
    // The label shows those pixels.
    ASSERT_FALSE(Child<QLabel>(tab, "colourGridLabel")->pixmap().isNull());
    EXPECT_EQ(
        Child<QLabel>(tab, "colourGridLabel")->pixmap().toImage().pixel(205 % 160, 5) & 0xFFFFFF,
        tab->colourGrid().pixel(205 % 160, 5) & 0xFFFFFF);

    // The failures keep the picture and say why; a missing file says nothing.
    struct Case {
        const char* file;
        QStringList shown;
    };
    const Case failures[] = {
        {"x.bmp", {"information:Unknown or non-supported file type from now."}},
        {"long.act", {"information:Invalid file"}},
        {"rgb.png", {"information:This file has no palette"}},
        {"missing.act", {}},
    };
    for (const Case& c : failures) {
        EXPECT_EQ(showOf(dir.File(c.file)), c.shown) << c.file;
        EXPECT_EQ(cell(0), 0x00FF07u) << c.file << " keeps the grid";
    }
    EXPECT_EQ(tab->gridCompositions(), before + 1);
    // A 16-colour PNG: the first row, the rest white.
    EXPECT_EQ(showOf(dir.File("sixteen.png")), QStringList{});
    EXPECT_EQ(cell(3), (48u << 16) | 200u);
    // Index 16 held a colour of good.act before, so white shows that the whole grid was composed
    // anew, not just the first 16 cells.
    EXPECT_EQ(cell(16), 0xFFFFFFu);
    EXPECT_EQ(cell(255), 0xFFFFFFu);
    // Painting never composes again.
    Child<QLabel>(tab, "colourGridLabel")->repaint();
    // repaint() paints at once, without waiting for the event loop. The two compositions counted
    // are those of good.act and sixteen.png.
    EXPECT_EQ(tab->gridCompositions(), before + 2);
}

TEST_F(PaletteTabTest, Keys) {
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // Enter and Down move forward, Up moves back, and Shift turns the direction round: Up in
    // Palette goes to Group, Shift+Up to StartColor. A row gives the starting field, the key with
    // its modifiers and the widget that must have the focus afterwards.
    ExpectFocusAfterKeys(
        tab, {
                 {"Up in File", "fileEdit", Qt::Key_Up, none, "addPaletteButton"},
                 {"Down in EndColor", "endColorEdit", Qt::Key_Down, none, "fiveBitButton"},
                 {"Enter in Group", "groupEdit", Qt::Key_Return, none, "numberEdit"},
                 {"Shift+Enter in Group", "groupEdit", Qt::Key_Return, shift, "fileEdit"},
                 {"Up in Palette", "numberEdit", Qt::Key_Up, none, "groupEdit"},
                 {"Shift+Up in Palette", "numberEdit", Qt::Key_Up, shift, "startColorEdit"},
                 {"Shift+Down in Palette", "numberEdit", Qt::Key_Down, shift, "groupEdit"},
             });
    // The keys are not consumed: the field still gets Enter (and says so) after the focus
    // has moved on.
    for (const char* name : {"fileEdit", "groupEdit", "endColorEdit"}) {
        auto* field = Child<QLineEdit>(tab, name);
        QSignalSpy entered(field, &QLineEdit::returnPressed);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(entered.count(), 1) << name;
        EXPECT_FALSE(field->hasFocus()) << name;
    }
}

TEST_F(PaletteTabTest, AddCutsTheNameWithoutSplittingACharacter) {
    // 254 letters leave one of the 255 bytes free; the next character needs two in UTF-8, so the
    // cut comes before it and the extension goes too.
    const QString name = QString(254, 'a') + QString::fromUtf8("\xC3\xA9.act");
    Child<QLineEdit>(tab, "fileEdit")->setText(name);
    Add();
    EXPECT_EQ(StoredName(0), std::string(254, 'a'));
}

TEST_F(PaletteTabTest, NameBytesSurviveShowAndCommit) {
    PaletteRecord r;
    std::memset(&r, 0, sizeof r);
    r.lastColor = 255;
    // As a project opened from a file.
    auto opened = std::make_unique<Velmora_Data>();
    ASSERT_EQ(opened->AddPalette(&r, "D:\\pal\\f\xEA te.act"), 1);
    ASSERT_EQ(opened->AddPalette(&r, "b.act"), 1);
    document.adoptProject(std::move(opened), "");
    EXPECT_EQ(tab->paletteModel()->line(0).left(6), "[0,0] ")
        << "lines from the store have no blank";
    ClickLine(1);
    ClickLine(0);
    EXPECT_EQ(StoredName(0), "D:\\pal\\f\xEA te.act");
    EXPECT_EQ(tab->paletteModel()->line(1), "[0, 0] b.act") << "a committed line has one";
}

TEST_F(PaletteTabTest, HiddenInformationButton) {
    EXPECT_FALSE(Child<QPushButton>(tab, "infoButton")->isVisible());
    Child<QLineEdit>(tab, "fileEdit")->setText("hero.act");
    Add();
    // The button is hidden and cannot be clicked, so the method is called directly. The number in
    // the first line of the text counts from 0; group, palette and colour range are the values the
    // fields start with.
    tab->showPaletteInfo();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(
        prompts.shown[0].text,
        "Pal. No : 0\nGroup : 1\nPalette : 1\nStart : 0\nEnd : 255\nTextIndex : 0\n(hero.act)");
}
