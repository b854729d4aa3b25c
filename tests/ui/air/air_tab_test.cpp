// The AIR tab in the real window, worked as a user works it: files opened and saved through
// the menu and the dialogs' seam, values typed into the tables' cells, buttons and keys; every
// change taken back and made again, and the file saved at each point compared with the file
// saved at the same point before.

#include <gif_lib.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <QUndoStack>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "air/air_io.h"
#include "imaging/png_writer.h"
#include "preview/animation_composer.h"
#include "preview/preview_composer.h"
#include "sff/format/sff_writer.h"
#include "sff/format/sprite_codecs.h"
#include "ui/air/air_player.h"
#include "ui/air/air_tab.h"
#include "ui/air/animation_sprites.h"
#include "ui/air/frame_view.h"
#include "ui/document/air_document.h"
#include "ui/sprites/sff_tab.h"
#include "ui/sprites/sprite_preview.h"
#include "ui/ui_test_support.h"
#include "ui/window/air_commands.h"
#include "ui/window/main_window.h"
#include "ui/window/project_commands.h"
#include "ui/window/window_settings.h"

namespace {

// Comments, odd blanks and CR LF: what a hand-written file holds, kept wherever the user did
// not change it.
const char kAir[] =
    "; The hero\r\n"
    "\r\n"
    "; Stand\r\n"
    "[Begin Action 0]\r\n"
    "Clsn2Default: 1\r\n"
    " Clsn2[0] = -10,-80, 10,0\r\n"
    "0,0, 0,0, 5\r\n"
    "0,1, 0,0, 5   ; blink\r\n"
    "Loopstart\r\n"
    "0,2, 0,0, 5, H\r\n"
    "0,3, 0,0, -1\r\n"
    "\r\n"
    "; Walk\r\n"
    "[Begin Action 20]\r\n"
    "Clsn1: 1\r\n"
    " Clsn1[0] = 0,-60, 30,-40\r\n"
    "20,0, 0,0, 4\r\n"
    "20,1, 0,0, 4\r\n";

class AirTabTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        tab = form->airTab();
        air = &form->airDocument();
        path = dir.File("hero.air");
        WriteBytes(path, kAir);
    }

    QAction* Item(const char* name) { return Child<QAction>(form.get(), name); }
    void OpenFromTheMenu(const std::string& file) {
        prompts.files.push_back(QString::fromStdString(file));
        Item("openAirAction")->trigger();
    }
    // The bytes Save AIR would write now: the document's file through the same safe writer,
    // to a file of the test's (the user's file and its state left alone).
    std::string SavedBytes() {
        std::string reason;
        const std::string copy = dir.File("copy.air");
        EXPECT_TRUE(WriteAirFile(copy, air->file(), &reason)) << reason;
        return ReadBytes(copy);
    }
    void ChooseCell(QTableView* view, int row, int column) {
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, column));
    }
    // Types text into a cell as the user does: F2, the text over the old one, Enter.
    void TypeInto(QTableView* view, int row, int column, const QString& text) {
        ChooseCell(view, row, column);
        QTest::keyClick(view, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no editor opened";
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits what Enter ends a moment later, as it does for a user.
        QApplication::processEvents();
    }
    void Click(const char* button) { Child<QAbstractButton>(tab, button)->click(); }
    QString Cell(QTableView* view, int row, int column) {
        return view->model()->index(row, column).data().toString();
    }
    QString UndoText() { return Child<QAction>(form.get(), "undoAction")->text(); }
    // A sprite record of these numbers and axis, every colour kept.
    static SpriteRecord Record(int16_t group, int16_t image, int16_t axisX, int16_t axisY) {
        SpriteRecord r;
        std::memset(&r, 0, sizeof r);
        r.group = group;
        r.image = image;
        r.axisX = axisX;
        r.axisY = axisY;
        r.removeFirst = r.removeLast = 255;
        return r;
    }

    AirTab* tab = nullptr;
    AirDocument* air = nullptr;
    std::string path;
};

TEST_F(AirTabTest, OpenShowsActionsElementsAndBoxes) {
    EXPECT_EQ(Child<QLabel>(tab, "airFileLabel")->text(), "No AIR file is open.");
    OpenFromTheMenu(path);
    ShowTabActive(tab);
    EXPECT_EQ(Child<QLabel>(tab, "airFileLabel")->text(), "hero.air");
    QTableView* actions = tab->actionView();
    ASSERT_EQ(actions->model()->rowCount(), 2);
    EXPECT_EQ(Cell(actions, 0, 0), "0");
    EXPECT_EQ(Cell(actions, 0, 1), "Stand");
    EXPECT_EQ(Cell(actions, 0, 2), "4");
    EXPECT_EQ(Cell(actions, 0, 3), "no loop");
    EXPECT_EQ(Cell(actions, 1, 3), "8");
    // The first action is chosen, its first element too.
    QTableView* elements = tab->elementView();
    ASSERT_EQ(elements->model()->rowCount(), 4);
    EXPECT_EQ(Cell(elements, 2, 0), QStringLiteral("\u21BB 3"));
    EXPECT_EQ(elements->model()->index(2, 0).data(Qt::EditRole), "3");
    EXPECT_EQ(Cell(elements, 2, AirElementModel::Flip), "H");
    // Element 1 gets the default Clsn2 box.
    EXPECT_EQ(tab->boxView()->model()->rowCount(), 1);
    EXPECT_EQ(Cell(tab->boxView(), 0, 0), "Clsn2");
    EXPECT_EQ(Cell(tab->boxView(), 0, 1), "default");
    EXPECT_EQ(Cell(tab->boxView(), 0, AirBoxModel::X1), "-10");
    // Saved unchanged, the file is the same to the byte.
    EXPECT_EQ(SavedBytes(), kAir);
}

