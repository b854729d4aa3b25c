// The SFF tab driven as a user drives it: fields typed, buttons clicked, keys pressed,
// lines clicked, the preview dragged. After every step the tab's invariants are checked
// against the store.

#include <png.h>
#include <sys/stat.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "imaging/png_writer.h"
#include "model/velmora_data.h"
#include "platform/path_split.h"
#include "ui/options/options_tab.h"
#include "ui/options/project_tab.h"
#include "ui/palettes/palette_tab.h"
#include "ui/settings/preferences.h"
#include "ui/sprites/name_list_model.h"
#include "ui/sprites/preview_loader.h"
#include "ui/sprites/sff_tab.h"
#include "ui/sprites/sprite_list_model.h"
#include "ui/sprites/sprite_preview.h"
#include "ui/ui_test_support.h"
#include "ui/widgets/radio_group.h"
#include "ui/widgets/record_list_view.h"
#include "ui/window/main_window.h"

namespace {

// A w x h RGB PNG of one colour.
void WriteSpritePng(const std::string& path, int w, int h, uint8_t r = 200, uint8_t g = 100,
                    uint8_t b = 50) {
    WriteSolidRgbPng(path, w, h, r, g, b);
}

class SffTabTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        tab = form->sffTab();
        ShowTabActive(tab);
    }

    // The tab's invariants against the store.
    void CheckInvariants(const std::string& where) {
        SCOPED_TRACE(where);
        const int count = store.GetSpriteCount();
        ASSERT_EQ(tab->spriteModel()->rowCount(), count);
        for (int i = 0; i < count; ++i) {
            SpriteRecord r;
            ASSERT_EQ(store.GetSprite(i, &r), 1);
            char name[256] = {};
            store.GetName(i, 0, name, sizeof name);
            EXPECT_EQ(tab->spriteModel()->line(i),
                      QStringLiteral("[%1,%2] %3")
                          .arg(r.group)
                          .arg(r.image)
                          .arg(QString::fromStdString(FileNamePart(name))))
                << "line " << i;
        }
        if (count > 0) {
            EXPECT_EQ(Child<RecordListView>(tab, "spriteList")->selectedRow(),
                      tab->editedSpriteIndex());
            EXPECT_EQ(Child<QScrollBar>(tab, "spriteScrollBar")->value(), tab->editedSpriteIndex());
            EXPECT_GE(tab->editedSpriteIndex(), 0);
            EXPECT_TRUE(Child<QScrollBar>(tab, "spriteScrollBar")->isEnabled());
            EXPECT_EQ(Child<QScrollBar>(tab, "spriteScrollBar")->minimum(), 0);
            EXPECT_EQ(Child<QScrollBar>(tab, "spriteScrollBar")->maximum(), count - 1);
        } else {
            EXPECT_EQ(tab->editedSpriteIndex(), -1);
            EXPECT_FALSE(Child<QScrollBar>(tab, "spriteScrollBar")->isEnabled());
            EXPECT_EQ(Child<QScrollBar>(tab, "spriteScrollBar")->minimum(), 0);
            EXPECT_EQ(Child<QScrollBar>(tab, "spriteScrollBar")->maximum(), 0);
        }
    }

    void Type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    // Fills File and Group/Image (typed) and clicks "&Add Sprite".
    void AddSprite(const std::string& file, int group, int image) {
        Child<QLineEdit>(tab, "fileEdit")->setText(QString::fromStdString(file));
        Child<QLineEdit>(tab, "groupEdit")->setText(QString::number(group));
        Child<QLineEdit>(tab, "imageEdit")->setText(QString::number(image));
        QTest::mouseClick(Child<QPushButton>(tab, "addSpriteButton"), Qt::LeftButton);
    }

    // Sprites named a.png, b.png, ... (existing files), groups 0, 1, 2, ..., built as a
    // user does: "&Add Sprite" appends a copy of the fields (after committing them into
    // the selected sprite), then the fields are edited for the new sprite.
    void AddSprites(int n) {
        for (int i = 0; i < n; ++i) {
            const std::string file = dir.File(std::string(1, char('a' + i)) + ".png");
            if (!FileExists(file)) WriteSpritePng(file, 4, 4);
            QTest::mouseClick(Child<QPushButton>(tab, "addSpriteButton"), Qt::LeftButton);
            Child<QLineEdit>(tab, "fileEdit")->setText(QString::fromStdString(file));
            Child<QLineEdit>(tab, "groupEdit")->setText(QString::number(i));
            Child<QLineEdit>(tab, "imageEdit")->setText("0");
        }
        tab->commitEditedSprite();
        prompts.shown.clear();
    }

    void ClickLine(int row) { ClickRow(Child<RecordListView>(tab, "spriteList"), row); }

    // A project of n sprites, images 0 to n - 1, opened as a file is.
    void OpenSprites(int n) {
        auto project = std::make_unique<Velmora_Data>();
        SpriteRecord r;
        std::memset(&r, 0, sizeof r);
        r.removeLast = 223;
        for (int i = 0; i < n; ++i) {
            r.image = static_cast<int16_t>(i);
            ASSERT_EQ(project->AddSprite(&r, "/c/x.png"), 1);
        }
        document.adoptProject(std::move(project), "");
    }

    int16_t StoredGroup(int i) {
        SpriteRecord r;
        store.GetSprite(i, &r);
        return r.group;
    }

    std::string StoredName(int i) {
        char name[256] = {};
        store.GetName(i, 0, name, sizeof name);
        return name;
    }

    SffTab* tab = nullptr;
};

}  // namespace

TEST_F(SffTabTest, StartState) {
    CheckInvariants("start");
    EXPECT_EQ(Child<QLineEdit>(tab, "fileEdit")->text(), "");
    for (QLineEdit* f : {Child<QLineEdit>(tab, "groupEdit"), Child<QLineEdit>(tab, "imageEdit"),
                         Child<QLineEdit>(tab, "axisXEdit"), Child<QLineEdit>(tab, "axisYEdit")})
        EXPECT_EQ(f->text(), "0");
    EXPECT_EQ(Child<QLineEdit>(tab, "paletteGroupEdit")->text(), "1");
    EXPECT_EQ(Child<QLineEdit>(tab, "paletteNumberEdit")->text(), "1");
    EXPECT_EQ(Child<QComboBox>(tab, "colorModeCombo")->currentText(), "5bit (use 224-255)");
    EXPECT_FALSE(Child<QToolButton>(tab, "moveFirstButton")->isEnabled());
    EXPECT_FALSE(Child<QToolButton>(tab, "moveLastButton")->isEnabled());
    EXPECT_TRUE(Child<QToolButton>(tab, "characterListButton")->isChecked());
    EXPECT_FALSE(Child<QToolButton>(tab, "commonListButton")->isEnabled());
    EXPECT_TRUE(Child<QToolButton>(tab, "centreOriginButton")->isChecked());
}

