// "&Check Project...": the problem lines of a project, what the fields hold counted, and a
// double-click on a line going to its record.

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cstring>

#include "imaging/png_writer.h"
#include "model/velmora_data.h"
#include "ui/air/air_tab.h"
#include "ui/document/air_document.h"
#include "ui/options/project_tab.h"
#include "ui/palettes/palette_tab.h"
#include "ui/sprites/sff_tab.h"
#include "ui/ui_test_support.h"
#include "ui/widgets/record_list_view.h"
#include "ui/widgets/screen_placement.h"
#include "ui/window/check_dialog.h"
#include "ui/window/main_window.h"

namespace {

// Drives a project check through the window's menu and compares the text lines the dialog lists
// with a project whose faults are known. SetUp puts that project into the shared document,
// RunCheck triggers the action, waits for the dialog to finish and returns its rows, and
// DoubleClickLine then acts on one of those rows. Row numbers are therefore those of the last run,
// and a test needs RunCheck before it touches the dialog. One plain test beside the fixture covers
// the arithmetic that places a window next to another.
class CheckTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        // Only stand.png and hero.act are written. The names walk.png and gone.act used below have
        // no file behind them, which is what yields the two "file not found" lines.
        WriteSolidRgbPng(dir.File("stand.png"), 3, 3, 9, 8, 7);
        WriteBytes(dir.File("hero.act"), std::string(768, '\x02'));
        auto project = std::make_unique<Velmora_Data>();
        SpriteRecord s;
        std::memset(&s, 0, sizeof s);
        s.palGroup = -1;
        s.removeLast = 255;
        // The one record s is reused, so the group stays 0 from the memset and only the image
        // number changes: the pairs are [0,0], [0,1] and [0,0] again. The third sprite is thus the
        // duplicate of the first.
        auto sprite = [&](int16_t image, const std::string& name) {
            s.image = image;
            ASSERT_EQ(project->AddSprite(&s, name.c_str()), 1);
        };
        sprite(0, dir.File("stand.png"));
        sprite(1, dir.File("walk.png"));
        sprite(0, dir.File("stand.png"));
        PaletteRecord p;
        std::memset(&p, 0, sizeof p);
        p.lastColor = 255;
        ASSERT_EQ(project->AddPalette(&p, dir.File("hero.act").c_str()), 1);
        p.number = 1;
        ASSERT_EQ(project->AddPalette(&p, dir.File("gone.act").c_str()), 1);
        // The document takes ownership here, so everything has to be added to project before this
        // line.
        document.adoptProject(std::move(project), "");
    }

    // "&Check Project..." from the menu, waiting for its end; the dialog's lines.
    QStringList RunCheck() {
        form->findChild<QAction*>("checkProjectAction")->trigger();
        CheckDialog* dialog = form->checkDialog();
        EXPECT_NE(dialog, nullptr);
        // EXPECT_NE records a failure but carries on, and the ASSERT macros cannot be used in a
        // function that returns a value. This return keeps a null dialog from being used.
        if (!dialog) return {};
        EXPECT_TRUE(dialog->isVisible());
        // A small check may be over before the spy exists. Waiting for a signal that has already
        // gone would use up the ten seconds and fail, so the wait happens only while the dialog
        // says it is running.
        QSignalSpy finished(dialog, &CheckDialog::checkFinished);
        if (dialog->isRunning()) {
            EXPECT_TRUE(Child<QProgressBar>(dialog, "checkProgress")->isVisible());
            EXPECT_TRUE(finished.wait(10000));
        }
        EXPECT_FALSE(Child<QProgressBar>(dialog, "checkProgress")->isVisible());
        QStringList lines;
        auto* list = Child<QListView>(dialog, "checkProblems");
        for (int i = 0; i < list->model()->rowCount(); ++i)
            lines << list->model()->index(i, 0).data().toString();
        return lines;
    }

    // The row counts from 0 over the whole list, just as RunCheck collects the lines, so an index
    // into its result can be passed directly.
    void DoubleClickLine(int row) {
        DoubleClickRow(Child<QListView>(form->checkDialog(), "checkProblems"), row);
    }
};