// Each kind of edit, typed or by a button, as one named step; Undo brings back the file as it
// was saved before the step, Redo the file as it was saved after it.
TEST_F(AirTabTest, EveryEditIsAStepThatUndoAndRedoTakeBackAndMakeAgain) {
    OpenFromTheMenu(path);
    ShowTabActive(tab);
    struct Edit {
        const char* what;
        std::function<void()> make;
        QString step;
        const char* changedLine;  // a line the file holds after it ("" for none to look for)
    };
    QTableView* elements = tab->elementView();
    QTableView* actions = tab->actionView();
    QTableView* boxes = tab->boxView();
    const std::vector<Edit> edits = {
        {"time", [&] { TypeInto(elements, 1, AirElementModel::Time, "7"); }, "Change Time",
         "0,1, 0,0, 7   ; blink\r\n"},
        {"group", [&] { TypeInto(elements, 0, AirElementModel::Group, "-1"); }, "Change Group",
         "-1,0, 0,0, 5\r\n"},
        {"x", [&] { TypeInto(elements, 3, AirElementModel::X, "12"); }, "Change X",
         "0,3, 12,0, -1\r\n"},
        {"flip", [&] { TypeInto(elements, 0, AirElementModel::Flip, "V"); }, "Change Flip", ""},
        {"box corner", [&] { TypeInto(boxes, 0, AirBoxModel::Y2, "2"); }, "Change Box",
         " Clsn2[0] = -10,-80, 10,2\r\n"},
        {"add element", [&] { Click("addElementButton"); }, "Add Element", ""},
        {"insert element", [&] { ChooseCell(elements, 1, 1), Click("insertElementButton"); },
         "Insert Element", ""},
        {"duplicate element", [&] { ChooseCell(elements, 0, 1), Click("duplicateElementButton"); },
         "Duplicate Element", ""},
        {"delete element",
         [&] { ChooseCell(elements, 0, 1), QTest::keyClick(elements, Qt::Key_Delete); },
         "Delete Element", ""},
        {"move element down",
         [&] {
             ChooseCell(elements, 0, 1),
                 QTest::keyClick(elements, Qt::Key_Down, Qt::ControlModifier);
         },
         "Move Element Down", ""},
        {"loopstart", [&] { ChooseCell(elements, 0, 1), Click("loopstartButton"); },
         "Set Loopstart", ""},
        {"add Clsn1 box", [&] { ChooseCell(elements, 1, 1), Click("addClsn1Button"); },
         "Add Clsn1 Box", ""},
        {"renumber action", [&] { TypeInto(actions, 1, 0, "21"); }, "Renumber Action",
         "[Begin Action 21]\r\n"},
        {"add action", [&] { Click("addActionButton"); }, "Add Action", "[Begin Action 21]\r\n"},
        {"duplicate action", [&] { ChooseCell(actions, 0, 0), Click("duplicateActionButton"); },
         "Duplicate Action", ""},
        {"delete action", [&] { ChooseCell(actions, 1, 0), Click("deleteActionButton"); },
         "Delete Action", ""},
    };
    std::vector<std::string> saved = {SavedBytes()};
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        e.make();
        EXPECT_EQ(air->history()->undoText(), e.step);
        EXPECT_EQ(UndoText(), "&Undo " + e.step);
        saved.push_back(SavedBytes());
        EXPECT_NE(saved.back(), saved[saved.size() - 2]) << "the edit changed nothing";
        if (*e.changedLine) EXPECT_NE(saved.back().find(e.changedLine), std::string::npos);
    }
    EXPECT_EQ(air->history()->count(), static_cast<int>(edits.size()));
    // Back to the start by Ctrl+Z, the file as saved at each point on the way.
    for (std::size_t k = edits.size(); k-- > 0;) {
        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(SavedBytes(), saved[k]) << "after undoing " << edits[k].what;
    }
    EXPECT_EQ(SavedBytes(), kAir);
    // And forward again by Ctrl+Y.
    for (std::size_t k = 0; k < edits.size(); ++k) {
        QTest::keyClick(form.get(), Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(SavedBytes(), saved[k + 1]) << "after redoing " << edits[k].what;
    }
    // The project's history saw none of it.
    EXPECT_EQ(document.history()->count(), 0);
}

