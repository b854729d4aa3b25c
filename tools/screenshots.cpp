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
#include <fstream>

#include "export/Unit2.h"
#include "model/velmora_data.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "ui/options_tab.h"
#include "ui/qt_prompts.h"
#include "ui/window_font.h"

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
    ApplyWindowFont(app);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const QString tool = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QtPrompts prompts;

    {
        TForm3 splash;
        splash.show();
        Grab(&splash, out + "/splash.png");
    }

    TForm1 form(store, prompts);
    form.show();
    TForm2 form2(&form);
    form.SetOutputDialog(&form2);
    Grab(&form, out + "/main-project.png");
    form.PageControl1->setCurrentWidget(form.TabSheet4);
    form.optionsTab()->Edit15->setText(tool);
    Grab(&form, out + "/main-options.png");
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    Grab(&form, out + "/main-air.png");

    const QString def = out + "/shot.def";
    std::ofstream(def.toStdString()) << "#standin\ntext Reading shot.def\\nBuilding hero.sff\\n"
                                        "Sprites: 12\\nPalettes: 2\\nDone.\\n\n";
    form2.SetCommand(def.toStdString(), tool.toStdString());
    form2.show();
    QTest::qWaitFor([&] { return form2.Button1->isEnabled(); }, 5000);
    Grab(&form2, out + "/output-dialog.png");
    form2.hide();

    // The project save dialog as QtPrompts shows it: grabbed, then cancelled.
    QTimer::singleShot(800, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            Grab(dialog, out + "/save-dialog.png");
            dialog->close();
        }
    });
    form.SaveDlgProject.Run(prompts);
    return 0;
}
