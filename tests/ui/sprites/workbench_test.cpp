// The axis workbench in the real window: the zoom (View menu, keys, Ctrl and the wheel, a
// drag at each zoom, the settings file) and nudging the axis by Alt and the arrow keys.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QWheelEvent>
#include <cstring>
#include <string>

#include "imaging/png_writer.h"
#include "model/velmora_data.h"
#include "preview/preview_composer.h"
#include "preview/zoom_steps.h"
#include "sff/project/built_sprite.h"
#include "ui/options/project_tab.h"
#include "ui/settings/preferences.h"
#include "ui/sprites/sff_tab.h"
#include "ui/sprites/sprite_preview.h"
#include "ui/ui_test_support.h"
#include "ui/widgets/record_list_view.h"
#include "ui/window/main_window.h"

namespace {

// Pixel (x, y) of the 4 x 3 test picture: red 10 x, green 20 y, blue 99.
uint32_t PicturePixel(int x, int y) {
    return 0xFF000000u | uint32_t(10 * x) << 16 | uint32_t(20 * y) << 8 | 99u;
}

class WorkbenchTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        PngContent png;
        png.width = 4;
        png.height = 3;
        png.colorType = 2;  // RGB
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                png.samples.insert(png.samples.end(), {uint16_t(10 * x), uint16_t(20 * y), 99});
        WritePng(dir.File("four.png"), png);
        WriteSolidRgbPng(dir.File("other.png"), 6, 6, 1, 2, 3);
        Start();
        auto project = std::make_unique<Velmora_Data>();
        SpriteRecord r;
        std::memset(&r, 0, sizeof r);
        r.axisX = 1;
        r.axisY = 2;
        r.removeLast = 223;
        ASSERT_EQ(project->AddSprite(&r, dir.File("four.png").c_str()), 1);
        r.image = 1;
        r.axisX = r.axisY = 5;
        ASSERT_EQ(project->AddSprite(&r, dir.File("other.png").c_str()), 1);
        r.image = 2;
        ASSERT_EQ(project->AddSprite(&r, dir.File("other.png").c_str()), 1);
        document.adoptProject(std::move(project), "");
        sff = form->sffTab();
        preview = form->preview();
        ShowTabActive(sff);
        ASSERT_NE(preview->sprite(), nullptr);
    }

    void Press(const QKeySequence& keys) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        QTest::keySequence(target, keys);
    }

    QString Field(const char* name) { return Child<QLineEdit>(sff, name)->text(); }

    SpriteRecord Stored(int i) {
        SpriteRecord r;
        std::memset(&r, 0, sizeof r);
        store.GetSprite(i, &r);
        return r;
    }

    // The screen pixel's colour where image pixel (x, y) is drawn at the preview's zoom,
    // for the axis in the fields: the square's top-left pixel and its bottom-right one.
    void ExpectImagePixelShown(int x, int y) {
        const int z = preview->zoom();
        const int left = preview->originX() + (x - Field("axisXEdit").toInt()) * z;
        const int top = preview->originY() + (y - Field("axisYEdit").toInt()) * z;
        for (const QPoint at : {QPoint(left, top), QPoint(left + z - 1, top + z - 1)}) {
            if (at.x() == preview->originX() || at.y() == preview->originY()) continue;
            EXPECT_EQ(preview->canvas().pixel(at.x(), at.y()), PicturePixel(x, y))
                << "image pixel " << x << "," << y << " at zoom " << z << ", screen " << at.x()
                << "," << at.y();
        }
    }

    SffTab* sff = nullptr;
    SpritePreview* preview = nullptr;
};

void Wheel(QWidget* target, int angle, Qt::KeyboardModifiers modifiers) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

}  // namespace

