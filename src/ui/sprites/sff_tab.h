#pragma once
// The "SFF" tab: the sprite list with its scroll bar and list buttons, the fields of the
// edited sprite with "&Add Sprite", the three axis-origin buttons of the preview, and the
// list of PNG files in the character sprite folder.
//
// Setting a field, the scroll bar or a check box from code runs its handler at once, as a
// user's change would; the operations below are ordered with that in mind.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/project_layout.h"

class BuildWorker;
struct BuiltPicture;
class FileDialog;
class FindBar;
class NameListModel;
class PngFileList;
class Preferences;
class PreviewBitmap;
class Prompts;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QToolButton;
class RecordEditor;
class RecordListView;
class ProjectDocument;
class SpriteListModel;
class SpritePreview;
class Velmora_Data;

class SffTab : public QWidget {
    Q_OBJECT
public:
    SffTab(ProjectDocument& document, const Preferences& preferences, Prompts& prompts,
           FileDialog& spriteFileDialog, SpritePreview& preview, QWidget* parent = nullptr);

    // Start choice set by the main window's construction: "5bit (use 224-255)".
    void setStartChoices();
    // Commits the edited sprite's fields to the store before a save or an export.
    void commitEditedSprite();
    // Before Undo and Redo: commits the edited sprite's fields when the user changed them
    // since the tab last filled them, so that the change is a step of its own.
    void commitTypedEdits();

    // Loads sprite i into the fields and the preview; it becomes the edited sprite.
    void showSprite(int i);
    // Moves the edited sprite's image by dx, dy pixels in the preview, as a drag of that
    // size does: the axis fields follow and the axis is committed. Moves in a row on the
    // same sprite are one step of the history.
    void nudgeAxis(int dx, int dy);
    // "Pin &This Sprite": the edited sprite becomes the reference (the preferences say when
    // it is shown); it stays while the selection moves, and follows its record.
    void pinReference();
    int pinnedReference() const { return pinnedRow_; }
    // "Show as &Built": where the Project tab's options come from (as a commit of it would
    // store them), and the call when they changed.
    void setOptionsSource(std::function<ProjectHeader()> source) {
        optionsSource_ = std::move(source);
    }
    void updateBuilt();
    // A build on the builder's thread (a large sprite) not shown yet.
    bool buildPending() const;
    // Writes the fields into sprite i and rewrites its line.
    void commitSpriteFields(int i);
    // "&Add Sprite": commits the selected sprite, then appends a copy of the fields.
    // false when the store refused the sprite (nothing changed then).
    bool addSpriteFromFields();

    enum class ListButton { Delete, Duplicate, MoveFirst, MoveUp, MoveDown, MoveLast };
    void runListButton(ListButton button);

    // Lists the PNG files of folder (the character sprite folder's bytes, taken as typed:
    // the pattern is the folder followed by "*.png").
    void fillPngFileList(const std::string& folder);
    // A double-click on line row of the PNG list.
    void pngFileChosen(int row);
    // Adds one sprite for each file, in the given order, as the PNG list's adding
    // double-click adds one; all of it one step. false when the store refused them (none is
    // added then). warnMissingFile: "PNG File is not exist." first when the File field
    // names no file, as Add Sprite says it (the double-click; drops do not).
    bool addSpritesTakingFiles(const std::vector<std::string>& paths, bool warnMissingFile = false);
    // Whether a double-click in the PNG list adds a sprite (the Options tab's choice).

