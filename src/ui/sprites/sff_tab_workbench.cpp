// The SFF tab's axis workbench: nudging the axis by keys, the sprite as built, the reference
// sprite and its pin.

#include "ui/sprites/sff_tab.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstddef>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "imaging/png_decoder.h"
#include "model/shown_fields.h"
#include "model/velmora_data.h"
#include "platform/file_read.h"
#include "platform/strict_int.h"
#include "sff/project/built_sprite.h"
#include "ui/document/project_document.h"
#include "ui/prompts/file_dialog.h"
#include "ui/prompts/prompts.h"
#include "ui/settings/preferences.h"
#include "ui/sprites/build_worker.h"
#include "ui/sprites/png_file_list.h"
#include "ui/sprites/sprite_list_model.h"
#include "ui/sprites/sprite_preview.h"
#include "ui/widgets/field_bytes.h"
#include "ui/widgets/file_drop.h"
#include "ui/widgets/find_bar.h"
#include "ui/widgets/glyphs.h"
#include "ui/widgets/layout_constants.h"
#include "ui/widgets/object_names.h"
#include "ui/widgets/record_editor.h"
#include "ui/widgets/record_editor_parts.h"
#include "ui/widgets/record_list_view.h"
#include "ui/widgets/text_codec.h"

void SffTab::createNudgeKeys() {
    struct Nudge {
        Qt::Key key;
        int dx, dy;
    };
    const Nudge nudges[] = {
        {Qt::Key_Left, -1, 0}, {Qt::Key_Right, 1, 0}, {Qt::Key_Up, 0, -1}, {Qt::Key_Down, 0, 1}};
    QList<QShortcut*> keys;
    for (const Nudge& n : nudges) {
        for (const int ten : {1, 10}) {
            const QKeyCombination combination = ten == 10
                                                    ? QKeyCombination(Qt::ALT | Qt::SHIFT, n.key)
                                                    : QKeyCombination(Qt::ALT, n.key);
            const QKeySequence sequence(combination);
            auto* shortcut = new QShortcut(sequence, this);
            // Anywhere in the window while the tab is in front (the tab bar focused after
            // Ctrl+Tab too, whose arrows would switch tabs), the focus staying where it is.
            shortcut->setContext(Qt::WindowShortcut);
            const int dx = n.dx * ten, dy = n.dy * ten;
            connect(shortcut, &QShortcut::activated, this, [this, dx, dy] {
                RunGuarded(prompts_, [this, dx, dy] { nudgeAxis(dx, dy); });
            });
            keys << shortcut;
        }
    }
    // Off, the keys reach the controls as they always did.
    auto enable = [keys](bool on) {
        for (QShortcut* k : keys) k->setEnabled(on);
    };
    enable(preferences_.nudgeByKeys());
    connect(&preferences_, &Preferences::nudgeByKeysChanged, this, enable);
}

void SffTab::updateBuilt() {
    if (showingFields_) return;
    // Off, or no file named: nothing to build and nothing to say.
    if (!preferences_.showAsBuilt() || fileEdit_->text().isEmpty()) {
        builder_->dropAll();
        builtFor_.clear();
        if (preview_.built() || !preview_.builtNote().isEmpty())
            preview_.setBuilt(nullptr, 0, 0, false, QString());
        return;
    }
    SpriteRecord record;
    std::memset(&record, 0, sizeof record);
    fieldsToRecord(&record, false);
    ProjectHeader options;
    if (optionsSource_)
        options = optionsSource_();
    else
        store().CopyHeader(&options);
    const std::string name = FieldNameBytes(fileEdit_, kMaxNameLength);
    // Stored raw: the same picture, without compressing it for nothing. What the build needs
    // of the project is taken now; the build itself reads only the sprite's file and its
    // palette's.
    SpriteBuildInput input =
        TakeProjectSprite(store(), record, name, document_.filePath(), &options, true);
    const std::string forWhat = std::to_string(sprites_->editedIndex()) + '\n' + name;
    if (PngHeaderPixels(name.c_str()) > preview_.inlineDecodePixels()) {
        // A large sprite builds on the builder's thread; the preview shows the file's own
        // picture meanwhile when the built one is another sprite's.
        if (forWhat != builtFor_ && (preview_.built() || !preview_.builtNote().isEmpty()))
            preview_.setBuilt(nullptr, 0, 0, false, QString());
        builtFor_ = forWhat;
        builder_->request(std::move(input));
        return;
    }
    builder_->dropAll();
    builtFor_ = forWhat;
    showBuilt(MakeBuiltPicture(input));
}

bool SffTab::buildPending() const { return builder_->waiting(); }

void SffTab::showBuilt(BuiltPicture picture) {
    if (!picture.bitmap) {
        preview_.setBuilt(nullptr, 0, 0, false, FromBytes(picture.problem));
        return;
    }
    preview_.setBuilt(std::move(picture.bitmap), picture.cropX, picture.cropY, picture.framed,
                      FromBytes(picture.built.warning));
}

void SffTab::pinReference() {
    pinnedRow_ = sprites_->editedIndex();
    updateReference(sprites_->editedIndex(), true);
}

