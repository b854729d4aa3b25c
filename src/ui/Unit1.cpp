/*
 * Builds the main window: a splitter with five tabs on the left and a scroll area on the right,
 * the setups of the file dialogs, and the menu. Menu commands with a handler, the first show and
 * the close query run through RunGuarded with the shared prompts_ object. Closing takes one path:
 * Exit1Click asks the window to close, closeEvent puts the question to FormCloseQuery, and only a
 * true answer leads on to FormClose, which ends the event loop.
 */
#include "ui/Unit1.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>

#include "ui/Unit3.h"
#include "ui/air_tab.h"
#include "ui/options_tab.h"
#include "ui/palette_tab.h"
#include "ui/project_tab.h"
#include "ui/prompts.h"
#include "ui/sff_tab.h"

namespace {

// The filter is a list of caption and pattern pairs split by '|', so "txt file|*.txt|all
// files|*.*" holds two entries. Text is read as Latin-1, so characters outside that set can't be
// passed here.
FileDialogSetup Setup(FileDialogSetup::Kind kind, const char* name, const char* filter,
                      const char* defaultExtension = "", bool askBeforeOverwrite = false,
                      const char* title = "") {
    FileDialogSetup setup;
    setup.kind = kind;
    setup.name = QString::fromLatin1(name);
    setup.filter = QString::fromLatin1(filter);
    setup.defaultExtension = QString::fromLatin1(defaultExtension);
    setup.askBeforeOverwrite = askBeforeOverwrite;
    setup.title = QString::fromLatin1(title);
    return setup;
}

constexpr auto kOpen = FileDialogSetup::Kind::Open;
constexpr auto kSave = FileDialogSetup::Kind::Save;

}  // namespace

