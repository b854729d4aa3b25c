// "&Export to SFF": the Project tab into the store, the definition file written, and
// sprmake2 run on it in the output dialog.

#include <QLineEdit>
#include <stdexcept>

#include "export/Unit2.h"
#include "export/definition_text.h"
#include "model/velmora_data.h"
#include "ui/Unit1.h"
#include "ui/options_tab.h"
#include "ui/project_tab.h"
#include "ui/text_codec.h"

void TForm1::GenerateSFF1Click() {
    CommitPendingEdits();
    projectTab_->CommitProjectTab();
    const QString chosen = SaveDialog1.Run(prompts_);
    if (chosen.isEmpty()) return;
    const std::string path = ToStdBytes(chosen);
    const DefinitionText text = BuildDefinitionText(store_, currentProjectPath_);
    std::string error;
    // Shown in the error box; the tool does not run on a file that was not written whole.
    if (!WriteDefinitionFile(path, text, &error)) throw std::runtime_error(error);
    if (!form2_) return;
    form2_->SetCommand(path, ToStdBytes(optionsTab_->Edit15->text()));
    form2_->exec();
}
