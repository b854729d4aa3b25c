#include "ui/window/project_commands.h"

#include <sys/stat.h>
#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <memory>
#include <stdexcept>

#include "export/definition_text.h"
#include "model/velmora_data.h"
#include "platform/file_read.h"
#include "ui/document/project_document.h"
#include "ui/options/project_tab.h"
#include "ui/palettes/palette_tab.h"
#include "ui/prompts/file_dialog.h"
#include "ui/prompts/prompts.h"
#include "ui/settings/preferences.h"
#include "ui/sprites/sff_tab.h"
#include "ui/widgets/text_codec.h"
#include "ui/window/import_progress.h"
#include "ui/window/output_dialog.h"
#include "ui/window/recent_projects.h"

ProjectCommands::ProjectCommands(ProjectDocument& document, Prompts& prompts, FileDialogs& dialogs,
                                 RecentProjects& recent, ProjectTab& projectTab, SffTab& sffTab,
                                 PaletteTab& paletteTab, const Preferences& preferences)
    : document_(document),
      prompts_(prompts),
      dialogs_(dialogs),
      recent_(recent),
      projectTab_(projectTab),
      sffTab_(sffTab),
      paletteTab_(paletteTab),
      preferences_(preferences) {}

void ProjectCommands::commitEdits() {
    sffTab_.commitEditedSprite();
    paletteTab_.commitEditedPalette();
    projectTab_.commitToHeader();
}

