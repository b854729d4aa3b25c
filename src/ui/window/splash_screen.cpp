/*
 * Draws a pencil-style picture in code and shows it in a frameless window that hides itself.
 * drawPicture() takes its irregularities from Jitter(), and the constructor puts the result in a
 * label whose layout margins leave a rim for paintEvent() to blacken. Showing the window clears
 * mayClose_ and makes sure the timer runs; the window hides on the first tick that finds mayClose_
 * set.
 */
#include "ui/window/splash_screen.h"
#include "ui/widgets/screen_placement.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <QtMath>
#include "version.h"

namespace {

// The border is added on both sides, so the window measures 352 by 233.
constexpr int kInnerWidth = 348;
constexpr int kInnerHeight = 229;
constexpr int kBorder = 2;

// A small repeatable jitter, so that the drawing looks the same on every start.
double Jitter(int i) {
    // Unsigned arithmetic lets the product wrap in a defined way. The result lies from -0.5 to
    // 0.499; callers that want 0 to 0.999 add 0.5.
    unsigned x = static_cast<unsigned>(i) * 2654435761u;
    x ^= x >> 13;
    return static_cast<double>(x % 1000) / 1000.0 - 0.5;
}

// A text drawn as a few faint, slightly shifted pencil passes.
void PencilText(QPainter& p, const QPointF& at, const QString& text, const QFont& font, int passes,
                int grey) {
    // As a path the text can be both stroked as an outline and used as a clip for the hatching.
    // The point given is the left end of the baseline, not a top corner.
    QPainterPath path;
    path.addText(at, font, text);
    for (int i = 0; i < passes; ++i) {
        p.save();
        // Moves each pass by at most 0.8 pixel either way. The save and restore around it keep the
        // shifts from adding up, and the half-transparent pen makes the strokes darker where
        // passes overlap.
        p.translate(Jitter(i * 7 + 1) * 1.6, Jitter(i * 7 + 2) * 1.6);
        p.setPen(QPen(QColor(grey, grey, grey, 120), 0.9 + 0.3 * Jitter(i)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.restore();
    }
    // Hatching inside the letters, like shading with the side of the lead.
    p.save();
    // Holds until the restore below; without that, later drawing would be cut to these letters.
    p.setClipPath(path);
    p.setPen(QPen(QColor(grey + 40, grey + 40, grey + 40, 110), 1.0));
    const QRectF box = path.boundingRect();
    // Each line rises at 45 degrees, going as far right as the box is high. Starting one height
    // left of the box lets the first line reach the top left corner, so no part stays unhatched.
    for (double x = box.left() - box.height(); x < box.right(); x += 3.0)
        p.drawLine(QPointF(x, box.bottom()), QPointF(x + box.height(), box.top()));
    p.restore();
}

}  // namespace

QImage SplashScreen::drawPicture() {
    QImage canvas(349, 236, QImage::Format_RGB32);
    canvas.fill(QColor(244, 244, 244));
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);

    // Paper grain and loose sketch strokes around the edges.
    for (int i = 0; i < 90; ++i) {
        // Three indices per stroke keep x, y and length independent: x runs from 20 to about 330,
        // y from 14 to 219, length from 12 to 42.
        const double x = 20 + (Jitter(i * 3) + 0.5) * 310;
        const double y = 14 + (Jitter(i * 3 + 1) + 0.5) * 205;
        const double len = 12 + (Jitter(i * 3 + 2) + 0.5) * 30;
        const int g = 200 + static_cast<int>((Jitter(i * 5) + 0.5) * 30);
        p.setPen(QPen(QColor(g, g, g), 0.8));
        if (y > 70 && y < 175 && x > 30 && x < 320) continue;  // keep the lettering clear
        // y grows downwards, so strokes rise to the right: one 20 long ends 7 pixels higher.
        p.drawLine(QPointF(x, y), QPointF(x + len, y - len * 0.35));
    }
    // A frame drawn by hand: slightly wavy double lines.
    for (int pass = 0; pass < 2; ++pass) {
        QPainterPath frame;
        // The two outlines lie 10 and 13 pixels in. Each runs clockwise from the top left, with
        // points off the straight line by at most one pixel; pass * 40 gives the second outline
        // its own jitter values, so the two do not run parallel.
        const double inset = 10 + pass * 3;
        frame.moveTo(inset, inset);
        for (int k = 1; k <= 8; ++k)
            frame.lineTo(inset + k * (349 - 2 * inset) / 8, inset + Jitter(k + pass * 40) * 2);
        for (int k = 1; k <= 6; ++k)
            frame.lineTo(349 - inset + Jitter(k + 10 + pass * 40) * 2,
                         inset + k * (236 - 2 * inset) / 6);
        for (int k = 1; k <= 8; ++k)
            frame.lineTo(349 - inset - k * (349 - 2 * inset) / 8,
                         236 - inset + Jitter(k + 20 + pass * 40) * 2);
        for (int k = 1; k <= 6; ++k)
            frame.lineTo(inset + Jitter(k + 30 + pass * 40) * 2,
                         236 - inset - k * (236 - 2 * inset) / 6);
        p.setPen(QPen(QColor(120, 120, 120, 150), 1.0));
        p.drawPath(frame);
    }

    // Font sizes are set in pixels, like the coordinates, so the words keep their place on the
    // canvas whatever the screen's DPI.
    QFont maker(QStringLiteral("DejaVu Sans"));
    maker.setPixelSize(20);
    maker.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    PencilText(p, QPointF(32, 56), QStringLiteral("Harvend"), maker, 3, 90);

    QFont product(QStringLiteral("DejaVu Serif"));
    product.setPixelSize(66);
    product.setItalic(true);
    product.setBold(true);
    PencilText(p, QPointF(34, 140), QStringLiteral("Velmora"), product, 5, 60);

    // An underline swash under the product word.
    QPainterPath swash;
    swash.moveTo(40, 156);
    swash.cubicTo(120, 176, 220, 146, 310, 162);
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(90, 90, 90, 130), 1.2));
        p.drawPath(swash.translated(Jitter(i + 90), Jitter(i + 95) * 2));
    }

    QFont version(QStringLiteral("DejaVu Sans"));
    version.setPixelSize(24);
    PencilText(p, QPointF(270, 202), QStringLiteral(VELMORA_VERSION_SHORT), version, 3, 80);
    // The painter has to finish before the canvas is converted.
    p.end();

    // Entry g of the table is the grey of level g. The pens above are all grey, so the nearest
    // entry fits well, and ThresholdDither picks it without scattering dots.
    QVector<QRgb> greys;
    for (int g = 0; g < 256; ++g) greys << qRgb(g, g, g);
    return canvas.convertToFormat(QImage::Format_Indexed8, greys, Qt::ThresholdDither);
}

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Form3"));
    setFixedSize(kInnerWidth + 2 * kBorder, kInnerHeight + 2 * kBorder);
    // The picture is a little larger than the inner area: its right and bottom edges are cut.
    pictureLabel_ = new QLabel(this);
    // Against the canvas of 349 by 236 this cuts one column and seven rows; the top left alignment
    // decides which edges lose them.
    pictureLabel_->setFixedSize(kInnerWidth, kInnerHeight);
    pictureLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pictureLabel_->setPixmap(QPixmap::fromImage(drawPicture()));
    auto* border = new QVBoxLayout(this);
    border->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    border->addWidget(pictureLabel_);
    CentreOnScreen(this);
    pictureLabel_->setObjectName(QStringLiteral("pictureLabel"));
    hideTimer_ = new QTimer(this);
    hideTimer_->setObjectName(QStringLiteral("hideTimer"));
    // The timer repeats, so a tick that comes too early is simply followed by another; after
    // mayClose_ is set, the window may stay up to about a second longer.
    hideTimer_->setInterval(1000);
    connect(hideTimer_, &QTimer::timeout, this, &SplashScreen::hideWhenAllowed);
    hideTimer_->start();
}

// Each showing starts a new wait: a mayClose_ set before it is cleared again.
void SplashScreen::showEvent(QShowEvent* event) {
    startHideTimer();
    QWidget::showEvent(event);
}

void SplashScreen::startHideTimer() {
    mayClose_ = false;
    // A running timer keeps its rhythm instead of starting over, so the first tick can come less
    // than a second after the window shows.
    if (!hideTimer_->isActive()) hideTimer_->start();
}

// Returning early leaves the timer running for the next try. Once hidden, the window needs no
// ticks; startHideTimer() starts them again at the next showing.
void SplashScreen::hideWhenAllowed() {
    if (!mayClose_) return;
    hideTimer_->stop();
    hide();
}

void SplashScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Fills the whole window, but the label covers the inner area, so what stays visible is the
    // rim of kBorder pixels.
    p.fillRect(rect(), Qt::black);
}
