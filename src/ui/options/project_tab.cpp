/*
 * Shows the project's options as controls and turns the controls back into a header for the
 * document. When the document reports a replaced project, the tab either loads the header of the
 * opened one or resets itself for a new one. In the other direction, a changed control only emits
 * optionsEdited; the document gets the values when commitToHeader is called. The positions of the
 * combo items are what passes between the controls and the header conversion, so the texts
 * themselves are for display only.
 */
#include "ui/options/project_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <initializer_list>

#include "model/shown_fields.h"
#include "model/velmora_data.h"
#include "platform/path_split.h"
#include "ui/document/project_document.h"
#include "ui/prompts/file_dialog.h"
#include "ui/widgets/browse_row.h"
#include "ui/widgets/field_bytes.h"
#include "ui/widgets/layout_constants.h"
#include "ui/widgets/object_names.h"
#include "ui/widgets/text_codec.h"

namespace {

// The position of an item is its meaning: shownOptions and showFromHeader exchange indexes, so
// reordering the items would change what a saved choice stands for. The first item added becomes
// the current one, which makes index 0 the initial choice.
QComboBox* MakeList(QWidget* parent, std::initializer_list<const char*> items) {
    auto* combo = new QComboBox(parent);
    for (const char* item : items) combo->addItem(QString::fromLatin1(item));
    combo->setEditable(false);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

}  // namespace

ProjectTab::ProjectTab(ProjectDocument& document, Prompts& prompts, FileDialog& folderChoiceDialog,
                       QWidget* parent)
    : QWidget(parent),
      document_(document),
      prompts_(prompts),
      folderChoiceDialog_(folderChoiceDialog) {
    connect(&document_, &ProjectDocument::projectReplaced, this,
            [this](ProjectDocument::Replacement how) {
                // Any replacement other than Opened counts as a new project, including a value
                // added to the enum later.
                if (how == ProjectDocument::Replacement::Opened)
                    showFromHeader();
                else
                    resetForNew();
            });

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(layout::kTabMargin, layout::kTabMargin * 2, layout::kTabMargin,
                             layout::kTabMargin);
    page->setSpacing(layout::kRowSpacing);

    // The folder row: caption, field, "...".
    characterFolderLabel_ = new QLabel(QStringLiteral("Character Sprite"), this);
    // This call sets characterFolderEdit_ and characterFolderButton_, so it has to precede the
    // buddy and connect calls that use them.
    QHBoxLayout* folderRow = MakeBrowseRow(this, &characterFolderEdit_, &characterFolderButton_);
    characterFolderLabel_->setBuddy(characterFolderEdit_);
    // The caption goes in at the front of the finished row, then the gap at position 1, which puts
    // it between caption and field.
    folderRow->insertWidget(0, characterFolderLabel_);
    folderRow->insertSpacing(1, layout::kColumnSpacing / 2);
    page->addLayout(folderRow);
    page->addSpacing(layout::kRowSpacing);

    // Two columns of compression choices: 5 and 8 bit on the left, 24 bit on the right.
    compressGroup_ = new QGroupBox(QStringLiteral("Compress Option"), this);
    // Columns 0 and 1 hold the left captions and lists, column 2 the gap, columns 3 and 4 the 24
    // bit pair.
    auto* grid = new QGridLayout(compressGroup_);
    grid->setHorizontalSpacing(layout::kColumnSpacing);
    grid->setVerticalSpacing(layout::kRowSpacing);
    compress5Label_ = new QLabel(QStringLiteral("5 Bit"), compressGroup_);
    compress5Combo_ = MakeList(compressGroup_, {"none", "lz5", "rle5"});
    compress8Label_ = new QLabel(QStringLiteral("8 Bit"), compressGroup_);
    compress8Combo_ = MakeList(compressGroup_, {"none", "rle8"});
    compress24Label_ = new QLabel(QStringLiteral("24 Bit"), compressGroup_);
    compress24Combo_ =
        MakeList(compressGroup_, {"none", "rle16 (Not supported)", "rle24 (Not supported)"});
    compress5Label_->setBuddy(compress5Combo_);
    compress8Label_->setBuddy(compress8Combo_);
    compress24Label_->setBuddy(compress24Combo_);
    grid->addWidget(compress5Label_, 0, 0);
    grid->addWidget(compress5Combo_, 0, 1);
    grid->addWidget(compress8Label_, 1, 0);
    grid->addWidget(compress8Combo_, 1, 1);
    // The expanding spacer takes up spare width, so the two pairs move apart as the window widens.
    grid->addItem(new QSpacerItem(layout::kColumnSpacing * 2, 0, QSizePolicy::Expanding), 0, 2);
    grid->addWidget(compress24Label_, 0, 3);
    grid->addWidget(compress24Combo_, 0, 4);
    page->addWidget(compressGroup_);
    page->addSpacing(layout::kRowSpacing);

    // The flags, one below the other, set in a little from the group above.
    auto* checks = new QVBoxLayout;
    checks->setContentsMargins(layout::kTabMargin, 0, 0, 0);
    checks->setSpacing(layout::kCheckSpacing);
    page->addLayout(checks);
    // Creates a box, sets its mark and adds it to the column, so the order of the calls below is
    // the order on screen.
    auto check = [this, checks](const char* caption, bool checked) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), this);
        box->setChecked(checked);
        checks->addWidget(box);
        return box;
    };
    decompressOnLoadCheck_ = check("DecompressOnLoad", false);
    spriteDetectDuplicateCheck_ = check("(Spr)DetectDuplicate", false);
    paletteDetectDuplicateCheck_ = check("(Pal)DetectDuplicate", false);
    // This box and Autocrop start out checked, while resetForNew clears them along with the rest.
    paletteDiscardDuplicateCheck_ = check("(Pal)DiscardDuplicate", true);
    autocropCheck_ = check("Autocrop", true);
    reverseActPaletteCheck_ = check("Reverse Palette(act)", false);
    reversePngPaletteCheck_ = check("Reverse Palette(png)", false);
    page->addStretch(1);
    // Connected only after the starting values are set, so building the tab emits no
    // optionsEdited. From here on the signals also fire when code changes a control, not just when
    // the user does.
    for (QComboBox* combo : {compress5Combo_, compress8Combo_, compress24Combo_})
        connect(combo, &QComboBox::currentIndexChanged, this, &ProjectTab::optionsEdited);
    for (QCheckBox* box : {decompressOnLoadCheck_, spriteDetectDuplicateCheck_,
                           paletteDetectDuplicateCheck_, paletteDiscardDuplicateCheck_,
                           autocropCheck_, reverseActPaletteCheck_, reversePngPaletteCheck_})
        connect(box, &QCheckBox::toggled, this, &ProjectTab::optionsEdited);
    connect(characterFolderEdit_, &QLineEdit::textChanged, this, &ProjectTab::optionsEdited);
    connect(characterFolderButton_, &QToolButton::clicked, this,
            [this] { RunGuarded(prompts_, [this] { chooseCharacterFolder(); }); });
    NameParts({{characterFolderLabel_, "characterFolderLabel"},
               {characterFolderEdit_, "characterFolderEdit"},
               {characterFolderButton_, "characterFolderButton"},
               {compressGroup_, "compressGroup"},
               {compress5Label_, "compress5Label"},
               {compress5Combo_, "compress5Combo"},
               {compress8Label_, "compress8Label"},
               {compress8Combo_, "compress8Combo"},
               {compress24Label_, "compress24Label"},
               {compress24Combo_, "compress24Combo"},
               {decompressOnLoadCheck_, "decompressOnLoadCheck"},
               {spriteDetectDuplicateCheck_, "spriteDetectDuplicateCheck"},
               {paletteDetectDuplicateCheck_, "paletteDetectDuplicateCheck"},
               {paletteDiscardDuplicateCheck_, "paletteDiscardDuplicateCheck"},
               {autocropCheck_, "autocropCheck"},
               {reverseActPaletteCheck_, "reverseActPaletteCheck"},
               {reversePngPaletteCheck_, "reversePngPaletteCheck"}});
}

