// Draws the application icon as PNG files at the hicolor sizes, from the same shapes as
// data/icons/io.harvend.Velmora.svg (no SVG renderer needed). Run by hand when the icon
// changes: make_icons DATA_FOLDER
//
// Up to 48 pixels the shapes snap to whole pixels so that the icon stays sharp.

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

QImage Draw(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const bool small = size <= 48;
    p.setRenderHint(QPainter::Antialiasing, true);
    const double s = size / 64.0;
    auto snap = [&](double v) { return small ? std::round(v * s) : v * s; };
    // Background.
    QPainterPath back;
    back.addRoundedRect(QRectF(snap(2), snap(2), snap(62) - snap(2), snap(62) - snap(2)), 12 * s,
                        12 * s);
    p.fillPath(back, QColor(0x3a, 0x3f, 0x8f));
    // The sprite: head and body.
    const QColor warm(0xf2, 0xb6, 0x61);
    p.setPen(Qt::NoPen);
    p.setBrush(warm);
    p.drawEllipse(QPointF(32 * s, 19 * s), 8 * s, 8 * s);
    p.drawRoundedRect(QRectF(snap(22), snap(28), snap(42) - snap(22), snap(50) - snap(28)), 5 * s,
                      5 * s);
    // The axis: a white cross, at least one whole pixel wide.
    p.setRenderHint(QPainter::Antialiasing, !small);
    const double line = std::max(1.0, small ? std::round(3 * s) : 3 * s);
    const double cx = small ? std::floor(32 * s - line / 2 + 0.5) : 30.5 * s;
    const double cy = small ? std::floor(50 * s - line / 2 + 0.5) : 48.5 * s;
    p.fillRect(QRectF(cx, snap(8), line, snap(56) - snap(8)), Qt::white);
    p.fillRect(QRectF(snap(8), cy, snap(56) - snap(8), line), Qt::white);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString data = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("data");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString path =
            QStringLiteral("%1/icons/hicolor/%2x%2/io.harvend.Velmora.png").arg(data).arg(size);
        QDir().mkpath(QFileInfo(path).path());
        if (!Draw(size).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
