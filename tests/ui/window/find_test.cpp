// The find bar of the sprite and palette lists: Ctrl+F, Enter, F3 and Shift+F3 going round
// the end, "g,i", "Not found" in the bar, Escape.

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cstring>

#include "model/velmora_data.h"
#include "ui/options/options_tab.h"
#include "ui/options/project_tab.h"
#include "ui/palettes/palette_tab.h"
#include "ui/sprites/sff_tab.h"
#include "ui/ui_test_support.h"
#include "ui/widgets/find_bar.h"
#include "ui/widgets/record_list_view.h"
#include "ui/window/main_window.h"

namespace {

// Each test starts with a window whose project holds six sprites and three palettes. The row
// numbers expected in the tests are positions in the order of adding, counted from 0, so a new
// record belongs at the end of its table.
class FindTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        auto project = std::make_unique<Velmora_Data>();
        SpriteRecord s;
        std::memset(&s, 0, sizeof s);
        s.removeLast = 223;
        // Rows 1 and 2 both contain "walk" but differ in case, which gives searches two matches to
        // go round. The last two names hold UTF-8 bytes beyond ASCII: an accented Latin letter,
        // and characters that no Latin-1 key can type.
        const struct {
            int16_t group, image;
            const char* name;
        } sprites[] = {{0, 0, "/c/stand.png"},        {0, 1, "/c/Walk.png"},
                       {5, 2, "/c/walk2.png"},        {10, 0, "/c/run.png"},
                       {7, 7, "/c/h\xC3\xA9ros.png"}, {8, 8, "/c/\xE8\xB5\xB0\xE3\x82\x8B.png"}};
        for (const auto& e : sprites) {
            s.group = e.group;
            s.image = e.image;
            ASSERT_EQ(project->AddSprite(&s, e.name), 1);
        }
        PaletteRecord p;
        std::memset(&p, 0, sizeof p);
        p.lastColor = 255;
        // The three palettes share one file name, so "fire" matches them all and only the numbers
        // 1,1 to 1,3 tell them apart.
        for (int16_t i = 0; i < 3; ++i) {
            p.group = 1;
            p.number = static_cast<int16_t>(i + 1);
            ASSERT_EQ(project->AddPalette(&p, "/p/fire.act"), 1);
        }
        document.adoptProject(std::move(project), "");
    }

    QWidget* Tab() { return form->sffTab(); }
    // Any tab other than the sprite tab is taken for the palette tab, so pass only these two.
    RecordListView* List(QWidget* tab) {
        return Child<RecordListView>(tab, tab == form->sffTab() ? "spriteList" : "paletteList");
    }
    // Both tabs have children with these same names, so the lookup has to start from the tab and
    // not from the form.
    QLineEdit* FindEdit(QWidget* tab) { return Child<QLineEdit>(tab, "findEdit"); }
    QString Status(QWidget* tab) { return Child<QLabel>(tab, "findStatus")->text(); }
    // Ctrl+F where the focus is, the text typed into the bar, then Enter.
    void Find(QWidget* tab, const QString& text) {
        // The key goes to whatever has the focus, so the caller must have set the focus inside the
        // window before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_EQ(QApplication::focusWidget(), FindEdit(tab));
        // QTest::keyClicks sends Latin-1 characters, so anything from 0x100 up would be lost. É is
        // 0xC9 and can be typed; the CJK case takes the other branch.
        bool latin1 = true;
        for (const QChar c : text) latin1 = latin1 && c.unicode() < 0x100;
        if (latin1) {
            QTest::keyClicks(FindEdit(tab), text);
        } else {
            // What no key gives comes from the input method, as CJK text does.
            QInputMethodEvent typed;
            typed.setCommitString(text);
            // sendEvent delivers at once, so the text is in the field before Return is pressed.
            QApplication::sendEvent(FindEdit(tab), &typed);
        }
        QTest::keyClick(FindEdit(tab), Qt::Key_Return);
    }
};

}  // namespace

