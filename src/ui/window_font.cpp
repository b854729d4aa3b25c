/*
 * Sets the application-wide font to 11 pixels, keeping its family.
 */
#include "ui/window_font.h"

#include <QApplication>
#include <QFont>

void ApplyWindowFont(QApplication& app) {
    QFont font = QApplication::font();
    font.setPixelSize(11);
    app.setFont(font);
}
