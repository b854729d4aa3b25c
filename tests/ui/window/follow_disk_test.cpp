// Files that another program writes while the editor shows them: the preview's PNG file
// and the colour grid's palette file, written in place or replaced by a rename as image
// editors save, removed and created again; and the PNG list following its folder.

#include <sys/stat.h>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "imaging/png_writer.h"
#include "model/velmora_data.h"
#include "ui/options/project_tab.h"
#include "ui/palettes/palette_tab.h"
#include "ui/sprites/name_list_model.h"
#include "ui/sprites/png_file_list.h"
#include "ui/sprites/sff_tab.h"
#include "ui/sprites/sprite_preview.h"
#include "ui/ui_test_support.h"
#include "ui/widgets/file_follower.h"
#include "ui/widgets/record_list_view.h"
#include "ui/window/main_window.h"

namespace {

constexpr int kWait = 5000;

// Writes the file next to path and renames it over path, as image editors save.
void ReplaceByRename(const std::string& path,
                     const std::function<void(const std::string&)>& write) {
    const std::string temporary = path + ".saving";
    write(temporary);
    ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
}

// Blue, green, red of the picture's first pixel.
std::string FirstPixel(const SpritePreview* preview) {
    const uint8_t* p = preview->sprite()->bits();
    return std::to_string(p[2]) + "," + std::to_string(p[1]) + "," + std::to_string(p[0]);
}

class FollowDiskTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        sprite = dir.File("stand.png");
        WriteSolidRgbPng(sprite, 8, 8, 200, 0, 0);
        auto project = std::make_unique<Velmora_Data>();
        SpriteRecord s;
        std::memset(&s, 0, sizeof s);
        s.removeLast = 223;
        s.axisX = 7;
        s.axisY = -3;
        ASSERT_EQ(project->AddSprite(&s, sprite.c_str()), 1);
        document.adoptProject(std::move(project), "");
        ShowTabActive(form->sffTab());
        preview = form->preview();
        ASSERT_NE(preview->sprite(), nullptr);
    }

    std::string sprite;
    SpritePreview* preview = nullptr;
};

TEST_F(FollowDiskTest, ThePreviewShowsTheFileAsAnotherProgramSavesIt) {
    QSignalSpy reloaded(preview, &SpritePreview::followedFileReloaded);
    const int x = preview->originX(), y = preview->originY();

    // Replaced by a rename: a new file, another size and colour.
    ReplaceByRename(sprite, [](const std::string& p) { WriteSolidRgbPng(p, 16, 12, 0, 0, 220); });
    ASSERT_TRUE(reloaded.wait(kWait));
    ASSERT_NE(preview->sprite(), nullptr);
    EXPECT_EQ(preview->sprite()->width(), 16);
    EXPECT_EQ(preview->sprite()->height(), 12);
    EXPECT_EQ(FirstPixel(preview), "0,0,220");
    // The axis and the origin as they were.
    EXPECT_EQ(Child<QLineEdit>(form->sffTab(), "axisXEdit")->text(), "7");
    EXPECT_EQ(Child<QLineEdit>(form->sffTab(), "axisYEdit")->text(), "-3");
    EXPECT_EQ(preview->originX(), x);
    EXPECT_EQ(preview->originY(), y);

    // Written again in place.
    WriteSolidRgbPng(sprite, 5, 6, 0, 180, 0);
    ASSERT_TRUE(reloaded.wait(kWait));
    ASSERT_NE(preview->sprite(), nullptr);
    EXPECT_EQ(preview->sprite()->width(), 5);
    EXPECT_EQ(FirstPixel(preview), "0,180,0");

    // Removed: no picture, as after a failed load. Created again: shown.
    ASSERT_EQ(std::remove(sprite.c_str()), 0);
    ASSERT_TRUE(reloaded.wait(kWait));
    EXPECT_EQ(preview->sprite(), nullptr);
    WriteSolidRgbPng(sprite, 9, 9, 1, 2, 3);
    ASSERT_TRUE(reloaded.wait(kWait));
    ASSERT_NE(preview->sprite(), nullptr);
    EXPECT_EQ(FirstPixel(preview), "1,2,3");
    EXPECT_EQ(Child<QLineEdit>(form->sffTab(), "axisXEdit")->text(), "7");
}