// store and prompts are kept as references and must outlive the window. The dialogs are members
// set up before the body runs, so OpenDlgTools is ready when the options tab receives it.
TForm1::TForm1(Velmora_Data& store, Prompts& prompts, QWidget* parent)
    : QMainWindow(parent),
      OpenDlgSpr(Setup(kOpen, "OpenDlgSpr", "png file (*.png)|*.png|all files (*.*)|*.*")),
      SaveDlgProject(
          Setup(kSave, "SaveDlgProject", "Velmora Project (*.velmp)|*.velmp", "velmp", true)),
      OpenDlgCharFold(Setup(kOpen, "OpenDlgCharFold", "All files (*.*)|*.*", "", false,
                            "Select any file in character sprite.")),
      OpenDialogCommonFold(Setup(kOpen, "OpenDialogCommonFold",
                                 "applied file(*.png, *.pcx, *.act)|*.png;*.pcx;*.act")),
      OpenDlgProject(Setup(kOpen, "OpenDlgProject", "Velmora Project (*.velmp)|*.velmp")),
      SaveDialog1(
          Setup(kSave, "SaveDialog1", "def file|*.def|txt file|*.txt|all files|*.*", "txt")),
      OpenDlgTools(
          Setup(kOpen, "OpenDlgTools", "Sprmake2.exe|sprmake2.exe|exe files|*.exe|all files|*.*")),
      store_(store),
      prompts_(prompts),
      startupFolder_(QDir::currentPath()) {
    setWindowTitle(QStringLiteral("Harvend Velmora"));
    resize(696, 480);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    PageControl1 = new QTabWidget(Splitter1);
    ScrollBox1 = new QScrollArea(Splitter1);
    Splitter1->addWidget(PageControl1);
    Splitter1->addWidget(ScrollBox1);
    // The tabs keep their width when the window grows; the preview takes the rest.
    Splitter1->setStretchFactor(0, 0);
    // Indexes follow the order of the addWidget calls: 0 is the tabs, 1 the scroll area. Swapping
    // those calls would swap which side grows.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({385, 300});
    setCentralWidget(Splitter1);

    projectTab_ = new ProjectTab(store_);
    sffTab_ = new SffTab;
    paletteTab_ = new PaletteTab;
    airTab_ = new AirTab;
    optionsTab_ = new OptionsTab(prompts_, OpenDlgTools);
    TabSheet5 = projectTab_;
    TabSheet1 = sffTab_;
    TabSheet3 = paletteTab_;
    TabSheet2 = airTab_;
    TabSheet4 = optionsTab_;
    // Tabs appear in the order of these calls, not of the TabSheet numbers: TabSheet5 is index 0
    // and TabSheet1 is index 1. addTab also makes the tab widget the parent, which then deletes
    // the pages.
    PageControl1->addTab(TabSheet5, QStringLiteral("Project"));
    PageControl1->addTab(TabSheet1, QStringLiteral("SFF"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Palette"));
    PageControl1->addTab(TabSheet2, QStringLiteral("AIR"));
    PageControl1->addTab(TabSheet4, QStringLiteral("[ Options ]"));
    PageControl1->setCurrentWidget(TabSheet5);

    BuildMenu();
    projectTab_->SetStartChoices();
    sffTab_->SetStartChoices();
}

// Defaulted here because the header only forward-declares TForm3, and unique_ptr needs the
// complete type to delete splash_.
TForm1::~TForm1() = default;

void TForm1::BuildMenu() {
    // action is a reference to the member pointer, so each call fills in New1, Exit1 and so on.
    auto add = [this](QMenu* menu, QAction*& action, const char* caption, QKeySequence shortcut,
                      void (TForm1::*handler)()) {
        action = menu->addAction(QString::fromLatin1(caption));
        if (!shortcut.isEmpty()) action->setShortcut(shortcut);
        if (handler) {
            // handler is captured by value because the connection outlives this call.
            connect(action, &QAction::triggered, this, [this, handler] {
                RunGuarded(prompts_, [this, handler] { (this->*handler)(); });
            });
        }
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    add(file, New1, "&New", QKeySequence(Qt::CTRL | Qt::Key_N), nullptr);
    file->addSeparator();
    add(file, OpenProject1, "&Open Project...", QKeySequence(Qt::CTRL | Qt::Key_O), nullptr);
    add(file, SaveProject1, "&Save Project...", QKeySequence(Qt::CTRL | Qt::Key_S),
        &TForm1::SaveProject1Click);
    add(file, SaveProjectAs1, "Save Project &As...", QKeySequence(), &TForm1::SaveProjectAs1Click);
    file->addSeparator();
    add(file, GenerateSFF1, "&Export to SFF", QKeySequence(), &TForm1::GenerateSFF1Click);
    file->addSeparator();
    add(file, Exit1, "E&xit", QKeySequence(Qt::ALT | Qt::Key_F4), &TForm1::Exit1Click);
    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    add(help, VersionInfo1, "&Version Info...", QKeySequence(), &TForm1::VersionInfo1Click);
}

void TForm1::showEvent(QShowEvent* event) {
    if (!shown_) {
        // Set before FormShow runs, so a show event arriving meanwhile, or a later one after
        // hiding, doesn't repeat the start-up work.
        shown_ = true;
        RunGuarded(prompts_, [this] { FormShow(); });
        // Centred at the size the settings gave.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            // Runs after FormShow so that the final size is used. With an available area of 1920
            // by 1040 at the origin, a 696 by 480 frame lands at (612, 280).
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QMainWindow::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Starts as false, so the window stays open unless FormCloseQuery returns true.
    bool canClose = false;
    RunGuarded(prompts_, [this, &canClose] { canClose = FormCloseQuery(); });
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    FormClose();
}

void TForm1::FormClose() { QCoreApplication::quit(); }

// Goes through close() rather than quitting directly, so that closeEvent can still refuse.
void TForm1::Exit1Click() { close(); }

void TForm1::VersionInfo1Click() {
    prompts_.Information(
        QStringLiteral("Harvend Velmora\nVersion 0.5.0\n\n"
                       "Copyright (c) 2026 Harvend.\n"
                       "Builds sprite projects for sprmake2."));
}

void TForm1::CommitPendingEdits() {
    // Only these two tabs are asked; another tab that holds back edits would need its own call
    // here.
    sffTab_->CommitEditedSprite();
    paletteTab_->CommitEditedPalette();
}
