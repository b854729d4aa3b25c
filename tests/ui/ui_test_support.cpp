/*
 * Stands in for the user in tests of the real main window. A test queues answers and file names in
 * ScriptedPrompts, which hands them out in order and records each prompt, so no real dialog blocks
 * the run. The fixture enters the test's directory in SetUp, builds the window and its output
 * dialog in Start, and takes them apart in TearDown. The free functions send mouse and key events
 * to widgets, and main sets up the Qt application before the tests run.
 */
#include "ui/ui_test_support.h"

#include "selected_tests.h"

#include <unistd.h>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstring>

#include "ui/options/options_tab.h"
#include "ui/options/project_tab.h"
#include "ui/palettes/palette_list_model.h"
#include "ui/palettes/palette_tab.h"
#include "ui/sprites/sff_tab.h"
#include "ui/sprites/sprite_list_model.h"
#include "ui/sprites/sprite_preview.h"
#include "ui/widgets/radio_group.h"
#include "ui/window/main_window.h"
#include "ui/window/output_dialog.h"

// Each entry sets the focus itself, so it does not depend on where the entry before left it. A
// failed ASSERT ends this helper but not the calling test.
void ExpectFocusAfterKeys(const QWidget* parent, const std::vector<FocusKey>& keys) {
    for (const FocusKey& k : keys) {
        QWidget* control = Child<QWidget>(parent, k.control);
        QWidget* after = Child<QWidget>(parent, k.focusAfter);
        if (!control || !after) continue;
        control->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), control) << k.what;
        QTest::keyClick(control, k.key, k.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), after) << k.what;
    }
}

void ScriptedPrompts::Information(const QString& text) {
    shown.push_back({"information", text, {}, {}});
}

Prompts::Answer ScriptedPrompts::Question(const QString& text) {
    shown.push_back({"question", text, {}, {}});
    // An unplanned question fails the test but still gets an answer, since front() on an empty
    // queue is undefined.
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return Answer::Cancel;
    }
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

Prompts::Answer ScriptedPrompts::QuestionYesNo(const QString& text) {
    // Draws from the same queue as Question and is recorded under the same kind, "question". With
    // the queue empty, two failures are reported: the unexpected question and the Cancel it
    // returned.
    const Answer a = Question(text);
    EXPECT_NE(a, Answer::Cancel) << "a yes-or-no question has no Cancel";
    return a;
}

void ScriptedPrompts::Error(const QString& text) { shown.push_back({"error", text, {}, {}}); }

QString ScriptedPrompts::RunFileDialog(const FileDialogSetup& setup, const QString& initialName) {
    shown.push_back({"dialog", setup.name, setup, initialName});
    if (files.empty()) {
        ADD_FAILURE() << "unexpected dialog: " << setup.name.toStdString();
        return QString();
    }
    QString f = files.front();
    files.pop_front();
    return f;
}

QStringList ScriptedPrompts::Kinds() const {
    QStringList out;
    for (const Shown& s : shown) out << s.kind + ":" + s.text;
    return out;
}

// Searches from the newest prompt back. The result points into shown rather than to a copy, and is
// null if no prompt of that kind was recorded.
const ScriptedPrompts::Shown* ScriptedPrompts::Last(const QString& kind) const {
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}

// The working directory belongs to the whole process, so the old one is kept for the destructor to
// restore; "/" takes its place if it cannot be read.
WorkingDirectory::WorkingDirectory(const std::string& path) {
    char buf[4096];
    previous_ = ::getcwd(buf, sizeof buf) ? buf : "/";
    if (::chdir(path.c_str()) != 0) ADD_FAILURE() << "cannot enter " << path;
}

WorkingDirectory::~WorkingDirectory() { (void)::chdir(previous_.c_str()); }

void MainWindowTest::SetUp() { cwd = std::make_unique<WorkingDirectory>(dir.path()); }

void MainWindowTest::TearDown() {
    // The dialog was built with a pointer to the window, so it goes first. The directory is left
    // only after both are gone.
    outputDialog.reset();
    form.reset();
    cwd.reset();
}

void MainWindowTest::Start(bool show) {
    // To start a second window, call DestroyWindow first: this assignment would otherwise destroy
    // the old window while its output dialog still exists.
    form = std::make_unique<MainWindow>(document, prompts);
    if (show) form->show();
    outputDialog = std::make_unique<OutputDialog>(prompts, form.get());
    form->setOutputDialog(outputDialog.get());
}

