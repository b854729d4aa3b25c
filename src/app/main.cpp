// Start-up: the store first, then the application, the main window (shown at once), the
// hidden output dialog and the event loop; the windows go before the store.

#include <QApplication>
#include <exception>
#include <memory>

#include "export/Unit2.h"
#include "model/velmora_data.h"
#include "ui/Unit1.h"
#include "ui/qt_prompts.h"
#include "ui/window_font.h"

int main(int argc, char** argv) {
    Velmora_Data store;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(kApplicationTitle);
    ApplyWindowFont(app);
    QtPrompts prompts;
    try {
        TForm1 form1(store, prompts);
        prompts.SetParent(&form1);
        form1.show();
        TForm2 form2(&form1);
        form1.SetOutputDialog(&form2);
        app.exec();
    } catch (const std::exception& e) {
        prompts.SetParent(nullptr);
        prompts.Error(QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
