// The SFF tab's widgets: the field panel, the sprite list, the origin buttons, their names,
// drops, the tab order and the keys the fields take.

#include "ui/sprites/sff_tab.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstddef>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "imaging/png_decoder.h"
#include "model/shown_fields.h"
#include "model/velmora_data.h"
#include "platform/file_read.h"
#include "platform/strict_int.h"
#include "sff/project/built_sprite.h"
#include "ui/document/project_document.h"
#include "ui/prompts/file_dialog.h"
#include "ui/prompts/prompts.h"
#include "ui/settings/preferences.h"
#include "ui/sprites/build_worker.h"
#include "ui/sprites/png_file_list.h"
#include "ui/sprites/sprite_list_model.h"
#include "ui/sprites/sprite_preview.h"
#include "ui/widgets/field_bytes.h"
#include "ui/widgets/file_drop.h"
#include "ui/widgets/find_bar.h"
#include "ui/widgets/glyphs.h"
#include "ui/widgets/layout_constants.h"
#include "ui/widgets/object_names.h"
#include "ui/widgets/record_editor.h"
#include "ui/widgets/record_editor_parts.h"
#include "ui/widgets/record_list_view.h"
#include "ui/widgets/text_codec.h"

// Builds the tab's widgets and layouts, then turns key presses and focus changes in the fields
// into moves and edits. The create methods store each widget in a member. The naming, drop and tab
// order steps read those members, so they have to run after the widgets exist. At run time
// eventFilter sees the events of the watched controls first and hands key presses to handleKey;
// whatever neither of them uses goes on to the control itself. A changed file name or axis ends in
// redrawPreview, which draws from the texts in the axis fields.
QHBoxLayout* SffTab::createOriginButtons() {
    centreOriginButton_ =
        GlyphButton(this, Glyph::OriginCentre, QStringLiteral("Axis in the centre"));
    upperLeftOriginButton_ =
        GlyphButton(this, Glyph::OriginUpperLeft, QStringLiteral("Axis at the upper left"));
    bottomOriginButton_ =
        GlyphButton(this, Glyph::OriginBottom, QStringLiteral("Axis at the bottom centre"));
    // A button group is exclusive by default, so checking one origin unchecks the other two.
    auto* origins = new QButtonGroup(this);
    for (QToolButton* b : {centreOriginButton_, upperLeftOriginButton_, bottomOriginButton_}) {
        b->setCheckable(true);
        b->setAutoRaise(false);
        // Without focus of its own, a click here leaves the cursor in the field being typed in,
        // and that field gets no FocusOut.
        b->setFocusPolicy(Qt::NoFocus);
        origins->addButton(b);
    }
    // This only marks the button: the preview's origin is set from the clicked signal, which
    // setChecked does not emit.
    centreOriginButton_->setChecked(true);
    auto* originRow = new QHBoxLayout;
    originRow->setSpacing(0);
    originRow->addStretch(1);
    originRow->addWidget(centreOriginButton_);
    originRow->addWidget(upperLeftOriginButton_);
    originRow->addWidget(bottomOriginButton_);

    // The layout has no parent yet; the caller has to put it into another layout or a widget.
    return originRow;
}

// The pairs hold the pointers as they are at this call, so every widget listed must have been
// created before. The find bar is named in createSpriteList instead.
void SffTab::nameParts() {
    NameParts({{fileEdit_, "fileEdit"},
               {fileButton_, "fileButton"},
               {groupEdit_, "groupEdit"},
               {imageEdit_, "imageEdit"},
               {axisXEdit_, "axisXEdit"},
               {axisYEdit_, "axisYEdit"},
               {paletteGroupEdit_, "paletteGroupEdit"},
               {paletteNumberEdit_, "paletteNumberEdit"},
               {ownPaletteCheck_, "ownPaletteCheck"},
               {paletteLockCheck_, "paletteLockCheck"},
               {colorModeCombo_, "colorModeCombo"},
               {colorModeLockCheck_, "colorModeLockCheck"},
               {addSpriteButton_, "addSpriteButton"},
               {centreOriginButton_, "centreOriginButton"},
               {upperLeftOriginButton_, "upperLeftOriginButton"},
               {bottomOriginButton_, "bottomOriginButton"},
               {spritesGroup_, "spritesGroup"},
               {spriteScrollBar_, "spriteScrollBar"},
               {spriteList_, "spriteList"},
               {deleteButton_, "deleteButton"},
               {duplicateButton_, "duplicateButton"},
               {moveFirstButton_, "moveFirstButton"},
               {moveUpButton_, "moveUpButton"},
               {moveDownButton_, "moveDownButton"},
               {moveLastButton_, "moveLastButton"}});
}

