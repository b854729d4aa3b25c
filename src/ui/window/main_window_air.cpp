// The main window's part in the AIR file: its tab's requests, the project it goes with, the
// preview area showing the chosen element while the tab is in front, and the View menu's
// animation items.

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QScrollArea>
#include <QTabWidget>
#include <map>
#include <memory>
#include <utility>

#include "export/animation_gif.h"
#include "platform/path_split.h"
#include "ui/air/air_player.h"
#include "ui/air/air_tab.h"
#include "ui/air/animation_frame.h"
#include "ui/air/animation_sprites.h"
#include "ui/air/frame_view.h"
#include "ui/document/air_document.h"
#include "ui/document/project_document.h"
#include "ui/prompts/prompts.h"
#include "ui/settings/preferences.h"
#include "ui/sprites/sprite_preview.h"
#include "ui/widgets/text_codec.h"
#include "ui/window/air_commands.h"
#include "ui/window/main_window.h"

// Builds the View menu's speed, onion skin, box and facing items and ties the AIR tab, the player
// and the frame view together. Menu choices, table choices, player ticks and sprite changes lead
// to updateFrameView(), which builds a complete new frame from the current state and hands it to
// frameView_. That state includes onionSkin_, showBoxes_ and airPin_. frameView_ must exist before
// the menus are made, and bindAirFile() must have created player_ before a speed is picked.
// Gestures go the other way: they change the AIR tab, not the frame.
void MainWindow::createAnimationMenus(QMenu* view) {
    QMenu* menu = view->addMenu(QStringLiteral("Animation &Speed"));
    menu->setObjectName(QStringLiteral("animationSpeedMenu"));
    auto* speeds = new QActionGroup(menu);
    const struct {
        const char* caption;
        int numerator, denominator;
    } list[] = {{"1/4 \u00D7", 1, 4},
                {"1/2 \u00D7", 1, 2},
                {"1 \u00D7", 1, 1},
                {"2 \u00D7", 2, 1},
                {"4 \u00D7", 4, 1}};
    for (const auto& speed : list) {
        QAction* a = menu->addAction(QString::fromUtf8(speed.caption));
        a->setObjectName(
            QStringLiteral("speed%1by%2Action").arg(speed.numerator).arg(speed.denominator));
        a->setCheckable(true);
        a->setChecked(speed.numerator == 1 && speed.denominator == 1);
        speeds->addAction(a);
        // Copied so that the handler owns its numbers: speed refers into list, which is gone once
        // this method returns.
        const int n = speed.numerator, d = speed.denominator;
        connect(a, &QAction::triggered, this, [this, n, d] { player_->setSpeed(n, d); });
    }
    QMenu* onion = view->addMenu(QStringLiteral("&Onion Skin"));
    onion->setObjectName(QStringLiteral("onionSkinMenu"));
    auto* counts = new QActionGroup(onion);
    for (int count = 0; count <= 3; ++count) {
        QAction* a = onion->addAction(count == 0 ? QStringLiteral("&Off")
                                                 : QStringLiteral("&%1 Each Way").arg(count));
        a->setObjectName(QStringLiteral("onionSkin%1Action").arg(count));
        a->setCheckable(true);
        a->setChecked(count == 0);
        counts->addAction(a);
        // triggered comes only from the item the user picks; toggled would also come from the item
        // the group unchecks, with that item's count.
        connect(a, &QAction::triggered, this, [this, count] {
            onionSkin_ = count;
            updateFrameView();
        });
    }
    QAction* boxes = view->addAction(QStringLiteral("Collision &Boxes"));
    boxes->setObjectName(QStringLiteral("collisionBoxesAction"));
    boxes->setCheckable(true);
    // Checked before the connect below, so the handler does not run during setup. The tick
    // therefore matches the view only if showBoxes_ starts out true.
    boxes->setChecked(true);
    connect(boxes, &QAction::toggled, this, [this](bool on) {
        showBoxes_ = on;
        updateFrameView();
    });
    QAction* facingLeft = view->addAction(QStringLiteral("Facing &Left"));
    facingLeft->setObjectName(QStringLiteral("facingLeftAction"));
    facingLeft->setCheckable(true);
    connect(facingLeft, &QAction::toggled, frameView_, &FrameView::setFacingLeft);
}

