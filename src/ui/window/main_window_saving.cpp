// Saving the project: the routine shared by Save, Save As, the save questions and the
// close prompt, and its two menu commands.

#include <QString>
#include <string>

#include "ui/document/project_document.h"
#include "ui/options/project_tab.h"
#include "ui/widgets/text_codec.h"
#include "ui/window/main_window.h"
#include "ui/window/prompts.h"

int MainWindow::saveCurrentProject(bool askForName) {
    commitPendingEdits();
    projectTab_->commitToHeader();
    std::string target = document_.filePath();
    if (askForName || target.empty()) {
        const QString chosen = projectSaveDialog.Run(prompts_);
        if (chosen.isEmpty()) return 0;
        target = ToStdBytes(chosen);
    }
    std::string reason;
    if (document_.writeProject(target, &reason) != 1) {
        // The old file is untouched; the user learns why and nothing goes on as if saved.
        prompts_.Information(QStringLiteral("The project could not be saved to\n%1\n\n%2")
                                 .arg(FromBytes(target), FromBytes(reason)));
        return 0;
    }
    return 1;
}

void MainWindow::saveProject() { saveCurrentProject(false); }

void MainWindow::saveProjectAs() { saveCurrentProject(true); }
