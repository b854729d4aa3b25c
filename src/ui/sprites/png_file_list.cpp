/*
 * Shows the PNG names of one folder and keeps them in step with the disk. Filling turns the typed
 * folder into a full pattern, loads the names and sets the follower on the folder; a reported
 * change then lists that same pattern again and restores the selection and scrolling.
 * Double-clicks and dropped folders only go out as signals, and a row becomes a path by joining
 * its name to the folder that was listed.
 */
#include "ui/sprites/png_file_list.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QListView>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "platform/file_read.h"
#include "platform/folder_listing.h"
#include "platform/path_split.h"
#include "ui/sprites/name_list_model.h"
#include "ui/widgets/file_drop.h"
#include "ui/widgets/file_follower.h"
#include "ui/widgets/layout_constants.h"
#include "ui/widgets/object_names.h"

PngFileList::PngFileList(QWidget* parent)
    : QGroupBox(QStringLiteral("PNG File List"), parent),
      model_(new NameListModel(this)),
      folder_(new FileFollower(this)),
      list_(new QListView(this)),
      commonList_(new QListView(this)),
      characterButton_(new QToolButton(this)),
      commonButton_(new QToolButton(this)) {
    list_->setModel(model_);
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Eight names in sight.
    list_->setMinimumHeight(8 * list_->fontMetrics().lineSpacing() + 2 * list_->frameWidth() +
                            layout::kRowSpacing);
    // Hidden by hand, because the toggle handler is connected only after "Char" is checked and
    // does not run for that.
    commonList_->hide();
    characterButton_->setText(QStringLiteral("Char"));
    commonButton_->setText(QStringLiteral("Common"));
    // A button group is exclusive unless told otherwise, so checking one toggle releases the
    // other, and handling only the "Char" toggle is enough to swap the lists.
    auto* lists = new QButtonGroup(this);
    for (QToolButton* b : {characterButton_, commonButton_}) {
        b->setCheckable(true);
        // Speed buttons: a click does not take the focus from the field being edited.
        b->setFocusPolicy(Qt::NoFocus);
        lists->addButton(b);
    }
    characterButton_->setChecked(true);
    commonButton_->setEnabled(false);
    auto* toggles = new QHBoxLayout;
    toggles->setSpacing(0);
    toggles->addWidget(characterButton_);
    toggles->addWidget(commonButton_);
    toggles->addStretch(1);
    auto* inside = new QVBoxLayout(this);
    inside->setSpacing(layout::kCheckSpacing);
    inside->addWidget(list_, 1);
    inside->addWidget(commonList_, 1);
    inside->addLayout(toggles);
    setTabOrder(list_, commonList_);

    NameParts({{this, "pngGroup"},
               {list_, "pngList"},
               {commonList_, "commonPngList"},
               {characterButton_, "characterListButton"},
               {commonButton_, "commonListButton"}});

    connect(list_, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { emit fileChosen(index.row()); });
    // Drops on a scrolling view arrive at its viewport, so the handler is installed there and not
    // on the list.
    FileDrop::Install(list_->viewport(), OneFolder, [this](const FileDrop::Paths& paths) {
        std::string folder = paths.front();
        // The pattern is appended directly to the folder, so without this separator the parent
        // would be listed.
        if (folder.back() != '/') folder += '/';
        emit folderDropped(folder);
    });
    connect(folder_, &FileFollower::changed, this, &PngFileList::refresh);
    connect(characterButton_, &QToolButton::toggled, this, [this](bool on) {
        list_->setVisible(on);
        commonList_->setVisible(!on);
    });
}

void PngFileList::fill(const std::string& folder) {
    // "/art/kfm" gives "/art/kfm*.png", which finds names beginning with kfm in /art, while
    // "/art/kfm/" lists the folder itself.
    const std::string pattern = folder + "*.png";
    // The folder the search really lists, in full: a folder typed without its separator
    // lists its parent, an empty one the working folder of this moment (which any file
    // dialog moves later).
    std::string listed = FolderPart(pattern);
    // With /work as the working folder, "sprites/" becomes "/work/sprites/". Later refreshes and
    // paths use this form and do not shift when the working folder does.
    if (listed.empty() || listed[0] != '/') listed = CurrentFolder() + "/" + listed;
    listedFolder_ = listed;
    listedPattern_ = listed + FileNamePart(pattern);
    model_->setNames(ListMatching(pattern));
    folder_->follow(listed, true);
}

void PngFileList::refresh() {
    const QModelIndex current = list_->currentIndex();
    // Copied, since setNames replaces the vector this name comes from.
    const std::string chosen = current.isValid()
                                   ? model_->names()[static_cast<std::size_t>(current.row())]
                                   : std::string();
    const int scrolled = list_->verticalScrollBar()->value();
    std::vector<std::string> names = ListMatching(listedPattern_);
    // A change in the folder that leaves the PNG names alone ends here, with no model reset and no
    // signal.
    if (names == model_->names()) return;
    model_->setNames(std::move(names));
    const auto& now = model_->names();
    const auto at = std::find(now.begin(), now.end(), chosen);
    // Looked up by name, because its row may have shifted: a new "a.png" listed ahead of "b.png"
    // moves that from row 0 to 1. If the file is gone, nothing is selected.
    if (!chosen.empty() && at != now.end())
        list_->setCurrentIndex(model_->index(static_cast<int>(at - now.begin()), 0));
    // Comes after the selection, which can itself scroll the list to the chosen row.
    list_->verticalScrollBar()->setValue(scrolled);
    emit refreshed();
}

std::string PngFileList::pathOf(int row) const {
    const auto& names = model_->names();
    // A row remembered from before a refresh may lie past the end of a list that has become
    // shorter.
    if (row < 0 || row >= static_cast<int>(names.size())) return {};
    return listedFolder_ + names[static_cast<std::size_t>(row)];
}

QWidget* PngFileList::firstInTabOrder() const { return list_; }

QWidget* PngFileList::lastInTabOrder() const { return commonList_; }
