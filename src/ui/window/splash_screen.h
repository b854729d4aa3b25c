#pragma once
// The splash window: a pencil drawing of the product name, up while the main window
// gets ready, gone at its first timer tick after that.

#include <QImage>
#include <QTimer>
#include <QWidget>

class QLabel;

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

    void startHideTimer();
    void hideWhenAllowed();
    // The main window has finished its start-up wait: the splash hides at its next tick.
    void allowToClose() { mayClose_ = true; }
    bool mayClose() const { return mayClose_; }

    // The 349 x 236 picture, 8 bits per pixel with its own grey palette.
    static QImage drawPicture();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* pictureLabel_ = nullptr;
    QTimer* hideTimer_ = nullptr;
    bool mayClose_ = false;
};
