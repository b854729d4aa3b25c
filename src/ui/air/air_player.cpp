/*
 * Turns the animation clock's running tick into a place in the tab's chosen action and announces
 * each new frame. The clock holds the position; the timer only looks at it, so a late timeout
 * delays a picture but does not slow the play. Steps made here go through moveTo(), which carries
 * them to the element table while paused, and choices made in the table come back through
 * followTheTab(). The stepping_ flag keeps these two from answering each other.
 */
#include "ui/air/air_player.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

#include "ui/air/air_tab.h"
#include "ui/document/air_document.h"

AirPlayer::AirPlayer(AirDocument& document, AirTab& tab, AnimationClock::Now now, QObject* parent)
    : QObject(parent),
      document_(document),
      tab_(tab),
      clock_(std::move(now)),
      timer_(new QTimer(this)) {
    // A look a little more often than ticks come: each tick is shown when it is due.
    timer_->setTimerType(Qt::PreciseTimer);
    // A tick lasts about 16.7 ms at the real speed, so it gets about two looks.
    timer_->setInterval(8);
    connect(timer_, &QTimer::timeout, this, [this] {
        const int64_t tick = clock_.tick();
        // Looks that find the same tick draw nothing. When tick 10 was shown and 13 is due, 13 -
        // 10 - 1 = 2 ticks count as dropped.
        if (tick == shownTick_) return;
        // At the real speed or slower every tick has its look; one passed over was dropped.
        if (clock_.speedNumerator() <= clock_.speedDenominator() && tick > shownTick_ + 1)
            droppedTicks_ += tick - shownTick_ - 1;
        shownTick_ = tick;
        emit frameChanged();
    });
    connect(&tab_, &AirTab::shownPlaceChanged, this, [this] { followTheTab(); });
    connect(&document_, &AirDocument::fileReplaced, this, [this] {
        // The clock is paused first, because moveTo() moves the table's choice only when nothing
        // plays.
        clock_.pause();
        timer_->stop();
        moveTo(0);
    });
}

// Call it once for each separate widget, not for one inside another: Qt treats two matching
// shortcuts as ambiguous and would run neither.
void AirPlayer::takeKeysIn(QWidget* widget) {
    const struct {
        QKeySequence keys;
        void (AirPlayer::*run)();
    } keys[] = {
        {QKeySequence(Qt::Key_Space), &AirPlayer::playPause},
        {QKeySequence(Qt::Key_Period), &AirPlayer::nextElement},
        {QKeySequence(Qt::Key_Comma), &AirPlayer::previousElement},
        {QKeySequence(Qt::SHIFT | Qt::Key_Period), &AirPlayer::nextTick},
        {QKeySequence(Qt::SHIFT | Qt::Key_Comma), &AirPlayer::previousTick},
        // What Shift with them gives on keyboards where they share a key.
        {QKeySequence(Qt::Key_Greater), &AirPlayer::nextTick},
        {QKeySequence(Qt::Key_Less), &AirPlayer::previousTick},
        {QKeySequence(Qt::SHIFT | Qt::Key_Greater), &AirPlayer::nextTick},
        {QKeySequence(Qt::SHIFT | Qt::Key_Less), &AirPlayer::previousTick},
        {QKeySequence(Qt::Key_Home), &AirPlayer::firstElement},
    };
    for (const auto& k : keys) {
        auto* shortcut = new QShortcut(k.keys, widget);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, k.run);
    }
}

// The action is looked up anew each time and not kept, since an edit may move or remove it. Null
// covers a closed document, no choice and an index past the end.
const AirAction* AirPlayer::playedAction() const {
    const int a = action();
    if (!document_.isOpen() || a < 0 || a >= static_cast<int>(document_.file().ActionCount()))
        return nullptr;
    return &document_.file().Action(static_cast<std::size_t>(a));
}

int AirPlayer::action() const { return tab_.shownPlace().action; }

