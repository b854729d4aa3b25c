// The SFF tab's behaviour: the edited sprite and the store, the list and its buttons, the
// keys of the fields, the locks, the preview's inputs and the PNG file list.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <cstddef>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "model/velmora_data.h"
#include "platform/file_read.h"
#include "platform/folder_listing.h"
#include "platform/path_split.h"
#include "platform/strict_int.h"
#include "ui/document/project_document.h"
#include "ui/sprites/name_list_model.h"
#include "ui/sprites/sff_tab.h"
#include "ui/sprites/sprite_list_model.h"
#include "ui/sprites/sprite_preview.h"
#include "ui/widgets/field_bytes.h"
#include "ui/widgets/record_editor.h"
#include "ui/widgets/record_editor_parts.h"
#include "ui/widgets/record_list_view.h"
#include "ui/widgets/text_codec.h"
#include "ui/window/file_dialog.h"
#include "ui/window/prompts.h"

namespace {

// The colour-mode items and the removed colour ranges they stand for.
struct ColourMode {
    uint8_t removeFirst, removeLast;
};
constexpr ColourMode kModes[] = {{32, 255}, {0, 223}, {255, 255}};

}  // namespace

void SffTab::bindEvents() {
    auto guarded = [this](auto command) {
        return [this, command] { RunGuarded(prompts_, command); };
    };
    connect(fileEdit_, &QLineEdit::textChanged, this, [this] {
        // Every change of the name, typed or set, brings the preview along (showing a
        // sprite loads and draws once, at its end).
        if (showingSprite_) return;
        preview_.loadImage(FieldBytes(fileEdit_));
        redrawPreview();
    });
    connect(fileEdit_, &QLineEdit::textEdited, this, [this] { fileEditedSince_ = true; });
    connect(fileButton_, &QToolButton::clicked, this, guarded([this] { chooseSpriteFile(); }));
    connect(ownPaletteCheck_, &QCheckBox::toggled, this, [this] { ownPaletteChanged(); });
    connect(paletteLockCheck_, &QCheckBox::toggled, this, [this] { paletteLockChanged(); });
    connect(colorModeLockCheck_, &QCheckBox::toggled, this, [this] { colorModeLockChanged(); });
    connect(addSpriteButton_, &QPushButton::clicked, this,
            guarded([this] { addSpriteFromFields(); }));
    const std::pair<QToolButton*, ListButton> buttons[] = {
        {deleteButton_, ListButton::Delete},       {duplicateButton_, ListButton::Duplicate},
        {moveFirstButton_, ListButton::MoveFirst}, {moveUpButton_, ListButton::MoveUp},
        {moveDownButton_, ListButton::MoveDown},   {moveLastButton_, ListButton::MoveLast}};
    for (const auto& [button, which] : buttons) {
        const ListButton b = which;
        connect(button, &QToolButton::clicked, this, guarded([this, b] { runListButton(b); }));
    }
    connect(centreOriginButton_, &QToolButton::clicked, this,
            [this] { preview_.setOrigin(SpritePreview::Origin::Centre); });
    connect(upperLeftOriginButton_, &QToolButton::clicked, this,
            [this] { preview_.setOrigin(SpritePreview::Origin::UpperLeft); });
    connect(bottomOriginButton_, &QToolButton::clicked, this,
            [this] { preview_.setOrigin(SpritePreview::Origin::BottomCentre); });
    connect(&preview_, &SpritePreview::axisDragged, this, [this](int32_t ax, int32_t ay) {
        setFieldValue(axisXEdit_, ax);
        setFieldValue(axisYEdit_, ay);
    });
    connect(&preview_, &SpritePreview::dragEnded, this,
            [this] { RunGuarded(prompts_, [this] { commitDraggedAxis(); }); });
    connect(pngList_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        const int row = index.row();
        RunGuarded(prompts_, [this, row] { pngFileChosen(row); });
    });
    connect(characterListButton_, &QToolButton::toggled, this, [this](bool on) {
        pngList_->setVisible(on);
        commonPngList_->setVisible(!on);
    });

    for (QWidget* w : std::initializer_list<QWidget*>{
             fileEdit_, groupEdit_, imageEdit_, axisXEdit_, axisYEdit_, paletteGroupEdit_,
             paletteNumberEdit_, ownPaletteCheck_, paletteLockCheck_, colorModeCombo_,
             colorModeLockCheck_, addSpriteButton_})
        w->installEventFilter(this);
}

