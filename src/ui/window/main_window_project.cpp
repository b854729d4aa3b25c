// "&Open Project..." and "&New": a project file loaded into every tab, or an empty project.

#include "model/velmora_data.h"
#include "ui/document/project_document.h"
#include "ui/widgets/text_codec.h"
#include "ui/window/main_window.h"
#include "ui/window/prompts.h"

bool MainWindow::offerToSave() {
    switch (prompts_.Question(QStringLiteral("Save Current Project?"))) {
        case Prompts::Answer::Cancel:
            return false;
        case Prompts::Answer::Yes:
            return saveCurrentProject(false) == 1;
        case Prompts::Answer::No:
            return true;
    }
    return false;
}

void MainWindow::openProject() {
    const QString chosen = projectOpenDialog.Run(prompts_);
    if (chosen.isEmpty()) return;
    openProjectFile(ToStdBytes(chosen));
}

void MainWindow::openProjectFile(const std::string& path) {
    const Velmora_Data& store = document_.store();
    if ((store.GetSpriteCount() > 0 || store.GetPaletteCount() > 0) && !offerToSave()) return;
    // The file is read beside the project: a refused file leaves the project, the fields
    // and what they belong to as they were.
    int result = 0;
    std::unique_ptr<Velmora_Data> read = ProjectDocument::readProjectFile(path, &result);
    switch (result) {
        case -2:
            prompts_.Information(
                QStringLiteral("This velmp file is newer format and not is readable on this "
                               "Velmora.\nGet newer Velmora..."));
            return;
        case 2:
            prompts_.Information(
                QStringLiteral("This velmp file is newer format.\nsome settings can't be read "
                               "and new settings will be lost on saving."));
            break;
        case 1:
            break;
        default:
            prompts_.Information(QStringLiteral("velmp file is broken."));
            return;
    }
    // Every tab follows: the Project tab shows the header, the lists and fields show the
    // first records, the PNG list shows the project's folder.
    document_.adoptProject(std::move(read), path);
}

void MainWindow::newProject() {
    if (!offerToSave()) return;
    // Every tab follows: fields and options at their defaults, the lists empty. The next
    // save asks for a name rather than overwriting the file last opened.
    document_.emptyProject();
}