AirTick AirPlayer::now() const {
    const AirAction* a = playedAction();
    return a ? AirTickAt(*a, clock_.tick()) : AirTick{};
}

void AirPlayer::playPause() {
    if (clock_.playing()) {
        clock_.pause();
        timer_->stop();
        moveTo(clock_.tick());  // the table shows where play stopped
        return;
    }
    // Starting needs an action, but the pause above does not, so play can be stopped even after
    // its action has gone.
    if (!playedAction()) return;
    // The pictures are read before the clock runs, not on the ticks that show them first.
    emit aboutToPlay();
    droppedTicks_ = 0;
    clock_.play();
    timer_->start();
    emit frameChanged();
}

void AirPlayer::moveTo(int64_t tick) {
    clock_.setTick(tick);
    // The timer compares against this value, so setting it here keeps a jump from being counted as
    // dropped ticks.
    shownTick_ = clock_.tick();
    const AirTick at = now();
    // While playing, the table is left alone; playPause() calls this again after pausing to bring
    // it up to date.
    if (!clock_.playing() && at.element >= 0 && at.element != tab_.shownPlace().element) {
        // The table's choice follows; the choice it makes does not move play again.
        stepping_ = true;
        tab_.showPlace({action(), at.element});
        stepping_ = false;
    }
    emit frameChanged();
}

void AirPlayer::followTheTab() {
    if (stepping_) return;
    const AirAction* a = playedAction();
    const int element = tab_.shownPlace().element;
    if (!a || element < 0) {
        emit frameChanged();
        return;
    }
    // Play stands where the chosen element begins, unless it is there already.
    if (now().element != element) {
        // An element that play already stands in keeps its tick, so a step to its third tick is
        // not thrown back to its first.
        clock_.setTick(AirElementStart(*a, element));
        shownTick_ = clock_.tick();
    }
    emit frameChanged();
}

void AirPlayer::nextElement() {
    if (const AirAction* a = playedAction()) moveTo(AirNextElementTick(*a, clock_.tick()));
}

void AirPlayer::previousElement() {
    if (const AirAction* a = playedAction()) moveTo(AirPreviousElementTick(*a, clock_.tick()));
}

void AirPlayer::nextTick() {
    // The tick may run past the end of the action: AirTickAt() works out the place from it.
    if (playedAction()) moveTo(clock_.tick() + 1);
}

void AirPlayer::previousTick() {
    if (playedAction()) moveTo(clock_.tick() - 1);
}

void AirPlayer::firstElement() {
    if (playedAction()) moveTo(0);
}

void AirPlayer::setSpeed(int numerator, int denominator) {
    clock_.setSpeed(numerator, denominator);
}

QString AirPlayer::statusLine() const {
    const AirAction* a = playedAction();
    const AirTick at = now();
    if (!a || at.element < 0) return {};
    const AirElement& e = a->elements[static_cast<std::size_t>(at.element)];
    const QString dot = QStringLiteral(" \u00B7 ");
    QString line = QStringLiteral("Action %1").arg(a->number) + dot +
                   QStringLiteral("element %1/%2").arg(at.element + 1).arg(a->elements.size());
    // Both counts start at 1 for the reader, so tickInElement 1 of time 4 reads "tick 2/4". A time
    // of zero or less has no length to show.
    line += dot + (e.time > 0 ? QStringLiteral("tick %1/%2").arg(at.tickInElement + 1).arg(e.time)
                              : QStringLiteral("tick %1").arg(at.tickInElement + 1));
    const int64_t looptime = AirLooptime(*a);
    if (looptime < 0) return line + dot + QStringLiteral("no loop");
    // Counted from the element's start, because the clock knows nothing of the action's length. A
    // start of 15 with tickInElement 1 gives 15 + 1 + 1 = 17.
    const int64_t position = AirElementStart(*a, at.element) + at.tickInElement + 1;
    return line + dot + QStringLiteral("%1 of %2").arg(position).arg(looptime);
}
