/*
 * Both functions work in the screen's available geometry and in frame coordinates, which is what
 * move() takes for a top-level window.
 */
#include "ui/widgets/screen_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

void PlaceBeside(QWidget* window, const QWidget* anchor) {
    const QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QRect beside = anchor->frameGeometry();
    // The frame the window will have, as thick as the anchor's.
    const QMargins frame(
        anchor->geometry().left() - beside.left(), anchor->geometry().top() - beside.top(),
        beside.right() - anchor->geometry().right(), beside.bottom() - anchor->geometry().bottom());
    const int width = window->width() + frame.left() + frame.right();
    // QRect::right() is the last column inside: with the screen ending at 1919 and the anchor at
    // 1499 there is room for 420, and a window that wide, placed at 1500, ends at 1919.
    const int roomRight = available.right() - beside.right();
    const int roomLeft = beside.left() - available.left();
    int left = 0;
    if (roomRight >= width)
        left = beside.right() + 1;
    else if (roomLeft >= width)
        left = beside.left() - width;
    else
        left = roomRight >= roomLeft ? available.right() + 1 - width : available.left();
    // A window 2000 wide on a screen from 0 to 1919 would start at -80; its left edge wins.
    left = std::max(left, available.left());
    // The inner max keeps the upper bound from falling below the lower for a window taller than
    // the screen, as std::clamp requires.
    const int top = std::clamp(beside.top(), available.top(),
                               std::max(available.top(), available.bottom() + 1 - window->height() -
                                                             frame.top() - frame.bottom()));
    window->move(left, top);
}

void CentreOnScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(available.center());
    frame.moveLeft(std::max(frame.left(), available.left()));
    frame.moveTop(std::max(frame.top(), available.top()));
    window->move(frame.topLeft());
}
