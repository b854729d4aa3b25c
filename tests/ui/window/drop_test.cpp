// Files dropped from a file manager: PNG files on the sprite list, palette files on the
// palette list, a folder on the PNG list, a project file anywhere on the window; anything
// else refused by the drop cursor.

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>
#include <QUrl>
#include <filesystem>

#include "model/velmora_data.h"
#include "ui/air/air_tab.h"
#include "ui/document/air_document.h"
#include "ui/options/project_tab.h"
#include "ui/palettes/palette_tab.h"
#include "ui/sprites/name_list_model.h"
#include "ui/sprites/sff_tab.h"
#include "ui/ui_test_support.h"
#include "ui/widgets/record_list_view.h"
#include "ui/window/main_window.h"
#include "ui/window/recent_projects.h"

namespace {

using Paths = std::vector<std::string>;

// The data a file manager drags: one file: URL a path, its bytes percent-encoded, as a URL
// list and as text.
std::unique_ptr<QMimeData> FileUrls(const Paths& paths) {
    QByteArray list;
    for (const std::string& path : paths)
        list +=
            "file://" +
            QByteArray(path.data(), static_cast<qsizetype>(path.size())).toPercentEncoding("/") +
            "\r\n";
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("text/uri-list"), list);
    // File managers offer the same URLs as plain text too, which a text field would take.
    data->setData(QStringLiteral("text/plain"), list.trimmed());
    return data;
}

// Where the window system sends a drag over `under`: the first part out from it that
// takes drops.
QWidget* DropTarget(QWidget* under) {
    QWidget* w = under;
    while (w && !w->isWindow() && !w->acceptDrops()) w = w->parentWidget();
    return w && w->acceptDrops() ? w : nullptr;
}

// Drags data over the middle of `under`; true when the drop cursor says yes.
bool DragOver(QWidget* under, const QMimeData& data) {
    QWidget* target = DropTarget(under);
    if (!target) return false;
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    return enter.isAccepted() && move.isAccepted();
}

// Drags and drops; true when the drop was taken.
bool Drop(QWidget* under, const Paths& paths) {
    const auto data = FileUrls(paths);
    if (!DragOver(under, *data)) return false;
    QWidget* target = DropTarget(under);
    QDropEvent drop(QPointF(target->width() / 2.0, target->height() / 2.0), Qt::CopyAction,
                    data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    // What the drop starts runs once the drop has been answered.
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

class DropTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
    }
    QWidget* SpriteList() {
        return Child<RecordListView>(form->sffTab(), "spriteList")->viewport();
    }
    QWidget* PaletteList() {
        return Child<RecordListView>(form->paletteTab(), "paletteList")->viewport();
    }
    QWidget* PngList() { return Child<QListView>(form->sffTab(), "pngList")->viewport(); }
    std::string File(const std::string& name, const std::string& bytes = "x") {
        WriteBytes(dir.File(name), bytes);
        return dir.File(name);
    }
};

}  // namespace