// Connects the tab's requests to their commands, then creates animationSprites_ before player_,
// because the player's handlers use the sprites. A sprite change that arrives in between is
// harmless to the view, as updateFrameView() returns while player_ is null. airTab_, airDocument_,
// airCommands_, frameView_ and preferences_ must already exist.
void MainWindow::bindAirFile() {
    connect(airTab_, &AirTab::newRequested, this,
            [this] { RunGuarded(prompts_, [this] { airCommands_->newAir(); }); });
    connect(airTab_, &AirTab::openRequested, this,
            [this] { RunGuarded(prompts_, [this] { airCommands_->openAir(); }); });
    connect(airTab_, &AirTab::saveRequested, this,
            [this] { RunGuarded(prompts_, [this] { airCommands_->saveAir(); }); });
    connect(airTab_, &AirTab::saveAsRequested, this,
            [this] { RunGuarded(prompts_, [this] { airCommands_->saveAirAs(); }); });
    connect(airTab_, &AirTab::spritesFromSffRequested, this,
            [this] { RunGuarded(prompts_, [this] { chooseSpritesFromSff(); }); });
    connect(airTab_, &AirTab::refused, this,
            [this](const QString& message) { prompts_.Information(message); });
    // The AIR file goes with the project: replaced with it (the question was asked before),
    // the one last used with it coming along.
    connect(&document_, &ProjectDocument::projectReplaced, this,
            [this](ProjectDocument::Replacement how) {
                // The order matters: the old AIR file is closed first, then the commands learn the
                // new project path, and only then is that project's AIR file opened. A replacement
                // other than Opened stops after the path, leaving no AIR file open.
                RunGuarded(prompts_, [this, how] {
                    airDocument_->closeFile();
                    airCommands_->setProjectPath(document_.filePath());
                    if (how == ProjectDocument::Replacement::Opened)
                        airCommands_->openAirOfProject(document_.filePath());
                });
            });
    // A save can give the project another name, so the commands are told the path just written.
    connect(&document_, &ProjectDocument::saved, this,
            [this](const std::string& path) { airCommands_->setProjectPath(path); });
    animationSprites_ = new AnimationSprites(document_, this);
    AnimationSprites* sprites = animationSprites_;
    // Holds the sprites pointer by value because the copy kept in the changed handler outlives
    // this method. It is run again on each change since sourceName() is read at the moment of the
    // call.
    auto lookUp = [this, sprites] {
        airTab_->setSpriteLookup(
            [sprites](int32_t group, int32_t image) { return sprites->has(group, image); },
            sprites->sourceName());
    };
    lookUp();
    connect(sprites, &AnimationSprites::changed, this, [this, lookUp] {
        lookUp();
        airTab_->spritesChanged();
        updateFrameView();
    });
    player_ = new AirPlayer(*airDocument_, *airTab_, AnimationClock::SteadyNow(), this);
    player_->takeKeysIn(airTab_);
    connect(player_, &AirPlayer::frameChanged, this, [this] { updateFrameView(); });
    // Asks for the sprites of the whole action before play begins and drops the results, so that
    // any loading this causes happens ahead of the first timed frame. Elements with group -1 have
    // no sprite to ask for.
    connect(player_, &AirPlayer::aboutToPlay, this, [this] {
        const int action = player_->action();
        if (action < 0 || action >= static_cast<int>(airDocument_->file().ActionCount())) return;
        for (const AirElement& e : airDocument_->file().Action(std::size_t(action)).elements)
            if (e.group != -1) animationSprites_->sprite(e.group, e.image);
    });
    player_->takeKeysIn(frameView_);
    bindFrameGestures();
    connect(preferences_, &Preferences::referenceChanged, this, [this] { updateFrameView(); });
    // Depends on tabWidget_ already reporting the new tab as current when the signal arrives,
    // which QTabWidget does.
    connect(tabWidget_, &QTabWidget::currentChanged, this,
            [this] { showFrameViewInPreviewArea(airTabInFront()); });
}

// Turns what the user does in the frame view into edits of the AIR tab. Edits run through
// RunGuarded; choosing a box is only a selection and is passed on directly. The last connection
// leads back: a new choice in the tab redraws the view, so that the chosen box is marked.
void MainWindow::bindFrameGestures() {
    connect(frameView_, &FrameView::spriteDragged, this, [this](int dx, int dy) {
        RunGuarded(prompts_, [this, dx, dy] { airTab_->moveElementBy(dx, dy); });
    });
    connect(frameView_, &FrameView::boxChosen, this,
            [this](int list, int box) { airTab_->chooseBox(list, box); });
    connect(
        frameView_, &FrameView::boxChanged, this, [this](int list, int box, QRect r, bool moved) {
            // QRect's right() and bottom() are the last coordinates inside the rectangle: left 10
            // with width 5 gives right 14, not 15. The four numbers passed on are therefore
            // inclusive edges.
            RunGuarded(prompts_, [this, list, box, r, moved] {
                airTab_->setBoxRect(list, box, {r.left(), r.top(), r.right(), r.bottom()}, moved);
            });
        });
    connect(frameView_, &FrameView::boxDrawn, this, [this](int kind, QRect r) {
        RunGuarded(prompts_, [this, kind, r] {
            airTab_->drawBox(static_cast<uint8_t>(kind),
                             {r.left(), r.top(), r.right(), r.bottom()});
        });
    });
    connect(frameView_, &FrameView::deleteBoxRequested, this,
            [this] { RunGuarded(prompts_, [this] { airTab_->deleteBox(); }); });
    connect(airTab_, &AirTab::chosenBoxChanged, this, [this] { updateFrameView(); });
}