TEST_F(WorkbenchTest, TheViewMenuKeysAndTheWheelStepTheZoomAboutTheOrigin) {
    EXPECT_EQ(preview->zoom(), 1);
    EXPECT_EQ(Child<QAction>(form.get(), "zoomInAction")->text(), "Zoom &In");
    EXPECT_EQ(Child<QAction>(form.get(), "zoomOutAction")->text(), "Zoom &Out");
    EXPECT_EQ(Child<QAction>(form.get(), "actualSizeAction")->text(), "&Actual Size");
    EXPECT_FALSE(Child<QAction>(form.get(), "zoomOutAction")->isEnabled());
    ExpectImagePixelShown(3, 2);

    // Every step in, by the key, then the end of the steps holds.
    std::vector<int> seen;
    for (int k = 0; k < kZoomStepCount; ++k) {
        Press(QKeySequence(Qt::CTRL | Qt::Key_Plus));
        seen.push_back(preview->zoom());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 6, 8, 12, 16, 16}));
    EXPECT_FALSE(Child<QAction>(form.get(), "zoomInAction")->isEnabled());
    ExpectImagePixelShown(0, 0);
    ExpectImagePixelShown(3, 2);
    Press(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    EXPECT_EQ(preview->zoom(), 12);
    Press(QKeySequence(Qt::CTRL | Qt::Key_0));
    EXPECT_EQ(preview->zoom(), 1);

    // Ctrl and the wheel over the preview: a notch a step; without Ctrl, no zoom.
    Wheel(preview, 120, Qt::ControlModifier);
    EXPECT_EQ(preview->zoom(), 2);
    Wheel(preview, 60, Qt::ControlModifier);
    EXPECT_EQ(preview->zoom(), 2) << "half a notch";
    Wheel(preview, 60, Qt::ControlModifier);
    EXPECT_EQ(preview->zoom(), 3);
    Wheel(preview, 120, Qt::NoModifier);
    EXPECT_EQ(preview->zoom(), 3);
    Wheel(preview, -240, Qt::ControlModifier);
    EXPECT_EQ(preview->zoom(), 1);

    // The pixels at 2 and 3, the crosshair one screen pixel wide.
    for (int zoom : {2, 3}) {
        form->preferences().setZoom(zoom);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) ExpectImagePixelShown(x, y);
        const int right = preview->originX() + 1;
        EXPECT_NE(preview->canvas().pixel(right, 0), preview->canvas().pixel(right - 1, 0));
    }
    // Another sprite at the same zoom: placed by its own axis, scaled too.
    ClickRow(Child<RecordListView>(sff, "spriteList"), 1);
    EXPECT_EQ(preview->canvas().pixel(preview->originX() - 2, preview->originY() - 3), 0xFF010203u);
    EXPECT_EQ(preview->canvas().pixel(preview->originX() - 3, preview->originY() - 16), 0xFFFFFFFFu)
        << "above the sprite: axis y 5 at zoom 3 puts its top 15 pixels up";
}

TEST_F(WorkbenchTest, ADragAtAnyZoomMovesTheAxisByWholeImagePixelsAsOneStep) {
    struct Case {
        int zoom, dx, dy;
        int axisX, axisY;  // after the drag, from 1, 2
    } const cases[] = {
        {1, 7, -5, -6, 7},  // the pointer's pixels, as without a zoom
        {2, 7, -5, -3, 5},  // 3.5 and 2.5 image pixels: rounded away from zero
        {3, 7, -5, -1, 4},  // 2.33 and 1.67
        {4, 1, 2, 1, 1},    // 0.25 and 0.5
        {16, 7, -9, 1, 3},  // 0.44 and 0.56
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "zoom " << c.zoom);
        form->preferences().setZoom(c.zoom);
        const int steps = document.history()->index();
        const QPoint from(preview->originX() + 1, preview->originY());  // over the sprite
        QTest::mousePress(preview, Qt::LeftButton, {}, from);
        ASSERT_TRUE(preview->dragging());
        // One screen pixel a move, as a slow hand drags: nothing is lost on the way.
        const int moves = std::max(std::abs(c.dx), std::abs(c.dy));
        for (int k = 1; k <= moves; ++k) {
            const QPoint to = from + QPoint(c.dx * k / moves, c.dy * k / moves);
            QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(to), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(preview, &move);
        }
        QTest::mouseRelease(preview, Qt::LeftButton, {}, from + QPoint(c.dx, c.dy));
        EXPECT_EQ(Field("axisXEdit").toInt(), c.axisX);
        EXPECT_EQ(Field("axisYEdit").toInt(), c.axisY);
        EXPECT_EQ(Stored(0).axisX, c.axisX);
        EXPECT_EQ(Stored(0).axisY, c.axisY);
        ExpectImagePixelShown(2, 1);
        const bool moved = c.axisX != 1 || c.axisY != 2;
        EXPECT_EQ(document.history()->index(), steps + (moved ? 1 : 0));
        if (moved) {
            document.undo();
            EXPECT_EQ(Stored(0).axisX, 1);
            EXPECT_EQ(Stored(0).axisY, 2);
            EXPECT_EQ(Field("axisXEdit"), "1");
        }
    }
}