TEST_F(FindTest, NextAndPreviousGoRoundTheEndAndSelectAsAClick) {
    ShowTabActive(Tab());
    List(Tab())->setFocus();
    EXPECT_FALSE(Child<FindBar>(Tab(), "findBar")->isVisible());
    Find(Tab(), "walk");
    EXPECT_TRUE(Child<FindBar>(Tab(), "findBar")->isVisible());
    EXPECT_EQ(List(Tab())->selectedRow(), 1);
    EXPECT_EQ(form->sffTab()->editedSpriteIndex(), 1);
    EXPECT_EQ(Child<QLineEdit>(Tab(), "imageEdit")->text(), "1") << "the fields show it";
    // The matches are rows 1 and 2, and the search stands on row 1. F3 goes to 2, then round the
    // end to 1; Shift+F3 goes round the start to 2, then back to 1.
    const struct {
        Qt::KeyboardModifiers modifiers;
        int row;
    } steps[] = {{{}, 2}, {{}, 1}, {Qt::ShiftModifier, 2}, {Qt::ShiftModifier, 1}};
    for (const auto& s : steps) {
        QTest::keyClick(FindEdit(Tab()), Qt::Key_F3, s.modifiers);
        EXPECT_EQ(List(Tab())->selectedRow(), s.row);
    }
    EXPECT_EQ(Status(Tab()), "");
    // Going round the end raises no message box either.
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(FindTest, GroupAndNumberCaseAndCharactersBeyondAscii) {
    ShowTabActive(Tab());
    List(Tab())->setFocus();
    // The numbers are found with or without a space and brackets. "0] st" runs across the bracket
    // and the start of the file name, so the search also works on the text of the row as a whole.
    struct Case {
        const char* text;
        int row;
    } cases[] = {
        {"5,2", 2},          {"10, 0", 3}, {"[0,0]", 0},      {"RUN", 3},
        {"0] st", 0},        {"7,7", 4},   {"H\xC3\x89R", 4},  // "HÉR": the case of é ignored
        {"\xE8\xB5\xB0", 5},                                   // a letter without case
    };
    // From the second case on, the focus is already in the bar with the previous text in it.
    // Ctrl+F has to leave that text ready to be replaced, or the new text would be added to it and
    // match nothing.
    for (const Case& c : cases) {
        Find(Tab(), QString::fromUtf8(c.text));
        EXPECT_EQ(List(Tab())->selectedRow(), c.row) << c.text;
        // The row alone does not prove the "HÉR" case, because "7,7" had already selected row 4.
        // The empty status shows that the text was found.
        EXPECT_EQ(Status(Tab()), "") << c.text;
    }
}

TEST_F(FindTest, NotFoundShowsInTheBarAndChangesNothing) {
    ShowTabActive(Tab());
    List(Tab())->setFocus();
    Find(Tab(), "jump");
    EXPECT_EQ(Status(Tab()), "Not found");
    // Row 0 was selected before the search and has to stay so.
    EXPECT_EQ(List(Tab())->selectedRow(), 0);
    EXPECT_TRUE(prompts.shown.empty());
    // Typing again takes the word away; Escape closes the bar and the list has the focus.
    QTest::keyClick(FindEdit(Tab()), Qt::Key_Backspace);
    EXPECT_EQ(Status(Tab()), "");
    QTest::keyClick(FindEdit(Tab()), Qt::Key_Escape);
    EXPECT_FALSE(Child<FindBar>(Tab(), "findBar")->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), List(Tab()));
}

TEST_F(FindTest, TheFieldsAreCommittedFirstAsOneStepOfTheirOwn) {
    ShowTabActive(Tab());
    Child<QLineEdit>(Tab(), "groupEdit")->setFocus();
    // setText without Enter leaves 77 uncommitted in the field. The search has to store it before
    // the selection moves on, or the edit would be lost or land in another record.
    Child<QLineEdit>(Tab(), "groupEdit")->setText("77");
    Find(Tab(), "run");
    EXPECT_EQ(List(Tab())->selectedRow(), 3);
    SpriteRecord r;
    // The value must be in record 0, which was being edited, not in record 3, where the search
    // ended.
    store.GetSprite(0, &r);
    EXPECT_EQ(r.group, 77);
    // A single undo brings back group 0, so the commit is one step and moving the selection added
    // none on top of it.
    Child<QAction>(form.get(), "undoAction")->trigger();
    store.GetSprite(0, &r);
    EXPECT_EQ(r.group, 0);
}

TEST_F(FindTest, ThePaletteListHasItsOwnBar) {
    QWidget* palettes = form->paletteTab();
    ShowTabActive(palettes);
    List(palettes)->setFocus();
    Find(palettes, "1,3");
    EXPECT_EQ(List(palettes)->selectedRow(), 2);
    EXPECT_EQ(form->paletteTab()->editedPaletteIndex(), 2);
    EXPECT_FALSE(Child<FindBar>(Tab(), "findBar")->isVisible()) << "the sprite list's stays shut";
    // F3 with the focus back in the list goes on.
    List(palettes)->setFocus();
    QTest::keyClick(List(palettes), Qt::Key_F3);
    EXPECT_EQ(List(palettes)->selectedRow(), 2) << "the only match";
    QTest::keyClick(FindEdit(palettes), Qt::Key_Escape);
    Find(palettes, "fire");
    // Row 2 matches "fire" as well, so landing on row 0 shows that the search goes on after the
    // selected row and round the end.
    EXPECT_EQ(List(palettes)->selectedRow(), 0);
}

TEST_F(FindTest, TheEditMenuFindsInTheTabInFrontWhereverTheFocusIs) {
    // Just after a click on the tab: the focus is on the tab bar, not in the tab.
    ShowTabActive(Tab());
    // The tab bar lies outside the page, so a shortcut tied to the page or its list would not be
    // reached from here.
    Child<QTabWidget>(form.get(), "tabWidget")->tabBar()->setFocus();
    Find(Tab(), "hit");
    EXPECT_EQ(Status(Tab()), "Not found");
    QAction* find = Child<QAction>(form.get(), "findAction");
    EXPECT_EQ(find->text(), "&Find...");
    EXPECT_TRUE(find->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F)));
    EXPECT_TRUE(Child<QAction>(form.get(), "findNextAction")
                    ->shortcuts()
                    .contains(QKeySequence(Qt::Key_F3)));
    EXPECT_TRUE(Child<QAction>(form.get(), "findPreviousAction")
                    ->shortcuts()
                    .contains(QKeySequence(Qt::SHIFT | Qt::Key_F3)));
    // Tabs without a list: the commands are off.
    for (QWidget* other :
         {static_cast<QWidget*>(form->projectTab()), static_cast<QWidget*>(form->optionsTab())}) {
        Child<QTabWidget>(form.get(), "tabWidget")->setCurrentWidget(other);
        EXPECT_FALSE(find->isEnabled());
        EXPECT_FALSE(Child<QAction>(form.get(), "findNextAction")->isEnabled());
    }
    // Going back to a tab with a list shows that the commands are switched on again, not just off.
    Child<QTabWidget>(form.get(), "tabWidget")->setCurrentWidget(form->paletteTab());
    EXPECT_TRUE(find->isEnabled());
}
