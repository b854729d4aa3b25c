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
#include "sff/built_sprite.h"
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

namespace {

// The light blue of the field panel.
const QColor kPanelColour(204, 204, 255);

}  // namespace

SffTab::SffTab(ProjectDocument& document, const Preferences& preferences, Prompts& prompts,
               FileDialog& spriteFileDialog, SpritePreview& preview, QWidget* parent)
    : QWidget(parent),
      document_(document),
      preferences_(preferences),
      prompts_(prompts),
      spriteFileDialog_(spriteFileDialog),
      preview_(preview) {
    spriteModel_ = new SpriteListModel(document_, this);
    builder_ = new BuildWorker(
        [this](uint64_t, BuiltPicture picture) { showBuilt(std::move(picture)); }, this);

    // Left: the sprite list above the PNG file list, a splitter between them.
    auto* leftSplitter = new QSplitter(Qt::Vertical, this);
    leftSplitter->setChildrenCollapsible(false);
    spritesGroup_ = new QGroupBox(QStringLiteral("Sprites"), leftSplitter);
    pngFiles_ = new PngFileList(leftSplitter);
    createSpriteList(spritesGroup_);
    leftSplitter->addWidget(spritesGroup_);
    leftSplitter->addWidget(pngFiles_);
    leftSplitter->setStretchFactor(0, 1);
    leftSplitter->setStretchFactor(1, 0);
    // The sprites take the larger upper part; the file list keeps its height below.
    leftSplitter->setSizes({3, 2});

    // Right: the light blue field panel, the origin buttons below it.
    QFrame* panel = MakeFieldPanel(this, QStringLiteral("spriteFieldPanel"), kPanelColour,
                                   QColor(0, 0, 160), QColor(0, 0, 255));
    createFields(panel);

    centreOriginButton_ =
        GlyphButton(this, Glyph::OriginCentre, QStringLiteral("Axis in the centre"));
    upperLeftOriginButton_ =
        GlyphButton(this, Glyph::OriginUpperLeft, QStringLiteral("Axis at the upper left"));
    bottomOriginButton_ =
        GlyphButton(this, Glyph::OriginBottom, QStringLiteral("Axis at the bottom centre"));
    auto* origins = new QButtonGroup(this);
    for (QToolButton* b : {centreOriginButton_, upperLeftOriginButton_, bottomOriginButton_}) {
        b->setCheckable(true);
        b->setAutoRaise(false);
        b->setFocusPolicy(Qt::NoFocus);
        origins->addButton(b);
    }
    centreOriginButton_->setChecked(true);
    auto* originRow = new QHBoxLayout;
    originRow->setSpacing(0);
    originRow->addStretch(1);
    originRow->addWidget(centreOriginButton_);
    originRow->addWidget(upperLeftOriginButton_);
    originRow->addWidget(bottomOriginButton_);

    auto* right = new QVBoxLayout;
    right->setSpacing(layout::kRowSpacing);
    right->addWidget(panel);
    right->addLayout(originRow);
    right->addStretch(1);

    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(layout::kTabMargin / 2, layout::kTabMargin / 2, layout::kTabMargin / 2,
                             layout::kTabMargin / 2);
    page->setSpacing(layout::kColumnSpacing);
    page->addWidget(leftSplitter, 1);
    page->addLayout(right, 0);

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
    sprites_ = new RecordEditor(
        document_, RecordKind::Sprite, spriteList_, spriteScrollBar_, prompts_,
        {[this](int i) { showSprite(i); }, [this](int i) { commitSpriteFields(i); },
         [this] { listProjectFolder(); }, [this] { clearForNew(); }},
        RecordEditor::MissingRow::Ignore, this);
    sprites_->attachFindBar(findBar_);
    bindEvents();
    createNudgeKeys();
    followPinnedRecord();
    acceptDrops();
    setTabOrder();
    preview_.setAxisSource([this](int32_t* ax, int32_t* ay) {
        *ax = fieldValue(axisXEdit_);
        *ay = fieldValue(axisYEdit_);
    });
}

void SffTab::createFields(QWidget* panel) {
    FieldRows rows(panel, Qt::AlignLeft);
    QGridLayout* grid = rows.grid();
    auto number = [panel](const char* start) {
        return new QLineEdit(QString::fromLatin1(start), panel);
    };
    fileEdit_ = new QLineEdit(panel);
    fileButton_ = new QToolButton(panel);
    fileButton_->setText(QStringLiteral("..."));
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
    grid->setRowStretch(rows.next(), 1);
}

