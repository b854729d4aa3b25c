#include "ui/options/options_tab.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/widgets/browse_row.h"
#include "ui/widgets/field_bytes.h"
#include "ui/window/file_dialog.h"
#include "ui/widgets/layout_constants.h"
#include "ui/widgets/radio_group.h"

namespace {

// A frame holding a text field and its "..." button.
QGroupBox* PathFrame(QWidget* parent, const QString& caption, QLineEdit** edit,
                     QToolButton** button) {
    auto* frame = new QGroupBox(caption, parent);
    auto* inside = new QVBoxLayout(frame);
    inside->addLayout(MakeBrowseRow(frame, edit, button));
    return frame;
}

}  // namespace

OptionsTab::OptionsTab(Prompts& prompts, FileDialog& toolDialog, QWidget* parent)
    : QWidget(parent), prompts_(prompts), toolDialog_(toolDialog) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(layout::kTabMargin, layout::kTabMargin * 2, layout::kTabMargin,
                             layout::kTabMargin);
    page->setSpacing(layout::kRowSpacing);

    afterAddSpriteGroup = new RadioGroup(
        QStringLiteral("After clicked \"Add Sprite\""),
        {QStringLiteral("Move to \"File\""), QStringLiteral("Move to \"PNGList\"")}, 2, this);
    afterAddSpriteGroup->setItemIndex(0);
    page->addWidget(afterAddSpriteGroup);

    commonFolderGroup = PathFrame(this, QStringLiteral("Common sprite folder"), &commonFolderEdit,
                                  &commonFolderButton);
    page->addWidget(commonFolderGroup);

    pngListDoubleClickGroup = new RadioGroup(
        QStringLiteral("When double clicked png file list"),
        {QStringLiteral("Only fill \"Filename\" box"), QStringLiteral("Add sprite")}, 2, this);
    pngListDoubleClickGroup->setItemIndex(0);
    page->addWidget(pngListDoubleClickGroup);

    toolPathGroup = PathFrame(this, QStringLiteral("sprmake2 Path (Required!)"), &toolPathEdit,
                              &toolPathButton);
    page->addWidget(toolPathGroup);

    optionList = new QListWidget(this);
    for (const char* caption : {"Show splash screen", "(SFF) 1/8 Axis"}) {
        auto* item = new QListWidgetItem(QString::fromLatin1(caption), optionList);
        // The list flips the marks itself, once per click, so the items are not
        // user-checkable on their own.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    page->addWidget(optionList, 1);

    optionList->installEventFilter(this);
    connect(optionList, &QListWidget::itemClicked, this,
            [this] { RunGuarded(prompts_, [this] { toggleSelectedOption(); }); });
    connect(toolPathButton, &QToolButton::clicked, this,
            [this] { RunGuarded(prompts_, [this] { chooseToolPath(); }); });
}

bool OptionsTab::eventFilter(QObject* watched, QEvent* event) {
    // The space bar flips the selected item as a click does.
    if (watched == optionList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        toggleSelectedOption();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool OptionsTab::isOptionChecked(int item) const {
    return optionList->item(item)->checkState() == Qt::Checked;
}

void OptionsTab::setOptionChecked(int item, bool on) {
    optionList->item(item)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void OptionsTab::toggleSelectedOption() {
    const int row = optionList->currentRow();
    if (row < 0) return;
    setOptionChecked(row, !isOptionChecked(row));
}

void OptionsTab::chooseToolPath() {
    const QString path = toolDialog_.Run(prompts_);
    if (!path.isEmpty()) toolPathEdit->setText(path);
}

bool OptionsTab::showSplash() const { return isOptionChecked(0); }
void OptionsTab::setShowSplash(bool on) { setOptionChecked(0, on); }
bool OptionsTab::eighthAxisOrigin() const { return isOptionChecked(1); }
void OptionsTab::setEighthAxisOrigin(bool on) { setOptionChecked(1, on); }
std::string OptionsTab::toolPath() const { return FieldBytes(toolPathEdit); }