// Remembers the action by its number, not its index, so the pin still finds it after other actions
// are added or removed before it. The element is kept by position, and addAirReference() checks
// that position each time it is used. With no file open or nothing chosen, the earlier pin stays.
void MainWindow::pinAirElement() {
    const AirPlace place = airTab_->shownPlace();
    if (!airDocument_->isOpen() || place.action < 0 || place.element < 0) return;
    airPin_ = {airDocument_->file().ActionNumber(static_cast<std::size_t>(place.action)),
               place.element};
}

namespace {

// What the chosen box is, when it comes from a default list: edited there, for every element
// that takes it.
QString DefaultListNote(const AirBoxList& list) {
    return QStringLiteral(
               "Clsn%1Default box (line %2): a change reaches every element that "
               "takes it")
        .arg(list.kind)
        .arg(list.line + 1);
}

}  // namespace

// Swaps the widget inside the scroll area without destroying either one. The area must already
// hold a widget, since the one taken out is used unchecked.
void MainWindow::showFrameViewInPreviewArea(bool frame) {
    QWidget* wanted = frame ? static_cast<QWidget*>(frameView_) : preview_;
    // Switching between two tabs that both use the sprite preview ends here, with nothing taken
    // out or redrawn.
    if (previewArea_->widget() == wanted) return;
    // The one not shown stays the window's, hidden, with all it holds.
    QWidget* taken = previewArea_->takeWidget();
    // QScrollArea deletes its old widget when given another, so the old one is taken out first.
    // That leaves it without a parent, and giving it to the window keeps it owned. The explicit
    // hide() stops it from appearing when the window is next shown.
    taken->hide();
    taken->setParent(this);
    taken->hide();
    previewArea_->setWidget(wanted);
    // A widget put into a scroll area that is already visible stays hidden until it is shown
    // explicitly.
    wanted->show();
    if (frame) updateFrameView();
}

// Builds the frame from scratch each time, so nothing from the previous one lingers. With no file
// open or no valid action, the view gets an empty frame that carries only the player's status
// line.
void MainWindow::updateFrameView() {
    if (!player_) return;  // not made yet
    FrameView::Frame frame;
    const AirPlace place = airTab_->shownPlace();
    const AirFile& file = airDocument_->file();
    if (airDocument_->isOpen() && place.action >= 0 &&
        place.action < static_cast<int>(file.ActionCount())) {
        // The element play stands at (the table's choice while paused, as it follows).
        const AirTick now = player_->now();
        const AirAction& action = file.Action(static_cast<std::size_t>(place.action));
        // A negative element from the player means it has none to show, and the table's choice is
        // used instead.
        const int element = now.element >= 0 ? now.element : place.element;
        frame = AnimationFrame(action, element, player_->clock().tick(), *animationSprites_,
                               onionSkin_);
        // Cleared before the search below, so hidden boxes also yield no chosen box and no default
        // list note.
        if (!showBoxes_) frame.boxes.clear();
        // The box chosen in the table, while the element shown is the table's.
        const AirBoxModel::BoxAt chosen = airTab_->chosenBox();
        for (std::size_t i = 0; i < frame.boxes.size() && element == place.element; ++i)
            if (frame.boxes[i].list == chosen.list && frame.boxes[i].index == chosen.box) {
                // This is the position in frame.boxes, not in the box's own list: if frame.boxes
                // holds list 0 box 0, then list 2 box 0, choosing the latter gives 1.
                frame.chosenBox = static_cast<int>(i);
                if (frame.boxes[i].isDefault)
                    frame.note += (frame.note.isEmpty() ? QString() : QStringLiteral("\n")) +
                                  DefaultListNote(action.lists[std::size_t(chosen.list)]);
            }
        // Comes after the box note, so the reference line ends up below it.
        addAirReference(&frame, action, element);
    }
    frame.caption = player_->statusLine();
    // Dragged only while paused: the element dragged is the one the table has chosen.
    frameView_->setDraggable(!player_->playing());
    frameView_->setFrame(std::move(frame));
}

