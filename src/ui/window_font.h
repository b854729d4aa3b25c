#pragma once
// The window's font: the desktop's own UI font at a pixel size with which every caption
// of the fixed layout fits its control.

class QApplication;

void ApplyWindowFont(QApplication& app);