void SffTab::createSpriteList(QGroupBox* group) {
    spriteScrollBar_ = MakeRecordScrollBar(group, QStringLiteral("spriteScrollBar"));
    spriteList_ = new RecordListView(group);
    spriteList_->setObjectName(QStringLiteral("spriteList"));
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
    FileDrop::Install(
        spriteList_->viewport(),
        [](const FileDrop::Paths& paths) { return AllFilesWithExtensions(paths, {".png"}); },
        [this](const FileDrop::Paths& paths) {
            RunGuarded(prompts_, [this, paths] { addSpritesTakingFiles(InNameOrder(paths)); });
        });
    connect(pngFiles_, &PngFileList::folderDropped, this, &SffTab::characterFolderDropped);
}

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

void SffTab::setStartChoices() { colorModeCombo_->setCurrentIndex(1); }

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
    // The sprite as built follows every field the build reads.
    for (QLineEdit* field : {fileEdit_, paletteGroupEdit_, paletteNumberEdit_})
        connect(field, &QLineEdit::textChanged, this, [this] { updateBuilt(); });
    connect(ownPaletteCheck_, &QCheckBox::toggled, this, [this] { updateBuilt(); });
    connect(colorModeCombo_, &QComboBox::currentIndexChanged, this, [this] { updateBuilt(); });
    connect(&preferences_, &Preferences::showAsBuiltChanged, this, [this] { updateBuilt(); });
    connect(&document_, &ProjectDocument::recordChanged, this, [this](RecordKind kind, int) {
        if (kind == RecordKind::Palette) updateBuilt();
    });
    connect(&document_, &ProjectDocument::recordsInserted, this, [this](RecordKind kind, int, int) {
        if (kind == RecordKind::Palette) updateBuilt();
    });
    connect(&document_, &ProjectDocument::recordsRemoved, this, [this](RecordKind kind, int, int) {
        if (kind == RecordKind::Palette) updateBuilt();
    });
    ownPaletteChanged();  // its caption black from the start, not the panel's caption colour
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
    connect(pngFiles_, &PngFileList::fileChosen, this,
            [this](int row) { RunGuarded(prompts_, [this, row] { pngFileChosen(row); }); });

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
    const QColor colour = own ? QColor(Qt::red) : QColor(Qt::black);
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
    ShownSpritePalette shown;
    shown.ownPalette = ownPaletteCheck_->isChecked();
    if (!shown.ownPalette) {
        shown.paletteGroup = static_cast<int16_t>(fieldValue(paletteGroupEdit_));
        shown.paletteNumber = static_cast<int16_t>(fieldValue(paletteNumberEdit_));
    }
    shown.colourModeItem = colorModeCombo_->currentIndex();
    CommitSpritePalette(shown, forAdd, record);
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

void SffTab::createNudgeKeys() {
    struct Nudge {
        Qt::Key key;
        int dx, dy;
    };
    const Nudge nudges[] = {
        {Qt::Key_Left, -1, 0}, {Qt::Key_Right, 1, 0}, {Qt::Key_Up, 0, -1}, {Qt::Key_Down, 0, 1}};
    QList<QShortcut*> keys;
    for (const Nudge& n : nudges) {
        for (const int ten : {1, 10}) {
            const QKeyCombination combination = ten == 10
                                                    ? QKeyCombination(Qt::ALT | Qt::SHIFT, n.key)
                                                    : QKeyCombination(Qt::ALT, n.key);
            const QKeySequence sequence(combination);
            auto* shortcut = new QShortcut(sequence, this);
            // Anywhere in the window while the tab is in front (the tab bar focused after
            // Ctrl+Tab too, whose arrows would switch tabs), the focus staying where it is.
            shortcut->setContext(Qt::WindowShortcut);
            const int dx = n.dx * ten, dy = n.dy * ten;
            connect(shortcut, &QShortcut::activated, this, [this, dx, dy] {
                RunGuarded(prompts_, [this, dx, dy] { nudgeAxis(dx, dy); });
            });
            keys << shortcut;
        }
    }
    // Off, the keys reach the controls as they always did.
    auto enable = [keys](bool on) {
        for (QShortcut* k : keys) k->setEnabled(on);
    };
    enable(preferences_.nudgeByKeys());
    connect(&preferences_, &Preferences::nudgeByKeysChanged, this, enable);
}

