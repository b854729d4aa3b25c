#include "ui/window/main_window.h"

#include <unistd.h>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QUndoStack>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_read.h"
#include "platform/path_split.h"
#include "ui/document/project_document.h"
#include "ui/options/air_tab.h"
#include "ui/options/options_tab.h"
#include "ui/options/project_tab.h"
#include "ui/palettes/palette_tab.h"
#include "ui/sprites/sff_tab.h"
#include "ui/sprites/sprite_preview.h"
#include "ui/widgets/field_bytes.h"
#include "ui/widgets/radio_group.h"
#include "ui/widgets/screen_placement.h"
#include "ui/widgets/text_codec.h"
#include "ui/window/prompts.h"
#include "ui/window/splash_screen.h"

namespace {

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

// The window's usual size and the tab side's usual width; larger when the layout needs it.
constexpr QSize kDefaultSize(696, 480);
constexpr int kTabsWidth = 385;

}  // namespace

MainWindow::MainWindow(ProjectDocument& document, Prompts& prompts, QWidget* parent)
    : QMainWindow(parent),
      spriteFileDialog(
          Setup(kOpen, "spriteFileDialog", "png file (*.png)|*.png|all files (*.*)|*.*")),
      projectSaveDialog(
          Setup(kSave, "projectSaveDialog", "Velmora Project (*.velmp)|*.velmp", "velmp", true)),
      folderChoiceDialog(Setup(kOpen, "folderChoiceDialog", "All files (*.*)|*.*", "", false,
                               "Select any file in character sprite.")),
      paletteFileDialog(
          Setup(kOpen, "paletteFileDialog", "applied file(*.png, *.pcx, *.act)|*.png;*.pcx;*.act")),
      projectOpenDialog(Setup(kOpen, "projectOpenDialog", "Velmora Project (*.velmp)|*.velmp")),
      definitionSaveDialog(Setup(kSave, "definitionSaveDialog",
                                 "def file|*.def|txt file|*.txt|all files|*.*", "txt")),
      toolDialog(
          Setup(kOpen, "toolDialog", "Sprmake2.exe|sprmake2.exe|exe files|*.exe|all files|*.*")),
      document_(document),
      prompts_(prompts),
      startupFolder_(CurrentFolder()) {
    setWindowTitle(QStringLiteral("Harvend Velmora"));
    createTabs();
    buildMenu();
    projectTab_->setStartChoices();
    sffTab_->setStartChoices();
    resize(kDefaultSize.expandedTo(minimumSizeHint()));
}

