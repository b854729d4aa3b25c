// Every window at the desktop's font, at a font half as large again and (through a second
// run with QT_SCALE_FACTOR=2) at a device scale of 2: no caption is cut, no two sibling
// controls overlap, group boxes keep their controls inside their frames, and everything
// lies inside its window. Arrangement only, never pixel positions.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>

#include "ui/ui_test_support.h"
#include "ui/window/main_window.h"
#include "ui/window/output_dialog.h"
#include "ui/window/splash_screen.h"

namespace {

QString Describe(const QWidget* w) {
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
    if (auto* combo = qobject_cast<const QComboBox*>(w)) text = combo->currentText();
    return QStringLiteral("%1 '%2' (%3)")
        .arg(QString::fromLatin1(w->metaObject()->className()), text, w->objectName());
}

// Controls that show a caption: they must get at least the room their caption asks for.
bool ShowsCaption(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->pixmap().isNull();  // a picture may be cut on purpose
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w);
}

// The part of a group box that its controls may use: below the title, inside the frame.
QRect GroupContents(const QGroupBox* box) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.features = QStyleOptionFrame::None;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents,
                                        box);
}

// Checks one shown window, walking every visible widget below it.
void CheckArrangement(QWidget* window, const QString& where) {
    SCOPED_TRACE(where.toStdString());
    const QRect inside = window->rect();
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    int checked = 0;
    for (QWidget* w : all) {
        if (!w->isVisible() || w->isWindow()) continue;
        ++checked;
        const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(inside.contains(inWindow)) << Describe(w).toStdString() << " lies outside";
        if (ShowsCaption(w)) {
            const QSize hint = w->sizeHint();
            EXPECT_GE(w->width(), hint.width()) << Describe(w).toStdString() << " is cut";
            EXPECT_GE(w->height(), hint.height()) << Describe(w).toStdString() << " is cut";
        }
        if (auto* box = qobject_cast<QGroupBox*>(w->parentWidget())) {
            EXPECT_TRUE(GroupContents(box).contains(w->geometry()))
                << Describe(w).toStdString() << " sits on the frame of "
                << box->title().toStdString();
        }
    }
    EXPECT_GT(checked, 0);
    // Siblings never overlap.
    QList<QWidget*> parents = all;
    parents << window;
    for (QWidget* parent : parents) {
        if (!parent->isVisible()) continue;
        QList<QWidget*> kids;
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            // A splitter's handle reaches over its neighbours on purpose: a wider grab area.
            if (w && w->isVisible() && !w->isWindow() && !qobject_cast<QSplitterHandle*>(w))
                kids << w;
        }
        for (int i = 0; i < kids.size(); ++i)
            for (int j = i + 1; j < kids.size(); ++j)
                EXPECT_FALSE(kids[i]->geometry().intersects(kids[j]->geometry()))
                    << Describe(kids[i]).toStdString() << " overlaps "
                    << Describe(kids[j]).toStdString();
    }
    // A second run of this test sets a device scale: the windows really are drawn at it.
    if (const char* scale = std::getenv("QT_SCALE_FACTOR")) {
        EXPECT_DOUBLE_EQ(window->devicePixelRatioF(), std::atof(scale));
    }
}

void Expose(QWidget* window) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
}

// Runs with the application font at fontScale times the desktop's, then restores it.
class ArrangementTest : public MainWindowTest, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        original_ = QApplication::font();
        QFont font = original_;
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * GetParam());
        else
            font.setPixelSize(static_cast<int>(font.pixelSize() * GetParam()));
        QApplication::setFont(font);
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        QApplication::setFont(original_);
    }

private:
    QFont original_;
};

}  // namespace

TEST_P(ArrangementTest, MainWindowEveryTab) {
    Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    for (int i = 0; i < Child<QTabWidget>(form.get(), "tabWidget")->count(); ++i) {
        Child<QTabWidget>(form.get(), "tabWidget")->setCurrentIndex(i);
        QCoreApplication::processEvents();
        CheckArrangement(form.get(), QStringLiteral("tab ") +
                                         Child<QTabWidget>(form.get(), "tabWidget")->tabText(i));
    }
    // At the usual font the window keeps its usual size; larger fonts may need more.
    EXPECT_GE(form->width(), 696);
    EXPECT_GE(form->height(), 480);
}

TEST_P(ArrangementTest, TheWindowGrowsWithTheTabsKeepingTheirWidth) {
    Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const int tabs = Child<QTabWidget>(form.get(), "tabWidget")->width();
    const int preview = Child<QScrollArea>(form.get(), "previewArea")->width();
    form->resize(form->width() + 200, form->height() + 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(Child<QTabWidget>(form.get(), "tabWidget")->width(), tabs);
    EXPECT_EQ(Child<QScrollArea>(form.get(), "previewArea")->width(), preview + 200);
    CheckArrangement(form.get(), QStringLiteral("grown"));
}

TEST_P(ArrangementTest, OutputDialog) {
    Start();
    outputDialog->setCommand(dir.File("none.def"), std::string(STANDIN_TOOL_PATH));
    Expose(outputDialog.get());
    CheckArrangement(outputDialog.get(), QStringLiteral("output dialog"));
    ASSERT_TRUE(WaitForTheTool(outputDialog.get()));
    Child<QPushButton>(outputDialog.get(), "closeButton")->click();
}

TEST_P(ArrangementTest, Splash) {
    SplashScreen splash;
    Expose(&splash);
    CheckArrangement(&splash, QStringLiteral("splash"));
    // The picture keeps its own size whatever the font.
    EXPECT_EQ(splash.size(), QSize(352, 233));
}

INSTANTIATE_TEST_SUITE_P(Fonts, ArrangementTest, ::testing::Values(1.0, 1.5),
                         [](const ::testing::TestParamInfo<double>& font) {
                             return font.param == 1.0 ? std::string("DesktopFont")
                                                      : std::string("LargerFont");
                         });