TEST_F(AirTabTest, SeveralRowsTypedAtOnceAreOneStepAndBadValuesAreRefused) {
    OpenFromTheMenu(path);
    ShowTabActive(tab);
    QTableView* elements = tab->elementView();
    ChooseCell(elements, 0, AirElementModel::Time);
    QTest::keyClick(elements, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(elements, Qt::Key_Down, Qt::ShiftModifier);
    TypeInto(elements, 2, AirElementModel::Time, "9");
    // The typing went to the cell chosen last: the three rows selected before it take it, as
    // long as the selection stays.
    EXPECT_EQ(air->history()->count(), 1);
    const std::string after = air->file().Bytes();
    EXPECT_NE(after.find("0,2, 0,0, 9, H"), std::string::npos);

    // Not a number: refused with the words the SFF tab's fields use, nothing changed.
    TypeInto(elements, 0, AirElementModel::Image, "abc");
    ASSERT_NE(prompts.Last("information"), nullptr);
    EXPECT_EQ(prompts.Last("information")->text, "'abc' is not a valid integer value");
    // A flip that would break the line.
    TypeInto(elements, 0, AirElementModel::Flip, "H,1");
    EXPECT_TRUE(prompts.Last("information")->text.startsWith("'H,1' cannot stand in an element"));
    // An action number another action has.
    TypeInto(tab->actionView(), 1, 0, "0");
    EXPECT_EQ(prompts.Last("information")->text, "Action 0 already exists.");
    EXPECT_EQ(air->file().Bytes(), after);
    EXPECT_EQ(air->history()->count(), 1);
}

TEST_F(AirTabTest, TheEditMenuFollowsTheTabInFront) {
    OpenFromTheMenu(path);
    AddSpriteTo(document, "a.png");
    ShowTabActive(tab);
    TypeInto(tab->elementView(), 0, AirElementModel::Time, "6");
    EXPECT_EQ(UndoText(), "&Undo Change Time");
    ShowTabActive(form->sffTab());
    EXPECT_EQ(UndoText(), "&Undo Add Sprite");
    // Ctrl+Z here takes back the project's step, not the AIR file's.
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(store.GetSpriteCount(), 0);
    EXPECT_EQ(air->history()->index(), 1);
    ShowTabActive(tab);
    EXPECT_EQ(UndoText(), "&Undo Change Time");
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(air->file().Bytes(), kAir);
    EXPECT_EQ(document.history()->index(), 0);
}

TEST_F(AirTabTest, ClosingAndOpeningAskAboutUnsavedChangesAndNameTheFile) {
    OpenFromTheMenu(path);
    ShowTabActive(tab);
    TypeInto(tab->elementView(), 0, AirElementModel::Time, "6");
    EXPECT_EQ(Child<QLabel>(tab, "airFileLabel")->text(), "hero.air (changed)");
    // Cancel keeps the window and the change.
    prompts.answers = {Prompts::Answer::Cancel};
    EXPECT_FALSE(RequestClose());
    EXPECT_EQ(prompts.Last("question")->text, "Save changes to the AIR file hero.air?");
    EXPECT_TRUE(air->isModified());
    // Opening a project asks the same, after the project's own question (none: it is empty).
    WriteBytes(dir.File("other.air"), "[Begin Action 5]\n1,1, 0,0, 3\n");
    prompts.answers = {Prompts::Answer::Cancel};
    OpenFromTheMenu(dir.File("other.air"));
    EXPECT_EQ(prompts.files.size(), 1u) << "the dialog is not shown after Cancel";
    prompts.files.clear();
    EXPECT_EQ(air->filePath(), path);
    // Yes saves, and the window closes.
    prompts.answers = {Prompts::Answer::Yes};
    EXPECT_TRUE(RequestClose());
    EXPECT_EQ(ReadBytes(path).find("0,0, 0,0, 6\r\n") != std::string::npos, true);
}

TEST_F(AirTabTest, TheAirFileUsedWithAProjectComesWithIt) {
    // A saved project, then an AIR file opened with it: noted for it.
    AddSpriteTo(document, "a.png");
    const std::string project = dir.File("hero.velmp");
    prompts.files.push_back(QString::fromStdString(project));
    ASSERT_EQ(form->commands().saveCurrentProject(true), 1);
    WriteBytes(dir.File("moves.air"), kAir);
    OpenFromTheMenu(dir.File("moves.air"));
    EXPECT_EQ(form->airCommands().airFileOf(project), dir.File("moves.air"));
    // New closes both; opening the project brings the AIR file back.
    prompts.answers = {Prompts::Answer::No};
    Item("newAction")->trigger();
    EXPECT_FALSE(air->isOpen());
    form->commands().openProjectFile(project);
    EXPECT_EQ(air->filePath(), dir.File("moves.air"));
    // Kept in Velmora.ini with the other settings, and read back by the next window.
    form->settings().store();
    const std::string ini = ReadBytes(dir.File("Velmora.ini"));
    EXPECT_NE(ini.find("[AIR Files]\r\nProject1=" + project + "\r\nAir1=" + dir.File("moves.air")),
              std::string::npos)
        << ini;
    // A project with no AIR file noted gets the one of its own name beside it.
    prompts.answers = {Prompts::Answer::No};
    Item("newAction")->trigger();
    AddSpriteTo(document, "b.png");
    const std::string other = dir.File("other.velmp");
    prompts.files.push_back(QString::fromStdString(other));
    ASSERT_EQ(form->commands().saveCurrentProject(true), 1);
    prompts.answers = {Prompts::Answer::No};
    Item("newAction")->trigger();
    WriteBytes(dir.File("other.air"), "[Begin Action 7]\n0,0, 0,0, 1\n");
    form->commands().openProjectFile(other);
    EXPECT_EQ(air->filePath(), dir.File("other.air"));
}

TEST_F(AirTabTest, ElementsWhoseSpriteIsMissingAreMarkedAndNamed) {
    AddSpriteTo(document, "a.png");  // sprite 0,0
    OpenFromTheMenu(path);
    ShowTabActive(tab);
    QLabel* status = tab->statusLabel();
    EXPECT_EQ(status->text(),
              "Not in the project: 0,1 (element 2), 0,2 (element 3), 0,3 (element 4)");
    EXPECT_TRUE(tab->elementModel()->lacksSprite(1));
    EXPECT_FALSE(tab->elementModel()->lacksSprite(0));
    EXPECT_EQ(tab->elementView()->model()->index(1, AirElementModel::Group).data(Qt::ToolTipRole),
              "No sprite 0,1 to show");
    // A sprite renumbered on the SFF tab shows at once: 0,0 becomes 0,1.
    SpriteRecord record;
    store.GetSpriteFields(0, &record);
    record.image = 1;
    ASSERT_TRUE(document.replaceSprite(0, record, "a.png"));
    EXPECT_TRUE(tab->elementModel()->lacksSprite(0));
    EXPECT_FALSE(tab->elementModel()->lacksSprite(1));
    EXPECT_EQ(status->text(),
              "Not in the project: 0,0 (element 1), 0,2 (element 3), 0,3 (element 4)");
}

// The chosen element in the preview's place: the project's sprite placed by its axis and the
// element's offset, its boxes; an axis dragged on the SFF tab moves it at once.
TEST_F(AirTabTest, TheChosenElementShowsWithTheProjectsSpriteAndAxis) {
    const std::string png = dir.File("stand.png");
    WriteSolidRgbPng(png, 20, 30, 200, 100, 50);
    SpriteRecord r = Record(0, 0, 10, 30);
    Velmora_Data project;
    ASSERT_EQ(project.AddSprite(&r, png.c_str()), 1);
    std::string reason;
    ASSERT_EQ(project.WriteProject(dir.File("hero.velmp").c_str(), &reason), 1) << reason;
    WriteBytes(path,
               "[Begin Action 0]\nClsn1: 1\n Clsn1[0] = -5,-20, 5,0\n0,0, 3,-2, 5\n"
               "0,7, 0,0, 5\n");
    // The project opened; hero.air beside it comes along.
    form->commands().openProjectFile(dir.File("hero.velmp"));
    ASSERT_EQ(air->filePath(), path);
    ShowTabActive(tab);
    FrameView* view = form->frameView();
    ASSERT_EQ(Child<QScrollArea>(form.get(), "previewArea")->widget(), view);
    ASSERT_TRUE(view->isVisible());
    EXPECT_TRUE(view->frame().shown);
    ASSERT_FALSE(view->frame().sprite.isNull());
    EXPECT_EQ(view->frame().sprite.size(), QSize(20, 30));
    EXPECT_EQ(view->spriteTopLeft(), view->origin() + QPoint(3 - 10, -2 - 30));
    ASSERT_EQ(view->frame().boxes.size(), 1u);
    EXPECT_EQ(view->frame().boxes[0].rect, QRect(QPoint(-5, -20), QPoint(5, 0)));
    EXPECT_EQ(view->grab().toImage().pixelColor(view->spriteTopLeft() + QPoint(2, 2)),
              QColor(200, 100, 50));
    // The second element's sprite is not in the project: said on the picture.
    ChooseCell(tab->elementView(), 1, 1);
    EXPECT_TRUE(view->frame().sprite.isNull());
    EXPECT_EQ(view->frame().note, "No sprite 0,7 in the project");
    // A marked empty frame stands where it would: 32 x 32 on the origin.
    EXPECT_EQ(view->grab().toImage().pixel(view->origin() + QPoint(-16, -32)),
              animation_colour::kMissing);
    // Pinned as the reference (View > Reference Sprite), element 1 shows under element 2.
    ChooseCell(tab->elementView(), 0, 1);
    Item("referencePinAction")->trigger();
    ChooseCell(tab->elementView(), 1, 1);
    EXPECT_FALSE(view->frame().reference.picture.isNull());
    EXPECT_EQ(view->frame().reference.corner, QPoint(3 - 10, -2 - 30));
    EXPECT_EQ(view->frame().note,
              "No sprite 0,7 in the project\nReference: action 0, element 1 (50 %)");
    EXPECT_EQ(view->grab().toImage().pixel(view->origin() + QPoint(1, -10)),
              GhostColour(qRgb(200, 100, 50), animation_colour::kBackground, 50));
    Item("referenceOffAction")->trigger();
    EXPECT_TRUE(view->frame().reference.picture.isNull());
    ChooseCell(tab->elementView(), 0, 1);

    // The axis dragged 4 right and 6 down on the SFF tab: the sprite moves the other way
    // around its axis, on the preview and here.
    SffTab* sff = form->sffTab();
    ShowTabActive(sff);
    EXPECT_EQ(Child<QScrollArea>(form.get(), "previewArea")->widget(), form->preview());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->preview()->sprite() != nullptr; }))
        << "the SFF tab's preview shows the sprite";
    DragSpriteBy(sff, form->preview(), 4, 6);
    SpriteRecord moved;
    store.GetSpriteFields(0, &moved);
    ASSERT_NE(moved.axisX, 10) << "the drag reached the sprite";
    ShowTabActive(tab);
    EXPECT_EQ(view->frame().axisX, moved.axisX);
    EXPECT_EQ(view->spriteTopLeft(), view->origin() + QPoint(3 - moved.axisX, -2 - moved.axisY));

    // Zoomed in twice (2 x, as the SFF tab's preview) and facing left: everything mirrored
    // about the origin, each image pixel two screen pixels.
    Item("zoomInAction")->trigger();
    Item("facingLeftAction")->trigger();
    ASSERT_EQ(view->zoom(), 2);
    const QPoint corner(3 - moved.axisX, -2 - moved.axisY);
    EXPECT_EQ(view->spriteTopLeft(), view->origin() + QPoint(-2 * corner.x(), 2 * corner.y()));
    const QImage shown = view->grab().toImage();
    // The sprite's first column lands just left of its mirrored corner.
    EXPECT_EQ(shown.pixelColor(view->spriteTopLeft() + QPoint(-1, 4)), QColor(200, 100, 50));
    EXPECT_NE(shown.pixelColor(view->spriteTopLeft() + QPoint(1, 4)), QColor(200, 100, 50));
}