bool SffTab::eventFilter(QObject* watched, QEvent* event) {
    auto* control = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::KeyPress: {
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
                if (fileEditedSince_) {
                    fileEditedSince_ = false;
                    preview_.loadImage(FieldBytes(fileEdit_));
                    redrawPreview();
                }
            } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
                checkNumberField(field);
            }
            break;
        }
        case QEvent::ShortcutOverride:
            // Undo and Redo are the project's (the fields' edits are steps of it), not the
            // text field's own.
            if (IsHistoryShortcut(static_cast<QKeyEvent*>(event))) return true;
            break;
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

bool SffTab::handleKey(QWidget* control, QKeyEvent* key) {
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            focusNextPrevChild(!shift);
            return true;
        case Qt::Key_Up:
            if (control == fileEdit_)
                fileEdit_->selectAll();
            else
                focusNextPrevChild(false);
            return true;
        case Qt::Key_Down:
            if (control != addSpriteButton_) focusNextPrevChild(true);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            if (control != axisXEdit_ && control != axisYEdit_) return false;
            auto* field = static_cast<QLineEdit*>(control);
            // Left adds one (Shift: takes nine), Right takes one (Shift: adds nine).
            const bool left = key->key() == Qt::Key_Left;
            const int step = left ? (shift ? -9 : 1) : (shift ? 9 : -1);
            setFieldValue(field, Wrap32(int64_t{fieldValue(field)} + step));
            redrawPreview();
            return true;
        }
        default:
            return false;
    }
}

const Velmora_Data& SffTab::store() const { return document_.store(); }

int32_t SffTab::fieldValue(const QLineEdit* field) const {
    return StrictIntOr(field->text().toStdString(), 0);
}

void SffTab::setFieldValue(QLineEdit* field, int32_t value) {
    field->setText(QString::number(value));
}

void SffTab::redrawPreview() { preview_.draw(fieldValue(axisXEdit_), fieldValue(axisYEdit_)); }

void SffTab::checkNumberField(QLineEdit* field) {
    if (StrictIntOr(field->text().toStdString(), -9999) == -9999)
        field->setText(QStringLiteral("0"));
}

void SffTab::ownPaletteChanged() {
    const bool own = ownPaletteCheck_->isChecked();
    QPalette caption = ownPaletteCheck_->palette();
    const QColor colour = own ? QColor(Qt::red) : palette().color(QPalette::WindowText);
    caption.setColor(QPalette::WindowText, colour);
    caption.setColor(QPalette::ButtonText, colour);
    ownPaletteCheck_->setPalette(caption);
    paletteLockChanged();
}

void SffTab::paletteLockChanged() {
    // Either check box keeps the palette fields from the user; with both off they are free.
    const bool editable = !ownPaletteCheck_->isChecked() && !paletteLockCheck_->isChecked();
    paletteGroupEdit_->setEnabled(editable);
    paletteNumberEdit_->setEnabled(editable);
}

void SffTab::colorModeLockChanged() {
    colorModeCombo_->setEnabled(!colorModeLockCheck_->isChecked());
}

void SffTab::chooseSpriteFile() {
    const QString chosen = spriteFileDialog_.Run(prompts_);
    if (!chosen.isEmpty()) fileEdit_->setText(chosen);
}

