#include "ui/window/application_identity.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <array>

#include "ui/prompts/prompts.h"

namespace {

constexpr std::array<int, 6> kIconSizes = {16, 32, 48, 64, 128, 256};

// The program's icon, one square picture a size, each file read when a picture of about its
// size is first wanted. Qt's own file icons decode every file as it is added: six pictures,
// 256 x 256 the largest, before the window could show.
class IconFiles : public QIconEngine {
public:
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = Fitting(size);
        return QSize(side, side).boundedTo(size);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        if (size.isEmpty()) return QPixmap();
        const int side = Fitting(size);
        QPixmap& picture = loaded_[IndexOf(side)];
        if (picture.isNull()) picture.load(QStringLiteral(":/icons/%1.png").arg(side), "PNG");
        if (picture.isNull() || QSize(side, side).boundedTo(size) == picture.size()) return picture;
        return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int side : kIconSizes) sizes.append(QSize(side, side));
        return sizes;
    }
    QIconEngine* clone() const override { return new IconFiles(*this); }
    QString key() const override { return QStringLiteral("IconFiles"); }

private:
    // The smallest picture at least as large as asked, or the largest.
    static int Fitting(const QSize& size) {
        const int wanted = std::max(size.width(), size.height());
        for (const int side : kIconSizes)
            if (side >= wanted) return side;
        return kIconSizes.back();
    }
    static std::size_t IndexOf(int side) {
        std::size_t i = 0;
        while (i + 1 < kIconSizes.size() && kIconSizes[i] != side) ++i;
        return i;
    }

    std::array<QPixmap, kIconSizes.size()> loaded_;
};

}  // namespace

void SetApplicationIdentity(QApplication& app) {
    // The icons live in this library: a static library's resources are registered by hand.
    Q_INIT_RESOURCE(icons);
    QCoreApplication::setApplicationName(kApplicationTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.harvend.Velmora"));
    app.setWindowIcon(QIcon(new IconFiles));
}
