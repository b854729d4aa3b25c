// The window program, started by "velmora" when a window is wanted (run on its own it still
// does the export and the questions). Start-up: the command line first; then the
// application, the project document with its store, the main window (shown at once), the
// hidden output dialog, a project named on the command line, and the event loop; the
// windows go before the document.

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "app/command_line.h"
#include "ui/document/project_document.h"
#include "ui/window/application_identity.h"
#include "ui/window/main_window.h"
#include "ui/window/output_dialog.h"
#include "ui/window/project_commands.h"
#include "ui/window/qt_prompts.h"

int main(int argc, char** argv) {
    CommandLine line = ParseCommandLine(argc, argv);
    if (line.action != CommandLine::Action::Window) return RunWithoutWindow(line);
    if (!WindowCanOpen(argc, argv)) return 1;
    MakeProjectPathAbsolute(&line);

    // Qt reads its own options before a "--" only: what follows is a file name.
    int qtArgc = 0;
    while (qtArgc < argc && std::strcmp(argv[qtArgc], "--") != 0) ++qtArgc;
    QApplication app(qtArgc, argv);
    SetApplicationIdentity(app);
    // The project (its store and history) outlives the windows.
    ProjectDocument document;
    QtPrompts prompts;
    try {
        MainWindow mainWindow(document, prompts);
        prompts.SetParent(&mainWindow);
        mainWindow.show();
        OutputDialog outputDialog(prompts, &mainWindow);
        mainWindow.setOutputDialog(&outputDialog);
        if (!line.project.empty()) {
            // Once the window is up, as "&Open Project..." does after its dialog.
            QTimer::singleShot(0, &mainWindow, [&] {
                RunGuarded(prompts, [&] { mainWindow.commands().openNamedProject(line.project); });
            });
        }
        app.exec();
    } catch (const std::exception& e) {
        prompts.SetParent(nullptr);
        prompts.Error(QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
