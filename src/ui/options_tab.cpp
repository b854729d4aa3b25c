/*
 * Builds the preferences page from fixed-position widgets and lets other code read and set its
 * choices. The widgets themselves hold the state: the accessors at the end go straight to the
 * check marks and the path field, so no second copy has to be kept in step. A click or the space
 * bar on the check list ends in the same flip method, and the tool's "..." button puts the chosen
 * path into its field.
 */
#include "ui/options_tab.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "ui/file_dialog.h"
#include "ui/radio_group.h"

namespace {

// A frame holding a text field and its "..." button.
QGroupBox* PathFrame(QWidget* parent, const QString& caption, int y, QLineEdit** edit,
                     QPushButton** button) {
    // The edit and the button belong to the frame and the frame to the parent, so Qt deletes them
    // together and the caller frees nothing.
    auto* frame = new QGroupBox(caption, parent);
    frame->setGeometry(8, y, 361, 45);
    *edit = new QLineEdit(frame);
    (*edit)->setGeometry(8, 16, 321, 20);
    *button = new QPushButton(QStringLiteral("..."), frame);
    (*button)->setGeometry(328, 16, 19, 21);
    return frame;
}

}  // namespace

OptionsTab::OptionsTab(Prompts& prompts, FileDialog& toolDialog, QWidget* parent)
    : QWidget(parent), prompts_(prompts), toolDialog_(toolDialog) {
    RadioGroup1 = new RadioGroup(
        QStringLiteral("After clicked \"Add Sprite\""),
        {QStringLiteral("Move to \"File\""), QStringLiteral("Move to \"PNGList\"")}, 2, this);
    RadioGroup1->setGeometry(8, 16, 361, 33);
    RadioGroup1->LayOut();
    RadioGroup1->SetItemIndex(0);

    GroupBox4 = PathFrame(this, QStringLiteral("Common sprite folder"), 56, &Edit3, &Button3);

    RadioGroup2 = new RadioGroup(
        QStringLiteral("When double clicked png file list"),
        {QStringLiteral("Only fill \"Filename\" box"), QStringLiteral("Add sprite")}, 2, this);
    RadioGroup2->setGeometry(8, 108, 361, 33);
    RadioGroup2->LayOut();
    RadioGroup2->SetItemIndex(0);

    GroupBox6 =
        PathFrame(this, QStringLiteral("sprmake2 Path (Required!)"), 152, &Edit15, &Button8);

    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setGeometry(8, 208, 361, 145);
    // The order of the captions fixes the row numbers that the accessors below use: row 0 is the
    // splash screen, row 1 the axis option. A new caption belongs at the end, or those numbers
    // must change too.
    for (const char* caption : {"Show splash screen", "(SFF) 1/8 Axis"}) {
        auto* item = new QListWidgetItem(QString::fromLatin1(caption), CheckListBox1);
        // The list flips the marks itself, once per click, so the items are not
        // user-checkable on their own.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
        item->setSizeHint(QSize(0, 14));
    }
    // As the items are not user-checkable, the list would not flip a mark on the space bar; the
    // filter does it.
    CheckListBox1->installEventFilter(this);
    connect(CheckListBox1, &QListWidget::itemClicked, this,
            [this] { RunGuarded(prompts_, [this] { CheckListBox1Click(); }); });
    connect(Button8, &QPushButton::clicked, this,
            [this] { RunGuarded(prompts_, [this] { Button8Click(); }); });
}

bool OptionsTab::eventFilter(QObject* watched, QEvent* event) {
    // The space bar flips the selected item as a click does.
    if (watched == CheckListBox1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        CheckListBox1Click();
        // The key press ends here, so the list does not act on it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool OptionsTab::Checked(int item) const {
    return CheckListBox1->item(item)->checkState() == Qt::Checked;
}

void OptionsTab::SetChecked(int item, bool on) {
    // item() gives null for a row outside the list, so callers must pass an existing row: the
    // accessors pass 0 or 1, the flip the current row.
    CheckListBox1->item(item)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void OptionsTab::CheckListBox1Click() {
    // Without a current item the row is -1, and nothing is flipped.
    const int row = CheckListBox1->currentRow();
    if (row < 0) return;
    SetChecked(row, !Checked(row));
}

void OptionsTab::Button8Click() {
    const QString path = toolDialog_.Run(prompts_);
    // An empty result leaves the earlier path in the field.
    if (!path.isEmpty()) Edit15->setText(path);
}

bool OptionsTab::ShowSplash() const { return Checked(0); }
void OptionsTab::SetShowSplash(bool on) { SetChecked(0, on); }
bool OptionsTab::Disp18Axis() const { return Checked(1); }
void OptionsTab::SetDisp18Axis(bool on) { SetChecked(1, on); }
QString OptionsTab::ToolPath() const { return Edit15->text(); }