// The field panels' borders: blue on the SFF tab, green on the Palette tab; "Use own's" is
// black until it is checked, red while it is.
TEST_F(SffTabTest, PanelBordersAndTheUseOwnCaption) {
    struct Panel {
        QWidget* tab;
        const char* name;
        QRgb border, fill;
    };
    const Panel panels[] = {
        {tab, "spriteFieldPanel", qRgb(0, 0, 255), qRgb(204, 204, 255)},
        {form->paletteTab(), "paletteFieldPanel", qRgb(0, 128, 0), qRgb(211, 243, 214)},
    };
    for (const Panel& p : panels) {
        auto* panel = Child<QFrame>(p.tab, p.name);
        const QImage image = panel->grab().toImage();
        for (const QPoint at : {QPoint(0, image.height() / 2), QPoint(image.width() - 1, 3),
                                QPoint(image.width() / 2, image.height() - 1)})
            EXPECT_EQ(image.pixel(at), p.border) << p.name << " at " << at.x() << "," << at.y();
        EXPECT_EQ(image.pixel(2, 2), p.fill) << p.name;
    }
    auto* own = Child<QCheckBox>(tab, "ownPaletteCheck");
    EXPECT_EQ(own->palette().color(QPalette::WindowText), QColor(Qt::black));
    own->setChecked(true);
    EXPECT_EQ(own->palette().color(QPalette::WindowText), QColor(Qt::red));
    own->setChecked(false);
    EXPECT_EQ(own->palette().color(QPalette::WindowText), QColor(Qt::black));
}

// The record scroll bars of both tabs take every key the way it points: Left and Up back,
// Right and Down forwards, the page keys a record each.
TEST_F(SffTabTest, KeysOnTheRecordScrollBarsGoTheWayTheyPoint) {
    PaletteTab* palettes = form->paletteTab();
    for (int i = 0; i < 3; ++i) {
        tab->addSpriteFromFields();
        palettes->addPaletteFromFields();
    }
    struct Bar {
        QWidget* tab;
        const char* name;
        std::function<int()> edited;
    };
    const Bar bars[] = {
        {tab, "spriteScrollBar", [this] { return tab->editedSpriteIndex(); }},
        {palettes, "paletteScrollBar", [palettes] { return palettes->editedPaletteIndex(); }},
    };
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_Left, -1},   {Qt::Key_Right, 1},
                                            {Qt::Key_Up, -1},     {Qt::Key_Down, 1},
                                            {Qt::Key_PageUp, -1}, {Qt::Key_PageDown, 1}};
    for (const Bar& b : bars) {
        ShowTabActive(b.tab);
        auto* bar = Child<QScrollBar>(b.tab, b.name);
        bar->setFocus();
        for (const auto& [key, step] : keys) {
            SCOPED_TRACE(std::string(b.name) + " " + QKeySequence(key).toString().toStdString());
            bar->setValue(1);
            ASSERT_EQ(b.edited(), 1);
            QTest::keyClick(bar, key);
            EXPECT_EQ(b.edited(), 1 + step);
            EXPECT_EQ(bar->value(), 1 + step);
        }
    }
}

TEST_F(SffTabTest, AddSpriteFirstAndSecond) {
    const std::string walk = dir.File("walk.png");
    WriteSpritePng(walk, 8, 8);
    AddSprite(walk, 0, 0);
    CheckInvariants("first add");
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(tab->spriteModel()->line(0), "[0,0] walk.png");
    EXPECT_EQ(Child<QLineEdit>(tab, "imageEdit")->text(), "0") << "one line: the Image field stays";
    EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(tab, "fileEdit"));

    QTest::mouseClick(Child<QPushButton>(tab, "addSpriteButton"), Qt::LeftButton);
    CheckInvariants("second add");
    EXPECT_EQ(store.GetSpriteCount(), 2);
    EXPECT_EQ(Child<RecordListView>(tab, "spriteList")->selectedRow(), 1);
    EXPECT_EQ(Child<QLineEdit>(tab, "imageEdit")->text(), "1");
    SpriteRecord a, b;
    store.GetSprite(0, &a);
    store.GetSprite(1, &b);
    // Equal records but for where their names lie in the pool.
    a.nameOffset = b.nameOffset = 0;
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_EQ(StoredName(0), StoredName(1));
    // Clicking the first line commits image 1 into the second sprite and shows the first.
    ClickLine(0);
    CheckInvariants("first line clicked");
    store.GetSprite(1, &b);
    EXPECT_EQ(b.image, 1);
    EXPECT_EQ(Child<QLineEdit>(tab, "imageEdit")->text(), "0");
    EXPECT_EQ(tab->spriteModel()->line(1), "[0,1] walk.png");
}