void SffTab::updateReference(int edited, bool redraw) {
    // With a reference on, indexed pictures' colour 0 is see-through, as a build makes it:
    // the reference shows through the edited sprite's background.
    preview_.setIndexZeroTransparent(preferences_.reference() != Preferences::Reference::Off);
    int row = -1;
    switch (preferences_.reference()) {
        case Preferences::Reference::Off:
            break;
        case Preferences::Reference::Previous:
            row = edited - 1;
            break;
        case Preferences::Reference::Pinned:
            row = pinnedRow_;
            break;
    }
    SpriteRecord record;
    referenceRow_ = row;
    if (row < 0 || edited < 0 || store().GetSprite(row, &record) != 1) {
        referenceRow_ = -1;
        referencePath_.clear();
        referenceBitmap_.reset();
        if (preview_.referenceLabel().isEmpty() && !redraw) return;
        preview_.setReference(nullptr, 0, 0, 50, QString(), redraw);
        return;
    }
    const std::string path = WholeName(store(), 0, row);
    if (path != referencePath_ || !referenceBitmap_) {
        referencePath_ = path;
        // The picture the preview shows now is often the one wanted (the sprite before).
        if (preview_.sprite() && preview_.spritePath() == path && preview_.spriteZeroTransparent())
            referenceBitmap_ = preview_.sharedSprite();
        else
            referenceBitmap_ =
                LoadPngBitmap(path.c_str(), nullptr, nullptr, nullptr, nullptr, true);
    }
    const int opacity = preferences_.referenceOpacity();
    preview_.setReference(
        referenceBitmap_, record.axisX, record.axisY, opacity,
        referenceBitmap_
            ? tr("Reference: %1,%2 (%3 %)").arg(record.group).arg(record.image).arg(opacity)
            : QString(),
        redraw);
}

void SffTab::followPinnedRecord() {
    auto refresh = [this] {
        if (preferences_.reference() != Preferences::Reference::Off || referenceRow_ >= 0)
            updateReference(sprites_->editedIndex(), true);
    };
    connect(
        &document_, &ProjectDocument::recordsInserted, this,
        [this, refresh](RecordKind kind, int first, int last) {
            if (kind != RecordKind::Sprite) return;
            if (pinnedRow_ >= first) pinnedRow_ += last - first + 1;
            if (lostPin_.row >= first && lostPin_.row <= last) {
                SpriteRecord back{};
                if (store().GetSprite(lostPin_.row, &back) == 1 &&
                    // The fields; where its name lies in the store may differ.
                    std::memcmp(&back, &lostPin_.record, offsetof(SpriteRecord, padding)) == 0 &&
                    WholeName(store(), 0, lostPin_.row) == lostPin_.name)
                    pinnedRow_ = lostPin_.row;
                lostPin_.row = -1;
            }
            refresh();
        });
    // The pinned record, kept as it goes, to know it again should it come back.
    connect(&document_, &ProjectDocument::recordsAboutToBeRemoved, this,
            [this](RecordKind kind, int first, int last) {
                if (kind != RecordKind::Sprite) return;
                lostPin_.row = -1;
                if (pinnedRow_ < first || pinnedRow_ > last ||
                    store().GetSprite(pinnedRow_, &lostPin_.record) != 1)
                    return;
                lostPin_.row = pinnedRow_;
                lostPin_.name = WholeName(store(), 0, pinnedRow_);
            });
    connect(&document_, &ProjectDocument::recordsRemoved, this,
            [this, refresh](RecordKind kind, int first, int last) {
                if (kind != RecordKind::Sprite) return;
                if (pinnedRow_ > last)
                    pinnedRow_ -= last - first + 1;
                else if (pinnedRow_ >= first)
                    pinnedRow_ = -1;  // its record is gone, until it comes back
                refresh();
            });
    connect(&document_, &ProjectDocument::recordMoved, this,
            [this, refresh](RecordKind kind, int from, int to) {
                if (kind != RecordKind::Sprite) return;
                if (pinnedRow_ == from)
                    pinnedRow_ = to;
                else if (from < to && pinnedRow_ > from && pinnedRow_ <= to)
                    --pinnedRow_;
                else if (to < from && pinnedRow_ >= to && pinnedRow_ < from)
                    ++pinnedRow_;
                refresh();
            });
    // A change of the reference's own record (its axis, its file) shows.
    connect(&document_, &ProjectDocument::recordChanged, this,
            [this, refresh](RecordKind kind, int row) {
                if (kind == RecordKind::Sprite && row == referenceRow_) refresh();
            });
    connect(&document_, &ProjectDocument::projectReplaced, this, [this, refresh] {
        pinnedRow_ = -1;
        lostPin_.row = -1;
        refresh();
    });
    connect(&preferences_, &Preferences::referenceChanged, this, refresh);
}

void SffTab::nudgeAxis(int dx, int dy) {
    if (sprites_->editedIndex() < 0) return;
    // The image moves right as the axis value goes down.
    setFieldValue(axisXEdit_, Wrap32(int64_t{fieldValue(axisXEdit_)} - dx));
    setFieldValue(axisYEdit_, Wrap32(int64_t{fieldValue(axisYEdit_)} - dy));
    redrawPreview();
    commitDraggedAxis(nudgeKey_);
}