// File > Export Animation as GIF: the chosen action, a frame an element at the preview's zoom,
// read back by giflib.
TEST_F(AirTabTest, TheChosenActionIsExportedAsAGif) {
    const std::string png = dir.File("stand.png");
    WriteSolidRgbPng(png, 4, 6, 200, 100, 50);
    ASSERT_TRUE(document.addSprite(Record(20, 0, 0, 6), png));
    OpenFromTheMenu(path);
    ShowTabActive(tab);
    ChooseCell(tab->actionView(), 1, 0);  // action 20: 20,0 and 20,1 (not in the project)
    Item("zoomInAction")->trigger();
    Item("collisionBoxesAction")->trigger();  // off: the picture alone
    prompts.files.push_back(QString::fromStdString(dir.File("walk.gif")));
    Item("exportGifAction")->trigger();
    int error = 0;
    GifFileType* gif = DGifOpenFileName(dir.File("walk.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr) << error;
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    // The missing sprite's 32 x 32 frame is the widest, at 2 x.
    EXPECT_EQ(gif->SWidth, 64);
    EXPECT_EQ(gif->SHeight, 64);
    ASSERT_EQ(gif->ImageCount, 2);
    int total = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        EXPECT_EQ(control.TransparentColor, 0);
        total += control.DelayTime;
    }
    EXPECT_EQ(total, 13) << "8 ticks";
    // The sprite's pixel just right of the origin and above it, in its own colour.
    const SavedImage& first = gif->SavedImages[0];
    const GifColorType colour =
        first.ImageDesc.ColorMap->Colors[first.RasterBits[(64 - 2) * 64 + 32 + 1]];
    EXPECT_EQ(QColor(colour.Red, colour.Green, colour.Blue), QColor(200, 100, 50));
    DGifCloseFile(gif, &error);
}

// Ctrl+F on the AIR tab finds an action by its number or a part of its title; an AIR file
// without a project takes its sprites from a sprite file.
TEST_F(AirTabTest, FindAnActionAndSpritesFromASpriteFile) {
    OpenFromTheMenu(path);
    ShowTabActive(tab);
    tab->actionView()->setFocus();
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    auto* find = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(find, nullptr) << "the find field has the focus";
    QTest::keyClicks(find, "walk");
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(tab->shownPlace().action, 1);
    find->selectAll();
    QTest::keyClicks(find, "0");
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(tab->shownPlace().action, 0);

    // A sprite file of sprites 0,0 and 0,2 (2 x 1 pixels, colour 1 red).
    SffContent content;
    SffPaletteNode palette;
    content.AddPalette(palette, {0, 0, 0, 0, 255, 0, 0, 0});
    for (int16_t number : {0, 2}) {
        SffSpriteNode node;
        node.number = number;
        node.width = 2;
        node.height = 1;
        node.format = kSffRaw;
        node.depth = 8;
        content.AddSprite(node, {1, 1});
    }
    std::string reason;
    ASSERT_TRUE(WriteSffFile(dir.File("hero.sff"), &content, nullptr, &reason)) << reason;
    prompts.files.push_back(QString::fromStdString(dir.File("hero.sff")));
    Click("spritesFromSffButton");
    EXPECT_EQ(Child<QLabel>(tab, "spriteSourceLabel")->text(), "Sprites from hero.sff");
    EXPECT_EQ(tab->statusLabel()->text(), "Not in hero.sff: 0,1 (element 2), 0,3 (element 4)");
    tab->showPlace({0, 2});
    ASSERT_FALSE(form->frameView()->frame().sprite.isNull());
    EXPECT_EQ(form->frameView()->frame().sprite.pixelColor(0, 0), QColor(255, 0, 0));
    // A file that is no sprite file: said, and the sprites stay where they were.
    prompts.files.push_back(QString::fromStdString(path));
    Click("spritesFromSffButton");
    EXPECT_TRUE(prompts.Last("information")->text.startsWith("The sprite file could not be read."));
    EXPECT_EQ(Child<QLabel>(tab, "spriteSourceLabel")->text(), "Sprites from hero.sff");
}

// Stepping through the chosen action by its keys: the table's choice and the line in the
// preview's corner follow each step; Space plays and pauses.
TEST_F(AirTabTest, StepsByElementAndTickWithTheKeys) {
    OpenFromTheMenu(path);
    ShowTabActive(tab);
    AirPlayer* player = form->player();
    QWidget* table = tab->elementView();
    table->setFocus();
    const QString dot = QStringLiteral(" \u00B7 ");
    auto line = [&] { return form->frameView()->frame().caption; };
    // Action 0: 5, 5, Loopstart, 5, -1.
    EXPECT_EQ(line(), "Action 0" + dot + "element 1/4" + dot + "tick 1/5" + dot + "no loop");
    QTest::keyClick(table, Qt::Key_Period);
    EXPECT_EQ(tab->shownPlace().element, 1);
    EXPECT_EQ(line(), "Action 0" + dot + "element 2/4" + dot + "tick 1/5" + dot + "no loop");
    QTest::keyClick(table, Qt::Key_Greater, Qt::ShiftModifier);
    QTest::keyClick(table, Qt::Key_Greater, Qt::ShiftModifier);
    EXPECT_EQ(line(), "Action 0" + dot + "element 2/4" + dot + "tick 3/5" + dot + "no loop");
    // The held element has nothing after it.
    for (int k = 0; k < 4; ++k) QTest::keyClick(table, Qt::Key_Period);
    EXPECT_EQ(tab->shownPlace().element, 3);
    QTest::keyClick(table, Qt::Key_Comma);
    EXPECT_EQ(tab->shownPlace().element, 2);
    QTest::keyClick(table, Qt::Key_Home);
    EXPECT_EQ(tab->shownPlace().element, 0);
    // The walk loops: 4 + 4 ticks, "1 of 8".
    ChooseCell(tab->actionView(), 1, 0);
    EXPECT_EQ(line(), "Action 20" + dot + "element 1/2" + dot + "tick 1/4" + dot + "1 of 8");
    // A choice in the table moves play there.
    ChooseCell(tab->elementView(), 1, 1);
    EXPECT_EQ(line(), "Action 20" + dot + "element 2/2" + dot + "tick 1/4" + dot + "5 of 8");
    tab->elementView()->setFocus();
    QTest::keyClick(tab->elementView(), Qt::Key_Space);
    EXPECT_TRUE(player->playing());
    QTest::qWait(100);
    QTest::keyClick(tab->elementView(), Qt::Key_Space);
    EXPECT_FALSE(player->playing());
    EXPECT_GE(player->clock().tick(), 4 + 1) << "play went on from where it stood";
    EXPECT_EQ(tab->shownPlace().element, player->now().element) << "the table follows";
}

// Onion skin: the elements around the shown one in play order, tinted and lighter the farther
// they are; an element held for ever has none after it.
TEST_F(AirTabTest, OnionSkinShowsTheElementsAround) {
    const std::string png = dir.File("stand.png");
    WriteSolidRgbPng(png, 4, 4, 200, 100, 50);
    Velmora_Data project;
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    r.removeFirst = r.removeLast = 255;
    for (int16_t image = 0; image < 4; ++image) {
        r.image = image;
        r.axisX = static_cast<int16_t>(image);  // each element's sprite in a place of its own
        ASSERT_EQ(project.AddSprite(&r, png.c_str()), 1);
    }
    std::string reason;
    ASSERT_EQ(project.WriteProject(dir.File("hero.velmp").c_str(), &reason), 1) << reason;
    form->commands().openProjectFile(dir.File("hero.velmp"));
    ASSERT_EQ(air->filePath(), path);
    ShowTabActive(tab);
    ChooseCell(tab->elementView(), 1, 1);
    FrameView* view = form->frameView();
    EXPECT_TRUE(view->frame().ghosts.empty()) << "off at first";
    Item("onionSkin1Action")->trigger();
    ASSERT_EQ(view->frame().ghosts.size(), 2u);
    // Element 1 before, element 3 after: corners by their sprites' axes.
    std::vector<int> xs;
    for (const FrameView::Ghost& g : view->frame().ghosts) xs.push_back(g.corner.x());
    std::sort(xs.begin(), xs.end());
    // Axes 0 and 2; element 3 is flipped H about its axis: 2 - 4 + 1.
    EXPECT_EQ(xs, (std::vector<int>{-1, 0}));
    EXPECT_EQ(view->frame().ghosts[0].opacity, 50);
    // Where only the ghost of element 1 lies (the shown sprite covers cells -1 to 2, that
    // ghost 0 to 3), its pixels are tinted as the SFF tab's reference sprite.
    const QImage shown = view->grab().toImage();
    EXPECT_EQ(shown.pixel(view->origin() + QPoint(3, 2)),
              GhostColour(qRgb(200, 100, 50), animation_colour::kBackground, 50));
    // Three each way: nothing before the first, the held one is the last after.
    Item("onionSkin3Action")->trigger();
    EXPECT_EQ(view->frame().ghosts.size(), 3u);
    EXPECT_EQ(view->frame().ghosts.front().distance, 2) << "the farthest drawn first";
}

// The chosen element's offset moved on the picture: a drag (one step, whole image pixels at
// the zoom), Alt+arrows by one, Shift with them by ten; each one step that Undo takes back.
TEST_F(AirTabTest, DraggingAndNudgingMoveTheElementsOffset) {
    OpenFromTheMenu(path);
    ShowTabActive(tab);
    ChooseCell(tab->elementView(), 3, 1);  // "0,3, 0,0, -1"
    FrameView* view = form->frameView();
    // Inside the default box, away from its outline: the sprite moves, not the box.
    const QPoint from = view->origin() + QPoint(0, -40);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(3, 1)),
                     QPointF(view->mapToGlobal(from + QPoint(3, 1))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(6, -4));
    EXPECT_EQ(air->history()->undoText(), "Move Element");
    EXPECT_EQ(air->history()->count(), 1) << "one drag, one step";
    EXPECT_NE(air->file().Bytes().find("0,3, 6,-4, -1\r\n"), std::string::npos);
    EXPECT_EQ(Cell(tab->elementView(), 3, AirElementModel::X), "6") << "the table follows";
    // At 2 x a drag of 7 screen pixels is 3 image pixels.
    Item("zoomInAction")->trigger();
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(7, 0));
    EXPECT_NE(air->file().Bytes().find("0,3, 9,-4, -1\r\n"), std::string::npos);
    // Nudged by keys anywhere on the tab.
    tab->elementView()->setFocus();
    QTest::keyClick(tab->elementView(), Qt::Key_Left, Qt::AltModifier);
    QTest::keyClick(tab->elementView(), Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_NE(air->file().Bytes().find("0,3, 8,6, -1\r\n"), std::string::npos);
    EXPECT_EQ(air->history()->count(), 4);
    for (int k = 0; k < 4; ++k) QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(air->file().Bytes(), kAir);
}