TEST_F(SffTabTest, AddWithoutAFileWarnsAndAddsAllTheSame) {
    Child<QLineEdit>(tab, "fileEdit")->clear();
    QTest::mouseClick(Child<QPushButton>(tab, "addSpriteButton"), Qt::LeftButton);
    EXPECT_EQ(prompts.Kinds(), QStringList{"information:PNG File is not exist."});
    CheckInvariants("empty file");
    EXPECT_EQ(tab->spriteModel()->line(0), "[0,0] ");
    // A FIFO is no PNG file either, and naming one never blocks.
    const std::string fifo = dir.File("fifo.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    prompts.shown.clear();
    AddSprite(fifo, 0, 0);
    EXPECT_EQ(prompts.Kinds(), QStringList{"information:PNG File is not exist."});
    CheckInvariants("fifo");
}

TEST_F(SffTabTest, OwnPaletteOnAddAndOnCommit) {
    AddSprites(1);
    QTest::mouseClick(Child<QCheckBox>(tab, "ownPaletteCheck"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(tab, "addSpriteButton"), Qt::LeftButton);
    SpriteRecord r;
    store.GetSprite(1, &r);
    EXPECT_EQ(r.palGroup, -1);
    EXPECT_EQ(r.palNumber, 0) << "a new sprite keeps palNumber 0";
    ClickLine(0);
    store.GetSprite(1, &r);
    EXPECT_EQ(r.palNumber, -1) << "a commit writes -1";
    CheckInvariants("own palette");
}

TEST_F(SffTabTest, ListButtonsAtEveryPlace) {
    struct Case {
        const char* what;
        int sprites;
        int selected;
        SffTab::ListButton button;
        std::vector<int> groups;  // the stored order afterwards
        int selectedAfter;        // -1: none left
        QStringList shown;
    };
    using B = SffTab::ListButton;
    const Case cases[] = {
        {"up from the middle", 5, 2, B::MoveUp, {0, 2, 1, 3, 4}, 1, {}},
        {"up from the first", 3, 0, B::MoveUp, {0, 1, 2}, 0, {"information:ItemIndex : 0"}},
        {"down from the middle", 3, 1, B::MoveDown, {0, 2, 1}, 2, {}},
        {"down from the last", 3, 2, B::MoveDown, {0, 1, 2}, 2, {"information:ItemIndex : 2"}},
        {"delete the first", 3, 0, B::Delete, {1, 2}, 0, {}},
        {"delete the middle", 3, 1, B::Delete, {0, 2}, 1, {}},
        {"delete the last", 3, 2, B::Delete, {0, 1}, 1, {}},
        {"delete the only", 1, 0, B::Delete, {}, -1, {}},
        {"duplicate the first", 3, 0, B::Duplicate, {0, 0, 1, 2}, 1, {}},
        {"duplicate the last", 3, 2, B::Duplicate, {0, 1, 2, 2}, 3, {}},
        {"duplicate the only", 1, 0, B::Duplicate, {0, 0}, 1, {}},
        {"first (never enabled)", 2, 1, B::MoveFirst, {0, 1}, 1, {"information:ItemIndex : 1"}},
        {"last (never enabled)", 2, 1, B::MoveLast, {0, 1}, 1, {"information:ItemIndex : 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document.emptyProject();
        AddSprites(c.sprites);
        // The fields stay as typed for the sprite shown: a list button commits them first.
        if (c.selected != c.sprites - 1) ClickLine(c.selected);
        CheckInvariants("before");
        prompts.shown.clear();
        tab->runListButton(c.button);
        CheckInvariants("after");
        std::vector<int> groups;
        for (int i = 0; i < store.GetSpriteCount(); ++i) groups.push_back(StoredGroup(i));
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(tab->editedSpriteIndex(), c.selectedAfter);
        EXPECT_EQ(prompts.Kinds(), c.shown);
        if (c.selectedAfter >= 0) {
            EXPECT_EQ(Child<QLineEdit>(tab, "groupEdit")->text(),
                      QString::number(c.groups[c.selectedAfter]));
        }
        tab->setStartChoices();
        // Start the next case from an empty tab.
        while (store.GetSpriteCount() > 0) tab->runListButton(B::Delete);
    }
}

TEST_F(SffTabTest, ListButtonsAreClickedThroughTheWindow) {
    AddSprites(3);
    ClickLine(2);
    QTest::mouseClick(Child<QToolButton>(tab, "moveUpButton"), Qt::LeftButton);
    EXPECT_EQ(StoredGroup(1), 2);
    QTest::mouseClick(Child<QToolButton>(tab, "duplicateButton"), Qt::LeftButton);
    EXPECT_EQ(store.GetSpriteCount(), 4);
    QTest::mouseClick(Child<QToolButton>(tab, "deleteButton"), Qt::LeftButton);
    EXPECT_EQ(store.GetSpriteCount(), 3);
    CheckInvariants("clicked");
}

TEST_F(SffTabTest, TypedGroupOutsideSixteenBits) {
    AddSprites(1);
    Child<QLineEdit>(tab, "groupEdit")->setText("70000");
    QTest::mouseClick(Child<QPushButton>(tab, "addSpriteButton"), Qt::LeftButton);
    // The selected sprite took the typed number; its line shows it as typed.
    EXPECT_EQ(StoredGroup(0), int16_t(70000 & 0xFFFF));
    // The advanced Image number reaches the new sprite at its next commit.
    EXPECT_EQ(tab->spriteModel()->line(0), "[70000,0] a.png");
    EXPECT_EQ(tab->spriteModel()->line(1), "[70000,0] a.png");
    ClickLine(0);
    EXPECT_EQ(Child<QLineEdit>(tab, "groupEdit")->text(), QString::number(int16_t(70000 & 0xFFFF)));
}

TEST_F(SffTabTest, ADuplicateShowsTheLineOfWhatItCopies) {
    AddSprites(2);
    ClickLine(0);
    Child<QLineEdit>(tab, "groupEdit")->setText("70000");
    Child<QLineEdit>(tab, "imageEdit")->setText("1");
    QTest::mouseClick(Child<QToolButton>(tab, "duplicateButton"), Qt::LeftButton);
    EXPECT_EQ(tab->spriteModel()->line(0), "[70000,1] a.png");
    EXPECT_EQ(tab->spriteModel()->line(1), "[70000,1] a.png") << "as typed, as the original";
    EXPECT_EQ(StoredGroup(1), int16_t(70000 & 0xFFFF));
}

TEST_F(SffTabTest, NamesPast255BytesSurviveVisitsAndSavesAndTypedOnesAreCut) {
    // As a project opened from a file written elsewhere: sprite 0's name is 291 bytes,
    // two-byte characters among them.
    std::string longName = "/chars/";
    for (int k = 0; k < 140; ++k) longName += "\xC3\xA9";
    longName += ".png";
    auto opened = std::make_unique<Velmora_Data>();
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    r.removeLast = 223;
    ASSERT_EQ(opened->AddSprite(&r, longName.c_str()), 1);
    ASSERT_EQ(opened->AddSprite(&r, "b.png"), 1);
    const std::string project = dir.File("long.velmp");
    document.adoptProject(std::move(opened), project);
    EXPECT_EQ(Child<QLineEdit>(tab, "fileEdit")->text().toStdString(), longName);
    EXPECT_EQ(tab->spriteModel()->line(0).toStdString(), "[0,0] " + longName.substr(7));
    ClickLine(1);
    ClickLine(0);
    ClickLine(1);
    Child<QAction>(form.get(), "saveProjectAction")->trigger();
    Velmora_Data saved;
    ASSERT_EQ(saved.ReadProject(project.c_str()), 1);
    EXPECT_EQ(WholeName(saved, 0, 0), longName) << "visited, committed and saved whole";

    // A text the user typed is cut at 255 bytes, never inside a character; the line shows
    // the name part of the text as typed.
    std::string typed = "/xy/";
    for (int k = 0; k < 150; ++k) typed += "\xC3\xA9";
    typed += ".png";
    Child<QLineEdit>(tab, "fileEdit")->setText(QString::fromStdString(typed));
    ClickLine(0);
    const std::string stored = WholeName(store, 0, 1);
    EXPECT_EQ(stored.size(), 254u) << "4 + 125 characters of 2 bytes: the 126th would be cut";
    EXPECT_EQ(stored, typed.substr(0, 254));
    EXPECT_EQ(tab->spriteModel()->line(1).toStdString(), "[0,0] " + typed.substr(4));
}

TEST_F(SffTabTest, ColourPairsShowAndCommit) {
    struct Case {
        uint8_t first, last;
        int item;
        bool warns;
        uint8_t firstAfter, lastAfter;  // after the next commit
    };
    const Case cases[] = {
        {32, 255, 0, false, 32, 255}, {0, 223, 1, false, 0, 223}, {255, 255, 2, false, 255, 255},
        {255, 0, 2, false, 255, 255}, {0, 0, 2, true, 255, 255},  {31, 255, 2, true, 255, 255},
    };
    for (const Case& c : cases) {
        document.emptyProject();
        SpriteRecord r;
        std::memset(&r, 0, sizeof r);
        r.removeFirst = c.first;
        r.removeLast = c.last;
        ASSERT_TRUE(document.addSprite(r, "x.png"));
        ASSERT_TRUE(document.addSprite(r, "y.png"));
        prompts.shown.clear();
        tab->showSprite(0);
        EXPECT_EQ(Child<QComboBox>(tab, "colorModeCombo")->currentIndex(), c.item)
            << int(c.first) << "," << int(c.last);
        EXPECT_EQ(
            prompts.Kinds(),
            c.warns ? QStringList{"information:Unknown RemoveColor. Set to 8bit."} : QStringList{})
            << int(c.first) << "," << int(c.last);
        store.GetSprite(0, &r);
        EXPECT_EQ(r.removeFirst, c.first) << "kept until the next commit";
        tab->commitSpriteFields(0);
        store.GetSprite(0, &r);
        EXPECT_EQ(r.removeFirst, c.firstAfter);
        EXPECT_EQ(r.removeLast, c.lastAfter);
    }
}

TEST_F(SffTabTest, KeysOfTheFields) {
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    ExpectFocusAfterKeys(
        tab,
        {
            {"Enter in File", "fileEdit", Qt::Key_Return, none, "groupEdit"},
            {"Shift+Enter in Group", "groupEdit", Qt::Key_Return, shift, "fileEdit"},
            {"Up in File", "fileEdit", Qt::Key_Up, none, "fileEdit"},
            {"Up in Group", "groupEdit", Qt::Key_Up, none, "fileEdit"},
            {"Down in Pal No.", "paletteNumberEdit", Qt::Key_Down, none, "ownPaletteCheck"},
            {"Down on Add Sprite", "addSpriteButton", Qt::Key_Down, none, "addSpriteButton"},
            {"Down on the colour box", "colorModeCombo", Qt::Key_Down, none, "addSpriteButton"},
            {"Up on the colour box", "colorModeCombo", Qt::Key_Up, none, "ownPaletteCheck"},
            {"Enter on Use own's", "ownPaletteCheck", Qt::Key_Return, none, "colorModeCombo"},
        });
    EXPECT_EQ(Child<QComboBox>(tab, "colorModeCombo")->currentIndex(), 1)
        << "Up and Down only move the focus";
    Child<QLineEdit>(tab, "fileEdit")->setText("hero.png");
    Child<QLineEdit>(tab, "fileEdit")->setFocus();
    Child<QLineEdit>(tab, "fileEdit")->setCursorPosition(0);
    QTest::keyClick(Child<QLineEdit>(tab, "fileEdit"), Qt::Key_Up);
    EXPECT_EQ(Child<QLineEdit>(tab, "fileEdit")->selectedText(), "hero.png");
}

TEST_F(SffTabTest, ArrowsNudgeTheAxisFieldsOnly) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {Qt::Key_Left, {}, "5", "6"},
        {Qt::Key_Left, Qt::ShiftModifier, "5", "-4"},
        {Qt::Key_Right, {}, "5", "4"},
        {Qt::Key_Right, Qt::ShiftModifier, "5", "14"},
        {Qt::Key_Left, {}, "abc", "1"},
        {Qt::Key_Left, {}, "2147483647", "-2147483648"},  // the field's 32-bit wrap
        {Qt::Key_Right, {}, "-2147483648", "2147483647"},
    };
    for (QLineEdit* field :
         {Child<QLineEdit>(tab, "axisXEdit"), Child<QLineEdit>(tab, "axisYEdit")}) {
        for (const Case& c : cases) {
            field->setText(c.before);
            field->setFocus();
            QTest::keyClick(field, c.key, c.modifiers);
            EXPECT_EQ(field->text(), c.after) << c.before;
        }
    }
    Child<QLineEdit>(tab, "groupEdit")->setText("5");
    Child<QLineEdit>(tab, "groupEdit")->setFocus();
    QTest::keyClick(Child<QLineEdit>(tab, "groupEdit"), Qt::Key_Left);
    QTest::keyClick(Child<QLineEdit>(tab, "groupEdit"), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Child<QLineEdit>(tab, "groupEdit")->text(), "5");
}

TEST_F(SffTabTest, ExitCheckOfTheNumberFields) {
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "0"}, {"12x", "0"}, {"-9999", "0"}, {"-9998", "-9998"},
        {" 5", "0"},  {"", "0"},    {"77", "77"},
    };
    for (QLineEdit* field :
         {Child<QLineEdit>(tab, "groupEdit"), Child<QLineEdit>(tab, "imageEdit"),
          Child<QLineEdit>(tab, "axisXEdit"), Child<QLineEdit>(tab, "axisYEdit"),
          Child<QLineEdit>(tab, "paletteGroupEdit"), Child<QLineEdit>(tab, "paletteNumberEdit")}) {
        for (const auto& [typed, after] : cases) {
            field->setFocus();
            field->setText(typed);
            Child<QLineEdit>(tab, "fileEdit")->setFocus();  // the focus leaves the field
            EXPECT_EQ(field->text(), after) << typed;
        }
    }
    // Focus taken by another window is no exit.
    Child<QLineEdit>(tab, "groupEdit")->setFocus();
    Child<QLineEdit>(tab, "groupEdit")->setText("abc");
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(Child<QLineEdit>(tab, "groupEdit"), &away);
    EXPECT_EQ(Child<QLineEdit>(tab, "groupEdit")->text(), "abc");
}