TEST_F(WorkbenchTest, TheZoomIsKeptInASectionOfItsOwn) {
    form->preferences().setZoom(6);
    prompts.answers = {Prompts::Answer::No};  // "Save Project?"
    EXPECT_TRUE(RequestClose());
    const std::string file = ReadBytes(dir.File("Velmora.ini"));
    EXPECT_NE(file.find("[Workbench]\r\nZoom=6\r\n"), std::string::npos) << file;
    DestroyWindow();
    Start();
    EXPECT_EQ(form->preferences().zoom(), 6);
    EXPECT_EQ(form->preview()->zoom(), 6);
    // Back at 1, the key says so; a zoom that is no step is not taken.
    form->preferences().setZoom(5);
    EXPECT_EQ(form->preferences().zoom(), 6);
    form->preferences().setZoom(1);
    prompts.answers = {Prompts::Answer::No};
    EXPECT_TRUE(RequestClose());
    EXPECT_NE(ReadBytes(dir.File("Velmora.ini")).find("Zoom=1\r\n"), std::string::npos);
}

TEST_F(WorkbenchTest, WithTheZoomAndTheNudgeOffTheFileGainsNoLine) {
    prompts.answers = {Prompts::Answer::No};
    EXPECT_TRUE(RequestClose());
    EXPECT_EQ(ReadBytes(dir.File("Velmora.ini")).find("Workbench"), std::string::npos);
}

TEST_F(WorkbenchTest, AltAndTheArrowsNudgeTheAxisOnlyOnceTurnedOn) {
    QLineEdit* axisX = Child<QLineEdit>(sff, "axisXEdit");
    axisX->setFocus();
    // Off: Alt+Left in X Axis is the field's Left (one more, nothing stored).
    QTest::keyClick(axisX, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(Field("axisXEdit"), "2");
    EXPECT_EQ(Stored(0).axisX, 1);
    axisX->setText("1");

    QAction* nudge = Child<QAction>(form.get(), "nudgeAction");
    EXPECT_FALSE(nudge->isChecked());
    nudge->trigger();
    EXPECT_TRUE(form->preferences().nudgeByKeys());

    // From a field whose text would fail its exit check: no check runs, the focus stays.
    QLineEdit* group = Child<QLineEdit>(sff, "groupEdit");
    group->setFocus();
    group->setText("abc");
    const int steps = document.history()->count();
    Press(QKeySequence(Qt::ALT | Qt::Key_Right));
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(QApplication::focusWidget(), group);
    EXPECT_EQ(group->text(), "abc");
    EXPECT_EQ(Field("axisXEdit"), "0") << "the image one pixel right";
    EXPECT_EQ(Stored(0).axisX, 0);
    EXPECT_EQ(Stored(0).group, 0) << "only the axis is committed";
    group->setText("0");

    // Presses in a row: one step; Shift moves ten.
    Press(QKeySequence(Qt::ALT | Qt::Key_Right));
    Press(QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Down));
    Press(QKeySequence(Qt::ALT | Qt::Key_Up));
    EXPECT_EQ(Field("axisXEdit"), "-1");
    EXPECT_EQ(Field("axisYEdit"), "-7");
    EXPECT_EQ(Stored(0).axisY, -7);
    ExpectImagePixelShown(1, 1);
    EXPECT_EQ(document.history()->count(), steps + 1);
    EXPECT_EQ(document.history()->undoText(), "Move Axis");
    document.undo();
    EXPECT_EQ(Stored(0).axisX, 1);
    EXPECT_EQ(Stored(0).axisY, 2);
    EXPECT_EQ(Field("axisYEdit"), "2");

    // Another sprite shown between two presses: two steps. Presses that come back to where
    // they began leave none.
    Press(QKeySequence(Qt::ALT | Qt::Key_Left));
    ClickRow(Child<RecordListView>(sff, "spriteList"), 1);
    ClickRow(Child<RecordListView>(sff, "spriteList"), 0);
    Press(QKeySequence(Qt::ALT | Qt::Key_Left));
    EXPECT_EQ(Stored(0).axisX, 3);
    EXPECT_EQ(document.history()->count(), document.history()->index());
    const int twoSteps = document.history()->index();
    Press(QKeySequence(Qt::ALT | Qt::Key_Right));
    EXPECT_EQ(document.history()->index(), twoSteps - 1) << "the second step came to nothing";
    EXPECT_EQ(Stored(0).axisX, 2);

    // With the tab bar focused (Ctrl+Tab brought the tab to the front), Alt and an arrow
    // still nudge, and the SFF tab stays in front.
    auto* tabs = Child<QTabWidget>(form.get(), "tabWidget");
    tabs->tabBar()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), tabs->tabBar());
    Press(QKeySequence(Qt::ALT | Qt::Key_Right));
    EXPECT_EQ(tabs->currentWidget(), sff);
    EXPECT_EQ(Stored(0).axisX, 1);
    Press(QKeySequence(Qt::ALT | Qt::Key_Left));
    EXPECT_EQ(Stored(0).axisX, 2);

    // Turned off again, the keys are the fields' once more.
    nudge->trigger();
    axisX->setFocus();
    QTest::keyClick(axisX, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(Field("axisXEdit"), "1");
    EXPECT_EQ(Stored(0).axisX, 2);
}

