// Takes screenshots of the real windows, for looking at the layout: run under Xvfb
// (scripts/screenshots). Writes PNG files into the folder given as the first argument.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>

#include "model/velmora_data.h"
#include "ui/main_window.h"
#include "ui/options_tab.h"
#include "ui/output_dialog.h"
#include "ui/qt_prompts.h"
#include "ui/splash_screen.h"

namespace {

void Grab(QWidget* w, const QString& file) {
    QTest::qWait(300);
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect frame = w->frameGeometry();
    screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(file);
}

}  // namespace

int main(int argc, char** argv) {
    Velmora_Data store;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(kApplicationTitle);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const QString tool = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // A third argument makes the desktop font that many times larger.
    const double fontScale = argc > 3 ? std::atof(argv[3]) : 1.0;
    if (fontScale > 0 && fontScale != 1.0) {
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() * fontScale);
        QApplication::setFont(font);
    }
    // The main window reads its settings from the working folder: keep it to the output.
    QDir::setCurrent(out);
    QtPrompts prompts;

    {
        SplashScreen splash;
        splash.show();
        Grab(&splash, out + "/splash.png");
    }

    MainWindow form(store, prompts);
    form.show();
    OutputDialog outputDialog(prompts, &form);
    form.setOutputDialog(&outputDialog);
    form.optionsTab()->toolPathEdit->setText(tool);
    const char* names[] = {"project", "sff", "palette", "air", "options"};
    for (int i = 0; i < form.tabWidget->count(); ++i) {
        form.tabWidget->setCurrentIndex(i);
        Grab(&form, out + "/main-" + names[i] + ".png");
    }
    form.tabWidget->setCurrentIndex(0);

    const QString def = out + "/shot.def";
    std::ofstream(def.toStdString()) << "#standin\ntext Reading shot.def\\nBuilding hero.sff\\n"
                                        "Sprites: 12\\nPalettes: 2\\nDone.\\n\n";
    outputDialog.setCommand(def.toStdString(), tool.toStdString());
    outputDialog.show();
    QTest::qWaitFor([&] { return outputDialog.closeButton->isEnabled(); }, 5000);
    Grab(&outputDialog, out + "/output-dialog.png");
    outputDialog.hide();

    // The project save dialog as QtPrompts shows it: grabbed, then cancelled.
    QTimer::singleShot(800, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            Grab(dialog, out + "/save-dialog.png");
            dialog->close();
        }
    });
    form.projectSaveDialog.Run(prompts);
    return 0;
}