void SffTab::updateBuilt() {
    if (showingFields_) return;
    // Off, or no file named: nothing to build and nothing to say.
    if (!preferences_.showAsBuilt() || fileEdit_->text().isEmpty()) {
        builder_->dropAll();
        builtFor_.clear();
        if (preview_.built() || !preview_.builtNote().isEmpty())
            preview_.setBuilt(nullptr, 0, 0, false, QString());
        return;
    }
    SpriteRecord record;
    std::memset(&record, 0, sizeof record);
    fieldsToRecord(&record, false);
    ProjectHeader options;
    if (optionsSource_)
        options = optionsSource_();
    else
        store().CopyHeader(&options);
    const std::string name = FieldNameBytes(fileEdit_, kMaxNameLength);
    // Stored raw: the same picture, without compressing it for nothing. What the build needs
    // of the project is taken now; the build itself reads only the sprite's file and its
    // palette's.
    SpriteBuildInput input =
        TakeProjectSprite(store(), record, name, document_.filePath(), &options, true);
    const std::string forWhat = std::to_string(sprites_->editedIndex()) + '\n' + name;
    if (PngHeaderPixels(name.c_str()) > preview_.inlineDecodePixels()) {
        // A large sprite builds on the builder's thread; the preview shows the file's own
        // picture meanwhile when the built one is another sprite's.
        if (forWhat != builtFor_ && (preview_.built() || !preview_.builtNote().isEmpty()))
            preview_.setBuilt(nullptr, 0, 0, false, QString());
        builtFor_ = forWhat;
        builder_->request(std::move(input));
        return;
    }
    builder_->dropAll();
    builtFor_ = forWhat;
    showBuilt(MakeBuiltPicture(input));
}

bool SffTab::buildPending() const { return builder_->waiting(); }

void SffTab::showBuilt(BuiltPicture picture) {
    if (!picture.bitmap) {
        preview_.setBuilt(nullptr, 0, 0, false, FromBytes(picture.problem));
        return;
    }
    preview_.setBuilt(std::move(picture.bitmap), picture.cropX, picture.cropY, picture.framed,
                      FromBytes(picture.built.warning));
}

void SffTab::pinReference() {
    pinnedRow_ = sprites_->editedIndex();
    updateReference(sprites_->editedIndex(), true);
}

void SffTab::updateReference(int edited, bool redraw) {
    // With a reference on, indexed pictures' colour 0 is see-through, as a build makes it:
    // the reference shows through the edited sprite's background.
    preview_.setIndexZeroTransparent(preferences_.reference() != Preferences::Reference::Off);
    int row = -1;
    switch (preferences_.reference()) {
        case Preferences::Reference::Off:
            break;
        case Preferences::Reference::Previous:
            row = edited - 1;
            break;
        case Preferences::Reference::Pinned:
            row = pinnedRow_;
            break;
    }
    SpriteRecord record;
    referenceRow_ = row;
    if (row < 0 || edited < 0 || store().GetSprite(row, &record) != 1) {
        referenceRow_ = -1;
        referencePath_.clear();
        referenceBitmap_.reset();
        if (preview_.referenceLabel().isEmpty() && !redraw) return;
        preview_.setReference(nullptr, 0, 0, 50, QString(), redraw);
        return;
    }
    const std::string path = WholeName(store(), 0, row);
    if (path != referencePath_ || !referenceBitmap_) {
        referencePath_ = path;
        // The picture the preview shows now is often the one wanted (the sprite before).
        if (preview_.sprite() && preview_.spritePath() == path && preview_.spriteZeroTransparent())
            referenceBitmap_ = preview_.sharedSprite();
        else
            referenceBitmap_ =
                LoadPngBitmap(path.c_str(), nullptr, nullptr, nullptr, nullptr, true);
    }
    const int opacity = preferences_.referenceOpacity();
    preview_.setReference(
        referenceBitmap_, record.axisX, record.axisY, opacity,
        referenceBitmap_
            ? tr("Reference: %1,%2 (%3 %)").arg(record.group).arg(record.image).arg(opacity)
            : QString(),
        redraw);
}

