/*
 * Builds the page of preference controls and ties each control to its preference in both
 * directions. A user's edit goes from the control's signal to a Preferences setter, and a change
 * made elsewhere comes back through the preference's signal into the control. The choosers and the
 * check mark toggle therefore only touch the controls and let those connections store the value.
 * The constructor creates all the controls before followPreferences fills and connects them.
 */
#include "ui/options/options_tab.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/path_split.h"
#include "ui/prompts/file_dialog.h"
#include "ui/settings/preferences.h"
#include "ui/widgets/browse_row.h"
#include "ui/widgets/field_bytes.h"
#include "ui/widgets/layout_constants.h"
#include "ui/widgets/object_names.h"
#include "ui/widgets/radio_group.h"
#include "ui/widgets/text_codec.h"

namespace {

// A frame holding a text field and its "..." button.
QGroupBox* PathFrame(QWidget* parent, const QString& caption, QLineEdit** edit,
                     QToolButton** button) {
    auto* frame = new QGroupBox(caption, parent);
    auto* inside = new QVBoxLayout(frame);
    // MakeBrowseRow creates the field and the button and hands them back through edit and button,
    // which the constructor points at its own members.
    inside->addLayout(MakeBrowseRow(frame, edit, button));
    return frame;
}

}  // namespace

OptionsTab::OptionsTab(Preferences& preferences, Prompts& prompts, FileDialog& toolDialog,
                       FileDialog& folderChoiceDialog, QWidget* parent)
    : QWidget(parent),
      preferences_(preferences),
      prompts_(prompts),
      toolDialog_(toolDialog),
      folderChoiceDialog_(folderChoiceDialog) {
    auto* page = new QVBoxLayout(this);
    // The top margin is twice the others.
    page->setContentsMargins(layout::kTabMargin, layout::kTabMargin * 2, layout::kTabMargin,
                             layout::kTabMargin);
    page->setSpacing(layout::kRowSpacing);

    afterAddSpriteGroup_ = new RadioGroup(
        QStringLiteral("After clicked \"Add Sprite\""),
        {QStringLiteral("Move to \"File\""), QStringLiteral("Move to \"PNGList\"")}, 2, this);
    page->addWidget(afterAddSpriteGroup_);

    commonFolderGroup_ = PathFrame(this, QStringLiteral("Common sprite folder"), &commonFolderEdit_,
                                   &commonFolderButton_);
    page->addWidget(commonFolderGroup_);

    pngListDoubleClickGroup_ = new RadioGroup(
        QStringLiteral("When double clicked png file list"),
        {QStringLiteral("Only fill \"Filename\" box"), QStringLiteral("Add sprite")}, 2, this);
    page->addWidget(pngListDoubleClickGroup_);

    toolPathGroup_ = PathFrame(this, QStringLiteral("sprmake2 Path (Required!)"), &toolPathEdit_,
                               &toolPathButton_);
    page->addWidget(toolPathGroup_);

    optionList_ = new QListWidget(this);
    // The order is fixed: followPreferences ties row 0 to the splash screen and row 1 to the axis
    // setting, so a new caption belongs at the end.
    for (const char* caption : {"Show splash screen", "(SFF) 1/8 Axis"}) {
        auto* item = new QListWidgetItem(QString::fromLatin1(caption), optionList_);
        // The list flips the marks itself, once per click, so the items are not
        // user-checkable on their own.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // An item shows a check box only once it has a check state, so even an unmarked one needs
        // it set.
        item->setCheckState(Qt::Unchecked);
    }
    // The only part with a stretch factor, so the list takes the height that is left over.
    page->addWidget(optionList_, 1);

    // Key presses reach the list, not this tab, so eventFilter has to be installed on it to see
    // the space bar.
    optionList_->installEventFilter(this);
    connect(optionList_, &QListWidget::itemClicked, this,
            [this] { RunGuarded(prompts_, [this] { toggleSelectedOption(); }); });
    connect(toolPathButton_, &QToolButton::clicked, this,
            [this] { RunGuarded(prompts_, [this] { chooseToolPath(); }); });
    connect(commonFolderButton_, &QToolButton::clicked, this,
            [this] { RunGuarded(prompts_, [this] { chooseCommonFolder(); }); });
    NameParts({{afterAddSpriteGroup_, "afterAddSpriteGroup"},
               {commonFolderGroup_, "commonFolderGroup"},
               {commonFolderEdit_, "commonFolderEdit"},
               {commonFolderButton_, "commonFolderButton"},
               {pngListDoubleClickGroup_, "pngListDoubleClickGroup"},
               {toolPathGroup_, "toolPathGroup"},
               {toolPathEdit_, "toolPathEdit"},
               {toolPathButton_, "toolPathButton"},
               {optionList_, "optionList"}});
    // Must come after every control exists, since it fills and connects them all.
    followPreferences();
}

