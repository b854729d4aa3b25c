#include "ui/sprites/sff_tab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/document/project_document.h"
#include "ui/sprites/name_list_model.h"
#include "ui/sprites/sprite_list_model.h"
#include "ui/sprites/sprite_preview.h"
#include "ui/widgets/glyphs.h"
#include "ui/widgets/layout_constants.h"
#include "ui/widgets/object_names.h"
#include "ui/widgets/record_editor.h"
#include "ui/widgets/record_editor_parts.h"
#include "ui/widgets/record_list_view.h"
#include "ui/window/file_dialog.h"

namespace {

// The light blue of the field panel.
const QColor kPanelColour(204, 204, 255);

}  // namespace

SffTab::SffTab(ProjectDocument& document, Prompts& prompts, FileDialog& spriteFileDialog,
               SpritePreview& preview, QWidget* parent)
    : QWidget(parent),
      document_(document),
      prompts_(prompts),
      spriteFileDialog_(spriteFileDialog),
      preview_(preview) {
    spriteModel_ = new SpriteListModel(document_, this);
    pngModel_ = new NameListModel(this);

    // Left: the sprite list above the PNG file list, a splitter between them.
    auto* leftSplitter = new QSplitter(Qt::Vertical, this);
    leftSplitter->setChildrenCollapsible(false);
    spritesGroup_ = new QGroupBox(QStringLiteral("Sprites"), leftSplitter);
    pngGroup_ = new QGroupBox(QStringLiteral("PNG File List"), leftSplitter);
    createSpriteList(spritesGroup_);
    createPngList(pngGroup_);
    leftSplitter->addWidget(spritesGroup_);
    leftSplitter->addWidget(pngGroup_);
    leftSplitter->setStretchFactor(0, 1);
    leftSplitter->setStretchFactor(1, 0);
    // The sprites take the larger upper part; the file list keeps its height below.
    leftSplitter->setSizes({3, 2});

    // Right: the light blue field panel, the origin buttons below it.
    QFrame* panel =
        MakeFieldPanel(this, QStringLiteral("spriteFieldPanel"), kPanelColour, QColor(0, 0, 160));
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
               {moveLastButton_, "moveLastButton"},
               {pngGroup_, "pngGroup"},
               {pngList_, "pngList"},
               {commonPngList_, "commonPngList"},
               {characterListButton_, "characterListButton"},
               {commonListButton_, "commonListButton"}});
    sprites_ = new RecordEditor(
        document_, RecordKind::Sprite, spriteList_, spriteScrollBar_, prompts_,
        {[this](int i) { showSprite(i); }, [this](int i) { commitSpriteFields(i); },
         [this] { listProjectFolder(); }, [this] { clearForNew(); }},
        RecordEditor::MissingRow::Ignore, this);
    bindEvents();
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
    inside->addWidget(spriteScrollBar_);
    inside->addLayout(listRow, 1);
    inside->addLayout(editRow);
}

void SffTab::createPngList(QGroupBox* group) {
    pngList_ = new QListView(group);
    pngList_->setObjectName(QStringLiteral("pngList"));
    pngList_->setModel(pngModel_);
    pngList_->setUniformItemSizes(true);
    pngList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pngList_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Eight names in sight.
    pngList_->setMinimumHeight(8 * pngList_->fontMetrics().lineSpacing() +
                               2 * pngList_->frameWidth() + layout::kRowSpacing);
    // The common folder's list: never filled, shown only by "Common", which stays off.
    commonPngList_ = new QListView(group);
    commonPngList_->setObjectName(QStringLiteral("commonPngList"));
    commonPngList_->hide();
    characterListButton_ = new QToolButton(group);
    characterListButton_->setText(QStringLiteral("Char"));
    commonListButton_ = new QToolButton(group);
    commonListButton_->setText(QStringLiteral("Common"));
    auto* lists = new QButtonGroup(this);
    for (QToolButton* b : {characterListButton_, commonListButton_}) {
        b->setCheckable(true);
        // Speed buttons: a click does not take the focus from the field being edited.
        b->setFocusPolicy(Qt::NoFocus);
        lists->addButton(b);
    }
    characterListButton_->setChecked(true);
    commonListButton_->setEnabled(false);
    auto* toggles = new QHBoxLayout;
    toggles->setSpacing(0);
    toggles->addWidget(characterListButton_);
    toggles->addWidget(commonListButton_);
    toggles->addStretch(1);
    auto* inside = new QVBoxLayout(group);
    inside->setSpacing(layout::kCheckSpacing);
    inside->addWidget(pngList_, 1);
    inside->addWidget(commonPngList_, 1);
    inside->addLayout(toggles);
}

void SffTab::setTabOrder() {
    SetTabOrder({fileEdit_,       groupEdit_,        imageEdit_,         axisXEdit_,
                 axisYEdit_,      paletteGroupEdit_, paletteNumberEdit_, ownPaletteCheck_,
                 colorModeCombo_, addSpriteButton_,  fileButton_,        colorModeLockCheck_,
                 pngList_,        commonPngList_,    spriteScrollBar_,   spriteList_,
                 deleteButton_,   duplicateButton_,  moveFirstButton_,   moveUpButton_,
                 moveDownButton_, moveLastButton_,   paletteLockCheck_});
}

void SffTab::setStartChoices() { colorModeCombo_->setCurrentIndex(1); }
