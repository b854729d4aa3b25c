#pragma once
// Where windows open: centred on the screen's available area, the top-left corner (and so a
// title bar and a menu) always on it.

class QWidget;

void CentreOnScreen(QWidget* window);