TEST_F(SffTabTest, LocksAndOwnPalette) {
    auto state = [this] {
        return std::make_pair(Child<QLineEdit>(tab, "paletteGroupEdit")->isEnabled(),
                              Child<QLineEdit>(tab, "paletteNumberEdit")->isEnabled());
    };
    QTest::mouseClick(Child<QCheckBox>(tab, "ownPaletteCheck"), Qt::LeftButton);
    EXPECT_EQ(state(), std::make_pair(false, false));
    QTest::mouseClick(Child<QCheckBox>(tab, "paletteLockCheck"), Qt::LeftButton);
    QTest::mouseClick(Child<QCheckBox>(tab, "ownPaletteCheck"), Qt::LeftButton);
    EXPECT_EQ(state(), std::make_pair(false, false)) << "still locked";
    QTest::mouseClick(Child<QCheckBox>(tab, "paletteLockCheck"), Qt::LeftButton);
    EXPECT_EQ(state(), std::make_pair(true, true));
    QTest::mouseClick(Child<QCheckBox>(tab, "paletteLockCheck"), Qt::LeftButton);
    QTest::mouseClick(Child<QCheckBox>(tab, "paletteLockCheck"), Qt::LeftButton);
    EXPECT_EQ(state(), std::make_pair(true, true));
    QTest::mouseClick(Child<QCheckBox>(tab, "ownPaletteCheck"), Qt::LeftButton);
    QTest::mouseClick(Child<QCheckBox>(tab, "paletteLockCheck"), Qt::LeftButton);
    QTest::mouseClick(Child<QCheckBox>(tab, "paletteLockCheck"), Qt::LeftButton);
    EXPECT_EQ(state(), std::make_pair(false, false)) << "own palette keeps them off";
    // On the box itself: the check box spans the column, its caption does not.
    const QPoint box(6, Child<QCheckBox>(tab, "colorModeLockCheck")->height() / 2);
    QTest::mouseClick(Child<QCheckBox>(tab, "colorModeLockCheck"), Qt::LeftButton, {}, box);
    EXPECT_TRUE(Child<QCheckBox>(tab, "colorModeLockCheck")->isChecked());
    EXPECT_FALSE(Child<QComboBox>(tab, "colorModeCombo")->isEnabled());
    QTest::mouseClick(Child<QCheckBox>(tab, "colorModeLockCheck"), Qt::LeftButton, {}, box);
    EXPECT_TRUE(Child<QComboBox>(tab, "colorModeCombo")->isEnabled());
    // Locked fields still reach the store.
    QTest::mouseClick(Child<QCheckBox>(tab, "ownPaletteCheck"), Qt::LeftButton);
    Child<QLineEdit>(tab, "paletteGroupEdit")->setText("4");
    QTest::mouseClick(Child<QCheckBox>(tab, "paletteLockCheck"), Qt::LeftButton);
    AddSprites(1);
    SpriteRecord r;
    store.GetSprite(0, &r);
    EXPECT_EQ(r.palGroup, 4);
}