void SffTab::fieldsToRecord(SpriteRecord* record, bool forAdd) const {
    record->group = static_cast<int16_t>(fieldValue(groupEdit_));
    record->image = static_cast<int16_t>(fieldValue(imageEdit_));
    record->axisX = static_cast<int16_t>(fieldValue(axisXEdit_));
    record->axisY = static_cast<int16_t>(fieldValue(axisYEdit_));
    if (ownPaletteCheck_->isChecked()) {
        record->palGroup = -1;
        // A new sprite keeps palNumber 0; a commit writes -1.
        record->palNumber = forAdd ? 0 : -1;
    } else {
        record->palGroup = static_cast<int16_t>(fieldValue(paletteGroupEdit_));
        record->palNumber = static_cast<int16_t>(fieldValue(paletteNumberEdit_));
    }
    const int item = colorModeCombo_->currentIndex();
    const ColourMode mode = kModes[item == 0 || item == 1 ? item : 2];
    record->removeFirst = mode.removeFirst;
    record->removeLast = mode.removeLast;
}

void SffTab::commitSpriteFields(int i) {
    SpriteRecord record;
    if (store().GetSprite(i, &record) != 1) return;
    fieldsToRecord(&record, false);
    // A name the user did not change goes back whole, however long; a typed one is cut.
    const std::string name = FieldNameBytes(fileEdit_, kMaxNameLength);
    // When the name cannot be stored the numbers still are; the line shows what was kept.
    document_.replaceSprite(i, record, name);
    spriteModel_->showFieldsLine(i, fieldValue(groupEdit_), fieldValue(imageEdit_),
                                 FieldBytes(fileEdit_));
    if (i == sprites_->editedIndex()) rememberShownFields();
}

void SffTab::rememberShownFields() {
    fieldsToRecord(&shownFields_, false);
    shownName_ = FieldNameBytes(fileEdit_, kMaxNameLength);
}

bool SffTab::fieldsEditedSinceShown() const {
    SpriteRecord now{};
    fieldsToRecord(&now, false);
    return std::memcmp(&now, &shownFields_, offsetof(SpriteRecord, nameOffset)) != 0 ||
           FieldNameBytes(fileEdit_, kMaxNameLength) != shownName_;
}

void SffTab::commitTypedEdits() {
    if (fieldsEditedSinceShown()) sprites_->commitEdited();
}

void SffTab::commitDraggedAxis() {
    // Only the axis goes in: whatever else the user typed waits for its commit.
    const int i = sprites_->editedIndex();
    SpriteRecord record;
    if (i < 0 || store().GetSprite(i, &record) != 1) return;
    const int16_t ax = static_cast<int16_t>(fieldValue(axisXEdit_));
    const int16_t ay = static_cast<int16_t>(fieldValue(axisYEdit_));
    shownFields_.axisX = ax;
    shownFields_.axisY = ay;
    if (record.axisX == ax && record.axisY == ay) return;
    record.axisX = ax;
    record.axisY = ay;
    document_.replaceSprite(i, record, document_.recordName(RecordKind::Sprite, i),
                            tr("Move Axis"));
}

void SffTab::showSprite(int i) {
    SpriteRecord record;
    if (store().GetSprite(i, &record) != 1) return;
    setFieldValue(groupEdit_, record.group);
    setFieldValue(imageEdit_, record.image);
    setFieldValue(axisXEdit_, record.axisX);
    setFieldValue(axisYEdit_, record.axisY);
    if (record.palGroup == -1) {
        paletteGroupEdit_->setText(QStringLiteral("0"));
        paletteNumberEdit_->setText(QStringLiteral("0"));
        ownPaletteCheck_->setChecked(true);
    } else {
        setFieldValue(paletteGroupEdit_, record.palGroup);
        setFieldValue(paletteNumberEdit_, record.palNumber);
        ownPaletteCheck_->setChecked(false);
    }
    if (record.removeFirst == 32 && record.removeLast == 255) {
        colorModeCombo_->setCurrentIndex(0);
    } else if (record.removeFirst == 0 && record.removeLast == 223) {
        colorModeCombo_->setCurrentIndex(1);
    } else {
        if (record.removeFirst != 255)
            prompts_.Information(QStringLiteral("Unknown RemoveColor. Set to 8bit."));
        colorModeCombo_->setCurrentIndex(2);
    }
    {
        QScopedValueRollback<bool> showing(showingSprite_, true);
        char probe;
        if (store().GetName(i, 0, &probe, 1) != 1) {
            prompts_.Information(QStringLiteral("Couldn't get filename."));
            fileEdit_->clear();
        } else {
            // Whole, however long: the field gives it back unchanged unless the user edits.
            SetFieldBytes(fileEdit_, WholeName(store(), 0, i));
        }
    }
    // A sprite whose file cannot be shown shows no picture, not the last sprite's.
    preview_.loadImage(FieldBytes(fileEdit_), true);
    redrawPreview();
    fileEditedSince_ = false;
    sprites_->setEditedIndex(i);
    rememberShownFields();
}