    // The find bar above the list: "&Find..." opens it; "Find &Next" and "Find &Previous"
    // select the next or previous line that matches its text.
    void openFind();
    void findAgain(bool forward);
    // Record row selected and shown, as a click on its line would (a problem's record).
    void goToRecord(int row);
    int editedSpriteIndex() const;
    SpriteListModel* spriteModel() const { return spriteModel_; }
    NameListModel* pngModel() const;

signals:
    // A folder was dropped on the PNG list: it is to become the character sprite folder.
    void characterFolderDropped(const std::string& folder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createFields(QWidget* panel);
    void createSpriteList(QGroupBox* group);
    // The three origin buttons in a row.
    QHBoxLayout* createOriginButtons();
    // Object names for the tab's widgets (the tests find them so).
    void nameParts();
    void bindEvents();
    // PNG files dropped on the sprite list become sprites; a folder dropped on the PNG list
    // is handed on.
    void acceptDrops();
    void setTabOrder();

    const Velmora_Data& store() const;
    // The record the fields describe; forAdd: "Use own's" leaves palNumber 0.
    void fieldsToRecord(SpriteRecord* record, bool forAdd) const;
    // What the fields hold now becomes what the tab filled them with (no edit of the user's).
    void rememberShownFields();
    bool fieldsEditedSinceShown() const;
    // The drag of the sprite ended: the axis it left in the fields goes into the store.
    // mergeKey: see ProjectDocument::replaceSprite.
    void commitDraggedAxis(int mergeKey = -1);
    // The fields, the preview and the reference for sprite i (showSprite's work).
    void showFields(int i, const SpriteRecord& record);
    // Alt+arrows (Shift: ten pixels) nudge the axis while the preferences say so.
    void createNudgeKeys();
    // Shows a built picture, or why there is none.
    void showBuilt(BuiltPicture picture);
    // The reference sprite for the edited sprite `edited`, handed to the preview (drawn at
    // once when redraw).
    void updateReference(int edited, bool redraw);
    // Keeps the pinned row on its record as records come, go and move.
    void followPinnedRecord();
    int32_t fieldValue(const QLineEdit* field) const;
    void setFieldValue(QLineEdit* field, int32_t value);
    void redrawPreview();
    // "&Add Sprite", with or without the warning about a File text that names no file.
    bool addSprite(bool warnMissingFile);
    // The keys of the fields, check boxes, colour box and "&Add Sprite"; true when used.
    bool handleKey(QWidget* control, QKeyEvent* key);
    // Focus left a number field: a text that is not an integer (or is -9999) becomes "0".
    void checkNumberField(QLineEdit* field);
    void fileEdited();
    void ownPaletteChanged();
    void paletteLockChanged();
    void colorModeLockChanged();
    void chooseSpriteFile();
    // A project was opened: the PNG files of its character sprite folder are listed.
    void listProjectFolder();
    // New: the check boxes off, the fields at their defaults; the list is empty already.
    void clearForNew();

    ProjectDocument& document_;
    const Preferences& preferences_;
    // Nudges of the same showing of a sprite join one step: a new showing, a new key.
    int nudgeKey_ = 0;
    int pinnedRow_ = -1;
    // The pinned record while it is deleted (row -1: none): put back where it was, the pin
    // follows it again (an Undo of the delete).
    struct LostPin {
        int row = -1;
        SpriteRecord record{};
        std::string name;
    } lostPin_;
    int referenceRow_ = -1;  // the row drawn under the edited sprite, -1: none
    std::function<ProjectHeader()> optionsSource_;
    // Builds large sprites for Show as Built off the window's thread; what the built picture
    // shown is of (the edited index and the file name).
    BuildWorker* builder_ = nullptr;
    std::string builtFor_;
    bool showingFields_ = false;  // showSprite fills the fields: no build for each
    // The reference's picture, by the file it came from.
    std::string referencePath_;
    std::shared_ptr<const PreviewBitmap> referenceBitmap_;
    Prompts& prompts_;
    FileDialog& spriteFileDialog_;
    SpritePreview& preview_;
    SpriteListModel* spriteModel_;
    // The sprite list, its scroll bar and the edited sprite.
    RecordEditor* sprites_ = nullptr;
    // The user typed into File since the last time the preview followed it.
    bool fileEditedSince_ = false;
    // showSprite is filling the fields: the File field's change waits for its end.
    bool showingSprite_ = false;
    // The fields as the tab last filled them (shown, added, committed), to tell the
    // user's own edits from the tab's.
    SpriteRecord shownFields_{};
    std::string shownName_;
    QLineEdit* fileEdit_ = nullptr;
    QToolButton* fileButton_ = nullptr;
    QLineEdit* groupEdit_ = nullptr;
    QLineEdit* imageEdit_ = nullptr;
    QLineEdit* axisXEdit_ = nullptr;
    QLineEdit* axisYEdit_ = nullptr;
    QLineEdit* paletteGroupEdit_ = nullptr;
    QLineEdit* paletteNumberEdit_ = nullptr;
    QCheckBox* ownPaletteCheck_ = nullptr;
    QCheckBox* paletteLockCheck_ = nullptr;
    QComboBox* colorModeCombo_ = nullptr;
    QCheckBox* colorModeLockCheck_ = nullptr;
    QPushButton* addSpriteButton_ = nullptr;
    QToolButton* centreOriginButton_ = nullptr;
    QToolButton* upperLeftOriginButton_ = nullptr;
    QToolButton* bottomOriginButton_ = nullptr;
    QGroupBox* spritesGroup_ = nullptr;
    QScrollBar* spriteScrollBar_ = nullptr;
    RecordListView* spriteList_ = nullptr;
    QToolButton* deleteButton_ = nullptr;
    QToolButton* duplicateButton_ = nullptr;
    QToolButton* moveFirstButton_ = nullptr;
    QToolButton* moveUpButton_ = nullptr;
    QToolButton* moveDownButton_ = nullptr;
    QToolButton* moveLastButton_ = nullptr;
    PngFileList* pngFiles_ = nullptr;
    FindBar* findBar_ = nullptr;
};
