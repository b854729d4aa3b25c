/*
 * Builds the application's window, wires its tabs, menus and dialogs to one another, and routes
 * what the user does to the object that carries it out. The constructor's order matters: widgets
 * and tabs come first, then the command objects that take them, then the menus that capture those
 * commands, then the connections between tabs. Items made through addCommand run under RunGuarded
 * with the prompts. The project and the AIR file each have an undo history, and the tab in front
 * decides which one undo and redo act on. Settings are loaded at the first show and stored when a
 * close is accepted.
 */
#include "ui/window/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QUndoGroup>
#include <QUndoStack>
#include <algorithm>
#include <cstdlib>

#include "air/air_project_check.h"
#include "check/project_check.h"
#include "platform/file_read.h"
#include "platform/path_split.h"
#include "preview/zoom_steps.h"
#include "ui/air/air_player.h"
#include "ui/air/air_tab.h"
#include "ui/air/animation_frame.h"
#include "ui/air/animation_sprites.h"
#include "ui/air/frame_view.h"
#include "ui/document/air_document.h"
#include "ui/document/project_document.h"
#include "ui/options/options_tab.h"
#include "ui/options/project_tab.h"
#include "ui/palettes/palette_tab.h"
#include "ui/prompts/prompts.h"
#include "ui/settings/preferences.h"
#include "ui/sprites/sff_tab.h"
#include "ui/sprites/sprite_preview.h"
#include "ui/widgets/file_drop.h"
#include "ui/widgets/screen_placement.h"
#include "ui/widgets/text_codec.h"
#include "ui/window/air_commands.h"
#include "ui/window/check_dialog.h"
#include "ui/window/project_commands.h"
#include "ui/window/recent_projects.h"
#include "ui/window/splash_screen.h"
#include "ui/window/window_settings.h"
#include "version.h"

namespace {

// The window's usual size, the tab side's and the preview's usual widths. When the tabs need
// more room at the desktop's font (the lists show their lines whole), the window grows by
// as much and the preview keeps its width.
constexpr QSize kDefaultSize(696, 480);
constexpr int kTabsWidth = 385;
constexpr int kPreviewWidth = 300;

}  // namespace

// The startup folder is read in the initializer list, before a file prompt can change the working
// directory. The preferences and the AIR document are made ahead of createGui(), which hands both
// to the widgets it creates.
MainWindow::MainWindow(ProjectDocument& document, Prompts& prompts, QWidget* parent)
    : QMainWindow(parent), document_(document), prompts_(prompts), startupFolder_(CurrentFolder()) {
    setWindowTitle(QStringLiteral("Harvend Velmora"));
    preferences_ = new Preferences(this);
    airDocument_ = new AirDocument(this);
    createGui();
    recentProjects_ = new RecentProjects(this);
    recentProjects_->follow(document_);
    commands_ =
        std::make_unique<ProjectCommands>(document_, prompts_, dialogs_, *recentProjects_,
                                          *projectTab_, *sffTab_, *paletteTab_, *preferences_);
    commands_->setDialogParent(this);
    airCommands_ = std::make_unique<AirCommands>(*airDocument_, prompts_, dialogs_);
    // Open, New and Import ask about the AIR file's changes after the project's.
    commands_->setAirQuestion([this] { return airCommands_->offerToSaveAir(); });
    settings_ =
        new WindowSettings(*this, *projectTab_, *preferences_, *recentProjects_, startupFolder_);
    settings_->setAirCommands(airCommands_.get());
    createMenus();
    bindEvents();
    projectTab_->setStartChoices();
    sffTab_->setStartChoices();
    // By now the menu bar exists, so the hint counts it too. expandedTo() takes the larger value
    // for width and height separately: 696 x 480 against a hint of 720 x 400 gives 720 x 480.
    resize(defaultSize_.expandedTo(minimumSizeHint()));
}

// Defined here because the unique_ptr members need the complete command classes to delete them,
// and the header only declares those. The members are destroyed before the base class deletes the
// child widgets, so the commands are gone before the tabs they were given.
MainWindow::~MainWindow() = default;