TEST_F(FollowDiskTest, ALargeFileIsReloadedOnTheLoaderThreadKeepingThePictureMeanwhile) {
    preview->setInlineDecodePixels(0);
    QSignalSpy reloaded(preview, &SpritePreview::followedFileReloaded);
    ReplaceByRename(sprite, [](const std::string& p) { WriteSolidRgbPng(p, 640, 480, 9, 9, 9); });
    // Until the decode is shown the old picture stays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reloaded.isEmpty() || preview->decoding(); }, kWait));
    if (reloaded.isEmpty()) {
        ASSERT_NE(preview->sprite(), nullptr);
        EXPECT_EQ(preview->sprite()->width(), 8);
        ASSERT_TRUE(reloaded.wait(kWait));
    }
    ASSERT_NE(preview->sprite(), nullptr);
    EXPECT_EQ(preview->sprite()->width(), 640);
    // Another selection's file meanwhile is not followed any more.
    const int decodes = preview->decodeCount();
    WriteSolidRgbPng(dir.File("other.png"), 4, 4, 0, 0, 0);
    Child<QLineEdit>(form->sffTab(), "fileEdit")
        ->setText(QString::fromStdString(dir.File("other.png")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return preview->sprite() && preview->sprite()->width() == 4; }, kWait));
    WriteSolidRgbPng(sprite, 30, 30, 1, 1, 1);
    // A change of the followed file after it: once that one shows, the first one has come
    // and gone unheeded (the folder's changes arrive in order). Another size, so that the
    // file differs by its length too (two writes can share a time stamp).
    WriteSolidRgbPng(dir.File("other.png"), 50, 50, 0, 0, 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return preview->sprite() && preview->sprite()->width() == 50; }, kWait));
    EXPECT_EQ(preview->decodeCount(), decodes + 2) << "only the typed name's file";
}

TEST_F(FollowDiskTest, TheColourGridShowsThePaletteFileAsItIsSaved) {
    PaletteTab* tab = form->paletteTab();
    ShowTabActive(tab);
    const std::string act = dir.File("hero.act");
    WriteBytes(act, std::string(768, '\x10'));
    Child<QLineEdit>(tab, "fileEdit")->setText(QString::fromStdString(act));
    QTest::mouseClick(Child<QPushButton>(tab, "addPaletteButton"), Qt::LeftButton);
    QTest::mouseClick(Child<QToolButton>(tab, "showColoursButton"), Qt::LeftButton);
    EXPECT_EQ(tab->colourGrid().pixel(5, 5) & 0xFFFFFF, 0x101010u);
    QSignalSpy reloaded(tab, &PaletteTab::paletteFileReloaded);
    ReplaceByRename(act, [](const std::string& p) { WriteBytes(p, std::string(768, '\x40')); });
    ASSERT_TRUE(reloaded.wait(kWait));
    // Colour 0 is the file's last triplet (the ACT table read in reverse or not, all alike).
    EXPECT_EQ(tab->colourGrid().pixel(5, 5) & 0xFFFFFF, 0x404040u);
    // A file that cannot be read leaves the grid as it is, without a message.
    prompts.shown.clear();
    QSignalSpy followed(tab->findChild<FileFollower*>(), &FileFollower::changed);
    WriteBytes(act, "short");
    ASSERT_TRUE(followed.wait(kWait));  // the tab has looked at the file by then
    EXPECT_EQ(tab->colourGrid().pixel(5, 5) & 0xFFFFFF, 0x404040u);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(FollowDiskTest, ThePngListFollowsItsFolder) {
    const std::string folder = dir.File("chars") + "/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    for (const char* name : {"a.png", "b.png", "c.png"})
        WriteSolidRgbPng(folder + name, 2, 2, 0, 0, 0);
    form->sffTab()->fillPngFileList(folder);
    auto* files = Child<PngFileList>(form->sffTab(), "pngGroup");
    auto* list = Child<QListView>(form->sffTab(), "pngList");
    ASSERT_EQ(files->model()->names(), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    list->setCurrentIndex(files->model()->index(1, 0));  // b.png
    QSignalSpy refreshed(files, &PngFileList::refreshed);

    WriteSolidRgbPng(folder + "a2.png", 2, 2, 0, 0, 0);     // added
    ASSERT_EQ(std::remove((folder + "c.png").c_str()), 0);  // removed
    WriteBytes(folder + "notes.txt", "not listed");
    // The burst may come in one refresh or in several.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return files->model()->names() == std::vector<std::string>{"a.png", "a2.png", "b.png"};
        },
        kWait));
    EXPECT_EQ(list->currentIndex().row(), 2) << "b.png stays the current line";

    ASSERT_EQ(std::rename((folder + "a.png").c_str(), (folder + "z.png").c_str()), 0);
    ASSERT_TRUE(refreshed.wait(kWait));
    EXPECT_EQ(files->model()->names(), (std::vector<std::string>{"a2.png", "b.png", "z.png"}));
    EXPECT_EQ(files->pathOf(2), folder + "z.png");
}

