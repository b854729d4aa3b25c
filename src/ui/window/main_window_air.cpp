// The main window's part in the AIR file: its tab's requests, the project it goes with, the
// preview area showing the chosen element while the tab is in front, and the View menu's
// animation items.

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QScrollArea>
#include <QTabWidget>

#include "platform/path_split.h"
#include "ui/air/air_player.h"
#include "ui/air/air_tab.h"
#include "ui/air/animation_frame.h"
#include "ui/air/animation_sprites.h"
#include "ui/air/frame_view.h"
#include "ui/document/air_document.h"
#include "ui/document/project_document.h"
#include "ui/prompts/prompts.h"
#include "ui/sprites/sprite_preview.h"
#include "ui/widgets/text_codec.h"
#include "ui/window/air_commands.h"
#include "ui/window/main_window.h"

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
        connect(a, &QAction::triggered, this, [this, count] {
            onionSkin_ = count;
            updateFrameView();
        });
    }
    QAction* facingLeft = view->addAction(QStringLiteral("Facing &Left"));
    facingLeft->setObjectName(QStringLiteral("facingLeftAction"));
    facingLeft->setCheckable(true);
    connect(facingLeft, &QAction::toggled, frameView_, &FrameView::setFacingLeft);
}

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
                RunGuarded(prompts_, [this, how] {
                    airDocument_->closeFile();
                    airCommands_->setProjectPath(document_.filePath());
                    if (how == ProjectDocument::Replacement::Opened)
                        airCommands_->openAirOfProject(document_.filePath());
                });
            });
    connect(&document_, &ProjectDocument::saved, this,
            [this](const std::string& path) { airCommands_->setProjectPath(path); });
    animationSprites_ = new AnimationSprites(document_, this);
    AnimationSprites* sprites = animationSprites_;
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
    connect(frameView_, &FrameView::spriteDragged, this, [this](int dx, int dy) {
        RunGuarded(prompts_, [this, dx, dy] { airTab_->moveElementBy(dx, dy); });
    });
    connect(tabWidget_, &QTabWidget::currentChanged, this,
            [this] { showFrameViewInPreviewArea(airTabInFront()); });
}

void MainWindow::showFrameViewInPreviewArea(bool frame) {
    QWidget* wanted = frame ? static_cast<QWidget*>(frameView_) : preview_;
    if (previewArea_->widget() == wanted) return;
    // The one not shown stays the window's, hidden, with all it holds.
    QWidget* taken = previewArea_->takeWidget();
    taken->hide();
    taken->setParent(this);
    taken->hide();
    previewArea_->setWidget(wanted);
    wanted->show();
    if (frame) updateFrameView();
}

void MainWindow::updateFrameView() {
    if (!player_) return;  // not made yet
    FrameView::Frame frame;
    const AirPlace place = airTab_->shownPlace();
    const AirFile& file = airDocument_->file();
    if (airDocument_->isOpen() && place.action >= 0 &&
        place.action < static_cast<int>(file.ActionCount())) {
        // The element play stands at (the table's choice while paused, as it follows).
        const AirTick now = player_->now();
        frame = AnimationFrame(file.Action(static_cast<std::size_t>(place.action)),
                               now.element >= 0 ? now.element : place.element,
                               player_->clock().tick(), *animationSprites_, onionSkin_);
    }
    frame.caption = player_->statusLine();
    // Dragged only while paused: the element dragged is the one the table has chosen.
    frameView_->setDraggable(!player_->playing());
    frameView_->setFrame(std::move(frame));
}

void MainWindow::chooseSpritesFromSff() {
    const QString chosen = dialogs_.spritesFromSff.Run(prompts_);
    if (chosen.isEmpty()) return;
    std::string reason;
    if (!animationSprites_->takeFromSff(ToStdBytes(chosen), &reason))
        prompts_.Information(QStringLiteral("The sprite file could not be read.\n\n%1: %2")
                                 .arg(chosen, FromBytes(reason)));
}

bool MainWindow::airTabInFront() const { return tabWidget_->currentWidget() == airTab_; }
