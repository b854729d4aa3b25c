#pragma once
// Playing the chosen action on the preview: Play/Pause (Space), the next and previous element
// (. and ,), tick (Shift with them, or > and <), the first element (Home), at 1/4 to 4 times
// the real speed. Ticks come from the animation clock (60 a second, no drift); while paused,
// the element table's choice follows each step, and a choice made there moves play to it.

#include <QObject>
#include <QString>

#include "air/air_file.h"
#include "preview/animation_clock.h"

class AirDocument;
class AirTab;
class QTimer;
class QWidget;

class AirPlayer : public QObject {
    Q_OBJECT
public:
    AirPlayer(AirDocument& document, AirTab& tab,
              AnimationClock::Now now = AnimationClock::SteadyNow(), QObject* parent = nullptr);

    // The keys, taken while the focus is inside any of these.
    void takeKeysIn(QWidget* widget);

    bool playing() const { return clock_.playing(); }
    void playPause();
    void nextElement();
    void previousElement();
    void nextTick();
    void previousTick();
    void firstElement();
    void setSpeed(int numerator, int denominator);
    const AnimationClock& clock() const { return clock_; }
    // Ticks that passed without being shown since play last started, at the real speed or
    // slower (faster, ticks are passed over by design).
    int64_t droppedTicks() const { return droppedTicks_; }

    // The action played (the tab's) and where play stands in it; element -1 without one.
    int action() const;
    AirTick now() const;
    // "Action 200 · element 3/7 · tick 2/4 · 17 of 31"; empty without an action.
    QString statusLine() const;

signals:
    // Another tick is shown: the frame to draw again.
    void frameChanged();
    // Play starts now: whatever the action shows is best read first.
    void aboutToPlay();

private:
    void moveTo(int64_t tick);
    // The tab chose another element: play goes there (paused).
    void followTheTab();
    const AirAction* playedAction() const;

    AirDocument& document_;
    AirTab& tab_;
    AnimationClock clock_;
    QTimer* timer_;
    int64_t shownTick_ = -1;
    bool stepping_ = false;
    int64_t droppedTicks_ = 0;
};