void SffTab::createFields(QWidget* panel) {
    FieldRows rows(panel, Qt::AlignLeft);
    QGridLayout* grid = rows.grid();
    // No validator is set, so any text can be typed. fieldValue reads text that is no integer as
    // 0, and checkNumberField replaces it when the focus leaves.
    auto number = [panel](const char* start) {
        return new QLineEdit(QString::fromLatin1(start), panel);
    };
    fileEdit_ = new QLineEdit(panel);
    fileButton_ = new QToolButton(panel);
    fileButton_->setText(QStringLiteral("..."));
    // A tool button takes focus by Tab only unless told otherwise. With StrongFocus a click takes
    // it too, so the File field gets its FocusOut on the press, before clicked opens the dialog.
    fileButton_->setFocusPolicy(Qt::StrongFocus);
    rows.add("File", fileEdit_, fileButton_);
    groupEdit_ = number("0");
    rows.add("Group", groupEdit_);
    imageEdit_ = number("0");
    rows.add("Image", imageEdit_);
    axisXEdit_ = number("0");
    rows.add("X Axis", axisXEdit_);
    axisYEdit_ = number("0");
    rows.add("Y Axis", axisYEdit_);
    // clearForNew writes the same start texts again, 1 for both palette fields and 0 for the four
    // above, so a change here belongs there too.
    paletteGroupEdit_ = number("1");
    rows.add("Pal Gr.", paletteGroupEdit_);
    paletteNumberEdit_ = number("1");
    rows.add("Pal No.", paletteNumberEdit_);

    ownPaletteCheck_ = new QCheckBox(QStringLiteral("Use own's"), panel);
    paletteLockCheck_ = new QCheckBox(QStringLiteral("Lock"), panel);
    auto* checks = new QHBoxLayout;
    checks->addWidget(ownPaletteCheck_);
    checks->addWidget(paletteLockCheck_);
    checks->addStretch(1);
    grid->addLayout(checks, rows.next(), 1);

    colorModeCombo_ = new QComboBox(panel);
    // The order matters: fieldsToRecord uses the item's index to look up the removed colour range,
    // and showSprite selects items by index. Item 0 removes 32 to 255, which leaves 0-31; item 1
    // removes 0 to 223, which leaves 224-255.
    colorModeCombo_->addItems({QStringLiteral("5bit (use 0-31)"),
                               QStringLiteral("5bit (use 224-255)"),
                               QStringLiteral("8bit (use 0-255)")});
    colorModeCombo_->setEditable(false);
    colorModeCombo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    rows.add("Colors", colorModeCombo_);
    colorModeLockCheck_ = new QCheckBox(QStringLiteral("Lock"), panel);
    grid->addWidget(colorModeLockCheck_, rows.next(), 1);
    addSpriteButton_ = new QPushButton(QStringLiteral("&Add Sprite"), panel);
    auto* addRowLayout = new QHBoxLayout;
    addRowLayout->addWidget(addSpriteButton_);
    addRowLayout->addStretch(1);
    grid->addLayout(addRowLayout, rows.next(), 1);
    // An empty last row takes the spare height, so the rows above stay together at the top.
    grid->setRowStretch(rows.next(), 1);
}