void MainWindow::createGui() {
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("splitter"));
    splitter_->setHandleWidth(3);
    splitter_->setChildrenCollapsible(false);
    tabWidget_ = new QTabWidget(splitter_);
    tabWidget_->setObjectName(QStringLiteral("tabWidget"));
    previewArea_ = new QScrollArea(splitter_);
    previewArea_->setObjectName(QStringLiteral("previewArea"));
    // A click on the preview leaves the focus in the field it was in.
    previewArea_->setFocusPolicy(Qt::NoFocus);
    // The preview fills the area's client part and follows its size.
    preview_ = new SpritePreview;
    preview_->setPreferences(preferences_);
    preview_->setObjectName(QStringLiteral("preview"));
    // The preview was made without a parent; the scroll area takes ownership of it here.
    previewArea_->setWidget(preview_);
    previewArea_->setWidgetResizable(true);
    frameView_ = new FrameView(this);
    frameView_->setObjectName(QStringLiteral("frameView"));
    frameView_->hide();
    // The signal reports only later changes, so the present zoom is handed over once by hand.
    frameView_->setZoom(preferences_->zoom());
    connect(preferences_, &Preferences::zoomChanged, frameView_, &FrameView::setZoom);
    // The order of these two calls makes the tabs index 0 and the preview index 1, which the
    // stretch factors and the sizes below count on.
    splitter_->addWidget(tabWidget_);
    splitter_->addWidget(previewArea_);
    setCentralWidget(splitter_);

    // The tabs are given the documents, the preferences and the preview by dereferencing the
    // members, so all of those must have been created above this point.
    projectTab_ = new ProjectTab(document_, prompts_, dialogs_.folderChoice);
    sffTab_ = new SffTab(document_, *preferences_, prompts_, dialogs_.sprite, *preview_);
    paletteTab_ = new PaletteTab(document_, prompts_, dialogs_.palette);
    airTab_ = new AirTab(*airDocument_);
    optionsTab_ = new OptionsTab(*preferences_, prompts_, dialogs_.tool, dialogs_.folderChoice);
    tabWidget_->addTab(projectTab_, QStringLiteral("Project"));
    tabWidget_->addTab(sffTab_, QStringLiteral("SFF"));
    tabWidget_->addTab(paletteTab_, QStringLiteral("Palette"));
    tabWidget_->addTab(airTab_, QStringLiteral("AIR"));
    tabWidget_->addTab(optionsTab_, QStringLiteral("[ Options ]"));
    tabWidget_->setCurrentWidget(projectTab_);

    // The tabs keep their width when the window grows; the preview takes the rest. The
    // tab side starts at its usual width unless its content needs more.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // With tabs that fit in 385, the preview gets 696 - 385 - 3 = 308 and the total is 696 again.
    // From 393 on the preview stops at its least width of 300 and the window widens instead: tabs
    // that need 450 give 450 + 3 + 300 = 753.
    const int tabsWidth = std::max(kTabsWidth, tabWidget_->minimumSizeHint().width());
    const int previewWidth =
        std::max(kPreviewWidth, kDefaultSize.width() - tabsWidth - splitter_->handleWidth());
    defaultSize_ =
        QSize(tabsWidth + splitter_->handleWidth() + previewWidth, kDefaultSize.height());
    splitter_->setSizes({tabsWidth, previewWidth});
}

void MainWindow::createMenus() {
    createFileMenu();
    createEditMenu();
    createViewMenu();
    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    addCommand(help, "versionInfoAction", "&Version Info...", QKeySequence(),
               [this] { showVersionInfo(); });
}

// The single place where a menu handler is put under the prompts' guard. The handler is moved into
// the connection, which keeps it as long as the action and the window exist, so whatever it
// captures must live that long too. An empty key sequence leaves the item without a shortcut.
QAction* MainWindow::addCommand(QMenu* menu, const char* name, const char* caption,
                                const QKeySequence& shortcut, std::function<void()> handler) {
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this,
            [this, handler = std::move(handler)] { RunGuarded(prompts_, handler); });
    return action;
}

