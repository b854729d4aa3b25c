// "&Open Project..." and "&New": a project file loaded into every tab, or an empty project.

#include <QLineEdit>

#include "model/velmora_data.h"
#include "ui/field_bytes.h"
#include "ui/main_window.h"
#include "ui/palette_tab.h"
#include "ui/project_tab.h"
#include "ui/prompts.h"
#include "ui/sff_tab.h"
#include "ui/text_codec.h"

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
    if ((store_.GetSpriteCount() > 0 || store_.GetPaletteCount() > 0) && !offerToSave()) return;
    // The tabs let go of their records only once the file has been read: a refused file
    // leaves the project, the fields and what they belong to as they were.
    switch (store_.ReadProject(path.c_str())) {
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
    currentProjectPath_ = path;
    projectTab_->showFromHeader();
    sffTab_->reloadFromStore();
    paletteTab_->reloadFromStore();
    sffTab_->fillPngFileList(FieldBytes(projectTab_->characterFolderEdit));
}

void MainWindow::newProject() {
    if (!offerToSave()) return;
    sffTab_->clearForNew();
    projectTab_->resetForNew();
    paletteTab_->clearForNew();
    store_.Reset();
    sffTab_->reloadFromStore();
    paletteTab_->reloadFromStore();
    // The next save asks for a name rather than overwriting the file last opened.
    currentProjectPath_.clear();
}