void SffTab::createSpriteList(QGroupBox* group) {
    spriteScrollBar_ = MakeRecordScrollBar(group, QStringLiteral("spriteScrollBar"));
    spriteList_ = new RecordListView(group);
    spriteList_->setObjectName(QStringLiteral("spriteList"));
    // The view does not take ownership of the model, and spriteModel_ has to exist by now for the
    // list to show its lines.
    spriteList_->setModel(spriteModel_);
    // Room for the widest numbers and twelve characters of a name, at the desktop's font.
    const QFontMetrics metrics = spriteList_->fontMetrics();
    spriteList_->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("[9999,9999] ")) +
                                 12 * metrics.averageCharWidth() +
                                 spriteList_->verticalScrollBar()->sizeHint().width() +
                                 2 * spriteList_->frameWidth() + layout::kRowSpacing);
    // And eight lines in sight, as the PNG list below it.
    spriteList_->setMinimumHeight(8 * metrics.lineSpacing() + 2 * spriteList_->frameWidth());
    deleteButton_ = GlyphButton(group, Glyph::Cross, QStringLiteral("Delete the sprite"));
    duplicateButton_ =
        GlyphButton(group, Glyph::TwoFigures, QStringLiteral("Duplicate the sprite"));
    moveFirstButton_ = GlyphButton(group, Glyph::First, QString());
    moveUpButton_ = GlyphButton(group, Glyph::Up, QStringLiteral("Move the sprite up"));
    moveDownButton_ = GlyphButton(group, Glyph::Down, QStringLiteral("Move the sprite down"));
    moveLastButton_ = GlyphButton(group, Glyph::Last, QString());
    // These two stay disabled, so they emit no clicked, and runListButton has no move for them.
    moveFirstButton_->setEnabled(false);
    moveLastButton_->setEnabled(false);

    auto* moves = new QVBoxLayout;
    moves->setSpacing(2);
    moves->addWidget(moveFirstButton_);
    moves->addWidget(moveUpButton_);
    moves->addWidget(moveDownButton_);
    moves->addWidget(moveLastButton_);
    moves->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->setSpacing(2);
    listRow->addWidget(spriteList_, 1);
    listRow->addLayout(moves, 0);
    auto* editRow = new QHBoxLayout;
    editRow->setSpacing(2);
    editRow->addWidget(deleteButton_);
    editRow->addWidget(duplicateButton_);
    editRow->addStretch(1);
    // Given the group as parent, this becomes the group's own layout, and the rows added to it get
    // their parent through it. Only the list's row has a stretch, so extra height goes to the
    // list.
    auto* inside = new QVBoxLayout(group);
    inside->setSpacing(layout::kCheckSpacing);
    findBar_ = new FindBar(group);
    findBar_->setObjectName(QStringLiteral("findBar"));
    inside->addWidget(findBar_);
    inside->addWidget(spriteScrollBar_);
    inside->addLayout(listRow, 1);
    inside->addLayout(editRow);
}

void SffTab::acceptDrops() {
    // An item view receives its drops on the viewport, not on the view itself.
    FileDrop::Install(
        spriteList_->viewport(),
        [](const FileDrop::Paths& paths) { return AllFilesWithExtensions(paths, {".png"}); },
        [this](const FileDrop::Paths& paths) {
            // The paths are captured by copy. They are put in name order first, so the sprites do
            // not follow the order in which the files were dropped.
            RunGuarded(prompts_, [this, paths] { addSpritesTakingFiles(InNameOrder(paths)); });
        });
    connect(pngFiles_, &PngFileList::folderDropped, this, &SffTab::characterFolderDropped);
}