void SffTab::selectSprite(int p) { sprites_->select(p); }

void SffTab::commitEditedSprite() { sprites_->commitEdited(); }

int SffTab::editedSpriteIndex() const { return sprites_->editedIndex(); }

bool SffTab::addSpriteFromFields() { return addSprite(true); }

bool SffTab::addSprite(bool warnMissingFile) {
    ProjectDocument::Step step(document_, tr("Add Sprite"), RecordKind::Sprite,
                               [this] { return sprites_->editedIndex(); });
    const int selected = spriteList_->selectedRow();
    if (selected >= 0) commitSpriteFields(selected);

    SpriteRecord record;
    std::memset(&record, 0, sizeof record);
    fieldsToRecord(&record, true);
    const std::string name = FieldNameBytes(fileEdit_, kMaxNameLength);
    if (warnMissingFile && !IsRegularFile(name.c_str()))
        prompts_.Information(QStringLiteral("PNG File is not exist."));
    if (!document_.addSprite(record, name)) {
        prompts_.Information(QStringLiteral("Error Occured on Adding"));
        return false;
    }
    const int row = store().GetSpriteCount() - 1;
    spriteModel_->showFieldsLine(row, fieldValue(groupEdit_), fieldValue(imageEdit_),
                                 FieldBytes(fileEdit_));
    spriteList_->selectRow(row);
    fileEdit_->setFocus(Qt::OtherFocusReason);

    if (spriteScrollBar_->isEnabled()) {
        spriteScrollBar_->setMaximum(spriteScrollBar_->maximum() + 1);
    } else {
        spriteScrollBar_->setEnabled(true);
        spriteScrollBar_->setRange(0, 0);
    }
    const int before = spriteScrollBar_->value();
    spriteScrollBar_->setValue(spriteScrollBar_->maximum());
    if (spriteScrollBar_->value() == before) sprites_->setEditedIndex(row);
    rememberShownFields();

    if (store().GetSpriteCount() >= 2) {
        // Here the Image text must be an integer: the error box says so otherwise.
        const std::string text = imageEdit_->text().toStdString();
        int32_t image = 0;
        if (!ParseStrictInt(text, &image)) throw std::runtime_error(NotAnIntegerMessage(text));
        setFieldValue(imageEdit_, Wrap32(int64_t{image} + 1));
        // The advanced number is the tab's, not the user's: it reaches the new sprite at its
        // next commit, and Undo takes back the whole add.
        rememberShownFields();
    }
    return true;
}