TEST_F(SffTabTest, NameBytesSurviveShowAndCommit) {
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    r.removeLast = 223;  // a known colour mode: the commit changes nothing
    ASSERT_TRUE(document.addSprite(r, "/chars/h\xE9ros/a.png"));
    ASSERT_TRUE(document.addSprite(r, "b.png"));
    tab->showSprite(0);
    const std::string before = StoreBytes();
    tab->commitSpriteFields(0);
    const std::string after = StoreBytes();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t k = 0; k < after.size(); ++k) ASSERT_EQ(after[k], before[k]) << "byte " << k;
    EXPECT_EQ(StoredName(0), "/chars/h\xE9ros/a.png");
}

TEST_F(SffTabTest, PreviewOriginPerButtonOptionAndSize) {
    // The preview at the usual 296 x 430, then at odd sizes: the origins of each button,
    // with and without "(SFF) 1/8 Axis".
    SpritePreview* p = form->preview();
    QToolButton* centre = Child<QToolButton>(tab, "centreOriginButton");
    QToolButton* upperLeft = Child<QToolButton>(tab, "upperLeftOriginButton");
    QToolButton* bottom = Child<QToolButton>(tab, "bottomOriginButton");
    struct Case {
        QSize preview;
        QToolButton* button;
        bool eighth;
        QPoint origin;
    };
    const Case cases[] = {
        {{296, 430}, centre, false, {148, 215}}, {{296, 430}, upperLeft, false, {74, 107}},
        {{296, 430}, upperLeft, true, {37, 53}}, {{296, 430}, bottom, false, {148, 323}},
        {{296, 430}, bottom, true, {148, 377}},  {{296, 430}, centre, true, {148, 215}},
        {{297, 431}, centre, false, {148, 215}}, {{297, 431}, upperLeft, false, {74, 107}},
        {{297, 431}, upperLeft, true, {37, 53}}, {{297, 431}, bottom, false, {148, 324}},
        {{297, 431}, bottom, true, {148, 378}},  {{401, 500}, bottom, true, {200, 438}},
    };
    for (const Case& c : cases) {
        // The window grown or shrunk until the preview has the size wanted.
        for (int k = 0; k < 3 && p->size() != c.preview; ++k) {
            form->resize(form->width() + c.preview.width() - p->width(),
                         form->height() + c.preview.height() - p->height());
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(p->size(), c.preview);
        form->preferences().setEighthAxisOrigin(c.eighth);
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(QPoint(p->originX(), p->originY()), c.origin)
            << c.preview.width() << "x" << c.preview.height() << (c.eighth ? ", 1/8" : "");
    }
    // The option alone moves nothing until the next layout; a new size is one.
    QTest::mouseClick(upperLeft, Qt::LeftButton);
    ASSERT_EQ(QPoint(p->originX(), p->originY()), QPoint(50, 62));  // 401 x 500, an eighth
    form->preferences().setEighthAxisOrigin(false);
    EXPECT_EQ(QPoint(p->originX(), p->originY()), QPoint(50, 62));
    form->resize(form->width() + 195, form->height());  // the preview 596 x 500
    QCoreApplication::processEvents();
    ASSERT_EQ(p->size(), QSize(596, 500));
    EXPECT_EQ(QPoint(p->originX(), p->originY()), QPoint(149, 125));
}

TEST_F(SffTabTest, DraggingTheSpriteSetsTheAxis) {
    SpritePreview* p = form->preview();
    QTest::mouseClick(Child<QToolButton>(tab, "centreOriginButton"), Qt::LeftButton);
    const std::string file = dir.File("s.png");
    WriteSpritePng(file, 40, 60);
    Child<QLineEdit>(tab, "axisXEdit")->setText("20");
    Child<QLineEdit>(tab, "axisYEdit")->setText("60");
    Child<QLineEdit>(tab, "fileEdit")->setText(QString::fromStdString(file));
    ASSERT_NE(p->sprite(), nullptr);
    const int ox = p->originX(), oy = p->originY();
    const int left = ox - 20, top = oy - 60;
    // The sprite's own pixels, and the crosshair over it.
    EXPECT_EQ(p->canvas().pixel(left + 1, top + 1), 0xFFC86432u);
    EXPECT_EQ(p->canvas().pixel(left, top - 1), 0xFFFFFFFFu);

    // The focus stays in X Axis while the preview is clicked and dragged.
    Child<QLineEdit>(tab, "axisXEdit")->setFocus();
    // The right button starts nothing; the left column does not count as over the sprite.
    QTest::mousePress(p, Qt::RightButton, {}, QPoint(left + 10, top + 10));
    EXPECT_FALSE(p->dragging());
    QTest::mouseRelease(p, Qt::RightButton, {}, QPoint(left + 10, top + 10));
    QTest::mousePress(p, Qt::LeftButton, {}, QPoint(left, top + 10));
    EXPECT_FALSE(p->dragging());
    QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(left, top + 10));

    // Press at (left+22, top+45), move by (+10, -10): the axis moves by (-10, +10).
    QTest::mousePress(p, Qt::LeftButton, {}, QPoint(left + 22, top + 45));
    EXPECT_TRUE(p->dragging());
    QMouseEvent move(QEvent::MouseMove, QPointF(left + 32, top + 35), QPointF(left + 32, top + 35),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(p, &move);
    EXPECT_EQ(Child<QLineEdit>(tab, "axisXEdit")->text(), "10");
    EXPECT_EQ(Child<QLineEdit>(tab, "axisYEdit")->text(), "70");
    EXPECT_EQ(p->canvas().pixel(ox - 10 + 1, oy - 70 + 1), 0xFFC86432u) << "drawn where it went";
    QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(left + 32, top + 35));
    EXPECT_FALSE(p->dragging());
    EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(tab, "axisXEdit"))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "none");

    // A release without a drag does nothing; a move without the button ends a drag.
    QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(ox, oy));
    EXPECT_FALSE(p->dragging());
    // Now drawn from (ox - 10, oy - 70), 40 x 60.
    QTest::mousePress(p, Qt::LeftButton, {}, QPoint(ox, oy - 20));
    ASSERT_TRUE(p->dragging());
    QMouseEvent loose(QEvent::MouseMove, QPointF(ox, oy), QPointF(ox, oy), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(p, &loose);
    EXPECT_FALSE(p->dragging()) << "released outside the window";
    EXPECT_EQ(Child<QLineEdit>(tab, "axisXEdit")->text(), "10") << "and nothing moved";
    QTest::mousePress(p, Qt::LeftButton, {}, QPoint(ox, oy - 20));
    ASSERT_TRUE(p->dragging());
    QEvent lost(QEvent::UngrabMouse);
    QApplication::sendEvent(p, &lost);
    EXPECT_FALSE(p->dragging()) << "the grab was lost";

    // On a sprite of the list, the release puts the dragged axis into the store (one step).
    AddSprites(1);
    Child<QLineEdit>(tab, "fileEdit")->setText(QString::fromStdString(file));
    ASSERT_EQ(Child<QLineEdit>(tab, "axisXEdit")->text(), "10");
    // Drawn from (ox - 10, oy - 70): (ox, oy - 20) lies inside it.
    QTest::mousePress(p, Qt::LeftButton, {}, QPoint(ox, oy - 20));
    ASSERT_TRUE(p->dragging());
    QMouseEvent drag(QEvent::MouseMove, QPointF(ox + 4, oy - 18), QPointF(ox + 4, oy - 18),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(p, &drag);
    EXPECT_EQ(Child<QLineEdit>(tab, "axisXEdit")->text(), "6");
    EXPECT_EQ(Child<QLineEdit>(tab, "axisYEdit")->text(), "68");
    SpriteRecord r;
    store.GetSprite(0, &r);
    EXPECT_EQ(r.axisX, 10) << "not before the release";
    QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(ox + 4, oy - 18));
    store.GetSprite(0, &r);
    EXPECT_EQ(r.axisX, 6);
    EXPECT_EQ(r.axisY, 68);
}