TEST_F(DropTest, PngFilesOnTheSpriteListAreAddedInNameOrderAsOneStep) {
    const std::string c = File("c.png"), a = File("a.png"), b = File("b.PNG"), z = File("Z.png");
    const std::string odd = File("h\xE9ros.png");  // not UTF-8: kept as its bytes
    ASSERT_TRUE(Drop(SpriteList(), {c, odd, z, a, b}));
    ASSERT_EQ(store.GetSpriteCount(), 5);
    // In the PNG list's order: letter case aside ("Z.png" after "h\xE9ros.png").
    const Paths expected{a, b, c, odd, z};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(WholeName(store, 0, i), expected[static_cast<std::size_t>(i)]);
        SpriteRecord r;
        store.GetSprite(i, &r);
        // As the PNG list's adding double-click numbers them: the advanced Image field is
        // committed into each new sprite after the first.
        EXPECT_EQ(r.image, i) << i;
    }
    EXPECT_EQ(form->sffTab()->editedSpriteIndex(), 4);
    QAction* undo = Child<QAction>(form.get(), "undoAction");
    EXPECT_EQ(undo->text(), "&Undo Add Sprites");
    undo->trigger();
    EXPECT_EQ(store.GetSpriteCount(), 0) << "the whole drop is one step";
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(DropTest, ManyFilesReachTheListAsOneInsertionWithTheLastSpriteShown) {
    std::filesystem::create_directories(dir.File("many"));
    Paths paths;
    for (int i = 0; i < 300; ++i)
        paths.push_back(File("many/s" + std::to_string(1000 + i) + ".png"));
    auto* list = Child<RecordListView>(form->sffTab(), "spriteList");
    QSignalSpy inserted(list->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(list->model(), &QAbstractItemModel::rowsRemoved);
    ASSERT_TRUE(Drop(SpriteList(), paths));
    ASSERT_EQ(store.GetSpriteCount(), 300);
    EXPECT_EQ(inserted.size(), 1) << "not a row at a time";
    EXPECT_EQ(WholeName(store, 0, 299), paths.back());
    EXPECT_EQ(list->selectedRow(), 299);
    EXPECT_EQ(form->sffTab()->editedSpriteIndex(), 299);
    EXPECT_EQ(Child<QLineEdit>(form->sffTab(), "fileEdit")->text().toStdString(), paths.back());
    Child<QAction>(form.get(), "undoAction")->trigger();
    EXPECT_EQ(store.GetSpriteCount(), 0);
    EXPECT_EQ(removed.size(), 1);
}

TEST_F(DropTest, PaletteFilesOnThePaletteListAreAddedInNameOrder) {
    const std::string x = File("x.act"), w = File("w.PCX"), v = File("v.png");
    ASSERT_TRUE(Drop(PaletteList(), {x, w, v}));
    ASSERT_EQ(store.GetPaletteCount(), 3);
    const Paths expected{v, w, x};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(WholeName(store, 1, i), expected[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(Child<QAction>(form.get(), "undoAction")->text(), "&Undo Add Palettes");
}

TEST_F(DropTest, AFolderOnThePngListBecomesTheCharacterSpriteFolder) {
    const std::string chars = dir.File("chars");
    std::filesystem::create_directories(chars);
    WriteBytes(chars + "/walk.png", "x");
    WriteBytes(chars + "/idle.png", "x");
    ASSERT_TRUE(Drop(PngList(), {chars}));
    EXPECT_EQ(Child<QLineEdit>(form->projectTab(), "characterFolderEdit")->text().toStdString(),
              chars + "/");
    EXPECT_EQ(form->sffTab()->pngModel()->names(), (Paths{"idle.png", "walk.png"}));
}

TEST_F(DropTest, AProjectFileOpensWhereverItIsDropped) {
    Velmora_Data d;
    SpriteRecord r{};
    r.removeLast = 223;
    ASSERT_EQ(d.AddSprite(&r, "s.png"), 1);
    const std::string project = dir.File("hero.velmp");
    ASSERT_EQ(d.WriteProject(project.c_str()), 1);
    // Over the preview, which takes no drops itself, and over the sprite list, which takes
    // only pictures: the window opens it either way, as the recent list would.
    ASSERT_TRUE(Drop(Child<QScrollArea>(form.get(), "previewArea")->viewport(), {project}));
    EXPECT_EQ(document.filePath(), project);
    EXPECT_EQ(store.GetSpriteCount(), 1);
    prompts.answers = {Prompts::Answer::No};
    ASSERT_TRUE(Drop(SpriteList(), {project}));
    EXPECT_EQ(prompts.Kinds(), QStringList{"question:Save Current Project?"});
    EXPECT_EQ(form->recentProjects().paths().front(), project);
}

// An AIR file dropped on the window opens on its tab, the question about the open one's
// changes first.
TEST_F(DropTest, AnAirFileDroppedOpensOnItsTab) {
    const std::string air = File("hero.air", "[Begin Action 0]\n0,0, 0,0, 5\n");
    ASSERT_TRUE(Drop(Child<QScrollArea>(form.get(), "previewArea")->viewport(), {air}));
    EXPECT_EQ(form->airDocument().filePath(), air);
    EXPECT_EQ(Child<QTabWidget>(form.get(), "tabWidget")->currentWidget(), form->airTab());
    EXPECT_TRUE(prompts.shown.empty());
}

// Text fields take dropped text only. Files dragged over them are the window's: a project
// opens, a picture is refused; the field's text stays as it was.
TEST_F(DropTest, TextFieldsTakeTextButNeverFileNames) {
    Velmora_Data d;
    const std::string project = dir.File("hero.velmp");
    ASSERT_EQ(d.WriteProject(project.c_str()), 1);
    const std::string png = File("a.png");
    QLineEdit* const fields[] = {
        Child<QLineEdit>(form->sffTab(), "fileEdit"),
        Child<QLineEdit>(form->sffTab(), "groupEdit"),
        Child<QLineEdit>(form->projectTab(), "characterFolderEdit"),
        Child<QLineEdit>(form->paletteTab(), "fileEdit"),
        Child<QLineEdit>(form.get(), "findEdit"),
    };
    for (QLineEdit* field : fields) {
        SCOPED_TRACE(field->objectName().toStdString());
        field->setText(QStringLiteral("kept"));
        EXPECT_FALSE(Drop(field, {png})) << "a picture is refused over a field";
        EXPECT_EQ(field->text(), "kept");
        document.emptyProject();
        ASSERT_TRUE(Drop(field, {project}));
        EXPECT_EQ(document.filePath(), project) << "the project opened";
        EXPECT_EQ(field->text().contains(QStringLiteral("file:")), false);
        // Plain text is the field's.
        field->setText(QString());
        QMimeData text;
        text.setText(QStringLiteral("7"));
        ASSERT_TRUE(DragOver(field, text));
        QDropEvent drop(QPointF(field->width() / 2.0, field->height() / 2.0), Qt::CopyAction, &text,
                        Qt::LeftButton, {});
        QApplication::sendEvent(field, &drop);
        EXPECT_EQ(field->text(), "7");
    }
}

TEST_F(DropTest, EverythingElseIsRefusedByTheCursor) {
    const std::string png = File("a.png"), txt = File("notes.txt"), act = File("p.act");
    const std::string project = File("p.velmp");
    const std::string folder = dir.File("folder");
    std::filesystem::create_directories(folder + ".png");
    struct Case {
        const char* what;
        QWidget* under;
        Paths paths;
    };
    const Case cases[] = {
        {"a text file among pictures", SpriteList(), {png, txt}},
        {"a palette file on the sprite list", SpriteList(), {act}},
        {"a folder named like a picture", SpriteList(), {folder + ".png"}},
        {"a missing picture", SpriteList(), {dir.File("none.png")}},
        {"a picture on the palette list's neighbour, the PNG list", PngList(), {png}},
        {"two folders on the PNG list", PngList(), {folder + ".png", dir.path()}},
        {"a text file on the palette list", PaletteList(), {txt}},
        {"two project files", SpriteList(), {project, project}},
        {"a picture over the preview", Child<QScrollArea>(form.get(), "previewArea"), {png}},
    };
    for (const Case& c : cases) EXPECT_FALSE(Drop(c.under, c.paths)) << c.what;
    // Data that names no local file.
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/a.png"))});
    EXPECT_FALSE(DragOver(SpriteList(), remote));
    QMimeData text;
    text.setText(QStringLiteral("a.png"));
    EXPECT_FALSE(DragOver(SpriteList(), text));

    EXPECT_EQ(store.GetSpriteCount(), 0);
    EXPECT_EQ(store.GetPaletteCount(), 0);
    EXPECT_TRUE(prompts.shown.empty()) << "refused by the cursor, no message";
    EXPECT_TRUE(document.filePath().empty());
}