// The window must already be shown. It is made active because QApplication::focusWidget() is null
// while no window of the application has the focus.
void MainWindowTest::ShowTabActive(QWidget* tab) {
    Child<QTabWidget>(form.get(), "tabWidget")->setCurrentWidget(tab);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

bool MainWindowTest::RequestClose() { return form->close(); }

// Keeps the directory, document and prompts, so a following Start acts as a restart in the same
// place.
void MainWindowTest::DestroyWindow() {
    outputDialog.reset();
    form.reset();
}

QSize FirstStartSize(MainWindow* form) {
    const int needed = Child<QTabWidget>(form, "tabWidget")->minimumSizeHint().width();
    // With a hint of 350 the tabs count as 385, and 385 + 303 = 688 is raised to 696. The width
    // grows only from a hint above 393: 400 gives 703.
    const int tabs = std::max(385, needed);
    return QSize(std::max(696, tabs + 3 + 300), 480);
}

// Takes the enabled Close button as the sign that the tool has ended; false after ten seconds
// without it.
bool WaitForTheTool(OutputDialog* dialog) {
    QPushButton* close = Child<QPushButton>(dialog, "closeButton");
    return close && QTest::qWaitFor([close] { return close->isEnabled(); }, 10000);
}

SffTab* MainWindowTest::ListCharacterFolderAddingOnDoubleClick(const std::string& fileInIt) {
    // Queued before the click, because the click itself asks for the file. Any names left over
    // from earlier are dropped.
    prompts.files = {QString::fromStdString(fileInIt)};
    QTest::mouseClick(Child<QToolButton>(form->projectTab(), "characterFolderButton"),
                      Qt::LeftButton);
    Child<RadioGroup>(form->optionsTab(), "pngListDoubleClickGroup")->setItemIndex(1);
    Child<QTabWidget>(form.get(), "tabWidget")->setCurrentWidget(form->sffTab());
    return form->sffTab();
}

std::string MainWindowTest::StoreBytes() {
    // Each call overwrites the same file, so compare the returned strings, not the files.
    const std::string path = dir.File("snapshot.velmp");
    EXPECT_EQ(store.WriteProject(path.c_str()), 1);
    return ReadBytes(path);
}

QStringList MainWindowTest::SpriteLines() {
    QStringList out;
    for (int i = 0; i < form->sffTab()->spriteModel()->rowCount(); ++i)
        out << form->sffTab()->spriteModel()->line(i);
    return out;
}

QStringList MainWindowTest::PaletteLines() {
    QStringList out;
    for (int i = 0; i < form->paletteTab()->paletteModel()->rowCount(); ++i)
        out << form->paletteTab()->paletteModel()->line(i);
    return out;
}

MainWindowTest::ExportRun MainWindowTest::ExportFromTheMenu() {
    exportRun_ = ExportRun();
    exportTicks_ = 0;
    // Tied to the dialog: a watch still pending when the test ends goes with it.
    QTimer::singleShot(0, outputDialog.get(), [this] { WatchTheExport(); });
    // If the dialog runs its own event loop, trigger() returns only once it is closed. The watch
    // is therefore queued beforehand, to run inside that loop and close it.
    Child<QAction>(form.get(), "exportAction")->trigger();
    return exportRun_;
}

void MainWindowTest::WatchTheExport() {
    OutputDialog* dialog = outputDialog.get();
    if (dialog->isVisible()) {
        // Set before the wait, so a tool that never ends can be told from a dialog that never
        // appeared.
        exportRun_.dialogSeen = true;
        if (WaitForTheTool(dialog))
            exportRun_.shown = Child<QPlainTextEdit>(dialog, "outputText")->toPlainText();
        QTest::mouseClick(Child<QPushButton>(dialog, "closeButton"), Qt::LeftButton);
        return;
    }
    // Gives up on the 200th look, after about four seconds (199 waits of 20 ms), leaving
    // dialogSeen false.
    if (++exportTicks_ < 200) QTimer::singleShot(20, dialog, [this] { WatchTheExport(); });
}

void ClickRow(QAbstractItemView* view, int row) {
    // The user scrolls the line into sight first.
    view->scrollTo(view->model()->index(row, 0));
    // Measured after scrolling, which moves the row; the rectangle is in the viewport's
    // coordinates, so the click goes there and not to the view.
    const QRect r = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

void DoubleClickRow(QAbstractItemView* view, int row) {
    view->scrollTo(view->model()->index(row, 0));
    const QRect r = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

// Covers the whole distance in one move event; a test that needs the positions between must send
// its own moves.
void DragSprite(SpritePreview* preview, QPoint from, QPoint to) {
    QTest::mousePress(preview, Qt::LeftButton, {}, from);
    // QTest moves without buttons; a drag needs the button held.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(preview, &move);
    QTest::mouseRelease(preview, Qt::LeftButton, {}, to);
}

void DragSpriteBy(SffTab* tab, SpritePreview* preview, int dx, int dy) {
    // Presses ten pixels right of and below the picture's top-left corner: with the origin at x
    // 100 and an axis x of 5, the left edge is 95 and the press lands at 105. The axis is not
    // multiplied by the zoom, so this holds at zoom 1.
    const QPoint from(preview->originX() - Child<QLineEdit>(tab, "axisXEdit")->text().toInt() + 10,
                      preview->originY() - Child<QLineEdit>(tab, "axisYEdit")->text().toInt() + 10);
    DragSprite(preview, from, from + QPoint(dx, dy));
}

void AddSpriteTo(ProjectDocument& document, const char* name) {
    SpriteRecord r;
    // Every field not set by a test is thus zero, including group, image and axis.
    std::memset(&r, 0, sizeof r);
    ASSERT_TRUE(document.addSprite(r, name));
}

int main(int argc, char** argv) {
    // Qt reads this variable when the QApplication is built, so it must be set before. A platform
    // already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(kApplicationTitle);
    ::testing::InitGoogleTest(&argc, argv);
    return RunSelectedTests();
}
