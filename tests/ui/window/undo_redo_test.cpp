// "&Edit", "&Undo" and "&Redo" in the real window: texts and states, and Undo and Redo by
// their keys after each kind of step, checked against the store, the list, the fields and
// the preview.

#include <png.h>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "imaging/png_writer.h"
#include "model/velmora_data.h"
#include "platform/page_buffer.h"
#include "ui/options/options_tab.h"
#include "ui/options/project_tab.h"
#include "ui/palettes/palette_list_model.h"
#include "ui/palettes/palette_tab.h"
#include "ui/sprites/sff_tab.h"
#include "ui/sprites/sprite_list_model.h"
#include "ui/sprites/sprite_preview.h"
#include "ui/ui_test_support.h"
#include "ui/widgets/radio_group.h"
#include "ui/widgets/record_list_view.h"
#include "ui/window/main_window.h"

namespace {

// Drives the real main window with simulated clicks and keys and checks that the screen and the
// stored records agree after every kind of step. Edits go in through the tabs, become steps of the
// document's history, and are taken back or made again mostly through the shortcuts. The fixture's
// helpers build numbered sprites, read a record back from the store and compare the sprite tab
// with it. Text typed into a field is not in the store until something commits it, so tests that
// read the store either commit first or rely on an action that does. The last two tests walk the
// history from end to end, comparing whole snapshots.
class UndoRedoTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        sff = form->sffTab();
        // Press sends keys to the widget with the focus, so the sprite tab has to be in front and
        // active before a test types anything.
        ShowTabActive(sff);
    }

    // The keys as the user presses them, to whatever has the focus.
    void Press(const QKeySequence& keys) {
        // With no focus widget the keys go to the window itself, so a shortcut still has somewhere
        // to arrive.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        QTest::keySequence(target, keys);
    }
    void Undo() { Press(QKeySequence(Qt::CTRL | Qt::Key_Z)); }

    // A 40 x 60 PNG of one colour.
    std::string Picture(const char* name) {
        const std::string path = dir.File(name);
        // The colour 200, 100, 50 is C8 64 32 in hex, the value the drag test looks for in the
        // preview's pixels.
        WriteSolidRgbPng(path, 40, 60, 200, 100, 50);
        return path;
    }

    // Sprites a.png, b.png, ... of groups 0, 1, ..., added through the tab.
    void AddSprites(int n) {
        // The fields are filled after the click because they then belong to the sprite just added.
        // The next click commits them into that sprite before it adds another, so each round
        // finishes the one before. File names run from 'a', which keeps them letters up to n = 26.
        for (int i = 0; i < n; ++i) {
            QTest::mouseClick(Child<QPushButton>(sff, "addSpriteButton"), Qt::LeftButton);
            Child<QLineEdit>(sff, "fileEdit")
                ->setText(QString::fromStdString(
                    Picture((std::string(1, char('a' + i)) + ".png").c_str())));
            // The group equals the position at creation, so after moves and deletes a group number
            // still tells which sprite a row holds.
            Child<QLineEdit>(sff, "groupEdit")->setText(QString::number(i));
            // Adding a sprite advances the image number, so it is set back to 0 to make every line
            // read [i,0].
            Child<QLineEdit>(sff, "imageEdit")->setText("0");
        }
        // No further click follows the last sprite, so its fields are committed here. This also
        // makes an edit, not an add, the newest step in the history.
        sff->commitEditedSprite();
        // Forgets boxes shown during the set-up, so that a later check for no prompts speaks of
        // the test's own actions.
        prompts.shown.clear();
    }

    SpriteRecord Stored(int i) {
        SpriteRecord r;
        // Any byte GetSprite does not write is then zero. The snapshots below compare records as
        // raw bytes, padding included, and would differ by chance without this.
        std::memset(&r, 0, sizeof r);
        store.GetSprite(i, &r);
        return r;
    }

    // The tab's rules between user actions, against the store.
    void CheckSpriteTab(int selected) {
        // A failed ASSERT leaves this helper but not the test that called it. It stops here
        // because the checks below make no sense once list and store differ in length.
        ASSERT_EQ(sff->spriteModel()->rowCount(), store.GetSpriteCount());
        EXPECT_EQ(Child<RecordListView>(sff, "spriteList")->selectedRow(), selected);
        EXPECT_EQ(sff->editedSpriteIndex(), selected);
        // -1 stands for no selection, which goes with an empty project. The scroll bar must be off
        // then, and there is no record to compare, so the helper returns before reading one.
        if (selected < 0) {
            EXPECT_FALSE(Child<QScrollBar>(sff, "spriteScrollBar")->isEnabled());
            return;
        }
        EXPECT_EQ(Child<QScrollBar>(sff, "spriteScrollBar")->value(), selected);
        // Scroll bar positions are row numbers from 0: three sprites give a maximum of 2.
        EXPECT_EQ(Child<QScrollBar>(sff, "spriteScrollBar")->maximum(), store.GetSpriteCount() - 1);
        // The fields are compared with the stored record, so call this only when no typed text is
        // waiting to be committed; otherwise the difference is expected.
        const SpriteRecord r = Stored(selected);
        EXPECT_EQ(Child<QLineEdit>(sff, "groupEdit")->text(), QString::number(r.group));
        EXPECT_EQ(Child<QLineEdit>(sff, "imageEdit")->text(), QString::number(r.image));
        EXPECT_EQ(Child<QLineEdit>(sff, "axisXEdit")->text(), QString::number(r.axisX));
        EXPECT_EQ(Child<QLineEdit>(sff, "axisYEdit")->text(), QString::number(r.axisY));
        EXPECT_EQ(Child<QLineEdit>(sff, "fileEdit")->text().toStdString(),
                  document.recordName(RecordKind::Sprite, selected));
    }

    // Borrowed from the window in SetUp and valid as long as form is.
    SffTab* sff = nullptr;
};