void ProjectTab::chooseCharacterFolder() {
    const QString chosen = folderChoiceDialog_.Run(prompts_);
    if (chosen.isEmpty()) return;
    // Goes through setCharacterFolder rather than straight to the field, so that
    // characterFolderChosen is sent as well. A cancelled dialog returns before this and leaves the
    // folder as it was.
    setCharacterFolder(FolderPart(ToStdBytes(chosen)));
}

void ProjectTab::setCharacterFolder(const std::string& folder) {
    // The field is filled first because the signal below carries what the field then holds, not
    // the argument. If the text changes, optionsEdited goes out before characterFolderChosen.
    SetFieldBytes(characterFolderEdit_, folder);
    // Sent even when the folder is the same as before, unlike textChanged. showFromHeader does not
    // send it, since it fills the field directly.
    emit characterFolderChosen(FieldBytes(characterFolderEdit_));
}

std::string ProjectTab::characterFolder() const { return FieldBytes(characterFolderEdit_); }

void ProjectTab::setStartChoices() {
    // By position in the lists built above, these are lz5 for 5 bit, rle8 for 8 bit and none for
    // 24 bit.
    compress5Combo_->setCurrentIndex(1);
    compress8Combo_->setCurrentIndex(1);
    compress24Combo_->setCurrentIndex(0);
}

