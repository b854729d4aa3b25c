// "&Export to SFF": the Project tab into the store, the definition file written, and
// sprmake2 run on it in the output dialog.

#include <stdexcept>

#include "export/definition_text.h"
#include "model/velmora_data.h"
#include "ui/document/project_document.h"
#include "ui/options/options_tab.h"
#include "ui/options/project_tab.h"
#include "ui/widgets/text_codec.h"
#include "ui/window/main_window.h"
#include "ui/window/output_dialog.h"

void MainWindow::exportDefinition() {
    commitPendingEdits();
    projectTab_->commitToHeader();
    const QString chosen = definitionSaveDialog.Run(prompts_);
    if (chosen.isEmpty()) return;
    const std::string path = ToStdBytes(chosen);
    const DefinitionText text = BuildDefinitionText(document_.store(), document_.filePath());
    std::string error;
    // Shown in the error box; the tool does not run on a file that was not written whole.
    if (!WriteDefinitionFile(path, text, &error)) throw std::runtime_error(error);
    if (!outputDialog_) return;
    outputDialog_->setCommand(path, optionsTab_->toolPath());
    outputDialog_->exec();
}