void SffTab::followPinnedRecord() {
    auto refresh = [this] {
        if (preferences_.reference() != Preferences::Reference::Off || referenceRow_ >= 0)
            updateReference(sprites_->editedIndex(), true);
    };
    connect(
        &document_, &ProjectDocument::recordsInserted, this,
        [this, refresh](RecordKind kind, int first, int last) {
            if (kind != RecordKind::Sprite) return;
            if (pinnedRow_ >= first) pinnedRow_ += last - first + 1;
            if (lostPin_.row >= first && lostPin_.row <= last) {
                SpriteRecord back{};
                if (store().GetSprite(lostPin_.row, &back) == 1 &&
                    // The fields; where its name lies in the store may differ.
                    std::memcmp(&back, &lostPin_.record, offsetof(SpriteRecord, padding)) == 0 &&
                    WholeName(store(), 0, lostPin_.row) == lostPin_.name)
                    pinnedRow_ = lostPin_.row;
                lostPin_.row = -1;
            }
            refresh();
        });
    // The pinned record, kept as it goes, to know it again should it come back.
    connect(&document_, &ProjectDocument::recordsAboutToBeRemoved, this,
            [this](RecordKind kind, int first, int last) {
                if (kind != RecordKind::Sprite) return;
                lostPin_.row = -1;
                if (pinnedRow_ < first || pinnedRow_ > last ||
                    store().GetSprite(pinnedRow_, &lostPin_.record) != 1)
                    return;
                lostPin_.row = pinnedRow_;
                lostPin_.name = WholeName(store(), 0, pinnedRow_);
            });
    connect(&document_, &ProjectDocument::recordsRemoved, this,
            [this, refresh](RecordKind kind, int first, int last) {
                if (kind != RecordKind::Sprite) return;
                if (pinnedRow_ > last)
                    pinnedRow_ -= last - first + 1;
                else if (pinnedRow_ >= first)
                    pinnedRow_ = -1;  // its record is gone, until it comes back
                refresh();
            });
    connect(&document_, &ProjectDocument::recordMoved, this,
            [this, refresh](RecordKind kind, int from, int to) {
                if (kind != RecordKind::Sprite) return;
                if (pinnedRow_ == from)
                    pinnedRow_ = to;
                else if (from < to && pinnedRow_ > from && pinnedRow_ <= to)
                    --pinnedRow_;
                else if (to < from && pinnedRow_ >= to && pinnedRow_ < from)
                    ++pinnedRow_;
                refresh();
            });
    // A change of the reference's own record (its axis, its file) shows.
    connect(&document_, &ProjectDocument::recordChanged, this,
            [this, refresh](RecordKind kind, int row) {
                if (kind == RecordKind::Sprite && row == referenceRow_) refresh();
            });
    connect(&document_, &ProjectDocument::projectReplaced, this, [this, refresh] {
        pinnedRow_ = -1;
        lostPin_.row = -1;
        refresh();
    });
    connect(&preferences_, &Preferences::referenceChanged, this, refresh);
}

void SffTab::nudgeAxis(int dx, int dy) {
    if (sprites_->editedIndex() < 0) return;
    // The image moves right as the axis value goes down.
    setFieldValue(axisXEdit_, Wrap32(int64_t{fieldValue(axisXEdit_)} - dx));
    setFieldValue(axisYEdit_, Wrap32(int64_t{fieldValue(axisYEdit_)} - dy));
    redrawPreview();
    commitDraggedAxis(nudgeKey_);
}

void SffTab::commitDraggedAxis(int mergeKey) {
    // The axis may be out of range once cut: the build says so.
    updateBuilt();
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
    document_.replaceSprite(i, record, document_.recordName(RecordKind::Sprite, i), tr("Move Axis"),
                            mergeKey);
}

void SffTab::showSprite(int i) {
    SpriteRecord record;
    if (store().GetSprite(i, &record) != 1) return;
    nudgeKey_ = (nudgeKey_ + 1) & 0x3FFFFFFF;
    {
        QScopedValueRollback<bool> filling(showingFields_, true);
        showFields(i, record);
    }
    updateBuilt();
}

