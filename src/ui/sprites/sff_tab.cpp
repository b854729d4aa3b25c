#include "ui/sprites/sff_tab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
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
#include "ui/window/file_dialog.h"
#include "ui/widgets/layout_constants.h"
#include "ui/sprites/name_list_model.h"
#include "ui/widgets/record_editor_parts.h"
#include "ui/widgets/record_list_view.h"
#include "ui/sprites/sprite_list_model.h"
#include "ui/sprites/sprite_preview.h"

namespace {

// The light blue of the field panel.
const QColor kPanelColour(204, 204, 255);

enum class Glyph {
    Cross,
    TwoFigures,
    First,
    Up,
    Down,
    Last,
    OriginCentre,
    OriginUpperLeft,
    OriginBottom
};

void DrawGlyph(QPainter& p, Glyph glyph);

// The small pictures of the list and origin buttons, drawn at 16 x 16.
QIcon GlyphIcon(Glyph glyph) {
    return DrawnIcon([glyph](QPainter& p) { DrawGlyph(p, glyph); });
}

void DrawGlyph(QPainter& p, Glyph glyph) {
    p.setPen(QPen(QColor(40, 40, 120), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(40, 40, 120));
    auto arrow = [&p](double tipY, double dir) {
        QPainterPath path;
        path.moveTo(8, tipY);
        path.lineTo(8 - 5, tipY + 5 * dir);
        path.lineTo(8 + 5, tipY + 5 * dir);
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (glyph) {
        case Glyph::Cross:
            p.setPen(QPen(QColor(180, 30, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4, 4), QPointF(12, 12));
            p.drawLine(QPointF(12, 4), QPointF(4, 12));
            break;
        case Glyph::TwoFigures:
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(5.5, 5), 2, 2);
            p.drawLine(QPointF(5.5, 7), QPointF(5.5, 12));
            p.drawEllipse(QPointF(10.5, 5), 2, 2);
            p.drawLine(QPointF(10.5, 7), QPointF(10.5, 12));
            break;
        case Glyph::First:
            arrow(2, 1);
            arrow(7, 1);
            break;
        case Glyph::Up:
            arrow(4, 1);
            p.drawLine(QPointF(8, 8), QPointF(8, 13));
            break;
        case Glyph::Down:
            arrow(12, -1);
            p.drawLine(QPointF(8, 3), QPointF(8, 8));
            break;
        case Glyph::Last:
            arrow(9, -1);
            arrow(14, -1);
            break;
        default: {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Qt::black, 1));
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            const QPointF at = glyph == Glyph::OriginCentre      ? QPointF(8, 8)
                               : glyph == Glyph::OriginUpperLeft ? QPointF(5, 5)
                                                                 : QPointF(8, 11);
            p.drawLine(QPointF(at.x(), 2), QPointF(at.x(), 14));
            p.drawLine(QPointF(2, at.y()), QPointF(14, at.y()));
            break;
        }
    }
}

QToolButton* GlyphButton(QWidget* parent, Glyph glyph, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setIcon(GlyphIcon(glyph));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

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
    spritesGroup = new QGroupBox(QStringLiteral("Sprites"), leftSplitter);
    pngGroup = new QGroupBox(QStringLiteral("PNG File List"), leftSplitter);
    createSpriteList(spritesGroup);
    createPngList(pngGroup);
    leftSplitter->addWidget(spritesGroup);
    leftSplitter->addWidget(pngGroup);
    leftSplitter->setStretchFactor(0, 1);
    leftSplitter->setStretchFactor(1, 0);
    // The sprites take the larger upper part; the file list keeps its height below.
    leftSplitter->setSizes({3, 2});

    // Right: the light blue field panel, the origin buttons below it.
    QFrame* panel =
        MakeFieldPanel(this, QStringLiteral("spriteFieldPanel"), kPanelColour, QColor(0, 0, 160));
    createFields(panel);

    centreOriginButton =
        GlyphButton(this, Glyph::OriginCentre, QStringLiteral("Axis in the centre"));
    upperLeftOriginButton =
        GlyphButton(this, Glyph::OriginUpperLeft, QStringLiteral("Axis at the upper left"));
    bottomOriginButton =
        GlyphButton(this, Glyph::OriginBottom, QStringLiteral("Axis at the bottom centre"));
    auto* origins = new QButtonGroup(this);
    for (QToolButton* b : {centreOriginButton, upperLeftOriginButton, bottomOriginButton}) {
        b->setCheckable(true);
        b->setAutoRaise(false);
        b->setFocusPolicy(Qt::NoFocus);
        origins->addButton(b);
    }
    centreOriginButton->setChecked(true);
    auto* originRow = new QHBoxLayout;
    originRow->setSpacing(0);
    originRow->addStretch(1);
    originRow->addWidget(centreOriginButton);
    originRow->addWidget(upperLeftOriginButton);
    originRow->addWidget(bottomOriginButton);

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

    bindEvents();
    setTabOrder();
    preview_.setAxisSource([this](int32_t* ax, int32_t* ay) {
        *ax = fieldValue(axisXEdit);
        *ay = fieldValue(axisYEdit);
    });
}

void SffTab::createFields(QWidget* panel) {
    FieldRows rows(panel, Qt::AlignLeft);
    QGridLayout* grid = rows.grid();
    auto number = [panel](const char* start) {
        return new QLineEdit(QString::fromLatin1(start), panel);
    };
    fileEdit = new QLineEdit(panel);
    fileButton = new QToolButton(panel);
    fileButton->setText(QStringLiteral("..."));
    fileButton->setFocusPolicy(Qt::StrongFocus);
    rows.add("File", fileEdit, fileButton);
    groupEdit = number("0");
    rows.add("Group", groupEdit);
    imageEdit = number("0");
    rows.add("Image", imageEdit);
    axisXEdit = number("0");
    rows.add("X Axis", axisXEdit);
    axisYEdit = number("0");
    rows.add("Y Axis", axisYEdit);
    paletteGroupEdit = number("1");
    rows.add("Pal Gr.", paletteGroupEdit);
    paletteNumberEdit = number("1");
    rows.add("Pal No.", paletteNumberEdit);

    ownPaletteCheck = new QCheckBox(QStringLiteral("Use own's"), panel);
    paletteLockCheck = new QCheckBox(QStringLiteral("Lock"), panel);
    auto* checks = new QHBoxLayout;
    checks->addWidget(ownPaletteCheck);
    checks->addWidget(paletteLockCheck);
    checks->addStretch(1);
    grid->addLayout(checks, rows.next(), 1);

    colorModeCombo = new QComboBox(panel);
    colorModeCombo->addItems({QStringLiteral("5bit (use 0-31)"),
                              QStringLiteral("5bit (use 224-255)"),
                              QStringLiteral("8bit (use 0-255)")});
    colorModeCombo->setEditable(false);
    colorModeCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    rows.add("Colors", colorModeCombo);
    colorModeLockCheck = new QCheckBox(QStringLiteral("Lock"), panel);
    grid->addWidget(colorModeLockCheck, rows.next(), 1);
    addSpriteButton = new QPushButton(QStringLiteral("&Add Sprite"), panel);
    auto* addRowLayout = new QHBoxLayout;
    addRowLayout->addWidget(addSpriteButton);
    addRowLayout->addStretch(1);
    grid->addLayout(addRowLayout, rows.next(), 1);
    grid->setRowStretch(rows.next(), 1);
}

void SffTab::createSpriteList(QGroupBox* group) {
    spriteScrollBar = MakeRecordScrollBar(group, QStringLiteral("spriteScrollBar"));
    spriteList = new RecordListView(group);
    spriteList->setObjectName(QStringLiteral("spriteList"));
    spriteList->setModel(spriteModel_);
    deleteButton = GlyphButton(group, Glyph::Cross, QStringLiteral("Delete the sprite"));
    duplicateButton = GlyphButton(group, Glyph::TwoFigures, QStringLiteral("Duplicate the sprite"));
    moveFirstButton = GlyphButton(group, Glyph::First, QString());
    moveUpButton = GlyphButton(group, Glyph::Up, QStringLiteral("Move the sprite up"));
    moveDownButton = GlyphButton(group, Glyph::Down, QStringLiteral("Move the sprite down"));
    moveLastButton = GlyphButton(group, Glyph::Last, QString());
    moveFirstButton->setEnabled(false);
    moveLastButton->setEnabled(false);

    auto* moves = new QVBoxLayout;
    moves->setSpacing(2);
    moves->addWidget(moveFirstButton);
    moves->addWidget(moveUpButton);
    moves->addWidget(moveDownButton);
    moves->addWidget(moveLastButton);
    moves->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->setSpacing(2);
    listRow->addWidget(spriteList, 1);
    listRow->addLayout(moves, 0);
    auto* editRow = new QHBoxLayout;
    editRow->setSpacing(2);
    editRow->addWidget(deleteButton);
    editRow->addWidget(duplicateButton);
    editRow->addStretch(1);
    auto* inside = new QVBoxLayout(group);
    inside->setSpacing(layout::kCheckSpacing);
    inside->addWidget(spriteScrollBar);
    inside->addLayout(listRow, 1);
    inside->addLayout(editRow);
}

void SffTab::createPngList(QGroupBox* group) {
    pngList = new QListView(group);
    pngList->setObjectName(QStringLiteral("pngList"));
    pngList->setModel(pngModel_);
    pngList->setUniformItemSizes(true);
    pngList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pngList->setSelectionMode(QAbstractItemView::SingleSelection);
    // The common folder's list: never filled, shown only by "Common", which stays off.
    commonPngList = new QListView(group);
    commonPngList->setObjectName(QStringLiteral("commonPngList"));
    commonPngList->hide();
    characterListButton = new QToolButton(group);
    characterListButton->setText(QStringLiteral("Char"));
    commonListButton = new QToolButton(group);
    commonListButton->setText(QStringLiteral("Common"));
    auto* lists = new QButtonGroup(this);
    for (QToolButton* b : {characterListButton, commonListButton}) {
        b->setCheckable(true);
        b->setFocusPolicy(Qt::StrongFocus);
        lists->addButton(b);
    }
    characterListButton->setChecked(true);
    commonListButton->setEnabled(false);
    auto* toggles = new QHBoxLayout;
    toggles->setSpacing(0);
    toggles->addWidget(characterListButton);
    toggles->addWidget(commonListButton);
    toggles->addStretch(1);
    auto* inside = new QVBoxLayout(group);
    inside->setSpacing(layout::kCheckSpacing);
    inside->addWidget(pngList, 1);
    inside->addWidget(commonPngList, 1);
    inside->addLayout(toggles);
}

void SffTab::setTabOrder() {
    QWidget* order[] = {
        fileEdit,         groupEdit,          imageEdit,       axisXEdit,      axisYEdit,
        paletteGroupEdit, paletteNumberEdit,  ownPaletteCheck, colorModeCombo, addSpriteButton,
        fileButton,       colorModeLockCheck, pngList,         commonPngList,  characterListButton,
        commonListButton, spriteScrollBar,    spriteList,      deleteButton,   duplicateButton,
        moveFirstButton,  moveUpButton,       moveDownButton,  moveLastButton, paletteLockCheck};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

void SffTab::setStartChoices() { colorModeCombo->setCurrentIndex(1); }