TEST_F(WorkbenchTest, TheReferenceSpriteLiesUnderTheEditedOneByItsOwnAxis) {
    auto* list = Child<RecordListView>(sff, "spriteList");
    // Where the first sprite's pixel (3, 0) lies when drawn by its axis (1, 2) at zoom z:
    // right of the others (6 x 6 at axis 5, 5), so the reference shows there.
    auto at = [this](int z) {
        return preview->canvas().pixel(preview->originX() + 2 * z, preview->originY() - 2 * z);
    };
    const uint32_t white = 0xFFFFFFFFu;
    ClickRow(list, 1);
    EXPECT_EQ(at(1), white);
    EXPECT_TRUE(preview->referenceLabel().isEmpty());

    Child<QAction>(form.get(), "referencePreviousAction")->trigger();
    EXPECT_EQ(at(1), UnderlayColour(30, 0, 99, 50));
    EXPECT_EQ(preview->referenceLabel(), "Reference: 0,0 (50 %)");
    Child<QAction>(form.get(), "referenceOpacity75Action")->trigger();
    EXPECT_EQ(at(1), UnderlayColour(30, 0, 99, 75));
    EXPECT_EQ(preview->referenceLabel(), "Reference: 0,0 (75 %)");
    // The edited sprite covers it where they meet: its own colour left of the origin.
    EXPECT_EQ(preview->canvas().pixel(preview->originX() - 2, preview->originY() - 1), 0xFF010203u);
    // At a zoom, by its axis at that zoom.
    form->preferences().setZoom(3);
    EXPECT_EQ(at(3), UnderlayColour(30, 0, 99, 75));
    form->preferences().setZoom(1);

    // Following the selection: the sprite before the third is the second (no pixel there).
    ClickRow(list, 2);
    EXPECT_EQ(at(1), white);
    EXPECT_EQ(preview->referenceLabel(), "Reference: 0,1 (75 %)");
    ClickRow(list, 0);
    EXPECT_TRUE(preview->referenceLabel().isEmpty()) << "nothing before the first sprite";

    // Pinned: the first sprite stays while the selection moves, and follows its record.
    Child<QAction>(form.get(), "referencePinAction")->trigger();
    EXPECT_EQ(sff->pinnedReference(), 0);
    ClickRow(list, 2);
    EXPECT_EQ(at(1), UnderlayColour(30, 0, 99, 75));
    EXPECT_EQ(preview->referenceLabel(), "Reference: 0,0 (75 %)");
    ClickRow(list, 0);
    QTest::mouseClick(Child<QToolButton>(sff, "moveDownButton"), Qt::LeftButton);
    EXPECT_EQ(sff->pinnedReference(), 1);
    ClickRow(list, 2);
    EXPECT_EQ(at(1), UnderlayColour(30, 0, 99, 75));
    EXPECT_TRUE(Child<QAction>(form.get(), "referencePinAction")->isChecked());

    // The pinned sprite deleted and the delete undone: the pin follows it back.
    ClickRow(list, 1);
    QTest::mouseClick(Child<QToolButton>(sff, "deleteButton"), Qt::LeftButton);
    EXPECT_EQ(sff->pinnedReference(), -1);
    document.undo();
    EXPECT_EQ(sff->pinnedReference(), 1);
    ClickRow(list, 2);
    EXPECT_EQ(at(1), UnderlayColour(30, 0, 99, 75));
    EXPECT_EQ(preview->referenceLabel(), "Reference: 0,0 (75 %)");

    // Off: nothing under the sprite, no line.
    Press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    EXPECT_EQ(form->preferences().reference(), Preferences::Reference::Off);
    EXPECT_EQ(at(1), white);
    EXPECT_TRUE(preview->referenceLabel().isEmpty());
}