// Enter, Up and Down move through this chain as well, because handleKey uses focusNextPrevChild.
// It differs from the order on screen: Enter in File leads to Group, and the "..." button comes
// after Add Sprite. Disabled widgets are skipped, so with the own palette checked Y Axis leads
// straight to that check box.
void SffTab::setTabOrder() {
    SetTabOrder({fileEdit_,
                 groupEdit_,
                 imageEdit_,
                 axisXEdit_,
                 axisYEdit_,
                 paletteGroupEdit_,
                 paletteNumberEdit_,
                 ownPaletteCheck_,
                 colorModeCombo_,
                 addSpriteButton_,
                 fileButton_,
                 colorModeLockCheck_,
                 pngFiles_->firstInTabOrder(),
                 pngFiles_->lastInTabOrder(),
                 spriteScrollBar_,
                 spriteList_,
                 deleteButton_,
                 duplicateButton_,
                 moveFirstButton_,
                 moveUpButton_,
                 moveDownButton_,
                 moveLastButton_,
                 paletteLockCheck_});
}

// Returning true keeps the event from the control; bindEvents chooses the controls that are
// watched.
bool SffTab::eventFilter(QObject* watched, QEvent* event) {
    auto* control = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::KeyPress: {
            // Stays false when handleKey does not finish, and the key then goes on to the control.
            bool used = false;
            RunGuarded(prompts_,
                       [&] { used = handleKey(control, static_cast<QKeyEvent*>(event)); });
            if (used) return true;
            break;
        }
        case QEvent::FocusOut: {
            // Focus taken by a message box, a menu or another window is no exit.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
            if (control == fileEdit_) {
                // The flag is set by textEdited, which setText does not emit, so only typing
                // counts. It is cleared before the load, so leaving the field again without typing
                // loads nothing.
                if (fileEditedSince_) {
                    fileEditedSince_ = false;
                    preview_.loadImage(FieldBytes(fileEdit_));
                    redrawPreview();
                }
            } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
                // Text that is no integer, such as "abc" or an empty field, becomes 0. The event
                // still reaches the field afterwards.
                checkNumberField(field);
            }
            break;
        }
        // A line edit claims a key by accepting this event. Stopped here before that, the key
        // stays available as a shortcut.
        case QEvent::ShortcutOverride:
            // Undo and Redo are the project's (the fields' edits are steps of it), not the
            // text field's own.
            if (IsHistoryShortcut(static_cast<QKeyEvent*>(event))) return true;
            break;
        // The zero timer fires only after the field has handled the release. With the field as
        // context object, the call is dropped if the field is destroyed first.
        case QEvent::MouseButtonRelease:
            // A click in a field selects its whole text, after the field placed its cursor.
            if (auto* field = qobject_cast<QLineEdit*>(control))
                QTimer::singleShot(0, field, [field] { field->selectAll(); });
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// Returns true when the key is used up, which stops the control from seeing it. The colour mode
// box is watched too, so Up and Down leave it instead of changing its item.
bool SffTab::handleKey(QWidget* control, QKeyEvent* key) {
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter on Add Sprite also just moves on; it does not press the button.
            focusNextPrevChild(!shift);
            return true;
        // File is the first in the chain, which is a ring: going back from it would land on the
        // last widget, so its text is selected instead.
        case Qt::Key_Up:
            if (control == fileEdit_)
                fileEdit_->selectAll();
            else
                focusNextPrevChild(false);
            return true;
        case Qt::Key_Down:
            // On Add Sprite the key is still used up, but the focus stays where it is.
            if (control != addSpriteButton_) focusNextPrevChild(true);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            // In the other fields the arrows keep their usual work of moving the cursor.
            if (control != axisXEdit_ && control != axisYEdit_) return false;
            auto* field = static_cast<QLineEdit*>(control);
            // Left adds one (Shift: takes nine), Right takes one (Shift: adds nine).
            const bool left = key->key() == Qt::Key_Left;
            // From 10, Left gives 11 and Shift+Left 1; Right gives 9 and Shift+Right 19.
            const int step = left ? (shift ? -9 : 1) : (shift ? 9 : -1);
            // The sum is made in 64 bits, so adding 1 to 2147483647 does not overflow before
            // Wrap32 brings it back to 32. Setting an axis text does not redraw by itself, hence
            // the call that follows.
            setFieldValue(field, Wrap32(int64_t{fieldValue(field)} + step));
            redrawPreview();
            return true;
        }
        default:
            return false;
    }
}
