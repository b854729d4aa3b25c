// A whole session as a new user would have it: an empty settings file, New, sprites from
// the PNG list with axes set by dragging, a palette and its colours, save, close, start
// again, Open, export. The definition file carries what the window showed, and the project
// file reads back to the same store.

#include <png.h>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <filesystem>

#include "imaging/png_writer.h"
#include "model/velmora_data.h"
#include "sff/format/sff_reader.h"
#include "sff/format/sprite_codecs.h"
#include "ui/options/options_tab.h"
#include "ui/options/project_tab.h"
#include "ui/palettes/palette_tab.h"
#include "ui/sprites/name_list_model.h"
#include "ui/sprites/sff_tab.h"
#include "ui/sprites/sprite_preview.h"
#include "ui/ui_test_support.h"
#include "ui/widgets/radio_group.h"
#include "ui/window/main_window.h"
#include "ui/window/output_dialog.h"

TEST_F(MainWindowTest, AWholeSessionFromAnEmptySettingsFile) {
    WriteBytes(dir.File("Velmora.ini"), "");
    const std::string chars = dir.File("chars/");
    std::filesystem::create_directories(chars);
    for (const char* name : {"idle.png", "walk.png"}) {
        WriteSolidRgbPng(chars + name, 30, 50, 120, 120, 120);
    }
    std::string act(768, '\0');
    for (int i = 0; i < 256; ++i) act[(255 - i) * 3] = char(i);  // colour i: red i
    WriteBytes(chars + "hero.act", act);

    Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    prompts.answers = {Prompts::Answer::No};
    Child<QAction>(form.get(), "newAction")->trigger();

    // Sprites from the PNG list, axes by dragging.
    SffTab* sff = ListCharacterFolderAddingOnDoubleClick(chars + "idle.png");
    SpritePreview* preview = form->preview();
    auto doubleClick = [&](int row) { DoubleClickRow(Child<QListView>(sff, "pngList"), row); };
    auto drag = [&](int dx, int dy) { DragSpriteBy(sff, preview, dx, dy); };
    ASSERT_EQ(sff->pngModel()->names(), (std::vector<std::string>{"idle.png", "walk.png"}));
    doubleClick(0);
    drag(-15, -40);
    doubleClick(1);
    drag(3, 2);

    // A palette from an ACT file, and its colours.
    PaletteTab* pal = form->paletteTab();
    Child<QTabWidget>(form.get(), "tabWidget")->setCurrentWidget(pal);
    prompts.files = {QString::fromStdString(chars + "hero.act")};
    QTest::mouseClick(Child<QToolButton>(pal, "fileButton"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(pal, "addPaletteButton"), Qt::LeftButton);
    QTest::mouseClick(Child<QToolButton>(pal, "showColoursButton"), Qt::LeftButton);
    EXPECT_EQ(pal->colourGrid().pixel(5 * 10 + 5, 5) & 0xFFFFFF, 5u << 16) << "colour 5: red 5";

    // Save, close (the close asks; Yes saves to the same file), start again.
    prompts.files = {QString::fromStdString(dir.File("hero.velmp"))};
    Child<QAction>(form.get(), "saveProjectAction")->trigger();
    prompts.answers = {Prompts::Answer::Yes};
    ASSERT_TRUE(RequestClose());
    const std::string saved = ReadBytes(dir.File("hero.velmp"));
    outputDialog.reset();
    form.reset();
    document.emptyProject();
    Start();
    ASSERT_EQ(store.GetSpriteCount(), 0);

    prompts.files = {QString::fromStdString(dir.File("hero.velmp"))};
    Child<QAction>(form.get(), "openProjectAction")->trigger();
    ASSERT_EQ(store.GetSpriteCount(), 2);
    EXPECT_EQ(Child<QLineEdit>(form->sffTab(), "axisXEdit")->text(), "15");
    EXPECT_EQ(Child<QLineEdit>(form->sffTab(), "axisYEdit")->text(), "40");

    // Export with the stand-in tool; the dialog is closed once the tool has ended.
    Child<QLineEdit>(form->optionsTab(), "toolPathEdit")->setText(StandinToolPath());
    prompts.files = {QString::fromStdString(dir.File("hero.def"))};
    ASSERT_TRUE(ExportFromTheMenu().dialogSeen);
    const std::string def = ReadBytes(dir.File("hero.def"));
    EXPECT_NE(def.find("input.dir = " + chars + "\r\n"), std::string::npos) << def;
    EXPECT_NE(def.find("\r\n1,1,hero.act,0,255\r\n"), std::string::npos) << def;
    EXPECT_NE(def.find("\r\n0,0,idle.png,15,40\r\n"), std::string::npos) << def;
    EXPECT_NE(def.find("\r\n0,1,walk.png,12,38\r\n"), std::string::npos) << def;

    // The project file reads back to the same store: header, records and names (the
    // spare room a store keeps aside).
    Velmora_Data reread;
    ASSERT_EQ(reread.ReadProject(dir.File("hero.velmp").c_str()), 1);
    ProjectHeader a, b;
    reread.CopyHeader(&a);
    store.CopyHeader(&b);
    for (ProjectHeader* h : {&a, &b}) {
        h->spriteCapacity = h->paletteCapacity = 0;
        h->spriteBytes = h->paletteBytes = h->poolCapacity = 0;
    }
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    ASSERT_EQ(reread.GetSpriteCount(), store.GetSpriteCount());
    ASSERT_EQ(reread.GetPaletteCount(), store.GetPaletteCount());
    for (int i = 0; i < store.GetSpriteCount(); ++i) {
        SpriteRecord x, y;
        reread.GetSprite(i, &x);
        store.GetSprite(i, &y);
        EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << i;
    }
    for (int i = 0; i < store.GetPaletteCount(); ++i) {
        PaletteRecord x, y;
        reread.GetPalette(i, &x);
        store.GetPalette(i, &y);
        EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << i;
    }
    EXPECT_TRUE(ReadBytes(dir.File("hero.velmp")) == saved)
        << "Open and export wrote nothing into the project file";
}

// The export run through velmora-sffmake, the real program, from the output dialog: the sprite
// file lands beside the definition and holds what the window showed.
TEST_F(MainWindowTest, TheExportBuildsTheSpriteFileWithTheEditorsOwnMaker) {
    const std::string chars = dir.File("chars/");
    std::filesystem::create_directories(chars);
    PngContent png;
    png.width = 4;
    png.height = 3;
    png.colorType = PNG_COLOR_TYPE_PALETTE;
    png.samples = {0, 0, 0, 0, 0, 225, 230, 0, 0, 255, 224, 0};  // colour 0 around the content
    for (int i = 0; i < 256; ++i) png.palette.insert(png.palette.end(), {uint8_t(i), 0, 0});
    WritePng(chars + "idle.png", png);
    std::string act(768, '\0');
    for (int i = 0; i < 256; ++i) act[(255 - i) * 3 + 1] = char(i);  // colour i: green i
    WriteBytes(chars + "hero.act", act);

    Start();
    SffTab* sff = ListCharacterFolderAddingOnDoubleClick(chars + "idle.png");
    DoubleClickRow(Child<QListView>(sff, "pngList"), 0);
    PaletteTab* pal = form->paletteTab();
    Child<QTabWidget>(form.get(), "tabWidget")->setCurrentWidget(pal);
    Child<QLineEdit>(pal, "endColorEdit")->setText("255");
    Child<QLineEdit>(pal, "startColorEdit")->setText("224");
    prompts.files = {QString::fromStdString(chars + "hero.act")};
    QTest::mouseClick(Child<QToolButton>(pal, "fileButton"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(pal, "addPaletteButton"), Qt::LeftButton);
    ASSERT_EQ(store.GetSpriteCount(), 1);
    ASSERT_EQ(store.GetPaletteCount(), 1);

    Child<QLineEdit>(form->optionsTab(), "toolPathEdit")->setText(VELMORA_SFFMAKE_PATH);
    prompts.files = {QString::fromStdString(dir.File("hero.def"))};
    const ExportRun run = ExportFromTheMenu();
    ASSERT_TRUE(run.dialogSeen);
    // The unsaved project's definition names Velmora_file.sff, in the definition's folder.
    const std::string built = dir.File("Velmora_file.sff");
    EXPECT_TRUE(run.shown.endsWith(
        QString::fromStdString("Velmora_file.sff: 1 sprites (0 linked), 1 palettes (0 linked), " +
                               std::to_string(ReadBytes(built).size()) + " bytes\n")))
        << run.shown.toStdString();

    SffFile file;
    std::string reason;
    ASSERT_TRUE(ReadSffFile(built, &file, &reason)) << reason;
    ASSERT_EQ(file.palettes.size(), 1u);
    EXPECT_EQ(file.palettes[0].colourCount, 32);
    // ACT files are read reversed: palette colour 0 is the file's colour 255 - 224 = 31.
    EXPECT_EQ(SffPaletteColours(file, 0)[1], 224);
    ASSERT_EQ(file.sprites.size(), 1u);
    const SffSpriteNode& s = file.sprites[0];
    EXPECT_EQ(s.format, kSffLz5);  // the Project tab's start: lz5, autocrop on
    EXPECT_EQ(s.depth, 5);
    EXPECT_EQ(s.width, 2);
    EXPECT_EQ(s.height, 2);
    EXPECT_EQ(s.axisX, -1);  // the axis 0,0 moved by the 1 x 1 cut at the left and top
    EXPECT_EQ(s.axisY, -1);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(SffSpritePixels(file, 0, &pixels, &reason)) << reason;
    // "5bit (use 224-255)": colours 224..255 become 0..31.
    EXPECT_EQ(pixels, (std::vector<uint8_t>{1, 6, 31, 0}));
}
