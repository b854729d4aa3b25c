/*
 * Builds the form for a project's options from hand-placed widgets and converts between those
 * widgets and a ProjectHeader. ShowProjectTab fills the widgets from a copy of the store's header;
 * CommitProjectTab assembles a fresh header from them and hands it to the store. The two hold
 * opposite halves of the same mappings, so an option or list entry added to one needs its
 * counterpart in the other. A commit writes whatever the widgets hold, so the header has to be
 * shown first if its values are to survive.
 */
#include "ui/project_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstring>

#include "model/velmora_data.h"
#include "ui/text_codec.h"

namespace {

QCheckBox* MakeCheckBox(QWidget* parent, const char* caption, int x, int y, int w, bool checked) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    // The desktop font runs wider than the layout's; nothing stands to the right of these
    // boxes, so they grow rather than cut their captions.
    box->setGeometry(x, y, std::max(w, box->sizeHint().width()), 17);
    box->setChecked(checked);
    return box;
}

// The order of the items matters, because the tab reads and sets these lists by index and not by
// text. Qt selects entry 0 when items first enter an empty list, so the index is valid from the
// start.
QComboBox* MakeList(QWidget* parent, const QStringList& items, int x, int y) {
    auto* combo = new QComboBox(parent);
    combo->addItems(items);
    combo->setEditable(false);
    combo->setGeometry(x, y, 105, 20);
    return combo;
}

// A positive w needs an h with it, as both go to resize; without them the label takes the size its
// caption asks for.
QLabel* MakeLabel(QWidget* parent, const char* caption, int x, int y, int w = -1, int h = -1) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->move(x, y);
    if (w > 0)
        label->resize(w, h);
    else
        label->adjustSize();
    return label;
}

uint8_t Flag(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

}  // namespace

ProjectTab::ProjectTab(Velmora_Data& store, QWidget* parent) : QWidget(parent), store_(store) {
    Label16 = MakeLabel(this, "Character Sprite", 8, 28, 84, 12);
    // Wider in the desktop font than in the layout: it keeps its right edge clear of the
    // field by moving left.
    Label16->resize(std::max(84, Label16->sizeHint().width()),
                    std::max(12, Label16->sizeHint().height()));
    // Ends the label at x 93, three pixels before the field, and centres it on the field's height
    // of 20: at 84 by 12 it lands at x 9, y 28. The floor of 2 keeps a wide caption from starting
    // beyond the tab's left edge.
    Label16->move(std::max(2, 93 - Label16->width()), 24 + (20 - Label16->height()) / 2);
    Edit11 = new QLineEdit(this);
    Edit11->setGeometry(96, 24, 249, 20);
    Button6 = new QPushButton(QStringLiteral("..."), this);
    Button6->setGeometry(344, 24, 19, 21);

    GroupBox5 = new QGroupBox(QStringLiteral("Compress Option"), this);
    GroupBox5->setGeometry(8, 56, 353, 69);
    // Positions inside the group box are relative to it: the list at 48, 16 stands at 56, 72 in
    // the tab.
    Label17 = MakeLabel(GroupBox5, "5 Bit", 16, 20);
    ComboBox1 = MakeList(GroupBox5, {"none", "lz5", "rle5"}, 48, 16);
    Label18 = MakeLabel(GroupBox5, "8 Bit", 16, 44);
    ComboBox2 = MakeList(GroupBox5, {"none", "rle8"}, 48, 40);
    Label19 = MakeLabel(GroupBox5, "24 Bit", 176, 20);
    ComboBox3 =
        MakeList(GroupBox5, {"none", "rle16 (Not supported)", "rle24 (Not supported)"}, 216, 16);

    CheckBox2 = MakeCheckBox(this, "DecompressOnLoad", 16, 136, 137, false);
    CheckBox3 = MakeCheckBox(this, "(Spr)DetectDuplicate", 16, 160, 137, false);
    CheckBox10 = MakeCheckBox(this, "(Pal)DetectDuplicate", 16, 184, 129, false);
    CheckBox4 = MakeCheckBox(this, "(Pal)DiscardDuplicate", 16, 208, 137, true);
    CheckBox5 = MakeCheckBox(this, "Autocrop", 16, 232, 137, true);
    CheckBox6 = MakeCheckBox(this, "Reverse Palette(act)", 16, 256, 129, false);
    CheckBox7 = MakeCheckBox(this, "Reverse Palette(png)", 16, 280, 129, false);
}

// These are positions in the lists filled by the constructor: lz5, rle8 and none. A commit
// straight afterwards yields the codes 4, 2 and 0.
void ProjectTab::SetStartChoices() {
    ComboBox1->setCurrentIndex(1);
    ComboBox2->setCurrentIndex(1);
    ComboBox3->setCurrentIndex(0);
}

int ProjectTab::CommitProjectTab() {
    ProjectHeader image;
    // Zeroing comes first because memcpy below brings no terminator: the bytes after the folder's
    // text are zero only through this.
    std::memset(&image, 0, sizeof image);
    switch (ComboBox1->currentIndex()) {
        case 1:
            // The codes do not follow the list's order: lz5 at index 1 is 4, rle5 at index 2 is 3.
            image.compress5 = 4;
            break;
        case 2:
            image.compress5 = 3;
            break;
        default:
            image.compress5 = 0;
            break;
    }
    image.compress8 = ComboBox2->currentIndex() == 1 ? 2 : 0;
    switch (ComboBox3->currentIndex()) {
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
    image.decompressOnLoad = Flag(CheckBox2);
    image.sprDetectDuplicates = Flag(CheckBox3);
    image.autocrop = Flag(CheckBox5);
    image.palDiscardDuplicates = Flag(CheckBox4);
    image.palReverseAct = Flag(CheckBox6);
    image.palReversePng = Flag(CheckBox7);
    image.palDetectDuplicates = Flag(CheckBox10);
    const QByteArray folder = ToBytes(Edit11->text(), kMaxNameLength);
    std::memcpy(image.charFolder, folder.constData(), static_cast<std::size_t>(folder.size()));
    return store_.CopyOptions(&image);
}

void ProjectTab::ShowProjectTab() {
    char folder[256];
    store_.GetHeaderPath(0, folder, sizeof folder);
    Edit11->setText(FromBytes(folder));
    ProjectHeader h;
    store_.CopyHeader(&h);
    // A code without an entry of its own still selects one: here 0 gives none, 4 gives lz5 and
    // anything else rle5, so a header holding 9 shows rle5 and the next commit stores 3. The two
    // lists below treat other codes the same way, falling to their last entry.
    ComboBox1->setCurrentIndex(h.compress5 == 0 ? 0 : h.compress5 == 4 ? 1 : 2);
    ComboBox2->setCurrentIndex(h.compress8 == 0 ? 0 : 1);
    ComboBox3->setCurrentIndex(h.compress24 == 0 ? 0 : h.compress24 == 6 ? 1 : 2);
    CheckBox2->setChecked(FlagIsSet(h.decompressOnLoad));
    CheckBox3->setChecked(FlagIsSet(h.sprDetectDuplicates));
    CheckBox4->setChecked(FlagIsSet(h.palDiscardDuplicates));
    CheckBox5->setChecked(FlagIsSet(h.autocrop));
    CheckBox6->setChecked(FlagIsSet(h.palReverseAct));
    CheckBox7->setChecked(FlagIsSet(h.palReversePng));
    CheckBox10->setChecked(FlagIsSet(h.palDetectDuplicates));
}