TEST_F(UndoRedoTest, EditMenuFollowsFileAndNamesTheStep) {
    QStringList menus;
    for (QAction* a : form->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "Help"}));
    EXPECT_EQ(Child<QAction>(form.get(), "undoAction")->text(), "&Undo");
    EXPECT_EQ(Child<QAction>(form.get(), "redoAction")->text(), "&Redo");
    EXPECT_FALSE(Child<QAction>(form.get(), "undoAction")->isEnabled());
    EXPECT_FALSE(Child<QAction>(form.get(), "redoAction")->isEnabled());
    // The action must carry the platform's whole standard list for Undo. The checks after it name
    // the keys this file presses, so a platform list without them fails here and not in some later
    // test.
    EXPECT_EQ(Child<QAction>(form.get(), "undoAction")->shortcuts(),
              QKeySequence::keyBindings(QKeySequence::Undo));
    EXPECT_TRUE(Child<QAction>(form.get(), "undoAction")
                    ->shortcuts()
                    .contains(QKeySequence(Qt::CTRL | Qt::Key_Z)));
    EXPECT_TRUE(Child<QAction>(form.get(), "redoAction")
                    ->shortcuts()
                    .contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    EXPECT_TRUE(Child<QAction>(form.get(), "redoAction")
                    ->shortcuts()
                    .contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));

    // AddSprites ends with a commit of the fields, which is why the newest step is an edit
    // although three sprites were added.
    AddSprites(3);
    EXPECT_EQ(Child<QAction>(form.get(), "undoAction")->text(), "&Undo Edit Sprite")
        << "the last commit of the fields";
    // The fields were committed a moment ago and not touched since, so this click gives a plain
    // add.
    QTest::mouseClick(Child<QPushButton>(sff, "addSpriteButton"), Qt::LeftButton);
    EXPECT_EQ(Child<QAction>(form.get(), "undoAction")->text(), "&Undo Add Sprite");
    EXPECT_TRUE(Child<QAction>(form.get(), "undoAction")->isEnabled());
    EXPECT_FALSE(Child<QAction>(form.get(), "redoAction")->isEnabled());
    Undo();
    EXPECT_EQ(Child<QAction>(form.get(), "redoAction")->text(), "&Redo Add Sprite");
    EXPECT_TRUE(Child<QAction>(form.get(), "redoAction")->isEnabled());
    // There is an undone add waiting at this point, so the delete that follows also shows that a
    // new step drops it.
    ClickRow(Child<RecordListView>(sff, "spriteList"), 0);
    QTest::mouseClick(Child<QToolButton>(sff, "deleteButton"), Qt::LeftButton);
    EXPECT_EQ(Child<QAction>(form.get(), "undoAction")->text(), "&Undo Delete Sprite");
    EXPECT_FALSE(Child<QAction>(form.get(), "redoAction")->isEnabled())
        << "a new step leaves nothing to redo";
    // Two sprites are left and row 0 is selected, so there is a row below to move to.
    QTest::mouseClick(Child<QToolButton>(sff, "moveDownButton"), Qt::LeftButton);
    EXPECT_EQ(Child<QAction>(form.get(), "undoAction")->text(), "&Undo Move Sprite Down");
}

