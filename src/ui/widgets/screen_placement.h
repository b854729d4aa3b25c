#pragma once
// Where windows open: centred on the screen's available area, the top-left corner (and so a
// title bar and a menu) always on it.

class QWidget;

void CentreOnScreen(QWidget* window);

// Beside anchor, its top at anchor's: to the right where the screen has room for the whole
// window, else to the left; where neither side has room, on the side with more room, kept
// on the screen. The window's frame is taken to be as thick as anchor's.
void PlaceBeside(QWidget* window, const QWidget* anchor);