void SffTab::runListButton(ListButton button) {
    const int count = store().GetSpriteCount();
    if (count == 0) return;
    const int i = spriteList_->selectedRow();
    const bool up = button == ListButton::MoveUp;
    bool applies = false;
    QString stepText;
    switch (button) {
        case ListButton::MoveUp:
        case ListButton::MoveDown:
            applies = i >= 0 && (up ? i > 0 : i < count - 1);
            stepText = up ? tr("Move Sprite Up") : tr("Move Sprite Down");
            break;
        case ListButton::Delete:
            applies = i >= 0;
            stepText = tr("Delete Sprite");
            break;
        case ListButton::Duplicate:
            applies = i >= 0;
            stepText = tr("Duplicate Sprite");
            break;
        case ListButton::MoveFirst:
        case ListButton::MoveLast:
            break;
    }
    // The commit of the fields belongs to the button's step; a button that cannot apply
    // leaves the commit a step of its own.
    std::optional<ProjectDocument::Step> gathered;
    if (applies)
        gathered.emplace(document_, stepText, RecordKind::Sprite,
                         [this] { return sprites_->editedIndex(); });
    if (i >= 0) commitSpriteFields(i);
    if (!applies) {
        prompts_.Information(QStringLiteral("ItemIndex : %1").arg(i));
        return;
    }
    switch (button) {
        case ListButton::MoveUp:
        case ListButton::MoveDown: {
            const int to = up ? i - 1 : i + 1;
            if (!document_.moveSprite(i, to)) return;
            spriteList_->selectRow(to);
            sprites_->setEditedIndex(sprites_->editedIndex() + (up ? -1 : 1));
            spriteScrollBar_->setValue(to);
            return;
        }
        case ListButton::Delete: {
            if (!document_.deleteSprite(i)) {
                prompts_.Information(QStringLiteral("The sprite could not be deleted."));
                return;
            }
            sprites_->reselectAfterDelete(i);
            return;
        }
        case ListButton::Duplicate: {
            // Right behind the sprite it copies.
            if (!document_.duplicateSprite(i)) {
                prompts_.Information(QStringLiteral("Error Occured on Adding"));
                return;
            }
            // The copy's line is the original's, numbers as typed included.
            spriteModel_->copyLine(i, i + 1);
            spriteList_->selectRow(i);
            spriteScrollBar_->setMaximum(spriteScrollBar_->maximum() + 1);
            spriteScrollBar_->setValue(spriteScrollBar_->value() + 1);
            return;
        }
        case ListButton::MoveFirst:
        case ListButton::MoveLast:
            return;
    }
}

void SffTab::fillPngFileList(const std::string& folder) {
    const std::string pattern = folder + "*.png";
    // The folder the search really lists, in full: a folder typed without its separator
    // lists its parent, an empty one the working folder of this moment (which any file
    // dialog moves later).
    std::string listed = FolderPart(pattern);
    if (listed.empty() || listed[0] != '/') listed = CurrentFolder() + "/" + listed;
    listedFolder_ = listed;
    pngModel_->setNames(ListMatching(pattern));
}

void SffTab::pngFileChosen(int row) {
    const auto& names = pngModel_->names();
    if (row < 0 || row >= static_cast<int>(names.size())) return;
    const std::string path = listedFolder_ + names[static_cast<std::size_t>(row)];
    const bool adds = addsOnDoubleClick_ && addsOnDoubleClick_();
    // The add and the commit of the file into the new sprite are one step.
    std::optional<ProjectDocument::Step> gathered;
    if (adds)
        gathered.emplace(document_, tr("Add Sprite"), RecordKind::Sprite,
                         [this] { return sprites_->editedIndex(); });
    // The new sprite takes the double-clicked file: no warning about the File field's
    // previous text, and nothing more when the store refuses it.
    if (adds && !addSprite(false)) return;
    SetFieldBytes(fileEdit_, path);
    if (adds) commitSpriteFields(spriteList_->selectedRow());
}

void SffTab::listProjectFolder() {
    char folder[256];
    store().GetHeaderPath(0, folder, sizeof folder);
    fillPngFileList(folder);
}

void SffTab::clearForNew() {
    ownPaletteCheck_->setChecked(false);
    colorModeLockCheck_->setChecked(false);
    paletteLockCheck_->setChecked(false);
    sprites_->clear();
    fileEdit_->clear();
    for (QLineEdit* field : {groupEdit_, imageEdit_, axisXEdit_, axisYEdit_})
        field->setText(QStringLiteral("0"));
    paletteGroupEdit_->setText(QStringLiteral("1"));
    paletteNumberEdit_->setText(QStringLiteral("1"));
    colorModeCombo_->setCurrentIndex(1);
    fileEditedSince_ = false;
}