TEST_F(UndoRedoTest, CtrlZAfterADeleteBringsTheLineBackSelectedWithItsFields) {
    AddSprites(3);
    ClickRow(Child<RecordListView>(sff, "spriteList"), 1);
    QTest::mouseClick(Child<QToolButton>(sff, "deleteButton"), Qt::LeftButton);
    ASSERT_EQ(store.GetSpriteCount(), 2);
    // The selection keeps its row number, not its sprite: row 1 was b.png and now holds c.png, and
    // the fields have to show c.png.
    CheckSpriteTab(1);
    EXPECT_EQ(sff->spriteModel()->line(1), "[2,0] c.png");

    Undo();
    ASSERT_EQ(store.GetSpriteCount(), 3);
    EXPECT_EQ(sff->spriteModel()->line(1), "[1,0] b.png");
    CheckSpriteTab(1);
    // The list line shows just the file name; the document's record name must come back with its
    // full folder.
    EXPECT_EQ(document.recordName(RecordKind::Sprite, 1), dir.File("b.png"));
    EXPECT_TRUE(prompts.shown.empty());

    // Redo by either of its keys deletes it again; Undo once more brings it back.
    Press(QKeySequence(Qt::CTRL | Qt::Key_Y));
    ASSERT_EQ(store.GetSpriteCount(), 2);
    CheckSpriteTab(1);
    EXPECT_EQ(sff->spriteModel()->line(1), "[2,0] c.png");
    // The delete is taken back once more so that the second Redo shortcut has the same step to
    // make again.
    Undo();
    Press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_EQ(store.GetSpriteCount(), 2);

    // The last line deleted and taken back; the only line deleted and taken back.
    ClickRow(Child<RecordListView>(sff, "spriteList"), 1);
    // Rows are now a.png and c.png. The first click deletes c.png and selects a.png, the second
    // deletes a.png, leaving no selection.
    QTest::mouseClick(Child<QToolButton>(sff, "deleteButton"), Qt::LeftButton);
    QTest::mouseClick(Child<QToolButton>(sff, "deleteButton"), Qt::LeftButton);
    CheckSpriteTab(-1);
    // Steps come back in reverse: first a.png as the only line at row 0, then c.png behind it at
    // row 1, each selected as it returns.
    Undo();
    CheckSpriteTab(0);
    EXPECT_EQ(Stored(0).group, 0);
    Undo();
    CheckSpriteTab(1);
    EXPECT_EQ(Stored(1).group, 2);
}

