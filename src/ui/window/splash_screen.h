#pragma once
// The splash window: a pencil drawing of the product name, up while the main window
// gets ready, gone at its first timer tick after that.

#include <QImage>
#include <QTimer>
#include <QWidget>

class QLabel;

// Set when the main window has finished its start-up wait; the splash then hides.
extern bool splashMayClose;

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

    void startHideTimer();
    void hideWhenAllowed();

    // The 349 x 236 picture, 8 bits per pixel with its own grey palette.
    static QImage drawPicture();

    QLabel* pictureLabel;
    QTimer hideTimer;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
