#pragma once
// Every message box and file dialog of the window goes through this seam: the program
// passes boxes and dialogs that a person answers, tests pass a script.

#include <QString>
#include "version.h"

// The application title: task bar and information box caption.
inline const QString kApplicationTitle = QStringLiteral("Harvend Velmora v" VELMORA_VERSION_SHORT);

struct FileDialogSetup {
    // Folder: a folder is chosen (one may be made in the dialog); filter and extension unused.
    enum class Kind { Open, Save, Folder };
    Kind kind = Kind::Open;
    QString name;              // the dialog's name in the window, e.g. "projectSaveDialog"
    QString filter;            // "description|pattern;pattern|description|pattern..."
    QString defaultExtension;  // without the dot; empty for none
    bool askBeforeOverwrite = false;
    QString title;  // empty: the platform's own
};

class Prompts {
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Prompts() = default;
    // Modal box captioned with the application title, one OK button, no icon.
    virtual void Information(const QString& text) = 0;
    // Modal box captioned "Velmora" with Yes, No and Cancel, no icon.
    virtual Answer Question(const QString& text) = 0;
    // The question box with Yes and No only; answers Yes or No.
    virtual Answer QuestionYesNo(const QString& text) = 0;
    // The box for an error that escaped a command.
    virtual void Error(const QString& text) = 0;
    // Runs a file dialog opened on initialName; the chosen full path, or empty on cancel.
    virtual QString RunFileDialog(const FileDialogSetup& setup, const QString& initialName) = 0;
};
