#include "ui/window/application_identity.h"

#include <QApplication>
#include <QIcon>

#include "ui/window/prompts.h"

void SetApplicationIdentity(QApplication& app) {
    // The icons live in this library: a static library's resources are registered by hand.
    Q_INIT_RESOURCE(icons);
    QCoreApplication::setApplicationName(kApplicationTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.harvend.Velmora"));
    QIcon icon;
    for (const char* size : {"16", "32", "48", "64", "128", "256"})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(QLatin1String(size)));
    app.setWindowIcon(icon);
}
