#pragma once
// The main window: the frame, the menu, the splitter with the tabs and the preview, and
// the routing between them. The commands behind "&File" live in ProjectCommands, the
// preferences in WindowSettings.

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/air/frame_view.h"
#include "ui/prompts/file_dialog.h"

class AirCommands;
class AirDocument;
class AirTab;
struct AirAction;
class AirPlayer;
class AnimationSprites;
class QUndoGroup;
class CheckDialog;
class OptionsTab;
class QMenu;
class Preferences;
class OutputDialog;
class PaletteTab;
class ProjectCommands;
class ProjectDocument;
class ProjectTab;
class Prompts;
class QAction;
class QKeySequence;
class QScrollArea;
class QSplitter;
class QTabWidget;
class RecentProjects;
class SffTab;
class SplashScreen;
class SpritePreview;
class WindowSettings;
enum class RecordKind;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Records the working directory as the startup folder and sets the start choices.
    MainWindow(ProjectDocument& document, Prompts& prompts, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The output dialog, created hidden after the main window has come up.
    void setOutputDialog(OutputDialog* dialog);

    ProjectDocument& document() const { return document_; }
    ProjectCommands& commands() const { return *commands_; }
    AirDocument& airDocument() const { return *airDocument_; }
    AirCommands& airCommands() const { return *airCommands_; }
    WindowSettings& settings() const { return *settings_; }
    FileDialogs& fileDialogs() { return dialogs_; }
    RecentProjects& recentProjects() const { return *recentProjects_; }

    // The working folder at start, as the system's bytes.
    const std::string& startupFolder() const { return startupFolder_; }
    const std::string& currentProjectPath() const;

    ProjectTab* projectTab() const { return projectTab_; }
    SffTab* sffTab() const { return sffTab_; }
    PaletteTab* paletteTab() const { return paletteTab_; }
    AirTab* airTab() const { return airTab_; }
    FrameView* frameView() const { return frameView_; }
    AirPlayer* player() const { return player_; }
    OptionsTab* optionsTab() const { return optionsTab_; }
    Preferences& preferences() const { return *preferences_; }
    SplashScreen* splash() const;
    WindowSettings& windowSettings() { return *settings_; }
    SpritePreview* preview() const { return preview_; }

    // "&Undo" and "&Redo": the fields the user changed are committed first (a step of
    // their own), then one step is taken back or made again and its record shown. With the
    // AIR tab in front, they act on the AIR file's history instead.
    void undo();
    void redo();

    // "&Check Project...": the typed edits committed, then the project as it now is checked
    // in the check dialog (made at its first use).
    void checkProject();
    CheckDialog* checkDialog() const { return checkDialog_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createGui();
    void createMenus();
    void createFileMenu();
    void createEditMenu();
    void createViewMenu();
    // A menu item that runs handler through the prompts' guard.
    QAction* addCommand(QMenu* menu, const char* name, const char* caption,
                        const QKeySequence& shortcut, std::function<void()> handler);
    void createReferenceMenu(QMenu* view);
    // Animation Speed, Onion Skin and Facing Left.
    void createAnimationMenus(QMenu* view);
    void bindEvents();
    void showVersionInfo();
    // Undo and Redo start here: the other tab's edits first, so that those of the tab in
    // front are the step taken back.
    void commitTypedEdits();
    // The tab that holds the record a step of the history concerns comes to the front.
    void showStepTab(RecordKind kind);
    enum class FindCommand { Open, Next, Previous };
    // The find commands of "&Edit" act on the list of the tab in front.
    void findInFrontTab(FindCommand command);
    // The AIR file's pieces: its tab's requests, the project it goes with, its sprites.
    void bindAirFile();
    void chooseSpritesFromSff();
    bool airTabInFront() const;
    // The preview area shows the sprite preview, or the AIR tab's element.
    void showFrameViewInPreviewArea(bool frame);
    void updateFrameView();
    // The frame view's gestures made edits of the AIR tab.
    void bindFrameGestures();
    // The element the AIR tab shows becomes the preview's reference.
    void pinAirElement();
    // File > Export Animation as GIF: the chosen action at the preview's zoom, with the boxes
    // when the preview shows them.
    void exportAnimationGif();
    // The reference under the frame: the pinned element, or the one before in the action.
    void addAirReference(FrameView::Frame* frame, const AirAction& action, int element) const;

    ProjectDocument& document_;
    Prompts& prompts_;
    std::string startupFolder_;
    FileDialogs dialogs_;
    bool shown_ = false;
    // 696 x 480, wider when the tabs need more room.
    QSize defaultSize_;

    QSplitter* splitter_ = nullptr;
    QTabWidget* tabWidget_ = nullptr;
    QScrollArea* previewArea_ = nullptr;
    ProjectTab* projectTab_ = nullptr;
    SffTab* sffTab_ = nullptr;
    PaletteTab* paletteTab_ = nullptr;
    AirTab* airTab_ = nullptr;
    OptionsTab* optionsTab_ = nullptr;
    Preferences* preferences_ = nullptr;
    SpritePreview* preview_ = nullptr;
    AirDocument* airDocument_ = nullptr;
    std::unique_ptr<AirCommands> airCommands_;
    AnimationSprites* animationSprites_ = nullptr;
    // The chosen element as the game draws it: in the preview's place while the AIR tab is in
    // front.
    FrameView* frameView_ = nullptr;
    AirPlayer* player_ = nullptr;
    int onionSkin_ = 0;      // elements shown each way around the one played
    bool showBoxes_ = true;  // View > Collision Boxes
    // The element pinned as the AIR preview's reference: its action's number and its index
    // (action -1: none); shown while the reference is pinned.
    struct AirPin {
        int32_t action = -1;
        int element = -1;
    } airPin_;
    // Undo and Redo follow the history of the tab in front: the AIR file's or the project's.
    QUndoGroup* histories_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    std::vector<QAction*> findActions_;
    std::unique_ptr<ProjectCommands> commands_;
    WindowSettings* settings_ = nullptr;
    RecentProjects* recentProjects_ = nullptr;
    CheckDialog* checkDialog_ = nullptr;
};
