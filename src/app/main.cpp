// Start-up: the store first, then the application, the main window (shown at once), the
// hidden output dialog and the event loop; the windows go before the store.

#include <QApplication>
#include <exception>
#include <memory>

#include "model/velmora_data.h"
#include "ui/main_window.h"
#include "ui/output_dialog.h"
#include "ui/qt_prompts.h"

int main(int argc, char** argv) {
    Velmora_Data store;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(kApplicationTitle);
    QtPrompts prompts;
    try {
        MainWindow mainWindow(store, prompts);
        prompts.SetParent(&mainWindow);
        mainWindow.show();
        OutputDialog outputDialog(prompts, &mainWindow);
        mainWindow.setOutputDialog(&outputDialog);
        app.exec();
    } catch (const std::exception& e) {
        prompts.SetParent(nullptr);
        prompts.Error(QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