// The PNG list's folder removed and made again, and moved away with a new one made in its
// place: the list follows each time.
TEST_F(FollowDiskTest, ThePngListFollowsItsFolderAwayAndBack) {
    const std::string folder = dir.File("chars") + "/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteSolidRgbPng(folder + "a.png", 2, 2, 0, 0, 0);
    form->sffTab()->fillPngFileList(folder);
    auto* files = Child<PngFileList>(form->sffTab(), "pngGroup");
    QSignalSpy refreshed(files, &PngFileList::refreshed);
    auto namesBecome = [&](const std::vector<std::string>& names) {
        return QTest::qWaitFor([&] { return files->model()->names() == names; }, kWait);
    };

    ASSERT_EQ(std::system(("rm -r '" + folder + "'").c_str()), 0);
    ASSERT_TRUE(namesBecome({}));
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteSolidRgbPng(folder + "b.png", 2, 2, 0, 0, 0);
    EXPECT_TRUE(namesBecome({"b.png"})) << "made again";

    ASSERT_EQ(std::rename(dir.File("chars").c_str(), dir.File("old").c_str()), 0);
    ASSERT_TRUE(namesBecome({}));
    WriteSolidRgbPng(dir.File("old/c.png"), 2, 2, 0, 0, 0);  // not the listed folder any more
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteSolidRgbPng(folder + "d.png", 2, 2, 0, 0, 0);
    EXPECT_TRUE(namesBecome({"d.png"})) << "a new folder of that name";
}

// A shown file whose name was a symbolic link and is a regular file again: written in place
// later, it is shown again.
TEST_F(FollowDiskTest, AFileThatWasALinkIsFollowedByWhatItIsNow) {
    QSignalSpy reloaded(preview, &SpritePreview::followedFileReloaded);
    const std::string other = dir.File("other.png");
    WriteSolidRgbPng(other, 8, 8, 0, 200, 0);
    ASSERT_EQ(std::remove(sprite.c_str()), 0);
    ASSERT_EQ(::symlink(other.c_str(), sprite.c_str()), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return preview->sprite() && FirstPixel(preview) == "0,200,0"; }, kWait));
    // The link replaced by a file of its own, then that file written in place.
    ReplaceByRename(sprite, [](const std::string& p) { WriteSolidRgbPng(p, 8, 8, 0, 0, 90); });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return preview->sprite() && FirstPixel(preview) == "0,0,90"; }, kWait));
    reloaded.clear();
    WriteSolidRgbPng(sprite, 6, 6, 120, 0, 0);  // in place: the same file, new bytes
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return preview->sprite() && FirstPixel(preview) == "120,0,0"; }, kWait));
    EXPECT_EQ(preview->sprite()->width(), 6);
    // The other file's changes are not this name's any more.
    reloaded.clear();
    WriteSolidRgbPng(other, 8, 8, 1, 2, 3);
    // Then the shown file once more: when that shows, the other's change has passed by.
    WriteSolidRgbPng(sprite, 7, 7, 0, 0, 77);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return preview->sprite() && FirstPixel(preview) == "0,0,77"; }, kWait));
    EXPECT_EQ(preview->sprite()->width(), 7);
    EXPECT_EQ(reloaded.count(), 1) << "the other file's change was not followed";
}

// A decode on the loader's thread that takes longer than the delay shows "Loading..." in
// the preview's corner until its picture comes; a file decoded at once never does.
TEST_F(FollowDiskTest, ALongDecodeSaysLoadingUntilThePictureComes) {
    preview->setLoadingDelay(0);
    QSignalSpy decoded(preview, &SpritePreview::imageDecoded);
    preview->loadImage(sprite, true);   // small: at once
    QCoreApplication::processEvents();  // a delay of 0 would have run out by now
    EXPECT_FALSE(preview->showsLoading());
    const std::string large = dir.File("large.png");
    WriteSolidRgbPng(large, 2400, 2400, 10, 20, 30);
    preview->setInlineDecodePixels(0);
    preview->loadImage(large, true);
    ASSERT_TRUE(preview->decoding());
    // A 2400 x 2400 decode takes tens of milliseconds; the delay is one turn of the loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->showsLoading(); }, kWait));
    ASSERT_TRUE(decoded.count() == 1 || decoded.wait(kWait));
    EXPECT_FALSE(preview->showsLoading());
    ASSERT_NE(preview->sprite(), nullptr);
    EXPECT_EQ(preview->sprite()->width(), 2400);
}

}  // namespace