TEST_F(CheckTest, ListsTheProblemsAndADoubleClickGoesToTheRecord) {
    const QStringList lines = RunCheck();
    const QString folder = QString::fromStdString(dir.path());
    EXPECT_EQ(lines, (QStringList{
                         "sprite 1 [0,1] walk.png: file not found",
                         "sprite 2 [0,0] stand.png: the same group and image number as sprite 0",
                         "palette 1 [0,1] gone.act: file not found",
                     }));
    // The whole name over each line.
    auto* list = Child<QListView>(form->checkDialog(), "checkProblems");
    // The lines show bare file names, so the folder can be read only from the tooltip.
    EXPECT_EQ(list->model()->index(0, 0).data(Qt::ToolTipRole).toString(), folder + "/walk.png");
    EXPECT_EQ(list->model()->index(2, 0).data(Qt::ToolTipRole).toString(), folder + "/gone.act");
    EXPECT_EQ(Child<QLabel>(form->checkDialog(), "checkStatus")->text(), "3 problems found:");

    auto* tabs = Child<QTabWidget>(form.get(), "tabWidget");
    DoubleClickLine(2);
    EXPECT_EQ(tabs->currentWidget(), form->paletteTab());
    EXPECT_EQ(Child<RecordListView>(form->paletteTab(), "paletteList")->selectedRow(), 1);
    DoubleClickLine(1);
    EXPECT_EQ(tabs->currentWidget(), form->sffTab());
    // Sprites 0 and 2 share the same file, so the selected row is what proves the jump went to the
    // later one; the file field alone could not.
    EXPECT_EQ(Child<RecordListView>(form->sffTab(), "spriteList")->selectedRow(), 2);
    EXPECT_EQ(Child<QLineEdit>(form->sffTab(), "fileEdit")->text(), folder + "/stand.png");
}

// The open AIR file is checked with the project: its own problems and the elements whose
// sprite the project lacks, after the project's lines; a double-click goes to the element.
TEST_F(CheckTest, TheOpenAirFileIsCheckedWithTheProject) {
    WriteBytes(dir.File("hero.air"),
               "[Begin Action 0]\n0,0, 0,0, 5\n0,1, 0,0, 5\n\n[Begin Action 0]\n0,9, 0,0, 5\n");
    std::string reason;
    ASSERT_TRUE(form->airDocument().openFile(dir.File("hero.air"), &reason)) << reason;
    const QStringList lines = RunCheck();
    // Three project lines and at least two from the AIR file; further AIR lines are allowed.
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{
                                   "sprite 1 [0,1] walk.png: file not found",
                                   "sprite 2 [0,0] stand.png: the same group and image number "
                                   "as sprite 0",
                                   "palette 1 [0,1] gone.act: file not found",
                               }));
    QStringList air = lines.mid(3);
    EXPECT_TRUE(air.contains("hero.air:6: sprite 0,9 is not there"))
        << air.join("\n").toStdString();
    // Looked up in lines, not in air, because the dialog's rows include the three project lines
    // before it.
    const int missing = static_cast<int>(lines.indexOf("hero.air:6: sprite 0,9 is not there"));
    EXPECT_TRUE(std::any_of(air.begin(), air.end(), [](const QString& l) {
        return l.startsWith("hero.air:5: ");
    })) << "the second action 0 is named";
    DoubleClickLine(missing);
    EXPECT_EQ(Child<QTabWidget>(form.get(), "tabWidget")->currentWidget(), form->airTab());
    // Places count from 0 by position, not by action number: both actions are numbered 0, and the
    // second one is place 1.
    EXPECT_EQ(form->airTab()->shownPlace().action, 1);
    EXPECT_EQ(form->airTab()->shownPlace().element, 0);
}

TEST_F(CheckTest, TypedEditsAreCheckedAndCheckAgainSeesTheProjectAsItIsNow) {
    // Sprite 1's missing file is corrected in its field but not committed yet.
    ShowTabActive(form->sffTab());
    ClickRow(Child<RecordListView>(form->sffTab(), "spriteList"), 1);
    auto* file = Child<QLineEdit>(form->sffTab(), "fileEdit");
    file->setText(QString::fromStdString(dir.File("stand.png")));
    QStringList lines = RunCheck();
    // What remains is sprite 2's duplicate pair and the missing palette. Sprite 1 now names the
    // same file as sprite 0, but its pair is still [0,1], and duplicates are reported by pair.
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("sprite 2 [0,0]")) << lines[0].toStdString();
    EXPECT_EQ(WholeName(store, 0, 1), dir.File("stand.png")) << "committed before the check";

    // The missing palette file appears; Check Again finds one problem less.
    WriteBytes(dir.File("gone.act"), std::string(768, '\x03'));
    QSignalSpy finished(form->checkDialog(), &CheckDialog::checkFinished);
    QTest::mouseClick(Child<QPushButton>(form->checkDialog(), "checkAgainButton"), Qt::LeftButton);
    // The check may finish during the click itself. The count is looked at first because wait()
    // would only notice a later signal.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(10000));
    auto* list = Child<QListView>(form->checkDialog(), "checkProblems");
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_TRUE(list->model()->index(0, 0).data().toString().startsWith("sprite 2 [0,0]"));
    EXPECT_EQ(Child<QLabel>(form->checkDialog(), "checkStatus")->text(), "1 problem found:");
}