void MainWindow::createFileMenu() {
    auto add = [this](QMenu* menu, const char* name, const char* caption,
                      const QKeySequence& shortcut, std::function<void()> handler) {
        return addCommand(menu, name, caption, shortcut, std::move(handler));
    };
    // The handlers below keep this plain pointer. That holds because commands_ is set once, before
    // the menus are made, and is not replaced afterwards.
    ProjectCommands* commands = commands_.get();
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    add(file, "newAction", "&New", QKeySequence(Qt::CTRL | Qt::Key_N),
        [commands] { commands->newProject(); });
    file->addSeparator();
    add(file, "openProjectAction", "&Open Project...", QKeySequence(Qt::CTRL | Qt::Key_O),
        [commands] { commands->openProject(); });
    QMenu* recent = file->addMenu(QStringLiteral("Open &Recent"));
    recent->setObjectName(QStringLiteral("openRecentMenu"));
    recentProjects_->showIn(recent);
    // The entries of this menu don't come from addCommand, so the guard is applied here. The path
    // is copied into the inner handler.
    connect(recentProjects_, &RecentProjects::chosen, this, [this](const std::string& path) {
        RunGuarded(prompts_, [this, path] { commands_->openRecentProject(path); });
    });
    add(file, "importSffAction", "&Import SFF...", QKeySequence(), [this] {
        // The SFF tab comes to the front only when the import reports success; otherwise the user
        // stays on the tab they were on.
        if (commands_->importSff()) tabWidget_->setCurrentWidget(sffTab_);
    });
    add(file, "saveProjectAction", "&Save Project...", QKeySequence(Qt::CTRL | Qt::Key_S),
        [commands] { commands->saveProject(); });
    add(file, "saveProjectAsAction", "Save Project &As...", QKeySequence(),
        [commands] { commands->saveProjectAs(); });
    file->addSeparator();
    AirCommands* air = airCommands_.get();
    add(file, "newAirAction", "Ne&w AIR", QKeySequence(), [air] { air->newAir(); });
    add(file, "openAirAction", "O&pen AIR...", QKeySequence(), [air] { air->openAir(); });
    add(file, "saveAirAction", "Sa&ve AIR", QKeySequence(), [air] { air->saveAir(); });
    add(file, "saveAirAsAction", "Save AIR As...", QKeySequence(), [air] { air->saveAirAs(); });
    add(file, "exportGifAction", "Export Animation as GIF...", QKeySequence(),
        [this] { exportAnimationGif(); });
    file->addSeparator();
    add(file, "checkProjectAction", "&Check Project...", QKeySequence(),
        [this] { checkProject(); });
    add(file, "exportAction", "&Export to SFF", QKeySequence(),
        [commands] { commands->exportDefinition(); });
    file->addSeparator();
    // Exit only asks the window to close: closeEvent() puts the questions about unsaved changes
    // and can still refuse.
    add(file, "exitAction", "E&xit", QKeySequence(Qt::ALT | Qt::Key_F4), [this] { close(); });
}