// Indexed sprites whose colour 0 is their background and that have no transparency chunk:
// with a reference on, colour 0 is see-through in the edited sprite and in the reference, as
// a build treats it; off, the picture is drawn opaque as before.
TEST_F(WorkbenchTest, AnIndexedSpritesColourZeroLetsTheReferenceShow) {
    PngContent png;
    png.width = png.height = 6;
    png.colorType = 3;  // indexed, no tRNS
    for (int i = 0; i < 256; ++i) png.palette.insert(png.palette.end(), {uint8_t(200), 5, 5});
    png.palette[3 * 7 + 0] = 40;  // colour 7: (40, 5, 5)
    png.samples.assign(36, 0);
    png.samples[4] = 7;  // (4, 0): off the axis crosshair
    WritePng(dir.File("indexed.png"), png);
    png.samples.assign(36, 0);
    png.samples[0] = 7;  // top-left corner: (0, 0)
    WritePng(dir.File("indexed2.png"), png);
    auto* list = Child<RecordListView>(sff, "spriteList");
    ClickRow(list, 1);
    Child<QLineEdit>(sff, "fileEdit")->setText(QString::fromStdString(dir.File("indexed.png")));
    ClickRow(list, 2);
    Child<QLineEdit>(sff, "fileEdit")->setText(QString::fromStdString(dir.File("indexed2.png")));
    ClickRow(list, 1);
    ClickRow(list, 2);
    // Both at axis 5,5: image pixel (x, y) at origin + (x - 5, y - 5); column 5 and row 5
    // are the crosshair's.
    auto at = [this](int x, int y) {
        return preview->canvas().pixel(preview->originX() + x - 5, preview->originY() + y - 5);
    };
    const uint32_t background = 0xFFC80505u, seven = 0xFF280505u, white = 0xFFFFFFFFu;
    EXPECT_EQ(at(0, 0), seven);
    EXPECT_EQ(at(4, 0), background) << "off: colour 0 drawn as it is";

    Child<QAction>(form.get(), "referencePreviousAction")->trigger();
    EXPECT_EQ(at(0, 0), seven);
    EXPECT_EQ(at(4, 0), UnderlayColour(40, 5, 5, 50)) << "the reference through colour 0";
    EXPECT_EQ(at(2, 2), white) << "colour 0 of both: the background";
    ClickRow(list, 1);
    ClickRow(list, 2);
    EXPECT_EQ(at(4, 0), UnderlayColour(40, 5, 5, 50)) << "walking down the list too";

    Press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    EXPECT_EQ(at(4, 0), background);
    EXPECT_EQ(at(2, 2), background);
}