int ProjectCommands::saveCurrentProject(bool askForName) {
    commitEdits();
    std::string target = document_.filePath();
    if (askForName || target.empty()) {
        const QString chosen = dialogs_.projectSave.Run(prompts_);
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

bool ProjectCommands::offerToSave() {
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

bool ProjectCommands::askToSaveBeforeClosing() {
    // The import's progress dialog and its Cancel end an import; the window stays till then.
    if (importing_) return false;
    const Velmora_Data& store = document_.store();
    if (store.GetSpriteCount() == 0 && store.GetPaletteCount() == 0) return true;
    switch (prompts_.Question(QStringLiteral("Save Project?"))) {
        case Prompts::Answer::Cancel:
            return false;
        case Prompts::Answer::Yes:
            return saveCurrentProject(false) != 0;
        case Prompts::Answer::No:
            return true;
    }
    return false;
}

void ProjectCommands::openProject() {
    const QString chosen = dialogs_.projectOpen.Run(prompts_);
    if (chosen.isEmpty()) return;
    openProjectFile(ToStdBytes(chosen));
}

bool ProjectCommands::offerToSaveFilledProject() {
    const Velmora_Data& store = document_.store();
    if (store.GetSpriteCount() != 0 || store.GetPaletteCount() != 0)
        if (!offerToSave()) return false;
    return !airQuestion_ || airQuestion_();
}

void ProjectCommands::openProjectFile(const std::string& path) {
    if (offerToSaveFilledProject()) loadProjectFile(path);
}

bool ProjectCommands::importSff() {
    if (!offerToSaveFilledProject()) return false;
    const QString sff = dialogs_.sffImport.Run(prompts_);
    if (sff.isEmpty()) return false;
    // The file is read and checked before a folder is asked for: a file that cannot be a
    // project is said at once.
    std::string refused;
    if (!CheckSffImport(ToStdBytes(sff), &refused)) {
        prompts_.Information(
            QStringLiteral("The sprite file cannot be imported.\n\n%1\n\nChoose an SFF file of "
                           "version 1.01, 2.00 or 2.01 whose sprites are 8-bit indexed.")
                .arg(FromBytes(refused)));
        return false;
    }
    QString folder = dialogs_.importFolder.Run(prompts_);
    if (folder.isEmpty()) return false;
    if (!ImportFolderIsFree(ToStdBytes(folder))) {
        // A folder with files of its own: a new folder in it, named after the sprite file.
        QString stem = QFileInfo(sff).completeBaseName();
        if (stem.isEmpty()) stem = QStringLiteral("imported");
        const QString inside = QDir(folder).filePath(stem);
        if (prompts_.QuestionYesNo(QStringLiteral("The folder %1 is not empty.\n\nImport into a "
                                                  "new folder %2 inside it?")
                                       .arg(folder, inside)) != Prompts::Answer::Yes)
            return false;
        folder = inside;
    }
    SffImportSummary summary;
    std::string reason;
    SffImportResult result = SffImportResult::Failed;
    {
        // Back to false however the import ends, an error escaping it included.
        const QScopedValueRollback<bool> running(importing_, true);
        result = RunSffImport(dialogParent_, ToStdBytes(sff), ToStdBytes(folder), &summary, &reason,
                              importProgressDelayMs_);
    }
    switch (result) {
        case SffImportResult::Cancelled:
            return false;
        case SffImportResult::Failed:
            prompts_.Information(QStringLiteral("The sprite file could not be imported.\n\n%1")
                                     .arg(FromBytes(reason)));
            return false;
        case SffImportResult::Imported:
            break;
    }
    if (!loadProjectFile(summary.projectPath)) return false;
    if (!summary.warnings.empty()) {
        QStringList lines;
        for (const std::string& warning : summary.warnings) lines << FromBytes(warning);
        prompts_.Information(QStringLiteral("The sprite file was imported, but a check of the "
                                            "project will report this:\n\n%1")
                                 .arg(lines.join(QLatin1Char('\n'))));
    }
    return true;
}

bool ProjectCommands::loadProjectFile(const std::string& path) {
    // The file is read beside the project: a refused file leaves the project, the fields
    // and what they belong to as they were.
    int result = 0;
    std::unique_ptr<Velmora_Data> read = ProjectDocument::readProjectFile(path, &result);
    switch (result) {
        case -2:
            prompts_.Information(
                QStringLiteral("This velmp file is newer format and not is readable on this "
                               "Velmora.\nGet newer Velmora..."));
            return false;
        case 2:
            prompts_.Information(
                QStringLiteral("This velmp file is newer format.\nsome settings can't be read "
                               "and new settings will be lost on saving."));
            break;
        case 1:
            break;
        default:
            prompts_.Information(QStringLiteral("velmp file is broken."));
            return false;
    }
    // Every tab follows: the Project tab shows the header, the lists and fields show the
    // first records, the PNG list shows the project's folder.
    document_.adoptProject(std::move(read), path);
    return true;
}

namespace {

bool Missing(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

void SayMissing(Prompts& prompts, const std::string& path) {
    prompts.Information(
        QStringLiteral("The project file\n%1\ndoes not exist.").arg(FromBytes(path)));
}

}  // namespace

void ProjectCommands::openNamedProject(const std::string& path) {
    if (Missing(path)) {
        SayMissing(prompts_, path);
        return;
    }
    openProjectFile(path);
}

void ProjectCommands::openRecentProject(const std::string& path) {
    if (Missing(path)) {
        SayMissing(prompts_, path);
        recent_.remove(path);
        return;
    }
    openProjectFile(path);
}

void ProjectCommands::newProject() {
    if (!offerToSave() || (airQuestion_ && !airQuestion_())) return;
    // Every tab follows: fields and options at their defaults, the lists empty. The next
    // save asks for a name rather than overwriting the file last opened.
    document_.emptyProject();
}

void ProjectCommands::exportDefinition() {
    commitEdits();
    // A text that would add lines of its own to the file, or a name the tool would get cut,
    // refuses the export before anything is asked or written.
    const DefinitionText text = BuildDefinitionText(document_.store(), document_.filePath());
    if (!text.problem().empty()) {
        prompts_.Information(FromBytes(text.problem()));
        return;
    }
    const QString chosen = dialogs_.definitionSave.Run(prompts_);
    if (chosen.isEmpty()) return;
    const std::string path = ToStdBytes(chosen);
    // The open project's own file, by any name or link, is never written over.
    if (!document_.filePath().empty() && IsSameFile(document_.filePath(), path))
        throw std::runtime_error("Cannot create file \"" + path +
                                 "\": that is the project file itself");
    std::string error;
    // Shown in the error box; the tool does not run on a file that was not written whole.
    if (!WriteDefinitionFile(path, text, &error)) throw std::runtime_error(error);
    if (!outputDialog_) return;
    outputDialog_->setCommand(path, preferences_.toolPath());
    outputDialog_->runModally();
}