// Boxes edited on the picture: a click chooses one (a default list's says where it is
// defined), a drag moves it, a handle resizes it, Ctrl draws a Clsn2 box and Ctrl+Shift a
// Clsn1 box, Delete removes the chosen one; each one step, the file saved as edited.
TEST_F(AirTabTest, BoxesAreChosenMovedResizedDrawnAndDeletedOnThePicture) {
    OpenFromTheMenu(path);
    ShowTabActive(tab);
    ChooseCell(tab->elementView(), 3, 1);  // "0,3, 0,0, -1" under "Clsn2Default: 1"
    FrameView* view = form->frameView();
    const QPoint o = view->origin();
    auto drag = [&](QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
        QTest::mousePress(view, Qt::LeftButton, keys, o + from);
        QMouseEvent move(QEvent::MouseMove, QPointF(o + to), QPointF(view->mapToGlobal(o + to)),
                         Qt::NoButton, Qt::LeftButton, keys);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, keys, o + to);
    };
    auto has = [&](const char* line) {
        return air->file().Bytes().find(line) != std::string::npos;
    };
    // A click inside the box chooses it: the table's row and the picture's note follow.
    drag({0, -40}, {0, -40});
    EXPECT_EQ(tab->chosenBox().list, 0);
    EXPECT_EQ(tab->chosenBox().box, 0);
    EXPECT_EQ(tab->boxView()->currentIndex().row(), 0);
    EXPECT_EQ(view->frame().chosenBox, 0);
    // (The project has no sprites: the picture says so first.)
    EXPECT_EQ(view->frame().note,
              "No sprite 0,3 in the project\n"
              "Clsn2Default box (line 5): a change reaches every element that takes it");
    EXPECT_EQ(air->history()->count(), 0) << "a click edits nothing";

    drag({0, -40}, {5, -43});
    EXPECT_EQ(air->history()->undoText(), "Move Box");
    EXPECT_TRUE(has(" Clsn2[0] = -5,-83, 15,-3\r\n"));
    EXPECT_EQ(Cell(tab->boxView(), 0, AirBoxModel::X1), "-5") << "the table follows";
    // The right edge's handle (x 15) taken 5 further.
    drag({15, -40}, {20, -40});
    EXPECT_EQ(air->history()->undoText(), "Resize Box");
    EXPECT_TRUE(has(" Clsn2[0] = -5,-83, 20,-3\r\n"));
    // Drawn with Ctrl: a Clsn2 box into the default list the element takes.
    drag({30, -30}, {40, -10}, Qt::ControlModifier);
    EXPECT_EQ(air->history()->undoText(), "Draw Clsn2 Box");
    EXPECT_TRUE(has("Clsn2Default: 2\r\n"));
    EXPECT_TRUE(has("Clsn2[1] = 30,-30, 40,-10\r\n"));
    // With Ctrl+Shift a Clsn1 box: the element has no Clsn1 list, so one of its own comes.
    drag({-20, -20}, {-30, -30}, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(air->history()->undoText(), "Draw Clsn1 Box");
    EXPECT_TRUE(has("Clsn1: 1\r\n Clsn1[0] = -30,-30, -20,-20\r\n0,3, 0,0, -1\r\n"));
    EXPECT_EQ(tab->chosenBox().list, 1) << "the new box is chosen";
    ASSERT_EQ(view->frame().chosenBox, 0) << "Clsn1 boxes come first";
    EXPECT_EQ(view->frame().boxes[0].kind, 1);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(air->history()->undoText(), "Delete Box");
    EXPECT_FALSE(has("Clsn1: 1\r\n Clsn1[0] = -30")) << "the last box takes its list along";
    EXPECT_EQ(air->history()->count(), 5) << "one step a gesture";

    // Saved: the file holds the edits and nothing else changed.
    std::string reason;
    ASSERT_TRUE(air->saveFile(path, &reason)) << reason;
    std::string expected = kAir;
    auto replace = [&expected](const std::string& from, const std::string& to) {
        const std::size_t at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    replace("Clsn2Default: 1\r\n Clsn2[0] = -10,-80, 10,0\r\n",
            "Clsn2Default: 2\r\n Clsn2[0] = -5,-83, 20,-3\r\n Clsn2[1] = 30,-30, 40,-10\r\n");
    EXPECT_EQ(ReadBytes(path), expected);
    for (int k = 0; k < 5; ++k) QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(air->file().Bytes(), kAir);
}

// The pictures shown are read once and kept within a budget: the least recently shown go
// first when it is passed.
TEST_F(AirTabTest, ThePicturesKeptStayWithinTheirBudget) {
    const std::string png = dir.File("stand.png");
    WriteSolidRgbPng(png, 4, 4, 200, 100, 50);
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    r.removeFirst = r.removeLast = 255;
    for (int16_t image = 0; image < 3; ++image) {
        r.image = image;
        ASSERT_TRUE(document.addSprite(r, png));
    }
    AnimationSprites sprites(document);
    const qint64 one = sprites.sprite(0, 0).image.sizeInBytes();
    ASSERT_GT(one, 0);
    sprites.setPictureBudget(2 * one);
    sprites.sprite(0, 1);
    sprites.sprite(0, 0);  // shown again: now the most recent
    sprites.sprite(0, 2);  // passes the budget: 0,1 goes
    EXPECT_EQ(sprites.keptPictureCount(), 2);
    EXPECT_EQ(sprites.keptPictureBytes(), 2 * one);
    // Asked again, 0,1 is read again and 0,0 goes; the pictures are the same.
    EXPECT_EQ(sprites.sprite(0, 1).image.pixelColor(1, 1), QColor(200, 100, 50));
    EXPECT_EQ(sprites.keptPictureCount(), 2);
    // A change of the project's sprites lets every picture go.
    ASSERT_TRUE(document.deleteSprite(2));
    EXPECT_EQ(sprites.keptPictureCount(), 0);
    EXPECT_EQ(sprites.keptPictureBytes(), 0);
}

}  // namespace