void ProjectTab::resetForNew() {
    // Only the lists and the checks are reset; the character folder stays in its field.
    setStartChoices();
    for (QCheckBox* box : {decompressOnLoadCheck_, spriteDetectDuplicateCheck_,
                           paletteDiscardDuplicateCheck_, autocropCheck_, reverseActPaletteCheck_,
                           reversePngPaletteCheck_, paletteDetectDuplicateCheck_})
        box->setChecked(false);
}

int ProjectTab::commitToHeader() {
    // Hands over all the options at once, built afresh from the controls. The result is 1 in every
    // case and says nothing about whether the document changed.
    document_.setOptions(shownOptions());
    return 1;
}

// Reads the controls without changing them or the document, so it can be called at any time to
// compare or store what is shown. CommitOptions makes the header from the collected values.
ProjectHeader ProjectTab::shownOptions() const {
    ShownOptions shown;
    shown.compress5Item = compress5Combo_->currentIndex();
    shown.compress8Item = compress8Combo_->currentIndex();
    shown.compress24Item = compress24Combo_->currentIndex();
    shown.decompressOnLoad = decompressOnLoadCheck_->isChecked();
    shown.spriteDetectDuplicates = spriteDetectDuplicateCheck_->isChecked();
    shown.paletteDetectDuplicates = paletteDetectDuplicateCheck_->isChecked();
    shown.paletteDiscardDuplicates = paletteDiscardDuplicateCheck_->isChecked();
    shown.autocrop = autocropCheck_->isChecked();
    shown.reverseActPalette = reverseActPaletteCheck_->isChecked();
    shown.reversePngPalette = reversePngPaletteCheck_->isChecked();
    // The folder is read with a limit of kMaxNameLength here, whereas characterFolder() reads it
    // without one.
    return CommitOptions(shown, FieldBytes(characterFolderEdit_, kMaxNameLength));
}

void ProjectTab::showFromHeader() {
    // GetHeaderPath is told the size of this buffer, so the two must stay in step; sizeof does
    // that as long as folder remains an array.
    char folder[256];
    document_.store().GetHeaderPath(0, folder, sizeof folder);
    SetFieldBytes(characterFolderEdit_, folder);
    ProjectHeader h;
    document_.store().CopyHeader(&h);
    // ShowOptions turns the header into list positions and marks, the reverse of what
    // CommitOptions does in shownOptions.
    const ShownOptions shown = ShowOptions(h);
    // A control that changes emits optionsEdited at once, before the next is set. A listener may
    // thus be called several times during one load, with some controls still showing the previous
    // project.
    compress5Combo_->setCurrentIndex(shown.compress5Item);
    compress8Combo_->setCurrentIndex(shown.compress8Item);
    compress24Combo_->setCurrentIndex(shown.compress24Item);
    decompressOnLoadCheck_->setChecked(shown.decompressOnLoad);
    spriteDetectDuplicateCheck_->setChecked(shown.spriteDetectDuplicates);
    paletteDiscardDuplicateCheck_->setChecked(shown.paletteDiscardDuplicates);
    autocropCheck_->setChecked(shown.autocrop);
    reverseActPaletteCheck_->setChecked(shown.reverseActPalette);
    reversePngPaletteCheck_->setChecked(shown.reversePngPalette);
    paletteDetectDuplicateCheck_->setChecked(shown.paletteDetectDuplicates);
}