TEST_F(SffTabTest, OneDecodePerFileShown) {
    SpritePreview* p = form->preview();
    for (const char* name : {"a.png", "b.png"}) WriteSpritePng(dir.File(name), 16, 16);
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    document.addSprite(r, dir.File("a.png"));
    document.addSprite(r, dir.File("a.png"));
    document.addSprite(r, dir.File("b.png"));
    document.addSprite(r, dir.File("missing.png"));
    tab->showSprite(0);
    const int start = p->decodeCount();
    Child<QScrollBar>(tab, "spriteScrollBar")->setEnabled(true);
    Child<QScrollBar>(tab, "spriteScrollBar")->setRange(0, 3);
    EXPECT_EQ(p->decodeCount(), start);
    Child<QScrollBar>(tab, "spriteScrollBar")->setValue(1);  // the same file: no decode
    EXPECT_EQ(p->decodeCount(), start);
    Child<QScrollBar>(tab, "spriteScrollBar")->setValue(2);  // another file: one decode
    EXPECT_EQ(p->decodeCount(), start + 1);
    ASSERT_NE(p->sprite(), nullptr);
    Child<QScrollBar>(tab, "spriteScrollBar")
        ->setValue(3);  // no such file: no picture, not the last one
    EXPECT_EQ(p->sprite(), nullptr);
    // Typing a name that is no file keeps the picture.
    Child<QScrollBar>(tab, "spriteScrollBar")->setValue(2);
    ASSERT_NE(p->sprite(), nullptr);
    Child<QLineEdit>(tab, "fileEdit")->setFocus();
    QTest::keyClick(Child<QLineEdit>(tab, "fileEdit"), Qt::Key_X);
    EXPECT_NE(p->sprite(), nullptr);
}