void MainWindow::createEditMenu() {
    auto add = [this](QMenu* menu, const char* name, const char* caption,
                      const QKeySequence& shortcut, std::function<void()> handler) {
        return addCommand(menu, name, caption, shortcut, std::move(handler));
    };
    // The history's own actions keep their texts ("&Undo Delete Sprite") and enabled states;
    // triggering them goes through undo() and redo(), which commit the fields first.
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    // The group lets one pair of menu items serve both histories: the items take their text and
    // enabled state from whichever stack is active, and enableFind below switches the stack with
    // the tab.
    histories_ = new QUndoGroup(this);
    histories_->addStack(document_.history());
    histories_->addStack(airDocument_->history());
    histories_->setActiveStack(document_.history());
    undoAction_ = histories_->createUndoAction(this, QStringLiteral("&Undo"));
    undoAction_->setObjectName(QStringLiteral("undoAction"));
    redoAction_ = histories_->createRedoAction(this, QStringLiteral("&Redo"));
    redoAction_->setObjectName(QStringLiteral("redoAction"));
    // createUndoAction() and createRedoAction() connect the items to the group itself. Left in
    // place, those connections would run beside the ones made below, and one trigger would move
    // through the history twice.
    disconnect(undoAction_, &QAction::triggered, histories_, &QUndoGroup::undo);
    disconnect(redoAction_, &QAction::triggered, histories_, &QUndoGroup::redo);
    undoAction_->setShortcuts(QKeySequence::Undo);
    // Ctrl+Y and Ctrl+Shift+Z on every platform: X11's own bindings have only the second.
    QList<QKeySequence> redoKeys = {QKeySequence(Qt::CTRL | Qt::Key_Y),
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
    // The platform's other bindings are added behind the two fixed ones, skipping those already
    // listed. The menu shows the first key of the list, so Ctrl+Y stays the visible one.
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Redo))
        if (!redoKeys.contains(key)) redoKeys << key;
    redoAction_->setShortcuts(redoKeys);
    connect(undoAction_, &QAction::triggered, this,
            [this] { RunGuarded(prompts_, [this] { undo(); }); });
    connect(redoAction_, &QAction::triggered, this,
            [this] { RunGuarded(prompts_, [this] { redo(); }); });
    edit->addAction(undoAction_);
    edit->addAction(redoAction_);
    // Find in the sprite or palette list, whichever tab is in front.
    edit->addSeparator();
    // Kept in a member so that the three items can be enabled and disabled together as the tabs
    // change.
    findActions_ = {
        add(edit, "findAction", "&Find...", QKeySequence(QKeySequence::Find),
            [this] { findInFrontTab(FindCommand::Open); }),
        add(edit, "findNextAction", "Find &Next", QKeySequence(QKeySequence::FindNext),
            [this] { findInFrontTab(FindCommand::Next); }),
        add(edit, "findPreviousAction", "Find &Previous", QKeySequence(QKeySequence::FindPrevious),
            [this] { findInFrontTab(FindCommand::Previous); }),
    };
    // Runs at each change of tab. Find is offered on the three tabs with a list to search. The AIR
    // tab makes its own history the active one; the other tabs, Project and Options among them,
    // use the project's.
    auto enableFind = [this] {
        const QWidget* front = tabWidget_->currentWidget();
        for (QAction* a : findActions_)
            a->setEnabled(front == sffTab_ || front == paletteTab_ || front == airTab_);
        histories_->setActiveStack(front == airTab_ ? airDocument_->history()
                                                    : document_.history());
    };
    connect(tabWidget_, &QTabWidget::currentChanged, this, enableFind);
    // The current tab was chosen before this connection existed, so the first state has to be set
    // by a direct call.
    enableFind();
}

void MainWindow::createViewMenu() {
    // The axis workbench: all of it off (zoom 1, no keys taken) until the user turns it on.
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("viewMenu"));
    Preferences* p = preferences_;
    // The zoom is held in the preferences alone. The items and the preview's requests only set it
    // there, and zoomChanged passes the new value on to the frame view and to the enabled states
    // below.
    auto zoomBy = [p](int direction) { p->setZoom(NextZoom(p->zoom(), direction)); };
    QAction* zoomIn = view->addAction(QStringLiteral("Zoom &In"), this, [zoomBy] { zoomBy(1); });
    zoomIn->setObjectName(QStringLiteral("zoomInAction"));
    // On many keyboards plus is typed with Shift on the equals key; the second binding lets Ctrl
    // and that key work without Shift.
    zoomIn->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction* zoomOut = view->addAction(QStringLiteral("Zoom &Out"), this, [zoomBy] { zoomBy(-1); });
    zoomOut->setObjectName(QStringLiteral("zoomOutAction"));
    zoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    QAction* actual = view->addAction(QStringLiteral("&Actual Size"), this, [p] { p->setZoom(1); });
    actual->setObjectName(QStringLiteral("actualSizeAction"));
    actual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    // At either end of the zoom table the item that would go past it is disabled, and Actual Size
    // is disabled when the zoom is already 1.
    auto enableZoom = [zoomIn, zoomOut, actual](int zoom) {
        zoomIn->setEnabled(zoom < kZoomSteps[kZoomStepCount - 1]);
        zoomOut->setEnabled(zoom > kZoomSteps[0]);
        actual->setEnabled(zoom != 1);
    };
    connect(p, &Preferences::zoomChanged, this, enableZoom);
    enableZoom(p->zoom());
    connect(preview_, &SpritePreview::zoomStepRequested, this, [zoomBy](int steps) {
        // The sign gives the direction and the size the number of moves: -3 goes down three
        // entries of the table, one at a time, and 0 does nothing.
        for (int k = 0; k < std::abs(steps); ++k) zoomBy(steps > 0 ? 1 : -1);
    });

    view->addSeparator();
    createReferenceMenu(view);
    createAnimationMenus(view);
    // A check item that shows one setting and sets it.
    auto checkItem = [view, p](const char* name, const char* caption, bool on,
                               void (Preferences::*set)(bool), void (Preferences::*changed)(bool)) {
        QAction* item = view->addAction(QString::fromLatin1(caption));
        item->setObjectName(QString::fromLatin1(name));
        item->setCheckable(true);
        // Set before the connections are made, so showing the stored value does not write it back
        // to the preferences.
        item->setChecked(on);
        // The two connections form a ring: a click sets the preference, and the preference's
        // signal sets the item. It comes to rest because toggled is emitted only when the checked
        // state really changes, so setting the same value again goes no further.
        connect(item, &QAction::toggled, p, set);
        connect(p, changed, item, &QAction::setChecked);
    };
    checkItem("showAsBuiltAction", "Show as &Built", p->showAsBuilt(), &Preferences::setShowAsBuilt,
              &Preferences::showAsBuiltChanged);
    checkItem("nudgeAction", "&Nudge Axis with Alt+Arrows", p->nudgeByKeys(),
              &Preferences::setNudgeByKeys, &Preferences::nudgeByKeysChanged);
}