TEST_F(UndoRedoTest, CtrlZAfterMovesAndDuplicatesPutsTheOrderBack) {
    AddSprites(3);
    ClickRow(Child<RecordListView>(sff, "spriteList"), 2);
    // Group 2 climbs from row 2 to row 0: 0,1,2 becomes 0,2,1 and then 2,0,1. The duplicate goes
    // in below its source and takes the selection, giving 2,2,0,1 with row 1 selected.
    QTest::mouseClick(Child<QToolButton>(sff, "moveUpButton"), Qt::LeftButton);
    QTest::mouseClick(Child<QToolButton>(sff, "moveUpButton"), Qt::LeftButton);
    QTest::mouseClick(Child<QToolButton>(sff, "duplicateButton"), Qt::LeftButton);
    auto groups = [this] {
        std::vector<int> out;
        for (int i = 0; i < store.GetSpriteCount(); ++i) out.push_back(Stored(i).group);
        return out;
    };
    EXPECT_EQ(groups(), (std::vector<int>{2, 2, 0, 1}));
    CheckSpriteTab(1);
    // Each Undo must restore the selection as well as the order. Taking back the duplicate selects
    // its source at row 0, and taking back the two moves leads the selection down to rows 1 and 2
    // again.
    Undo();
    EXPECT_EQ(groups(), (std::vector<int>{2, 0, 1}));
    CheckSpriteTab(0);
    Undo();
    EXPECT_EQ(groups(), (std::vector<int>{0, 2, 1}));
    CheckSpriteTab(1);
    Undo();
    EXPECT_EQ(groups(), (std::vector<int>{0, 1, 2}));
    CheckSpriteTab(2);
    // One Redo repeats the first move alone, so the sprite of group 2 stands at row 1 and not at
    // the top.
    Press(QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_EQ(groups(), (std::vector<int>{0, 2, 1}));
    CheckSpriteTab(1);
}

TEST_F(UndoRedoTest, CtrlZAfterADragPutsTheAxisFieldsAndThePreviewBack) {
    AddSprites(1);
    SpritePreview* p = form->preview();
    // The origin is read before the drag, and the press and the pixel checks below are worked out
    // from it.
    const int ox = p->originX(), oy = p->originY();
    // Axis (0, 0): the 40 x 60 sprite is drawn from the origin. Many moves, one step.
    const int steps = document.history()->count();
    QTest::mousePress(p, Qt::LeftButton, {}, QPoint(ox + 5, oy + 5));
    for (int k = 1; k <= 10; ++k) {
        // The move events are built by hand so that they say the left button is held. Ten of them
        // go from (5, 5) to (15, 25) past the origin, a way of 10 by 20 pixels.
        QMouseEvent move(QEvent::MouseMove, QPointF(ox + 5 + k, oy + 5 + 2 * k),
                         QPointF(ox + 5 + k, oy + 5 + 2 * k), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(p, &move);
    }
    QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(ox + 15, oy + 25));
    // The picture follows the mouse by moving the axis the other way: 0 - 10 = -10 and 0 - 20 =
    // -20.
    EXPECT_EQ(Child<QLineEdit>(sff, "axisXEdit")->text(), "-10");
    EXPECT_EQ(Child<QLineEdit>(sff, "axisYEdit")->text(), "-20");
    // Ten moves and a release must make a single step; otherwise one Undo would take back just
    // part of the drag.
    EXPECT_EQ(document.history()->count(), steps + 1);
    EXPECT_EQ(Child<QAction>(form.get(), "undoAction")->text(), "&Undo Move Axis");
    EXPECT_EQ(Stored(0).axisX, -10) << "the drag's axis is in the store";
    // With axis (-10, -20) the sprite's upper left corner lies at (10, 20) past the origin, so
    // (11, 21) is one pixel inside it.
    EXPECT_EQ(p->canvas().pixel(ox + 11, oy + 21), 0xFFC86432u);

    Undo();
    EXPECT_EQ(Child<QLineEdit>(sff, "axisXEdit")->text(), "0");
    EXPECT_EQ(Child<QLineEdit>(sff, "axisYEdit")->text(), "0");
    EXPECT_EQ(Stored(0).axisX, 0);
    EXPECT_EQ(p->canvas().pixel(ox + 1, oy + 1), 0xFFC86432u) << "drawn from the origin again";
    // After the drag the sprite covered 10 to 49 across and 20 to 79 down, so this point was
    // coloured. Drawn from the origin it ends at 39 and 59, and the point must be background
    // again.
    EXPECT_EQ(p->canvas().pixel(ox + 45, oy + 75), 0xFFFFFFFFu);
    CheckSpriteTab(0);

    // A drag that ends where it began changes nothing and is no step.
    QTest::mousePress(p, Qt::LeftButton, {}, QPoint(ox + 5, oy + 5));
    QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(ox + 5, oy + 5));
    // A new step would have emptied the redo side, so a Redo that still names the axis move shows
    // that this click added nothing.
    EXPECT_EQ(Child<QAction>(form.get(), "redoAction")->text(), "&Redo Move Axis");
}