// Large files decode on the preview's loader thread: the fields follow the selection at
// once, the picture comes when its decode ends, and only the newest selection counts.
TEST_F(SffTabTest, LargeFilesDecodeOffTheWindowThreadAndTheNewestSelectionWins) {
    SpritePreview* p = form->preview();
    p->setInlineDecodePixels(64 * 64);  // these files count as large
    WriteSpritePng(dir.File("small.png"), 8, 8);
    WriteSpritePng(dir.File("wide.png"), 3000, 1000);  // some tens of milliseconds
    WriteSpritePng(dir.File("tall.png"), 100, 300);
    // A header of 200 x 200 over damaged pixel data.
    WriteSpritePng(dir.File("broken.png"), 200, 200);
    std::string damaged = ReadBytes(dir.File("broken.png"));
    damaged[damaged.size() - 20] ^= 0x55;
    WriteBytes(dir.File("broken.png"), damaged);
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    r.removeLast = 223;
    auto project = std::make_unique<Velmora_Data>();
    const char* names[] = {"small.png", "wide.png", "tall.png", "broken.png"};
    for (int i = 0; i < 4; ++i) {
        r.image = static_cast<int16_t>(i);
        r.axisX = static_cast<int16_t>(i * 10);
        ASSERT_EQ(project->AddSprite(&r, dir.File(names[i]).c_str()), 1);
    }
    document.adoptProject(std::move(project), "");  // as Open does: sprite 0 shown
    auto* list = Child<RecordListView>(tab, "spriteList");
    ASSERT_NE(p->sprite(), nullptr);
    EXPECT_FALSE(p->decoding()) << "a small file decodes at once";
    QSignalSpy decoded(p, &SpritePreview::imageDecoded);

    // A second selection while the first one's file decodes: the fields show the second at
    // once, and only its picture arrives.
    const auto* loader = p->findChild<PreviewLoader*>();
    ASSERT_NE(loader, nullptr);
    const int begun = loader->decodesBegun();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader->decodesBegun() == begun + 1; }, 5000))
        << "the first decode under way";
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(Child<QLineEdit>(tab, "axisXEdit")->text(), "20");
    EXPECT_TRUE(p->decoding());
    EXPECT_EQ(p->sprite(), nullptr) << "not the last record's picture meanwhile";
    ASSERT_TRUE(decoded.wait(5000));
    // Both decodes over, and anything they handed to the window arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader->decodesFinished() == begun + 2; }, 5000));
    QCoreApplication::processEvents();
    ASSERT_EQ(decoded.count(), 1);
    EXPECT_TRUE(decoded.at(0).at(0).toBool());
    ASSERT_NE(p->sprite(), nullptr);
    EXPECT_EQ(p->sprite()->width(), 100);
    EXPECT_EQ(p->sprite()->height(), 300);
    EXPECT_FALSE(p->decoding());

    // A file that fails to decode there leaves no picture, as a failed load does.
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_TRUE(decoded.wait(5000));
    EXPECT_FALSE(decoded.last().at(0).toBool());
    EXPECT_EQ(p->sprite(), nullptr);

    // Back to a small file while a large one decodes: the small one is shown at once and
    // the large one's result never replaces it.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Up);
    ASSERT_NE(p->sprite(), nullptr);
    EXPECT_EQ(p->sprite()->width(), 8);
    const auto count = decoded.count();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return loader->decodesFinished() == loader->decodesBegun() && !p->decoding(); },
        5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(decoded.count(), count);
    EXPECT_EQ(p->sprite()->width(), 8);
    CheckInvariants("after the decodes");
}

// A line selected while the list is hidden is scrolled to when the list is shown, not
// before (scrolling lays out every line).
TEST_F(SffTabTest, AHiddenListScrollsToItsLineWhenShown) {
    OpenSprites(500);
    auto* tabs = Child<QTabWidget>(form.get(), "tabWidget");
    tabs->setCurrentWidget(form->projectTab());
    auto* list = Child<RecordListView>(tab, "spriteList");
    ASSERT_FALSE(list->isVisible());
    list->selectRow(400);
    EXPECT_EQ(list->selectedRow(), 400);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0) << "nothing scrolled while hidden";
    tabs->setCurrentWidget(tab);
    QCoreApplication::processEvents();
    const QRect line = list->visualRect(list->model()->index(400, 0));
    EXPECT_TRUE(list->viewport()->rect().contains(line)) << "line 400 in sight once shown";
}

// The styled delegate, counting the lines it paints.
class CountingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painted.insert(index.row());
        QStyledItemDelegate::paint(painter, option, index);
    }
    mutable std::set<int> painted;
};

// A selection that moves to a distant line repaints the two lines, not every line between.
TEST_F(SffTabTest, ASelectionRepaintsTheLinesItChangesOnly) {
    OpenSprites(100);
    Child<QTabWidget>(form.get(), "tabWidget")->setCurrentWidget(tab);
    auto* list = Child<RecordListView>(tab, "spriteList");
    CountingDelegate counter;
    list->setItemDelegate(&counter);
    QCoreApplication::processEvents();
    // The last line shown whole: a click on a line partly shown scrolls the list.
    const int lineHeight = list->visualRect(list->model()->index(0, 0)).height();
    const int last = list->indexAt(QPoint(2, list->viewport()->height() - lineHeight - 2)).row();
    ASSERT_GE(last, 6) << "the list shows a few lines";
    ClickLine(1);
    QCoreApplication::processEvents();
    counter.painted.clear();
    ClickLine(last);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.painted, (std::set<int>{1, last}));
    // What the window shows of the list is what a whole paint of the list shows.
    const QPoint at = list->viewport()->mapTo(form.get(), QPoint(0, 0));
    const QImage shown = list->screen()
                             ->grabWindow(form->winId(), at.x(), at.y(), list->viewport()->width(),
                                          list->viewport()->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown, list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32));
    list->setItemDelegate(nullptr);
}

TEST_F(SffTabTest, CtrlClickKeepsTheSelection) {
    AddSprites(3);
    const QRect r =
        Child<RecordListView>(tab, "spriteList")->visualRect(tab->spriteModel()->index(2, 0));
    QTest::mouseClick(Child<RecordListView>(tab, "spriteList")->viewport(), Qt::LeftButton,
                      Qt::ControlModifier, r.center());
    CheckInvariants("ctrl-click on the selected line");
    // Below the last line.
    QTest::mouseClick(
        Child<RecordListView>(tab, "spriteList")->viewport(), Qt::LeftButton, {},
        QPoint(5, Child<RecordListView>(tab, "spriteList")->viewport()->height() - 2));
    CheckInvariants("click below the lines");
    // The keyboard moves the selection like a click.
    Child<RecordListView>(tab, "spriteList")->setFocus();
    QTest::keyClick(Child<RecordListView>(tab, "spriteList"), Qt::Key_Up);
    CheckInvariants("key up");
    EXPECT_EQ(tab->editedSpriteIndex(), 1);
}

TEST_F(SffTabTest, ScrollBarStepsOneRecordAtATime) {
    AddSprites(4);
    ClickLine(0);
    QScrollBar* bar = Child<QScrollBar>(tab, "spriteScrollBar");
    EXPECT_EQ(bar->pageStep(), 1);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    CheckInvariants("page step");
    EXPECT_EQ(tab->editedSpriteIndex(), 1);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(tab->editedSpriteIndex(), 2);
    EXPECT_NE(bar->focusPolicy() & Qt::TabFocus, 0) << "in the tab order";
}

