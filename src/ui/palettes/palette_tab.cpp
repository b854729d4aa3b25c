/*
 * Runs the palette page: it shows one palette's fields beside the list, writes them back and draws
 * the colours of a palette file. The RecordEditor joins the list, the scroll bar and the find bar,
 * and calls back into the tab to show or commit a row. Changes to the store go through the
 * document, after which the list model is told how the line should read. A snapshot of the fields,
 * taken whenever the tab itself fills or commits them, tells the user's typing apart from the
 * tab's own changes.
 */
#include "ui/palettes/palette_tab.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "model/velmora_data.h"
#include "platform/file_read.h"
#include "platform/strict_int.h"
#include "preview/palette_grid.h"
#include "ui/document/project_document.h"
#include "ui/palettes/palette_list_model.h"
#include "ui/prompts/file_dialog.h"
#include "ui/prompts/prompts.h"
#include "ui/widgets/field_bytes.h"
#include "ui/widgets/file_drop.h"
#include "ui/widgets/file_follower.h"
#include "ui/widgets/find_bar.h"
#include "ui/widgets/glyphs.h"
#include "ui/widgets/layout_constants.h"
#include "ui/widgets/object_names.h"
#include "ui/widgets/record_editor.h"
#include "ui/widgets/record_editor_parts.h"
#include "ui/widgets/record_list_view.h"
#include "ui/widgets/text_codec.h"

namespace {

// The light green of the field panel.
const QColor kPanelColour(211, 243, 214);

}  // namespace

// The order of the steps matters. The model exists before createList sets it on the list; the
// list, the scroll bar and the find bar exist before the RecordEditor takes them; and the fields
// exist before they are named, connected and put in tab order.
PaletteTab::PaletteTab(ProjectDocument& document, Prompts& prompts, FileDialog& paletteFileDialog,
                       QWidget* parent)
    : QWidget(parent),
      document_(document),
      prompts_(prompts),
      paletteFileDialog_(paletteFileDialog),
      gridPixels_(std::size_t{kPaletteGridSize} * kPaletteGridSize, 0xFFFFFFFFu) {
    paletteModel_ = new PaletteListModel(document_, this);
    shownFile_ = new FileFollower(this);

    paletteGroup_ = new QGroupBox(QStringLiteral("Palette"), this);
    createList(paletteGroup_);
    // The grid is empty until a palette's colours are shown.
    gridImage_ = QImage(reinterpret_cast<const uchar*>(gridPixels_.data()), kPaletteGridSize,
                        kPaletteGridSize, qsizetype{kPaletteGridSize} * 4, QImage::Format_RGB32);
    colourGridLabel_ = new QLabel(this);
    colourGridLabel_->setObjectName(QStringLiteral("colourGrid"));
    // A thin frame marks where the colours go before any are shown.
    colourGridLabel_->setFrameStyle(QFrame::Box | QFrame::Plain);
    colourGridLabel_->setLineWidth(1);
    // The frame takes one pixel on each side, so two more than the grid leave the picture its full
    // size.
    colourGridLabel_->setFixedSize(kPaletteGridSize + 2, kPaletteGridSize + 2);
    auto* left = new QVBoxLayout;
    left->setSpacing(layout::kRowSpacing);
    left->addWidget(paletteGroup_, 1);
    left->addWidget(colourGridLabel_, 0, Qt::AlignHCenter);

    QFrame* panel = MakeFieldPanel(this, QStringLiteral("paletteFieldPanel"), kPanelColour,
                                   Qt::black, QColor(0, 128, 0));
    createFields(panel);
    auto* right = new QVBoxLayout;
    right->addWidget(panel);
    right->addStretch(1);

    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(layout::kTabMargin / 2, layout::kTabMargin / 2, layout::kTabMargin / 2,
                             layout::kTabMargin / 2);
    page->setSpacing(layout::kColumnSpacing);
    page->addLayout(left, 1);
    page->addLayout(right, 0);

    NameParts({{fileEdit_, "fileEdit"},
               {fileButton_, "fileButton"},
               {groupEdit_, "groupEdit"},
               {numberEdit_, "numberEdit"},
               {startColorEdit_, "startColorEdit"},
               {endColorEdit_, "endColorEdit"},
               {fiveBitButton_, "fiveBitButton"},
               {eightBitButton_, "eightBitButton"},
               {addPaletteButton_, "addPaletteButton"},
               {infoButton_, "infoButton"},
               {paletteGroup_, "paletteGroup"},
               {paletteScrollBar_, "paletteScrollBar"},
               {paletteList_, "paletteList"},
               {deleteButton_, "deleteButton"},
               {showColoursButton_, "showColoursButton"},
               {colourGridLabel_, "colourGridLabel"}});
    // The editor drives the fields through these callbacks: the first fills them from a row, the
    // second writes them to a row, the last puts them back to their defaults.
    palettes_ = new RecordEditor(
        document_, RecordKind::Palette, paletteList_, paletteScrollBar_, prompts_,
        {[this](int i) { showPalette(i); }, [this](int i) { commitPaletteFields(i); }, nullptr,
         [this] { clearForNew(); }},
        RecordEditor::MissingRow::TakeSelection, this);
    palettes_->attachFindBar(findBar_);
    bindEvents();
    FileDrop::Install(
        paletteList_->viewport(),
        [](const FileDrop::Paths& paths) {
            // The whole set of dropped paths is judged at once, so a file of another kind among
            // them refuses the drop.
            return AllFilesWithExtensions(paths, {".act", ".pcx", ".png"});
        },
        [this](const FileDrop::Paths& paths) {
            RunGuarded(prompts_, [this, paths] { addPalettesTakingFiles(InNameOrder(paths)); });
        });
    setTabOrder();
}