TEST_F(UndoRedoTest, CtrlZTakesBackAnEditNotYetCommitted) {
    AddSprites(2);
    ClickRow(Child<RecordListView>(sff, "spriteList"), 0);
    Child<QLineEdit>(sff, "groupEdit")->setFocus();
    // Selecting the old text first makes the typed 7 replace the 0 and not stand beside it.
    Child<QLineEdit>(sff, "groupEdit")->selectAll();
    QTest::keyClicks(Child<QLineEdit>(sff, "groupEdit"), "7");
    ASSERT_EQ(Child<QLineEdit>(sff, "groupEdit")->text(), "7");
    ASSERT_EQ(Stored(0).group, 0) << "not committed yet";
    // Undo first commits the typed text as a step and then takes that step back. Without the
    // commit it would take back the last step of AddSprites and leave the 7 in the field.
    Undo();
    EXPECT_EQ(Child<QLineEdit>(sff, "groupEdit")->text(), "0") << "the edit is the step taken back";
    EXPECT_EQ(Stored(0).group, 0);
    EXPECT_EQ(store.GetSpriteCount(), 2) << "and nothing before it";
    // The typed 7 is not lost: it waits as a step to redo, and the Redo below writes it to the
    // store.
    EXPECT_EQ(Child<QAction>(form.get(), "redoAction")->text(), "&Redo Edit Sprite");
    CheckSpriteTab(0);
    Press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_EQ(Stored(0).group, 7);
    EXPECT_EQ(Child<QLineEdit>(sff, "groupEdit")->text(), "7");
    EXPECT_EQ(sff->spriteModel()->line(0), "[7,0] a.png");

    // Typing, then Redo: the typed edit is a new step, and nothing is left to redo.
    Undo();
    QTest::keyClicks(Child<QLineEdit>(sff, "imageEdit"), "5");
    // The typed 5 is committed before Redo looks for a step. That commit drops the undone group
    // edit, so the group stays 0, the image becomes 5 and there is nothing to make again.
    Press(QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_EQ(Stored(0).group, 0);
    EXPECT_EQ(Stored(0).image, 5);
    EXPECT_FALSE(Child<QAction>(form.get(), "redoAction")->isEnabled());
}

TEST_F(UndoRedoTest, OneUndoTakesBackAWholeAddSprite) {
    AddSprites(2);
    // Typed into the selected sprite, then added: the commit and the add are one step.
    Child<QLineEdit>(sff, "groupEdit")->setText("9");
    // This click both commits the 9 into the second sprite and adds a third, and the two have to
    // share one step.
    QTest::mouseClick(Child<QPushButton>(sff, "addSpriteButton"), Qt::LeftButton);
    ASSERT_EQ(store.GetSpriteCount(), 3);
    // The image field held 0, so the new sprite is offered 1.
    EXPECT_EQ(Child<QLineEdit>(sff, "imageEdit")->text(), "1") << "advanced for the new sprite";
    Undo();
    EXPECT_EQ(store.GetSpriteCount(), 2) << "one Undo: the add, not the advanced number";
    EXPECT_EQ(Stored(1).group, 1) << "the commit before it is taken back too";
    CheckSpriteTab(1);
    // Redo must bring back both halves, the 9 in the second sprite and the third sprite, with the
    // new one selected.
    Press(QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_EQ(store.GetSpriteCount(), 3);
    EXPECT_EQ(Stored(1).group, 9);
    CheckSpriteTab(2);
}

TEST_F(UndoRedoTest, ADoubleClickThatAddsFromThePngListIsOneStep) {
    // Written before the list is filled, so that the folder holds two pictures and row 1 is
    // walk.png.
    Picture("walk.png");
    Child<RadioGroup>(form->optionsTab(), "pngListDoubleClickGroup")
        ->setItemIndex(1);  // "Add sprite"
    AddSprites(1);
    sff->fillPngFileList(dir.path() + "/");  // a.png, walk.png
    // Counted after the set-up, so the difference below belongs to the double click alone, however
    // many clicks it is made of.
    const int steps = document.history()->count();
    DoubleClickRow(Child<QListView>(sff, "pngList"), 1);
    ASSERT_EQ(store.GetSpriteCount(), 2);
    EXPECT_EQ(document.history()->count(), steps + 1);
    EXPECT_EQ(Child<QAction>(form.get(), "undoAction")->text(), "&Undo Add Sprite");
    Undo();
    EXPECT_EQ(store.GetSpriteCount(), 1);
    CheckSpriteTab(0);
}

TEST_F(UndoRedoTest, PaletteStepsComeBackOnThePaletteTab) {
    PaletteTab* pal = form->paletteTab();
    ShowTabActive(pal);
    Child<QLineEdit>(pal, "fileEdit")->setText("/pal/one.act");
    QTest::mouseClick(Child<QPushButton>(pal, "addPaletteButton"), Qt::LeftButton);
    Child<QLineEdit>(pal, "fileEdit")->setText("/pal/two.act");
    QTest::mouseClick(Child<QPushButton>(pal, "addPaletteButton"), Qt::LeftButton);
    ASSERT_EQ(store.GetPaletteCount(), 2);
    // The second add committed the fields into the first palette: give it its own name.
    ClickRow(Child<RecordListView>(pal, "paletteList"), 0);
    Child<QLineEdit>(pal, "fileEdit")->setText("/pal/one.act");
    // Leaving the row commits the new name into the first palette; coming back selects it again
    // for the delete.
    ClickRow(Child<RecordListView>(pal, "paletteList"), 1);
    ClickRow(Child<RecordListView>(pal, "paletteList"), 0);
    // Taken before the delete, to compare with the line that Undo puts back.
    const QString line = pal->paletteModel()->line(0);
    QTest::mouseClick(Child<QToolButton>(pal, "deleteButton"), Qt::LeftButton);
    ASSERT_EQ(store.GetPaletteCount(), 1);
    EXPECT_EQ(Child<QAction>(form.get(), "undoAction")->text(), "&Undo Delete Palette");

    // Undone from another tab (by the menu: a text field there keeps its own Ctrl+Z): the
    // palette is back, selected and shown where it belongs.
    ShowTabActive(form->projectTab());
    Child<QAction>(form.get(), "undoAction")->trigger();
    // Undo brings the palette tab to the front, because a step taken back out of sight would look
    // as if nothing had happened.
    EXPECT_EQ(Child<QTabWidget>(form.get(), "tabWidget")->currentWidget(), pal);
    ASSERT_EQ(store.GetPaletteCount(), 2);
    EXPECT_EQ(Child<RecordListView>(pal, "paletteList")->selectedRow(), 0);
    EXPECT_EQ(pal->editedPaletteIndex(), 0);
    EXPECT_EQ(Child<QScrollBar>(pal, "paletteScrollBar")->value(), 0);
    EXPECT_EQ(Child<QLineEdit>(pal, "fileEdit")->text(), "/pal/one.act");
    EXPECT_EQ(pal->paletteModel()->line(0), line);
    EXPECT_EQ(line, "[1, 1] one.act");

    // An edit of the palette fields not yet committed is the step taken back.
    Child<QLineEdit>(pal, "numberEdit")->setFocus();
    Child<QLineEdit>(pal, "numberEdit")->selectAll();
    QTest::keyClicks(Child<QLineEdit>(pal, "numberEdit"), "4");
    // The shortcut works here because the palette tab is in front again and the number field has
    // the focus. As with sprites, the typed 4 becomes a step and is taken back at once.
    Undo();
    EXPECT_EQ(Child<QLineEdit>(pal, "numberEdit")->text(), "1");
    PaletteRecord r;
    store.GetPalette(0, &r);
    EXPECT_EQ(r.number, 1);
    EXPECT_EQ(Child<QAction>(form.get(), "redoAction")->text(), "&Redo Edit Palette");
}

TEST_F(UndoRedoTest, OpenAndNewEmptyTheHistory) {
    AddSprites(2);
    // The test prompts hand out these file names and answers in place of real dialogs, so they
    // have to be set before the action that asks for them.
    prompts.files = {QString::fromStdString(dir.File("two.velmp"))};
    Child<QAction>(form.get(), "saveProjectAction")->trigger();
    EXPECT_TRUE(Child<QAction>(form.get(), "undoAction")->isEnabled())
        << "saving keeps the history";
    prompts.answers = {Prompts::Answer::No};
    prompts.files = {QString::fromStdString(dir.File("two.velmp"))};
    Child<QAction>(form.get(), "openProjectAction")->trigger();
    ASSERT_EQ(store.GetSpriteCount(), 2);
    EXPECT_FALSE(Child<QAction>(form.get(), "undoAction")->isEnabled());
    EXPECT_FALSE(Child<QAction>(form.get(), "redoAction")->isEnabled());
    // Pressing Undo with an empty history must leave the opened project alone, though steps
    // existed before it was opened.
    Undo();
    EXPECT_EQ(store.GetSpriteCount(), 2);

    // A delete taken back leaves a step on the redo side, so that New is seen to clear that side
    // too.
    QTest::mouseClick(Child<QToolButton>(sff, "deleteButton"), Qt::LeftButton);
    Undo();
    EXPECT_TRUE(Child<QAction>(form.get(), "redoAction")->isEnabled());
    prompts.answers = {Prompts::Answer::No};
    Child<QAction>(form.get(), "newAction")->trigger();
    EXPECT_EQ(store.GetSpriteCount(), 0);
    EXPECT_FALSE(Child<QAction>(form.get(), "undoAction")->isEnabled());
    EXPECT_FALSE(Child<QAction>(form.get(), "redoAction")->isEnabled());

    // A file that is refused leaves the history as it was.
    AddSprites(1);
    // These bytes cannot be read as a project. The open has to fail before the present project or
    // its history is touched.
    WriteBytes(dir.File("broken.velmp"), "not a project");
    prompts.answers = {Prompts::Answer::No};
    prompts.files = {QString::fromStdString(dir.File("broken.velmp"))};
    Child<QAction>(form.get(), "openProjectAction")->trigger();
    EXPECT_TRUE(Child<QAction>(form.get(), "undoAction")->isEnabled());
}

// A user clicking about at random, with Undo and Redo in between: after each Undo or Redo
// the list, the scroll bar and the fields agree with the store; undoing everything gives
// the empty project back, and redoing everything the last one.
TEST_F(UndoRedoTest, RandomSessionsKeepTheTabInStepWithTheStore) {
    // Each run takes a new seed. The trace prints it when a check fails; putting that number here
    // replays the same choices.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Gives 0 to n - 1, so n must be at least 1. That is why the row choices below are guarded by
    // a count above 0.
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    AddSprites(3);
    // Records and names (the pool may come back in another order).
    auto records = [this] {
        // Each entry joins the record's raw bytes with its name, so that a change in any field is
        // seen, including ones the tab does not show.
        std::vector<std::pair<std::string, std::string>> out;
        for (int i = 0; i < store.GetSpriteCount(); ++i) {
            SpriteRecord r = Stored(i);
            // The offset says where the name lies in the pool, which may differ after an Undo. It
            // is cleared here and the name itself is compared in its place.
            r.nameOffset = 0;
            out.emplace_back(std::string(reinterpret_cast<const char*>(&r), sizeof r),
                             document.recordName(RecordKind::Sprite, i));
        }
        return out;
    };

    QToolButton* buttons[] = {
        Child<QToolButton>(sff, "deleteButton"), Child<QToolButton>(sff, "duplicateButton"),
        Child<QToolButton>(sff, "moveUpButton"), Child<QToolButton>(sff, "moveDownButton")};
    for (int action = 0; action < 150; ++action) {
        SCOPED_TRACE("action " + std::to_string(action));
        // Taken before the action, so the guards below speak of the project as the action finds
        // it.
        const int count = store.GetSpriteCount();
        // Of eight choices, 0 to 4 are one action each, 5 and 6 are Undo, and 7 is Redo.
        const int choice = pick(8);
        switch (choice) {
            case 0:
                QTest::mouseClick(Child<QPushButton>(sff, "addSpriteButton"), Qt::LeftButton);
                break;
            case 1:
                if (count > 0) ClickRow(Child<RecordListView>(sff, "spriteList"), pick(count));
                break;
            case 2:
                if (count > 0) QTest::mouseClick(buttons[pick(4)], Qt::LeftButton);
                break;
            case 3:
                // The number is typed but not committed, so whatever action comes next has to cope
                // with a waiting edit.
                Child<QLineEdit>(sff, "groupEdit")->setFocus();
                Child<QLineEdit>(sff, "groupEdit")->selectAll();
                QTest::keyClicks(Child<QLineEdit>(sff, "groupEdit"), QString::number(pick(20)));
                break;
            case 4:
                if (count > 0) {
                    SpritePreview* p = form->preview();
                    // The sprite's corner lies at the origin minus the axis, so 5 more each way is
                    // a point inside the picture. With axis (3, -2) that is 2 right and 7 below
                    // the origin.
                    const QPoint at(
                        p->originX() - Child<QLineEdit>(sff, "axisXEdit")->text().toInt() + 5,
                        p->originY() - Child<QLineEdit>(sff, "axisYEdit")->text().toInt() + 5);
                    // The way is -4 to 4 in each direction; 0 by 0 can come up and is then a drag
                    // that goes nowhere.
                    DragSprite(p, at, at + QPoint(pick(9) - 4, pick(9) - 4));
                }
                break;
            case 5:
            case 6:
            default: {
                // The record of a step taken back or made again is shown as stored.
                const int before = document.history()->index();
                if (choice == 7)
                    Press(QKeySequence(Qt::CTRL | Qt::Key_Y));
                else
                    Undo();
                // The index stays the same when there is nothing to undo or redo, or when a typed
                // edit is committed and taken back in one go. The full check runs just when the
                // position in the history has changed.
                if (document.history()->index() != before && store.GetSpriteCount() > 0)
                    CheckSpriteTab(sff->editedSpriteIndex());
                break;
            }
        }
        // An ItemIndex box for a button that cannot apply is no fault.
        prompts.shown.clear();
        ASSERT_EQ(sff->spriteModel()->rowCount(), store.GetSpriteCount());
        if (store.GetSpriteCount() > 0) {
            // These checks hold after every action, even with typed text waiting, since they look
            // at the selection and not at the contents of the fields.
            ASSERT_EQ(Child<RecordListView>(sff, "spriteList")->selectedRow(),
                      sff->editedSpriteIndex());
            ASSERT_EQ(Child<QScrollBar>(sff, "spriteScrollBar")->value(), sff->editedSpriteIndex());
            ASSERT_EQ(Child<QScrollBar>(sff, "spriteScrollBar")->maximum(),
                      store.GetSpriteCount() - 1);
        } else {
            ASSERT_EQ(sff->editedSpriteIndex(), -1);
            ASSERT_FALSE(Child<QScrollBar>(sff, "spriteScrollBar")->isEnabled());
        }
        for (int i = 0; i < store.GetSpriteCount(); ++i) {
            const SpriteRecord r = Stored(i);
            // The lines follow the store and not the fields: a number typed but not committed must
            // not appear in the list yet.
            ASSERT_TRUE(sff->spriteModel()->line(i).startsWith(
                QStringLiteral("[%1,%2] ").arg(r.group).arg(r.image)))
                << "line " << i << ": " << sff->spriteModel()->line(i).toStdString();
        }
    }
    // Everything taken back gives the empty project the window started with; everything
    // made again gives the end (the last edit of the fields included, as a step of its own).
    sff->commitTypedEdits();
    while (document.history()->canRedo()) document.redo();
    // Any steps still undone were made again first, so this is the state at the very end of the
    // history, the one the last loop returns to.
    const auto end = records();
    while (document.history()->canUndo()) document.undo();
    // The history reaches back past the random actions to the three sprites of the set-up, so
    // nothing may be left.
    EXPECT_EQ(store.GetSpriteCount(), 0);
    while (document.history()->canRedo()) document.redo();
    // Compared inside EXPECT_TRUE so that a failure does not print the raw bytes of the records.
    EXPECT_TRUE(records() == end) << "the project as it was at the end";
}

}  // namespace

// Undo and Redo put back records the store had room for a moment ago: the store never
// gives its room back, so neither needs memory and neither can fail for the lack of it.
TEST_F(UndoRedoTest, UndoAndRedoNeedNoNewMemory) {
    AddSprites(12);  // past the first step of the sprite list's capacity
    auto* list = Child<RecordListView>(sff, "spriteList");
    auto* file = Child<QLineEdit>(sff, "fileEdit");
    // Gives one text per sprite, record bytes and name, with the pool offset cleared because it
    // may change without the sprite changing.
    auto snapshot = [this] {
        std::vector<std::string> out;
        for (int i = 0; i < store.GetSpriteCount(); ++i) {
            SpriteRecord r = Stored(i);
            r.nameOffset = 0;
            out.push_back(std::string(reinterpret_cast<const char*>(&r), sizeof r) + "|" +
                          document.recordName(RecordKind::Sprite, i));
        }
        return out;
    };
    // states[k] is the project after k steps, with the starting point as states[0].
    std::vector<std::vector<std::string>> states{snapshot()};
    const int first = document.history()->index();
    // Each call must add exactly one step to the history. The commit turns typed text into a step
    // before the snapshot; left waiting, it would shift every later state by one.
    auto step = [&](const std::function<void()>& action) {
        action();
        sff->commitTypedEdits();
        states.push_back(snapshot());
    };
    // A longer name, deletes that close the pool up, a duplicate and a move.
    step([&] {
        ClickRow(list, 3);
        // 240 letters are far longer than the old name, so the pool has to grow now, while memory
        // can still be had.
        file->setText(QString(240, QLatin1Char('n')));
    });
    // The rows are picked from 12, 11 and 10 sprites in turn, so each exists. The first delete
    // removes the sprite with the long name, which Undo later has to fit in again.
    for (int row : {3, 0, 7})
        step([&] {
            ClickRow(list, row);
            QTest::mouseClick(Child<QToolButton>(sff, "deleteButton"), Qt::LeftButton);
        });
    step([&] { QTest::mouseClick(Child<QToolButton>(sff, "duplicateButton"), Qt::LeftButton); });
    step([&] { QTest::mouseClick(Child<QToolButton>(sff, "moveUpButton"), Qt::LeftButton); });
    // Six actions give seven states. If an action had made no step or two, the comparisons below
    // would be against the wrong state, so the test stops here.
    ASSERT_EQ(document.history()->index() - first, static_cast<int>(states.size()) - 1);

    // From here until the reset with -1, page allocations are made to fail, so an Undo or Redo
    // that needs a new page cannot pass unseen.
    InjectPageAllocFailure(0);
    // The last state is the present one, so the first Undo must give the one before it: with seven
    // states k runs from 5 down to 0.
    for (int k = static_cast<int>(states.size()) - 2; k >= 0; --k) {
        document.undo();
        // EXPECT and not ASSERT: leaving the test early would skip the reset below and keep the
        // failure switched on.
        EXPECT_EQ(snapshot(), states[static_cast<std::size_t>(k)]) << "undone to " << k;
    }
    for (std::size_t k = 1; k < states.size(); ++k) {
        document.redo();
        EXPECT_EQ(snapshot(), states[k]) << "made again to " << k;
    }
    InjectPageAllocFailure(-1);
    // A step that ran short of memory might tell the user so; no box may have been shown.
    EXPECT_TRUE(prompts.shown.empty());
}