void OptionsTab::followPreferences() {
    Preferences& p = preferences_;
    // The controls take their starting values before anything is connected, so filling them does
    // not write back to the preferences.
    afterAddSpriteGroup_->setItemIndex(p.afterAddSpriteChoice());
    pngListDoubleClickGroup_->setItemIndex(p.pngListDoubleClickChoice());
    SetFieldBytes(commonFolderEdit_, p.commonFolder());
    SetFieldBytes(toolPathEdit_, p.toolPath());
    setOptionChecked(0, p.showSplash());
    setOptionChecked(1, p.eighthAxisOrigin());

    // A setter sends nothing for the value it already holds, so the two directions end.
    connect(afterAddSpriteGroup_->buttons(), &QButtonGroup::idToggled, this,
            [&p](int id, bool checked) {
                // Moving from button 0 to button 1 gives two signals, 0 off and 1 on; only the one
                // switched on carries the new choice.
                if (checked) p.setAfterAddSpriteChoice(id);
            });
    connect(pngListDoubleClickGroup_->buttons(), &QButtonGroup::idToggled, this,
            [&p](int id, bool checked) {
                if (checked) p.setPngListDoubleClickChoice(id);
            });
    connect(commonFolderEdit_, &QLineEdit::textChanged, this,
            [this, &p] { p.setCommonFolder(FieldBytes(commonFolderEdit_)); });
    connect(toolPathEdit_, &QLineEdit::textChanged, this,
            [this, &p] { p.setToolPath(FieldBytes(toolPathEdit_)); });
    // One handler serves both rows and stores both marks whichever item changed; the setter for
    // the untouched row gets the value it already holds and sends nothing.
    connect(optionList_, &QListWidget::itemChanged, this, [this, &p] {
        p.setShowSplash(isOptionChecked(0));
        p.setEighthAxisOrigin(isOptionChecked(1));
    });

    // The way back, from preference to control. If a control changes because of it, its own signal
    // calls the setter with the value just stored, and the loop stops there.
    connect(&p, &Preferences::afterAddSpriteChoiceChanged, afterAddSpriteGroup_,
            &RadioGroup::setItemIndex);
    connect(&p, &Preferences::pngListDoubleClickChoiceChanged, pngListDoubleClickGroup_,
            &RadioGroup::setItemIndex);
    connect(&p, &Preferences::commonFolderChanged, this,
            [this](const std::string& bytes) { SetFieldBytes(commonFolderEdit_, bytes); });
    connect(&p, &Preferences::toolPathChanged, this,
            [this](const std::string& bytes) { SetFieldBytes(toolPathEdit_, bytes); });
    connect(&p, &Preferences::showSplashChanged, this,
            [this](bool on) { setOptionChecked(0, on); });
    connect(&p, &Preferences::eighthAxisOriginChanged, this,
            [this](bool on) { setOptionChecked(1, on); });
}

bool OptionsTab::eventFilter(QObject* watched, QEvent* event) {
    // The space bar flips the selected item as a click does.
    if (watched == optionList_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // Returning true keeps the key from the list's own handling, so one press gives one flip.
        toggleSelectedOption();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool OptionsTab::isOptionChecked(int item) const {
    // item must be an existing row, here 0 or 1: QListWidget::item gives null for any other, and
    // the result is used unchecked.
    return optionList_->item(item)->checkState() == Qt::Checked;
}

void OptionsTab::setOptionChecked(int item, bool on) {
    optionList_->item(item)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void OptionsTab::toggleSelectedOption() {
    const int row = optionList_->currentRow();
    // currentRow is -1 when the list has no current item, and then there is nothing to flip.
    if (row < 0) return;
    // The new state raises itemChanged, and that handler stores the preference.
    setOptionChecked(row, !isOptionChecked(row));
}

QString OptionsTab::spriteMakerFor(const QString& programFolder) {
    // The first match wins, so a program beside the editor is preferred. For an editor in
    // /opt/app/lib/velmora the second candidate leads to /opt/app/bin/velmora-sffmake.
    for (const QString& candidate :
         {programFolder + QStringLiteral("/velmora-sffmake"),
          programFolder + QStringLiteral("/../../bin/velmora-sffmake")}) {
        const QFileInfo info(candidate);
        // A folder of that name, or a file without execute permission, is passed over.
        if (info.isFile() && info.isExecutable()) return info.absoluteFilePath();
    }
    return QString();
}

void OptionsTab::chooseToolPath() {
    // With no path in the field, the dialog opens on the sprite-file maker that comes with
    // the editor.
    const QString path =
        toolDialog_.Run(prompts_, toolPathEdit_->text().isEmpty()
                                      ? spriteMakerFor(QCoreApplication::applicationDirPath())
                                      : QString());
    // An empty path leaves the field alone; any other goes on to the preference through
    // textChanged.
    if (!path.isEmpty()) toolPathEdit_->setText(path);
}

void OptionsTab::chooseCommonFolder() {
    const QString chosen = folderChoiceDialog_.Run(prompts_);
    if (chosen.isEmpty()) return;
    // The user picks a file but only its folder is kept: /art/common/a.png gives /art/common.
    SetFieldBytes(commonFolderEdit_, FolderPartNoSeparator(ToStdBytes(chosen)));
}