void SffTab::showFields(int i, const SpriteRecord& record) {
    setFieldValue(groupEdit_, record.group);
    setFieldValue(imageEdit_, record.image);
    setFieldValue(axisXEdit_, record.axisX);
    setFieldValue(axisYEdit_, record.axisY);
    const ShownSpritePalette shown = ShowSpritePalette(record);
    setFieldValue(paletteGroupEdit_, shown.paletteGroup);
    setFieldValue(paletteNumberEdit_, shown.paletteNumber);
    ownPaletteCheck_->setChecked(shown.ownPalette);
    if (shown.unknownColourRange)
        prompts_.Information(QStringLiteral("Unknown RemoveColor. Set to 8bit."));
    colorModeCombo_->setCurrentIndex(shown.colourModeItem);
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
    // Before the picture changes: the one going may be the new reference's.
    updateReference(i, false);
    // A sprite whose file cannot be shown shows no picture, not the last sprite's.
    if (preferences_.showAsBuilt()) {
        // The build reads the file on this thread: the picture, shown only should the build
        // fail, decodes on the preview's own thread meanwhile.
        const int64_t inlinePixels = preview_.inlineDecodePixels();
        preview_.setInlineDecodePixels(0);
        preview_.loadImage(FieldBytes(fileEdit_), true);
        preview_.setInlineDecodePixels(inlinePixels);
    } else {
        preview_.loadImage(FieldBytes(fileEdit_), true);
    }
    redrawPreview();
    fileEditedSince_ = false;
    sprites_->setEditedIndex(i);
    rememberShownFields();
}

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
    fileEdit_->setFocus(Qt::OtherFocusReason);
    sprites_->addedAtEnd(1);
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
            sprites_->moved(i, to);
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
            sprites_->duplicated(i);
            return;
        }
        case ListButton::MoveFirst:
        case ListButton::MoveLast:
            return;
    }
}

void SffTab::fillPngFileList(const std::string& folder) { pngFiles_->fill(folder); }

NameListModel* SffTab::pngModel() const { return pngFiles_->model(); }

void SffTab::pngFileChosen(int row) {
    const std::string path = pngFiles_->pathOf(row);
    if (path.empty()) return;
    if (preferences_.doubleClickAddsSprite())
        addSpritesTakingFiles({path}, true);
    else
        SetFieldBytes(fileEdit_, path);
}

bool SffTab::addSpritesTakingFiles(const std::vector<std::string>& paths, bool warnMissingFile) {
    if (paths.empty()) return true;
    // All of it is one step: the commit of the selected sprite and the new sprites.
    ProjectDocument::Step step(document_, paths.size() == 1 ? tr("Add Sprite") : tr("Add Sprites"),
                               RecordKind::Sprite, [this] { return sprites_->editedIndex(); });
    const int first = store().GetSpriteCount();
    const int count = static_cast<int>(paths.size());
    const int last = first + count - 1;
    // Each file makes the sprite that Add Sprite would make from the fields, the File field
    // holding that file, committed at once: every sprite after the project's first takes
    // the Image number after the one before it.
    const bool advances = last >= 1;
    int32_t image = 0;
    if (advances && !ParseStrictInt(imageEdit_->text().toStdString(), &image)) {
        // Add Sprite's error box comes where the first advance meets the text, after what
        // was added before it.
        for (const std::string& path : paths) {
            if (!addSprite(warnMissingFile)) return false;
            SetFieldBytes(fileEdit_, path);
            commitSpriteFields(spriteList_->selectedRow());
        }
        return true;
    }
    const int selected = spriteList_->selectedRow();
    if (selected >= 0) commitSpriteFields(selected);
    if (warnMissingFile && !IsRegularFile(FieldNameBytes(fileEdit_, kMaxNameLength).c_str()))
        prompts_.Information(QStringLiteral("PNG File is not exist."));

    SpriteRecord fields;
    std::memset(&fields, 0, sizeof fields);
    fieldsToRecord(&fields, false);
    std::vector<SpriteRecord> records(paths.size(), fields);
    int32_t lastImage = image;
    if (advances) {
        for (int k = 0; k < count; ++k) {
            lastImage = Wrap32(int64_t{image} + (first == 0 ? k : k + 1));
            records[static_cast<std::size_t>(k)].image = static_cast<int16_t>(lastImage);
        }
    }
    if (!document_.addSprites(records, paths)) {
        prompts_.Information(QStringLiteral("Error Occured on Adding"));
        return false;
    }
    fileEdit_->setFocus(Qt::OtherFocusReason);
    // The last sprite is the edited one: shown when the scroll bar moves to it, else its
    // fields are those it was made from.
    sprites_->addedAtEnd(count);
    SetFieldBytes(fileEdit_, paths.back());
    if (advances) setFieldValue(imageEdit_, lastImage);
    commitSpriteFields(last);
    return true;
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

void SffTab::openFind() { sprites_->openFind(); }

void SffTab::findAgain(bool forward) { sprites_->findAgain(forward); }

void SffTab::goToRecord(int row) { sprites_->goTo(row); }