TEST_F(WorkbenchTest, ShowAsBuiltShowsWhatTheMakerWouldStoreAndFollowsTheEdits) {
    // An indexed sprite with a border of colour 0, and an ACT palette 1,1 for it.
    PngContent png;
    png.width = 6;
    png.height = 5;
    png.colorType = 3;  // indexed
    for (int i = 0; i < 256; ++i) png.palette.insert(png.palette.end(), {uint8_t(i), 7, 7});
    png.samples.assign(30, 0);
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 5; ++x) png.samples[std::size_t(y * 6 + x)] = uint16_t(y * 10 + x);
    WritePng(dir.File("indexed.png"), png);
    std::string act;
    for (int i = 0; i < 256; ++i) act += {char(i), char(2), char(255 - i)};
    WriteBytes(dir.File("hero.act"), act);
    PaletteRecord p;
    std::memset(&p, 0, sizeof p);
    p.group = p.number = 1;
    p.lastColor = 255;
    ASSERT_TRUE(document.addPalette(p, dir.File("hero.act")));
    ClickRow(Child<RecordListView>(sff, "spriteList"), 1);
    QLineEdit* file = Child<QLineEdit>(sff, "fileEdit");
    file->setText(QString::fromStdString(dir.File("indexed.png")));
    Child<QLineEdit>(sff, "paletteGroupEdit")->setText("1");
    Child<QLineEdit>(sff, "paletteNumberEdit")->setText("1");
    Child<QComboBox>(sff, "colorModeCombo")->setCurrentIndex(2);  // 8 bit
    ASSERT_EQ(preview->built(), nullptr) << "off until turned on";

    Child<QAction>(form.get(), "showAsBuiltAction")->trigger();
    ASSERT_NE(preview->built(), nullptr) << preview->builtNote().toStdString();
    EXPECT_EQ(preview->builtNote(), "");
    // What the build rules give for the same fields, project and options.
    SpriteRecord fields;
    std::memset(&fields, 0, sizeof fields);
    fields.axisX = fields.axisY = 5;
    fields.palGroup = fields.palNumber = 1;
    fields.removeFirst = fields.removeLast = 255;
    const ProjectHeader options = form->projectTab()->shownOptions();
    const BuiltSprite want =
        BuildProjectSprite(store, fields, dir.File("indexed.png"), "", &options, true);
    ASSERT_EQ(want.problem, "");
    EXPECT_EQ(preview->built()->width(), want.width);
    EXPECT_EQ(preview->built()->height(), want.height);
    EXPECT_EQ(want.width, 4) << "autocrop takes the border off";
    // Each pixel where the built sprite puts it: its stored axis on the origin.
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x) {
            const int sx = preview->originX() + x - want.axisX;
            const int sy = preview->originY() + y - want.axisY;
            if (sx == preview->originX() || sy == preview->originY()) continue;
            const std::size_t k = want.indices[std::size_t(y * want.width + x)];
            const uint32_t colour = k == 0 ? 0xFFFFFFFFu
                                           : 0xFF000000u | uint32_t(want.colours[k * 4]) << 16 |
                                                 uint32_t(want.colours[k * 4 + 1]) << 8 |
                                                 want.colours[k * 4 + 2];
            EXPECT_EQ(preview->canvas().pixel(sx, sy), colour) << x << "," << y;
        }
    EXPECT_EQ(preview->keptFrame(),
              QRect(preview->originX() - want.axisX - 1, preview->originY() - want.axisY - 1,
                    want.width + 2, want.height + 2));

    // A sprite counted large builds on the builder's thread: the same picture, a moment later.
    preview->setInlineDecodePixels(0);
    Child<QComboBox>(sff, "colorModeCombo")->setCurrentIndex(1);
    EXPECT_TRUE(sff->buildPending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sff->buildPending(); }));
    EXPECT_TRUE(preview->builtNote().contains("become colour 0"))
        << preview->builtNote().toStdString();
    Child<QComboBox>(sff, "colorModeCombo")->setCurrentIndex(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sff->buildPending(); }));
    ASSERT_NE(preview->built(), nullptr);
    EXPECT_EQ(preview->built()->width(), want.width);
    EXPECT_EQ(preview->builtNote(), "");
    EXPECT_EQ(preview->keptFrame(),
              QRect(preview->originX() - want.axisX - 1, preview->originY() - want.axisY - 1,
                    want.width + 2, want.height + 2));
    preview->setInlineDecodePixels(int64_t{1} << 20);

    // A colour mode that removes the picture's colours: the builder's warning in the corner.
    Child<QComboBox>(sff, "colorModeCombo")->setCurrentIndex(1);
    EXPECT_TRUE(preview->builtNote().contains("become colour 0"))
        << preview->builtNote().toStdString();
    Child<QComboBox>(sff, "colorModeCombo")->setCurrentIndex(2);
    EXPECT_EQ(preview->builtNote(), "");

    // It follows the Project tab at once: without autocrop, the whole picture, no frame.
    form->projectTab()->findChild<QCheckBox*>("autocropCheck")->click();
    ASSERT_NE(preview->built(), nullptr);
    EXPECT_EQ(preview->built()->width(), 6);
    EXPECT_TRUE(preview->keptFrame().isNull());
    // And the fields: a palette the project does not have says so, showing the file.
    Child<QLineEdit>(sff, "paletteNumberEdit")->setText("7");
    EXPECT_EQ(preview->built(), nullptr);
    EXPECT_TRUE(preview->builtNote().contains("1,7")) << preview->builtNote().toStdString();
    // And the palette list: one added for the pair is used at once.
    p.number = 7;
    ASSERT_TRUE(document.addPalette(p, dir.File("hero.act")));
    EXPECT_NE(preview->built(), nullptr);
    // A picture that is not indexed cannot be built; an empty File field builds nothing and
    // says nothing.
    file->setText(QString::fromStdString(dir.File("four.png")));
    EXPECT_EQ(preview->built(), nullptr);
    EXPECT_FALSE(preview->builtNote().isEmpty());
    file->clear();
    EXPECT_EQ(preview->builtNote(), "");

    Child<QAction>(form.get(), "showAsBuiltAction")->trigger();
    EXPECT_EQ(preview->built(), nullptr);
    EXPECT_EQ(preview->builtNote(), "");
}