// Two palettes of one pair are listed; the Project tab's folder is committed first, as Save
// and Export commit it.
TEST_F(CheckTest, PalettePairsTwiceAndTheProjectTabsFolder) {
    form->paletteTab()->addPaletteFromFields();  // the fields show palette 0: [0,0] hero.act
    // The text is only set in the field, not committed, so the "project:" line below appears only
    // if the check commits it first.
    Child<QLineEdit>(form->projectTab(), "characterFolderEdit")->setText("chars\nx");
    const QStringList lines = RunCheck();
    EXPECT_EQ(lines, (QStringList{
                         "project: the character sprite folder holds a line break",
                         "sprite 1 [0,1] walk.png: file not found",
                         "sprite 2 [0,0] stand.png: the same group and image number as sprite 0",
                         "palette 1 [0,1] gone.act: file not found",
                         "palette 2 [0,0] hero.act: the same group and number as palette 0",
                     }))
        << lines.join('\n').toStdString();
}

// A window placed beside another: right of it where the screen has room, else left of it,
// else on the side with more room; never over it when either side has room.
TEST(PlaceBeside, RightLeftOrWhereThereIsMoreRoom) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        QRect anchor;
        int width;
        int expectedLeft;
    };
    // QRect::right() is left + width - 1. On a screen 1920 wide starting at 0, the second anchor
    // covers 1620 to 1919 and the window goes to 1420. The third covers 100 to 1719, leaving 100
    // on the left and 200 on the right; 250 fits neither, so the window ends at the screen's right
    // edge, starting at 1670 and covering 50 pixels of the anchor.
    const Case cases[] = {
        {"room on the right", QRect(screen.left(), screen.top() + 10, 300, 200), 200,
         screen.left() + 300},
        {"room on the left only", QRect(screen.right() - 299, screen.top(), 300, 200), 200,
         screen.right() - 299 - 200},
        {"room on neither side: the right has more",
         QRect(screen.left() + 100, screen.top(), screen.width() - 300, 200), 250,
         screen.right() + 1 - 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Neither widget is shown, so x() and y() give what was set, with no window manager moving
        // them or adding a frame.
        QWidget anchor;
        anchor.setGeometry(c.anchor);
        QWidget window;
        window.resize(c.width, 100);
        PlaceBeside(&window, &anchor);
        EXPECT_EQ(window.x(), c.expectedLeft);
        // The first anchor starts 10 pixels below the screen's top, so a window merely put at the
        // top would fail there.
        EXPECT_EQ(window.y(), c.anchor.top());
    }
}

// Where the user moves the dialog, it opens again.
TEST_F(CheckTest, TheDialogOpensAgainWhereTheUserPutIt) {
    RunCheck();
    CheckDialog* dialog = form->checkDialog();
    // Both coordinates change, so a position restored on one axis only is noticed.
    const QPoint moved = dialog->pos() + QPoint(-40, 30);
    dialog->move(moved);
    dialog->close();
    RunCheck();
    // The pointer from the first run is still used, so the dialog has to outlive close() and be
    // shown again rather than replaced.
    EXPECT_EQ(dialog->pos(), moved);
}

TEST_F(CheckTest, ACleanProjectSaysSo) {
    // Replaces the faulty project from SetUp, leaving no records to complain about.
    document.emptyProject();
    EXPECT_TRUE(RunCheck().isEmpty());
    EXPECT_EQ(Child<QLabel>(form->checkDialog(), "checkStatus")->text(), "No problems found.");
    // Escape closes the finished dialog.
    QTest::keyClick(Child<QListView>(form->checkDialog(), "checkProblems"), Qt::Key_Escape);
    EXPECT_FALSE(form->checkDialog()->isVisible());
}

}  // namespace