TEST_F(SffTabTest, FolderButtonsAndThePngList) {
    const std::string chars = dir.File("chars/hero/");
    std::filesystem::create_directories(chars + "x.png");  // a folder named like a file
    for (const char* name : {"idle.png", "A.PNG", "b.png", "notes.txt"})
        WriteSpritePng(chars + name, 4, 4);
    prompts.files = {QString::fromStdString(chars + "idle.png")};
    QTest::mouseClick(Child<QToolButton>(form->projectTab(), "characterFolderButton"),
                      Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>(form->projectTab(), "characterFolderEdit")->text().toStdString(),
              chars);
    EXPECT_EQ(tab->pngModel()->names(),
              (std::vector<std::string>{"A.PNG", "b.png", "idle.png", "x.png"}));
    EXPECT_EQ(prompts.Last("dialog")->setup.title, "Select any file in character sprite.");

    // A cancelled dialog changes nothing.
    prompts.files = {QString()};
    QTest::mouseClick(Child<QToolButton>(form->projectTab(), "characterFolderButton"),
                      Qt::LeftButton);
    EXPECT_EQ(tab->pngModel()->names().size(), 4u);

    // The common folder takes the folder without its separator, the root keeping it.
    prompts.files = {QString::fromStdString(chars + "b.png"), QStringLiteral("/x.png")};
    QTest::mouseClick(Child<QToolButton>(form->optionsTab(), "commonFolderButton"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>(form->optionsTab(), "commonFolderEdit")->text().toStdString(),
              dir.File("chars/hero"));
    QTest::mouseClick(Child<QToolButton>(form->optionsTab(), "commonFolderButton"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>(form->optionsTab(), "commonFolderEdit")->text(), "/");

    // A missing folder lists nothing; an empty one means the working folder.
    tab->fillPngFileList(dir.File("missing/"));
    EXPECT_TRUE(tab->pngModel()->names().empty());
    WorkingDirectory there(chars);
    tab->fillPngFileList("");
    EXPECT_EQ(tab->pngModel()->names().size(), 4u);
}

TEST_F(SffTabTest, DoubleClickInEachMode) {
    const std::string chars = dir.File("chars/");
    std::filesystem::create_directories(chars);
    WriteSpritePng(chars + "walk.png", 4, 4);
    WriteSpritePng(chars + "run.png", 6, 6);
    tab->fillPngFileList(chars);
    auto doubleClick = [this](int row) { DoubleClickRow(Child<QListView>(tab, "pngList"), row); };
    // Only fill the File box: the preview loads, the list stays.
    doubleClick(1);
    EXPECT_EQ(Child<QLineEdit>(tab, "fileEdit")->text().toStdString(), chars + "walk.png");
    EXPECT_EQ(form->preview()->sprite()->width(), 4);
    EXPECT_EQ(store.GetSpriteCount(), 0);
    // Typing another folder into the Project tab does not change what the list joins.
    Child<QLineEdit>(form->projectTab(), "characterFolderEdit")->setText("/elsewhere/");
    // Add sprite: one sprite per double-click, each with its own file. With the File field
    // empty, Add Sprite's warning comes first; the next double-click finds the first file
    // there and warns no more.
    Child<RadioGroup>(form->optionsTab(), "pngListDoubleClickGroup")->setItemIndex(1);
    Child<QLineEdit>(tab, "fileEdit")->clear();
    doubleClick(0);
    EXPECT_EQ(prompts.Kinds(), QStringList{"information:PNG File is not exist."});
    EXPECT_EQ(store.GetSpriteCount(), 1);
    doubleClick(1);
    EXPECT_EQ(prompts.shown.size(), 1u);
    prompts.shown.clear();
    ASSERT_EQ(store.GetSpriteCount(), 2);
    EXPECT_EQ(StoredName(0), chars + "run.png");
    EXPECT_EQ(StoredName(1), chars + "walk.png");
    CheckInvariants("added by double-clicks");
    // A double-click below the items does nothing.
    QTest::mouseDClick(Child<QListView>(tab, "pngList")->viewport(), Qt::LeftButton, {},
                       QPoint(5, Child<QListView>(tab, "pngList")->viewport()->height() - 2));
    EXPECT_EQ(store.GetSpriteCount(), 2);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(SffTabTest, ADoubleClickNamesTheFileInTheFolderThatWasListed) {
    const std::string sp = dir.File("sp/");
    std::filesystem::create_directories(sp);
    for (const char* name : {"b.png", "bx.png", "c.png"}) WriteSpritePng(sp + name, 4, 4);
    Child<RadioGroup>(form->optionsTab(), "pngListDoubleClickGroup")->setItemIndex(1);
    QListView* list = Child<QListView>(tab, "pngList");
    // A folder typed without its separator lists its parent's files that begin with its
    // name: the double-click names the file in that parent, not ".../sp/bb.png".
    tab->fillPngFileList(sp + "b");
    ASSERT_EQ(tab->pngModel()->names(), (std::vector<std::string>{"b.png", "bx.png"}));
    DoubleClickRow(list, 0);
    ASSERT_EQ(store.GetSpriteCount(), 1);
    EXPECT_EQ(StoredName(0), sp + "b.png");
    EXPECT_TRUE(FileExists(StoredName(0)));
    // An empty folder lists the working folder; a file dialog that moves the working folder
    // afterwards does not change which file a double-click names.
    {
        WorkingDirectory there(sp);
        tab->fillPngFileList("");
    }
    DoubleClickRow(list, 2);
    ASSERT_EQ(store.GetSpriteCount(), 2);
    EXPECT_EQ(StoredName(1), sp + "c.png");
}

TEST_F(SffTabTest, TheListTogglesLeaveTheFocusWhereItWas) {
    QLineEdit* group = Child<QLineEdit>(tab, "groupEdit");
    group->setFocus();
    QTest::mouseClick(Child<QToolButton>(tab, "characterListButton"), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), group);
    EXPECT_TRUE(Child<QToolButton>(tab, "characterListButton")->isChecked());
}

TEST_F(SffTabTest, SaveCommitsTheEditedSpriteAndExportCarriesIt) {
    AddSprites(2);
    Child<QLineEdit>(tab, "axisXEdit")->setText("33");
    prompts.files = {QString::fromStdString(dir.File("p.velmp"))};
    Child<QAction>(form.get(), "saveProjectAction")->trigger();
    Velmora_Data loaded;
    ASSERT_EQ(loaded.ReadProject(dir.File("p.velmp").c_str()), 1);
    SpriteRecord r;
    loaded.GetSprite(1, &r);
    EXPECT_EQ(r.axisX, 33);
    // The export commits too: an edit made after the save reaches the definition file.
    Child<QLineEdit>(tab, "axisYEdit")->setText("44");
    Child<QLineEdit>(form->optionsTab(), "toolPathEdit")->setText(StandinToolPath());
    prompts.files = {QString::fromStdString(dir.File("p.def"))};
    ASSERT_TRUE(ExportFromTheMenu().dialogSeen);
    const std::string def = ReadBytes(dir.File("p.def"));
    EXPECT_NE(def.find("\r\n1,0," + dir.File("b.png") + ",33,44\r\n"), std::string::npos) << def;
}
