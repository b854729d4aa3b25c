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

    QHBoxLayout* originRow = createOriginButtons();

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

    nameParts();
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
