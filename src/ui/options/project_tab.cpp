#include "ui/options/project_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

#include "model/velmora_data.h"
#include "ui/widgets/browse_row.h"
#include "ui/document/project_document.h"
#include "ui/widgets/field_bytes.h"
#include "ui/widgets/layout_constants.h"
#include "ui/widgets/text_codec.h"

namespace {

QComboBox* MakeList(QWidget* parent, const QStringList& items) {
    auto* combo = new QComboBox(parent);
    combo->addItems(items);
    combo->setEditable(false);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

uint8_t Flag(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

}  // namespace

ProjectTab::ProjectTab(ProjectDocument& document, QWidget* parent)
    : QWidget(parent), document_(document) {
    connect(&document_, &ProjectDocument::projectReplaced, this,
            [this](ProjectDocument::Replacement how) {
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
    characterFolderLabel = new QLabel(QStringLiteral("Character Sprite"), this);
    QHBoxLayout* folderRow = MakeBrowseRow(this, &characterFolderEdit, &characterFolderButton);
    characterFolderLabel->setBuddy(characterFolderEdit);
    folderRow->insertWidget(0, characterFolderLabel);
    folderRow->insertSpacing(1, layout::kColumnSpacing / 2);
    page->addLayout(folderRow);
    page->addSpacing(layout::kRowSpacing);

    // Two columns of compression choices: 5 and 8 bit on the left, 24 bit on the right.
    compressGroup = new QGroupBox(QStringLiteral("Compress Option"), this);
    auto* grid = new QGridLayout(compressGroup);
    grid->setHorizontalSpacing(layout::kColumnSpacing);
    grid->setVerticalSpacing(layout::kRowSpacing);
    compress5Label = new QLabel(QStringLiteral("5 Bit"), compressGroup);
    compress5Combo = MakeList(compressGroup, {"none", "lz5", "rle5"});
    compress8Label = new QLabel(QStringLiteral("8 Bit"), compressGroup);
    compress8Combo = MakeList(compressGroup, {"none", "rle8"});
    compress24Label = new QLabel(QStringLiteral("24 Bit"), compressGroup);
    compress24Combo =
        MakeList(compressGroup, {"none", "rle16 (Not supported)", "rle24 (Not supported)"});
    compress5Label->setBuddy(compress5Combo);
    compress8Label->setBuddy(compress8Combo);
    compress24Label->setBuddy(compress24Combo);
    grid->addWidget(compress5Label, 0, 0);
    grid->addWidget(compress5Combo, 0, 1);
    grid->addWidget(compress8Label, 1, 0);
    grid->addWidget(compress8Combo, 1, 1);
    grid->addItem(new QSpacerItem(layout::kColumnSpacing * 2, 0, QSizePolicy::Expanding), 0, 2);
    grid->addWidget(compress24Label, 0, 3);
    grid->addWidget(compress24Combo, 0, 4);
    page->addWidget(compressGroup);
    page->addSpacing(layout::kRowSpacing);

    // The flags, one below the other, set in a little from the group above.
    auto* checks = new QVBoxLayout;
    checks->setContentsMargins(layout::kTabMargin, 0, 0, 0);
    checks->setSpacing(layout::kCheckSpacing);
    page->addLayout(checks);
    auto check = [this, checks](const char* caption, bool checked) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), this);
        box->setChecked(checked);
        checks->addWidget(box);
        return box;
    };
    decompressOnLoadCheck = check("DecompressOnLoad", false);
    spriteDetectDuplicateCheck = check("(Spr)DetectDuplicate", false);
    paletteDetectDuplicateCheck = check("(Pal)DetectDuplicate", false);
    paletteDiscardDuplicateCheck = check("(Pal)DiscardDuplicate", true);
    autocropCheck = check("Autocrop", true);
    reverseActPaletteCheck = check("Reverse Palette(act)", false);
    reversePngPaletteCheck = check("Reverse Palette(png)", false);
    page->addStretch(1);
}

void ProjectTab::setStartChoices() {
    compress5Combo->setCurrentIndex(1);
    compress8Combo->setCurrentIndex(1);
    compress24Combo->setCurrentIndex(0);
}

void ProjectTab::resetForNew() {
    setStartChoices();
    for (QCheckBox* box : {decompressOnLoadCheck, spriteDetectDuplicateCheck,
                           paletteDiscardDuplicateCheck, autocropCheck, reverseActPaletteCheck,
                           reversePngPaletteCheck, paletteDetectDuplicateCheck})
        box->setChecked(false);
}

int ProjectTab::commitToHeader() {
    ProjectHeader image;
    std::memset(&image, 0, sizeof image);
    switch (compress5Combo->currentIndex()) {
        case 1:
            image.compress5 = 4;
            break;
        case 2:
            image.compress5 = 3;
            break;
        default:
            image.compress5 = 0;
            break;
    }
    image.compress8 = compress8Combo->currentIndex() == 1 ? 2 : 0;
    switch (compress24Combo->currentIndex()) {
        case 1:
            image.compress24 = 6;
            break;
        case 2:
            image.compress24 = 7;
            break;
        default:
            image.compress24 = 0;
            break;
    }
    image.decompressOnLoad = Flag(decompressOnLoadCheck);
    image.sprDetectDuplicates = Flag(spriteDetectDuplicateCheck);
    image.autocrop = Flag(autocropCheck);
    image.palDiscardDuplicates = Flag(paletteDiscardDuplicateCheck);
    image.palReverseAct = Flag(reverseActPaletteCheck);
    image.palReversePng = Flag(reversePngPaletteCheck);
    image.palDetectDuplicates = Flag(paletteDetectDuplicateCheck);
    const std::string folder = FieldBytes(characterFolderEdit, kMaxNameLength);
    std::memcpy(image.charFolder, folder.data(), folder.size());
    document_.setOptions(image);
    return 1;
}

void ProjectTab::showFromHeader() {
    char folder[256];
    document_.store().GetHeaderPath(0, folder, sizeof folder);
    SetFieldBytes(characterFolderEdit, folder);
    ProjectHeader h;
    document_.store().CopyHeader(&h);
    compress5Combo->setCurrentIndex(h.compress5 == 0 ? 0 : h.compress5 == 4 ? 1 : 2);
    compress8Combo->setCurrentIndex(h.compress8 == 0 ? 0 : 1);
    compress24Combo->setCurrentIndex(h.compress24 == 0 ? 0 : h.compress24 == 6 ? 1 : 2);
    decompressOnLoadCheck->setChecked(FlagIsSet(h.decompressOnLoad));
    spriteDetectDuplicateCheck->setChecked(FlagIsSet(h.sprDetectDuplicates));
    paletteDiscardDuplicateCheck->setChecked(FlagIsSet(h.palDiscardDuplicates));
    autocropCheck->setChecked(FlagIsSet(h.autocrop));
    reverseActPaletteCheck->setChecked(FlagIsSet(h.palReverseAct));
    reversePngPaletteCheck->setChecked(FlagIsSet(h.palReversePng));
    paletteDetectDuplicateCheck->setChecked(FlagIsSet(h.palDetectDuplicates));
}