void MainWindow::createReferenceMenu(QMenu* view) {
    using Reference = Preferences::Reference;
    Preferences* p = preferences_;
    QMenu* menu = view->addMenu(QStringLiteral("&Reference Sprite"));
    menu->setObjectName(QStringLiteral("referenceMenu"));
    // An action group is exclusive unless told otherwise, so checking one mode clears the others.
    auto* modes = new QActionGroup(menu);
    struct Mode {
        const char* name;
        const char* caption;
        QKeySequence key;
        Reference reference;
    };
    const Mode list[] = {
        {"referenceOffAction", "&Off", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
         Reference::Off},
        {"referencePreviousAction", "&Previous Sprite",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), Reference::Previous},
        {"referencePinAction", "Pin &This Sprite", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
         Reference::Pinned},
    };
    QList<QPair<QAction*, Reference>> actions;
    for (const Mode& m : list) {
        QAction* a = menu->addAction(QString::fromLatin1(m.caption));
        a->setObjectName(QString::fromLatin1(m.name));
        a->setShortcut(m.key);
        a->setCheckable(true);
        modes->addAction(a);
        // Copied out of the entry because list is a local array, gone by the time the item is
        // used.
        const Reference reference = m.reference;
        // This must be triggered, not toggled. It fires when the user picks an item that is
        // already checked, which is how a new pin replaces the old one, and it does not fire when
        // show() below calls setChecked().
        connect(a, &QAction::triggered, this, [this, p, reference] {
            // Pinning takes the sprite edited now, also when a pin was there already: on the
            // AIR tab, the element shown.
            if (reference == Reference::Pinned && airTabInFront())
                pinAirElement();
            else if (reference == Reference::Pinned)
                sffTab_->pinReference();
            // Comes after the pinning, so the new pin is already in place when the reference is
            // switched to it.
            p->setReference(reference);
        });
        actions.append({a, reference});
    }
    menu->addSeparator();
    auto* opacities = new QActionGroup(menu);
    QList<QPair<QAction*, int>> opacityActions;
    for (int percent : {25, 50, 75}) {
        // Only %1 is replaced; the lone percent sign after it stays, so 25 reads "25 %".
        QAction* a = menu->addAction(QStringLiteral("%1 %").arg(percent));
        a->setObjectName(QStringLiteral("referenceOpacity%1Action").arg(percent));
        a->setCheckable(true);
        opacities->addAction(a);
        connect(a, &QAction::triggered, p, [p, percent] { p->setReferenceOpacity(percent); });
        opacityActions.append({a, percent});
    }
    // Brings both groups in line with the preferences. The two lists are captured by value because
    // the local ones end with this function, while the connection goes on using them.
    auto show = [p, actions, opacityActions] {
        for (const auto& [a, reference] : actions) a->setChecked(p->reference() == reference);
        for (const auto& [a, percent] : opacityActions)
            a->setChecked(p->referenceOpacity() == percent);
    };
    connect(p, &Preferences::referenceChanged, this, show);
    show();
}