// Adds a faint second element for comparison, either the one before the element shown or the
// pinned one, plus a line saying which. Whatever cannot be resolved leaves the frame unchanged.
void MainWindow::addAirReference(FrameView::Frame* frame, const AirAction& action,
                                 int element) const {
    const AirFile& file = airDocument_->file();
    const AirAction* from = nullptr;
    int at = -1;
    switch (preferences_->reference()) {
        case Preferences::Reference::Previous:
            from = &action;
            // The first element has no predecessor: 0 gives -1, which the range check below turns
            // away. It does not wrap round to the last element.
            at = element - 1;
            break;
        case Preferences::Reference::Pinned: {
            // Looked up anew each time, as the pinned action may have moved or gone. A negative
            // number means nothing is pinned.
            const int index = airPin_.action < 0 ? -1 : file.FindAction(airPin_.action);
            if (index >= 0) from = &file.Action(static_cast<std::size_t>(index));
            at = airPin_.element;
            break;
        }
        default:
            return;
    }
    // Also covers a pinned action that has since lost elements: position 4 is refused once only
    // four remain.
    if (!from || at < 0 || at >= static_cast<int>(from->elements.size())) return;
    const AirElement& e = from->elements[static_cast<std::size_t>(at)];
    if (e.group == -1) return;
    const AnimationSprite sprite = animationSprites_->sprite(e.group, e.image);
    if (sprite.image.isNull()) return;
    frame->reference = GhostOf(sprite, e, 1, preferences_->referenceOpacity());
    // Elements are counted from 1 for the user, so position 0 reads "element 1". The last percent
    // sign has no digit after it, so arg() leaves it as text.
    const QString where = QStringLiteral("Reference: action %1, element %2 (%3 %)")
                              .arg(from->number)
                              .arg(at + 1)
                              .arg(preferences_->referenceOpacity());
    frame->note = frame->note.isEmpty() ? where : frame->note + QLatin1Char('\n') + where;
}

// Writes the whole action chosen in the table, whichever element is selected. The file takes the
// view's zoom and box setting; onion skin and reference are not passed on.
void MainWindow::exportAnimationGif() {
    const AirPlace place = airTab_->shownPlace();
    if (!airDocument_->isOpen() || place.action < 0) {
        prompts_.Information(QStringLiteral("Choose an action on the AIR tab first."));
        return;
    }
    const QString chosen = dialogs_.animationGif.Run(prompts_);
    if (chosen.isEmpty()) return;
    // The pictures the preview shows, each read once for the whole export.
    std::map<std::pair<int32_t, int32_t>, std::unique_ptr<GifPicture>> pictures;
    AnimationSprites* sprites = animationSprites_;
    auto source = [sprites, &pictures](int32_t group, int32_t image) -> const GifPicture* {
        // Creates an empty slot that is filled only when the sprite has a picture. The pointers
        // handed out stay valid until pictures goes out of scope, which is after the GIF has been
        // written.
        auto& kept = pictures[{group, image}];
        if (kept) return kept.get();
        const AnimationSprite sprite = sprites->sprite(group, image);
        if (sprite.image.isNull()) return nullptr;
        // Brings the picture to 32 bits a pixel, which the row loop needs to read each scan line
        // as uint32_t.
        const QImage argb = sprite.image.convertToFormat(QImage::Format_ARGB32);
        kept = std::make_unique<GifPicture>();
        kept->width = argb.width();
        kept->height = argb.height();
        kept->axisX = sprite.axisX;
        kept->axisY = sprite.axisY;
        // Rows are appended from the top without gaps, so a picture 3 wide and 2 high gives six
        // pixels, with the second row starting at index 3.
        for (int y = 0; y < argb.height(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
            kept->pixels.insert(kept->pixels.end(), row, row + argb.width());
        }
        return kept.get();
    };
    GifOptions options;
    options.zoom = frameView_->zoom();
    options.boxes = showBoxes_;
    std::string reason;
    const AirAction& action = airDocument_->file().Action(static_cast<std::size_t>(place.action));
    if (!WriteActionGif(action, source, options, ToStdBytes(chosen), &reason))
        prompts_.Information(QStringLiteral("The GIF could not be written.\n\n%1: %2")
                                 .arg(chosen, FromBytes(reason)));
}

// A cancelled dialog keeps the current sprites. Nothing is redrawn here: the table and the view
// follow through the changed signal connected in bindAirFile().
void MainWindow::chooseSpritesFromSff() {
    const QString chosen = dialogs_.spritesFromSff.Run(prompts_);
    if (chosen.isEmpty()) return;
    std::string reason;
    if (!animationSprites_->takeFromSff(ToStdBytes(chosen), &reason))
        prompts_.Information(QStringLiteral("The sprite file could not be read.\n\n%1: %2")
                                 .arg(chosen, FromBytes(reason)));
}

bool MainWindow::airTabInFront() const { return tabWidget_->currentWidget() == airTab_; }