void MainWindow::createTabs() {
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);
    tabWidget = new QTabWidget(splitter);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    previewArea = new QScrollArea(splitter);
    previewArea->setObjectName(QStringLiteral("previewArea"));
    // A click on the preview leaves the focus in the field it was in.
    previewArea->setFocusPolicy(Qt::NoFocus);
    // The preview fills the area's client part and follows its size.
    preview_ = new SpritePreview;
    previewArea->setWidget(preview_);
    previewArea->setWidgetResizable(true);
    splitter->addWidget(tabWidget);
    splitter->addWidget(previewArea);
    setCentralWidget(splitter);

    projectTab_ = new ProjectTab(document_);
    sffTab_ = new SffTab(document_, prompts_, spriteFileDialog, *preview_);
    paletteTab_ = new PaletteTab(document_, prompts_, paletteFileDialog);
    airTab_ = new AirTab;
    optionsTab_ = new OptionsTab(prompts_, toolDialog);
    tabWidget->addTab(projectTab_, QStringLiteral("Project"));
    tabWidget->addTab(sffTab_, QStringLiteral("SFF"));
    tabWidget->addTab(paletteTab_, QStringLiteral("Palette"));
    tabWidget->addTab(airTab_, QStringLiteral("AIR"));
    tabWidget->addTab(optionsTab_, QStringLiteral("[ Options ]"));
    tabWidget->setCurrentWidget(projectTab_);

    // What one tab needs of another goes through these few calls.
    preview_->setEighthAxisSource([this] { return optionsTab_->eighthAxisOrigin(); });
    sffTab_->setAddsOnDoubleClick(
        [this] { return optionsTab_->pngListDoubleClickGroup->itemIndex() == 1; });
    connect(projectTab_->characterFolderButton, &QToolButton::clicked, this,
            [this] { RunGuarded(prompts_, [this] { chooseCharacterFolder(); }); });
    connect(optionsTab_->commonFolderButton, &QToolButton::clicked, this,
            [this] { RunGuarded(prompts_, [this] { chooseCommonFolder(); }); });

    // The tabs keep their width when the window grows; the preview takes the rest. The
    // tab side starts at its usual width unless its content needs more.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    const int tabsWidth = std::max(kTabsWidth, tabWidget->minimumSizeHint().width());
    splitter->setSizes({tabsWidth, kDefaultSize.width() - tabsWidth});
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenu() {
    auto add = [this](QMenu* menu, QAction*& action, const char* name, const char* caption,
                      QKeySequence shortcut, void (MainWindow::*handler)()) {
        action = menu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        if (!shortcut.isEmpty()) action->setShortcut(shortcut);
        if (handler) {
            connect(action, &QAction::triggered, this, [this, handler] {
                RunGuarded(prompts_, [this, handler] { (this->*handler)(); });
            });
        }
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    add(file, newAction, "newAction", "&New", QKeySequence(Qt::CTRL | Qt::Key_N),
        &MainWindow::newProject);
    file->addSeparator();
    add(file, openProjectAction, "openProjectAction", "&Open Project...",
        QKeySequence(Qt::CTRL | Qt::Key_O), &MainWindow::openProject);
    add(file, saveProjectAction, "saveProjectAction", "&Save Project...",
        QKeySequence(Qt::CTRL | Qt::Key_S), &MainWindow::saveProject);
    add(file, saveProjectAsAction, "saveProjectAsAction", "Save Project &As...", QKeySequence(),
        &MainWindow::saveProjectAs);
    file->addSeparator();
    add(file, exportAction, "exportAction", "&Export to SFF", QKeySequence(),
        &MainWindow::exportDefinition);
    file->addSeparator();
    add(file, exitAction, "exitAction", "E&xit", QKeySequence(Qt::ALT | Qt::Key_F4),
        &MainWindow::exitProgram);

    // The history's own actions keep their texts ("&Undo Delete Sprite") and enabled states;
    // triggering them goes through undo() and redo(), which commit the fields first.
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    undoAction = document_.history()->createUndoAction(this, QStringLiteral("&Undo"));
    undoAction->setObjectName(QStringLiteral("undoAction"));
    redoAction = document_.history()->createRedoAction(this, QStringLiteral("&Redo"));
    redoAction->setObjectName(QStringLiteral("redoAction"));
    disconnect(undoAction, &QAction::triggered, document_.history(), &QUndoStack::undo);
    disconnect(redoAction, &QAction::triggered, document_.history(), &QUndoStack::redo);
    undoAction->setShortcuts(QKeySequence::Undo);
    redoAction->setShortcuts(QKeySequence::Redo);
    connect(undoAction, &QAction::triggered, this,
            [this] { RunGuarded(prompts_, [this] { undo(); }); });
    connect(redoAction, &QAction::triggered, this,
            [this] { RunGuarded(prompts_, [this] { redo(); }); });
    edit->addAction(undoAction);
    edit->addAction(redoAction);
    connect(&document_, &ProjectDocument::stepApplied, this,
            [this](RecordKind kind, int) { showStepTab(kind); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    add(help, versionInfoAction, "versionInfoAction", "&Version Info...", QKeySequence(),
        &MainWindow::showVersionInfo);
}

void MainWindow::showEvent(QShowEvent* event) {
    if (!shown_) {
        shown_ = true;
        RunGuarded(prompts_, [this] { loadSettingsAndSplash(); });
        CentreOnScreen(this);
    }
    QMainWindow::showEvent(event);
}

QSize MainWindow::fitToScreen(QSize wanted) const {
    QSize largest(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The outer size fits the screen: the frame takes its share.
        const QSize frame = frameGeometry().size() - size();
        largest = screen->availableGeometry().size() - frame;
    }
    const QSize smallest = minimumSizeHint().expandedTo(minimumSize());
    return wanted.boundedTo(largest).expandedTo(smallest);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    bool canClose = false;
    RunGuarded(prompts_, [this, &canClose] { canClose = confirmClose(); });
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    quitApplication();
}

void MainWindow::quitApplication() { QCoreApplication::quit(); }

void MainWindow::exitProgram() { close(); }

void MainWindow::showVersionInfo() {
    prompts_.Information(
        QStringLiteral("Harvend Velmora\nVersion 0.5.0\n\n"
                       "Copyright (c) 2026 Harvend.\n"
                       "Builds sprite projects for sprmake2."));
}

void MainWindow::chooseCharacterFolder() {
    const QString chosen = folderChoiceDialog.Run(prompts_);
    if (chosen.isEmpty()) return;
    SetFieldBytes(projectTab_->characterFolderEdit, FolderPart(ToStdBytes(chosen)));
    sffTab_->fillPngFileList(FieldBytes(projectTab_->characterFolderEdit));
}

void MainWindow::chooseCommonFolder() {
    const QString chosen = folderChoiceDialog.Run(prompts_);
    if (chosen.isEmpty()) return;
    SetFieldBytes(optionsTab_->commonFolderEdit, FolderPartNoSeparator(ToStdBytes(chosen)));
}

void MainWindow::commitPendingEdits() {
    sffTab_->commitEditedSprite();
    paletteTab_->commitEditedPalette();
}

const std::string& MainWindow::currentProjectPath() const { return document_.filePath(); }

void MainWindow::commitTypedEdits() {
    if (tabWidget->currentWidget() == paletteTab_) {
        sffTab_->commitTypedEdits();
        paletteTab_->commitTypedEdits();
    } else {
        paletteTab_->commitTypedEdits();
        sffTab_->commitTypedEdits();
    }
}

void MainWindow::undo() {
    commitTypedEdits();
    document_.undo();
}

void MainWindow::redo() {
    // Edits committed here are a new step: as after any change, nothing is left to redo.
    commitTypedEdits();
    document_.redo();
}

void MainWindow::showStepTab(RecordKind kind) {
    tabWidget->setCurrentWidget(kind == RecordKind::Sprite ? static_cast<QWidget*>(sffTab_)
                                                           : static_cast<QWidget*>(paletteTab_));
}