void MainWindow::bindEvents() {
    // Show as Built reads the Project tab's options as a commit of it would store them.
    sffTab_->setOptionsSource([this] { return projectTab_->shownOptions(); });
    connect(projectTab_, &ProjectTab::optionsEdited, sffTab_, &SffTab::updateBuilt);
    // What one tab needs of another goes through these few calls.
    connect(projectTab_, &ProjectTab::characterFolderChosen, this,
            [this](const std::string& folder) { sffTab_->fillPngFileList(folder); });
    connect(sffTab_, &SffTab::characterFolderDropped, projectTab_, &ProjectTab::setCharacterFolder);
    // Text fields take dropped text; files dragged over them go to the parts around them.
    for (QLineEdit* field : findChildren<QLineEdit*>()) FileDrop::KeepFilesOutOf(field);
    // A project file dropped anywhere on the window that no part took opens.
    FileDrop::Install(
        this,
        [](const FileDrop::Paths& paths) {
            // Just one file is accepted, so a drop of several is refused even when each has a
            // fitting extension.
            return paths.size() == 1 && AllFilesWithExtensions(paths, {".velmp", ".air"});
        },
        [this](const FileDrop::Paths& paths) {
            RunGuarded(prompts_, [this, &paths] {
                // The filter above has let through only the two extensions, so a path that is not
                // an AIR file is a project here. The AIR tab comes to the front only if the file
                // was opened.
                if (AllFilesWithExtensions(paths, {".air"})) {
                    if (airCommands_->openAirFile(paths.front()))
                        tabWidget_->setCurrentWidget(airTab_);
                } else {
                    commands_->openNamedProject(paths.front());
                }
            });
        });
    connect(&document_, &ProjectDocument::stepApplied, this,
            [this](RecordKind kind, int) { showStepTab(kind); });
    bindAirFile();
}

void MainWindow::setOutputDialog(OutputDialog* dialog) { commands_->setOutputDialog(dialog); }

const std::string& MainWindow::currentProjectPath() const { return document_.filePath(); }

SplashScreen* MainWindow::splash() const { return settings_->splash(); }

void MainWindow::showEvent(QShowEvent* event) {
    // Show events come again whenever the window is hidden and shown, but the settings are loaded
    // and the window centred only once. The flag is set before the load so that another show event
    // arriving meanwhile cannot start a second one.
    if (!shown_) {
        shown_ = true;
        RunGuarded(prompts_, [this] { settings_->load(); });
        CentreOnScreen(this);
    }
    QMainWindow::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Every close request (Exit, Alt+F4, the close box) may ask to save and be refused.
    bool canClose = false;
    // The answer starts as false, so the window stays open if the guarded code ends before giving
    // one. The AIR file's question is put only after the project's has been passed, and a refusal
    // of either keeps the window open.
    RunGuarded(prompts_, [this, &canClose] {
        canClose = commands_->askToSaveBeforeClosing() && airCommands_->offerToSaveAir();
    });
    if (!canClose) {
        event->ignore();
        return;
    }
    // Reached only when both questions allowed the close, so a refused close stores nothing.
    settings_->store();
    event->accept();
    // Asks the event loop to end instead of leaving that to the closing of the last window.
    QCoreApplication::quit();
}

void MainWindow::showVersionInfo() {
    // VELMORA_VERSION has to be a string literal, because it is joined with its neighbours as the
    // code is compiled.
    prompts_.Information(QStringLiteral("Harvend Velmora\nVersion " VELMORA_VERSION "\n\n"
                                        "Copyright (c) 2026 Harvend.\n"
                                        "Builds sprite projects for sprmake2."));
}

// The later commit becomes the newest step. With edits typed in both and the Palette tab in front,
// the sprite's step is made first and the palette's second, so Undo takes back the palette's.
// Every other tab takes the second branch, which leaves the sprite's step on top.
void MainWindow::commitTypedEdits() {
    if (tabWidget_->currentWidget() == paletteTab_) {
        sffTab_->commitTypedEdits();
        paletteTab_->commitTypedEdits();
    } else {
        paletteTab_->commitTypedEdits();
        sffTab_->commitTypedEdits();
    }
}