// The start texts given here are the ones clearForNew puts back, so a changed default has to be
// changed in both places.
void PaletteTab::createFields(QWidget* panel) {
    FieldRows rows(panel, Qt::AlignRight);
    QGridLayout* grid = rows.grid();
    fileEdit_ = new QLineEdit(panel);
    fileButton_ = new QToolButton(panel);
    fileButton_->setText(QStringLiteral("..."));
    // A tool button takes the focus by Tab alone unless told otherwise; StrongFocus adds the mouse
    // click.
    fileButton_->setFocusPolicy(Qt::StrongFocus);
    rows.add("File", fileEdit_, fileButton_);
    groupEdit_ = new QLineEdit(QStringLiteral("1"), panel);
    rows.add("Group", groupEdit_);
    numberEdit_ = new QLineEdit(QStringLiteral("1"), panel);
    rows.add("Palette", numberEdit_);
    startColorEdit_ = new QLineEdit(QStringLiteral("0"), panel);
    rows.add("StartColor", startColorEdit_);
    endColorEdit_ = new QLineEdit(QStringLiteral("255"), panel);
    rows.add("EndColor", endColorEdit_);

    // Small buttons: a push button's minimum width would not leave the fields room.
    fiveBitButton_ = new QToolButton(panel);
    fiveBitButton_->setText(QStringLiteral("5bit"));
    eightBitButton_ = new QToolButton(panel);
    eightBitButton_->setText(QStringLiteral("8bit"));
    for (QToolButton* b : {fiveBitButton_, eightBitButton_}) {
        b->setFocusPolicy(Qt::StrongFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    auto* presets = new QHBoxLayout;
    presets->addWidget(fiveBitButton_);
    presets->addWidget(eightBitButton_);
    grid->addLayout(presets, rows.next(), 1);
    grid->setRowMinimumHeight(rows.next(), layout::kRowSpacing * 4);
    addPaletteButton_ = new QPushButton(QStringLiteral("&Add palette"), panel);
    auto* addRowLayout = new QHBoxLayout;
    addRowLayout->addWidget(addPaletteButton_);
    addRowLayout->addStretch(1);
    grid->addLayout(addRowLayout, rows.next(), 1);
    // Never shown: it only reports the selected record's numbers and name.
    infoButton_ = new QPushButton(QStringLiteral("ShowPalInfo"), panel);
    infoButton_->hide();
    grid->addWidget(infoButton_, rows.next(), 1);
    grid->setRowStretch(rows.next(), 1);
}

// The list gets the stretch, so spare height goes to it and the find bar, scroll bar and buttons
// keep their own.
void PaletteTab::createList(QGroupBox* group) {
    paletteScrollBar_ = MakeRecordScrollBar(group, QStringLiteral("paletteScrollBar"));
    paletteList_ = new RecordListView(group);
    paletteList_->setObjectName(QStringLiteral("paletteList"));
    paletteList_->setModel(paletteModel_);
    deleteButton_ = GlyphButton(group, Glyph::BlackCross, QStringLiteral("Delete the palette"));
    showColoursButton_ =
        GlyphButton(group, Glyph::Magnifier, QStringLiteral("Show the palette's colours"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(layout::kColumnSpacing * 2);
    buttons->addWidget(deleteButton_);
    buttons->addWidget(showColoursButton_);
    buttons->addStretch(1);
    auto* inside = new QVBoxLayout(group);
    inside->setSpacing(layout::kCheckSpacing);
    findBar_ = new FindBar(group);
    findBar_->setObjectName(QStringLiteral("findBar"));
    inside->addWidget(findBar_);
    inside->addWidget(paletteScrollBar_);
    inside->addWidget(paletteList_, 1);
    inside->addLayout(buttons);
}

// The focus moves in eventFilter follow this chain. The "..." button stands after "&Add palette",
// so Return in the File field goes on to Group and not to the button.
void PaletteTab::setTabOrder() {
    SetTabOrder({fileEdit_, groupEdit_, numberEdit_, startColorEdit_, endColorEdit_, fiveBitButton_,
                 eightBitButton_, addPaletteButton_, fileButton_, paletteScrollBar_, paletteList_,
                 deleteButton_, showColoursButton_, infoButton_});
}

void PaletteTab::bindEvents() {
    // A command may throw, as addPalette does when the Palette text is not an integer, and a Qt
    // slot must not let an exception out. Each button's command therefore runs through RunGuarded
    // with the tab's prompts.
    auto guarded = [this](auto command) {
        return [this, command] { RunGuarded(prompts_, command); };
    };
    connect(fileButton_, &QToolButton::clicked, this, guarded([this] { chooseFile(); }));
    connect(fiveBitButton_, &QToolButton::clicked, this, guarded([this] { presetFiveBit(); }));
    connect(eightBitButton_, &QToolButton::clicked, this, guarded([this] { presetEightBit(); }));
    connect(addPaletteButton_, &QPushButton::clicked, this,
            guarded([this] { addPaletteFromFields(); }));
    connect(deleteButton_, &QToolButton::clicked, this,
            guarded([this] { deleteSelectedPalette(); }));
    connect(showColoursButton_, &QToolButton::clicked, this,
            guarded([this] { showSelectedColours(); }));
    connect(infoButton_, &QPushButton::clicked, this, guarded([this] { showPaletteInfo(); }));
    connect(shownFile_, &FileFollower::changed, this, [this] {
        const std::string& name = shownFile_->path();
        // The file is read into a scratch image first. When it is gone or cannot be read, the
        // palette and the grid stay as they were, and no message interrupts the user, who did not
        // ask for this read.
        PaletteImage scratch;
        if (!IsRegularFile(name.c_str()) || ReadPaletteFile(name.c_str(), &scratch) != 1) return;
        CopyPaletteImage(&scratch, &shownPalette_);
        drawColourGrid();
        emit paletteFileReloaded();
    });
    for (QWidget* w : {static_cast<QWidget*>(fileEdit_), static_cast<QWidget*>(groupEdit_),
                       static_cast<QWidget*>(numberEdit_), static_cast<QWidget*>(startColorEdit_),
                       static_cast<QWidget*>(endColorEdit_)})
        w->installEventFilter(this);
}

// Watches the keys of the five text fields. A QLineEdit would claim the undo and redo keys by
// accepting the ShortcutOverride event; stopping that event here leaves them to the window's
// shortcuts. For the other keys the filter moves the focus and lets the event go on.
bool PaletteTab::eventFilter(QObject* watched, QEvent* event) {
    // Undo and Redo are the project's, not the text field's own.
    if (event->type() == QEvent::ShortcutOverride &&
        IsHistoryShortcut(static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Shift turns the direction round: Return goes to the next widget and Shift+Return to the
    // previous one, while Up goes back and Shift+Up forward.
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    // The fields still receive their keys; only the focus moves.
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            focusNextPrevChild(!shift);
            break;
        case Qt::Key_Up:
            // The File field is first in the tab order, so a step back would leave the fields. Up
            // goes round to "&Add palette" instead, with or without Shift.
            if (watched == fileEdit_)
                addPaletteButton_->setFocus(Qt::BacktabFocusReason);
            else
                focusNextPrevChild(shift);
            break;
        case Qt::Key_Down:
            focusNextPrevChild(!shift);
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// The reference is const: the tab reads records here and makes its changes through document_.
const Velmora_Data& PaletteTab::store() const { return document_.store(); }

// Text that is not an integer counts as 0, so a commit with "abc" in Group stores group 0 without
// a message.
int32_t PaletteTab::fieldValue(const QLineEdit* field) const {
    return StrictIntOr(field->text().toStdString(), 0);
}

void PaletteTab::chooseFile() {
    const QString chosen = paletteFileDialog_.Run(prompts_);
    // An empty result keeps the path already in the field.
    if (!chosen.isEmpty()) fileEdit_->setText(chosen);
}

void PaletteTab::presetFiveBit() {
    // Repeated clicks switch between two ranges. From 0 to 255 the start is already "0", so the
    // first click gives 224 to 255; now neither text matches, so the second gives 0 to 31; the
    // third gives 224 to 255 again. The texts are compared as typed, not as numbers.
    if (startColorEdit_->text() != QLatin1String("0") &&
        endColorEdit_->text() != QLatin1String("31")) {
        startColorEdit_->setText(QStringLiteral("0"));
        endColorEdit_->setText(QStringLiteral("31"));
    } else {
        startColorEdit_->setText(QStringLiteral("224"));
        endColorEdit_->setText(QStringLiteral("255"));
    }
}

void PaletteTab::presetEightBit() {
    startColorEdit_->setText(QStringLiteral("0"));
    endColorEdit_->setText(QStringLiteral("255"));
}

// The casts keep the low bits of what was typed: 70000 in Group is stored as 4464, and 300 in
// EndColor as 44. nameOffset is left alone, so the caller must have set it, either by reading the
// stored record or by zeroing a new one.
void PaletteTab::fieldsToRecord(PaletteRecord* record) const {
    record->group = static_cast<int16_t>(fieldValue(groupEdit_));
    record->number = static_cast<int16_t>(fieldValue(numberEdit_));
    record->firstColor = static_cast<uint8_t>(fieldValue(startColorEdit_));
    record->lastColor = static_cast<uint8_t>(fieldValue(endColorEdit_));
}

void PaletteTab::commitPaletteFields(int i) {
    PaletteRecord record;
    // The stored record is read first so that the parts without a field, such as nameOffset, go
    // back unchanged. A negative or unknown row is ignored.
    if (i < 0 || store().GetPalette(i, &record) != 1) return;
    fieldsToRecord(&record);
    const std::string name = FieldNameBytes(fileEdit_, kMaxNameLength);
    // When the name cannot be stored the numbers still are; the line shows what was kept.
    document_.replacePalette(i, record, name);
    // This follows the store change because the model compares the File text with the name now
    // stored, and keeps the text when the two differ.
    paletteModel_->showCommitted(i, FieldBytes(fileEdit_));
    // The fields may be committed to a row other than the edited one; the snapshot then stays as
    // it is.
    if (i == palettes_->editedIndex()) rememberShownFields();
}

// Commits whether or not the fields were edited; commitTypedEdits is the one that checks first.
void PaletteTab::commitEditedPalette() { palettes_->commitEdited(); }

int PaletteTab::editedPaletteIndex() const { return palettes_->editedIndex(); }

// Must run after the tab has set the fields itself. Without it the new texts would look like the
// user's typing and be committed later.
void PaletteTab::rememberShownFields() {
    fieldsToRecord(&shownFields_);
    shownName_ = FieldNameBytes(fileEdit_, kMaxNameLength);
}

bool PaletteTab::fieldsEditedSinceShown() const {
    PaletteRecord now{};
    fieldsToRecord(&now);
    // The comparison stops before nameOffset, which the fields do not supply, so the fields'
    // members must stay ahead of it in the record. Converted values are compared, not texts:
    // changing EndColor from "0" to "256" is no edit, since both are stored as 0.
    return std::memcmp(&now, &shownFields_, offsetof(PaletteRecord, nameOffset)) != 0 ||
           FieldNameBytes(fileEdit_, kMaxNameLength) != shownName_;
}

void PaletteTab::commitTypedEdits() {
    // Untouched fields are not written back, so the document gets no change that the user did not
    // make.
    if (fieldsEditedSinceShown()) palettes_->commitEdited();
}

// Fills the fields from the store. The snapshot comes last, when all five texts are in place;
// taken earlier, it would hold a mixture of two palettes. A row the store does not know leaves the
// fields and the edited index as they were.
void PaletteTab::showPalette(int i) {
    PaletteRecord record;
    if (store().GetPalette(i, &record) != 1) return;
    groupEdit_->setText(QString::number(record.group));
    numberEdit_->setText(QString::number(record.number));
    startColorEdit_->setText(QString::number(record.firstColor));
    endColorEdit_->setText(QString::number(record.lastColor));
    SetFieldBytes(fileEdit_, WholeName(store(), 1, i));
    palettes_->setEditedIndex(i);
    rememberShownFields();
}

bool PaletteTab::addPaletteFromFields() { return addPalette(false); }

bool PaletteTab::addPalette(bool selectTheNewOne) {
    // The Step lives until the method returns, so the add and the commit made while the selection
    // moves on fall within it.
    ProjectDocument::Step step(document_, tr("Add Palette"), RecordKind::Palette,
                               [this] { return palettes_->editedIndex(); });
    PaletteRecord record;
    // Zeroing covers the members the fields do not set, nameOffset among them.
    std::memset(&record, 0, sizeof record);
    fieldsToRecord(&record);
    // At most 255 bytes, cut before a character that would not fit, as a commit does.
    const std::string name = FieldNameBytes(fileEdit_, kMaxNameLength);
    if (!document_.addPalette(record, name)) {
        prompts_.Information(QStringLiteral("Error Occured on Adding"));
        return false;
    }
    // The line gets the full typed numbers, not the narrowed ones: with 70000 in Group it shows
    // 70000 although the record holds 4464. A later commit of that row shows the stored number.
    paletteModel_->showTypedNumbers(store().GetPaletteCount() - 1, fieldValue(groupEdit_),
                                    fieldValue(numberEdit_), FieldBytes(fileEdit_));
    // The selection moves one line on, and the fields go into the palette they were showing
    // on the way: after the last palette that is the new one; after an earlier one, its
    // neighbour. A drop selects the new palette itself, which then takes the file.
    palettes_->addedMovingOn(selectTheNewOne);
    rememberShownFields();
    // The first palette of a project leaves the Palette field alone; from the second on it moves
    // up by one, ready for the next add. The palette is already in the store here, so the
    // exception stops the advance and does not undo the add.
    if (store().GetPaletteCount() >= 2) {
        // Here the Palette text must be an integer: the error box says so otherwise.
        const std::string text = numberEdit_->text().toStdString();
        int32_t number = 0;
        if (!ParseStrictInt(text, &number)) throw std::runtime_error(NotAnIntegerMessage(text));
        // The sum is made in 64 bits, so 2147483647 + 1 cannot overflow before Wrap32 brings it
        // back into 32 bits.
        numberEdit_->setText(QString::number(Wrap32(int64_t{number} + 1)));
        // The tab's advance, not the user's edit (see the sprite tab's add).
        rememberShownFields();
    }
    return true;
}

bool PaletteTab::addPalettesTakingFiles(const std::vector<std::string>& paths) {
    // This outer Step spans the whole drop, while addPalette opens its own inside it for each
    // file.
    ProjectDocument::Step step(document_,
                               paths.size() == 1 ? tr("Add Palette") : tr("Add Palettes"),
                               RecordKind::Palette, [this] { return palettes_->editedIndex(); });
    for (const std::string& path : paths) {
        // A refused add ends the drop; the palettes added before it stay.
        if (!addPalette(true)) return false;
        SetFieldBytes(fileEdit_, path);
        // The new palette is the selected row now. The commit stores all the fields as they stand,
        // so the Palette number that addPalette has just advanced goes in together with the path.
        commitPaletteFields(paletteList_->selectedRow());
    }
    return true;
}

void PaletteTab::deleteSelectedPalette() {
    // The row is read before the deletion, since the selection may change with it; the editor then
    // needs the old row to choose the next one.
    const int i = paletteList_->selectedRow();
    if (i < 0) return;
    ProjectDocument::Step step(document_, tr("Delete Palette"), RecordKind::Palette,
                               [this] { return palettes_->editedIndex(); });
    if (!document_.deletePalette(i)) {
        prompts_.Information(QStringLiteral("The palette could not be deleted."));
        return;
    }
    palettes_->reselectAfterDelete(i);
}

void PaletteTab::showSelectedColours() {
    const int i = paletteList_->selectedRow();
    if (i < 0) return;
    // The path comes from the stored record, so a File text that has not been committed yet does
    // not count. A path that is no regular file ends the command without a message.
    const std::string name = WholeName(store(), 1, i);
    if (!IsRegularFile(name.c_str())) return;
    PaletteImage scratch;
    switch (ReadPaletteFile(name.c_str(), &scratch)) {
        case 1:
            // The scratch image replaces the shown palette after a good read alone, so a failed
            // one leaves the grid as it was. The file is followed from here on for the same
            // reason: the followed file is the one whose colours are shown.
            CopyPaletteImage(&scratch, &shownPalette_);
            drawColourGrid();
            shownFile_->follow(name);
            break;
        case 0:
            prompts_.Information(QStringLiteral("This file has no palette"));
            break;
        case -1:
            prompts_.Information(QStringLiteral("Unknown or non-supported file type from now."));
            break;
        default:
            prompts_.Information(QStringLiteral("Invalid file"));
            break;
    }
}

void PaletteTab::drawColourGrid() {
    const QColor face = palette().color(QPalette::Button);
    // The mask drops the alpha byte of the button colour, so 0xFFF0F0F0 is passed as 0x00F0F0F0.
    // gridImage_ was built on the memory of gridPixels_, so composing there changes the image
    // directly; the vector must never be resized, or the image would point at freed memory.
    ComposePaletteGrid(shownPalette_, face.rgb() & 0xFFFFFFu, gridPixels_.data());
    ++gridCompositions_;
    // The label shows the composed pixels; painting never composes again.
    colourGridLabel_->setPixmap(QPixmap::fromImage(gridImage_));
}

void PaletteTab::showPaletteInfo() {
    const int i = paletteList_->selectedRow();
    PaletteRecord record;
    // The message shows the selected row as stored, not the fields, which may hold edits not
    // committed yet.
    if (i < 0 || store().GetPalette(i, &record) != 1) return;
    const std::string name = WholeName(store(), 1, i);
    prompts_.Information(QStringLiteral("Pal. No : %1\nGroup : %2\nPalette : %3\nStart : %4\n"
                                        "End : %5\nTextIndex : %6\n(%7)")
                             .arg(i)
                             .arg(record.group)
                             .arg(record.number)
                             .arg(record.firstColor)
                             .arg(record.lastColor)
                             .arg(record.nameOffset)
                             .arg(FromBytes(name)));
}

// Resets the field texts alone; the list lines, the edited index and the snapshot are not touched
// here. The RecordEditor calls it through the callback given in the constructor.
void PaletteTab::clearForNew() {
    fileEdit_->clear();
    groupEdit_->setText(QStringLiteral("1"));
    numberEdit_->setText(QStringLiteral("1"));
    startColorEdit_->setText(QStringLiteral("0"));
    endColorEdit_->setText(QStringLiteral("255"));
}

// Searching and jumping to a row are left to the RecordEditor, which has the list and the find
// bar, so the tab keeps no search state.
void PaletteTab::openFind() { palettes_->openFind(); }

void PaletteTab::findAgain(bool forward) { palettes_->findAgain(forward); }

void PaletteTab::goToRecord(int row) { palettes_->goTo(row); }