void MainWindow::undo() {
    // Returns ahead of the commit, so edits typed in the project's tabs stay uncommitted while the
    // AIR history is used.
    if (airTabInFront()) {
        airDocument_->undo();
        return;
    }
    commitTypedEdits();
    document_.undo();
}

void MainWindow::redo() {
    if (airTabInFront()) {
        airDocument_->redo();
        return;
    }
    // Edits committed here are a new step: as after any change, nothing is left to redo.
    commitTypedEdits();
    document_.redo();
}

// Serves both the menu item and the dialog's own request to check again, so a repeated check also
// commits what has been typed since. The commits come before the input is gathered from the
// document; in the other order the check would miss them.
void MainWindow::checkProject() {
    commitTypedEdits();
    // As Save and Export do: the check sees the Character Sprite folder the tab shows.
    projectTab_->commitToHeader();
    // The dialog is made once and kept. Its connections belong inside this block: made at each
    // check, they would pile up and one click would be answered several times.
    if (!checkDialog_) {
        checkDialog_ = new CheckDialog(this);
        // Beside the window, not over the records its lines select; where the user moves
        // it, it opens again for the rest of the run.
        PlaceBeside(checkDialog_, this);
        connect(checkDialog_, &CheckDialog::checkAgainRequested, this,
                [this] { RunGuarded(prompts_, [this] { checkProject(); }); });
        connect(checkDialog_, &CheckDialog::airElementChosen, this,
                [this](int action, int element) {
                    // The tab comes to the front before the place is shown in it, as in the record
                    // handler below.
                    tabWidget_->setCurrentWidget(airTab_);
                    airTab_->showPlace({action, element});
                });
        // i is an index into the list that place names. Places other than a sprite or a palette
        // are ignored here, and the tab in front stays.
        connect(checkDialog_, &CheckDialog::recordChosen, this, [this](ProblemPlace place, int i) {
            if (place == ProblemPlace::Sprite) {
                tabWidget_->setCurrentWidget(sffTab_);
                sffTab_->goToRecord(i);
            } else if (place == ProblemPlace::Palette) {
                tabWidget_->setCurrentWidget(paletteTab_);
                paletteTab_->goToRecord(i);
            }
        });
    }
    CheckInput input = CheckInputFrom(document_.store(), document_.filePath());
    // The AIR file's problems are added only while one is open; they are worked out against the
    // project's records as just committed.
    if (airDocument_->isOpen())
        input.airProblems = AirProblemsOfProject(
            airDocument_->file(), ToStdBytes(airDocument_->displayName()), document_.store());
    checkDialog_->start(std::move(input));
    // show() does nothing for a dialog that is already visible, so raise() and activateWindow()
    // are what bring it out from behind another window at a repeated check.
    checkDialog_->show();
    checkDialog_->raise();
    checkDialog_->activateWindow();
}

// Open starts a search, while the other two commands share findAgain(), whose argument is true for
// Next and false for Previous. On the Project and Options tabs no branch applies and nothing
// happens.
void MainWindow::findInFrontTab(FindCommand command) {
    QWidget* front = tabWidget_->currentWidget();
    if (front == sffTab_) {
        if (command == FindCommand::Open)
            sffTab_->openFind();
        else
            sffTab_->findAgain(command == FindCommand::Next);
    } else if (front == paletteTab_) {
        if (command == FindCommand::Open)
            paletteTab_->openFind();
        else
            paletteTab_->findAgain(command == FindCommand::Next);
    } else if (front == airTab_) {
        if (command == FindCommand::Open)
            airTab_->openFind();
        else
            airTab_->findAgain(command == FindCommand::Next);
    }
}

void MainWindow::showStepTab(RecordKind kind) {
    // Any kind other than Sprite leads to the Palette tab. The casts are needed because the two
    // arms of the conditional are pointers to different classes and must share one type.
    tabWidget_->setCurrentWidget(kind == RecordKind::Sprite ? static_cast<QWidget*>(sffTab_)
                                                            : static_cast<QWidget*>(paletteTab_));
}
