#pragma once
// One file dialog of the main window: its filter and options, the name chosen last in it,
// and the working directory moved to the chosen file's folder.

#include <QString>
#include <exception>

#include "ui/prompts/prompts.h"

class FileDialog {
public:
    explicit FileDialog(FileDialogSetup setup) : setup_(std::move(setup)) {}

    // Shows the dialog, opened on the name chosen last. Returns the chosen full path (the
    // default extension added to a name that has none) and makes its folder the working
    // directory; empty when cancelled, and then nothing changes. openAt, when given and no
    // name was chosen in this dialog yet, is where it opens instead.
    QString Run(Prompts& prompts, const QString& openAt = QString());

    const FileDialogSetup& setup() const { return setup_; }
    const QString& lastName() const { return lastName_; }

private:
    FileDialogSetup setup_;
    QString lastName_;
};

// The main window's file dialogs, each keeping its last name for the run.
struct FileDialogs {
    FileDialogs();
    FileDialog sprite;          // a sprite's PNG file
    FileDialog projectSave;     // Save and Save As
    FileDialog folderChoice;    // the character and the common sprite folder, by a file in it
    FileDialog palette;         // a palette file
    FileDialog projectOpen;     // Open
    FileDialog definitionSave;  // the export's definition file
    FileDialog tool;            // the sprmake2 program
    FileDialog sffImport;       // the sprite file to import
    FileDialog importFolder;    // the folder the import makes the project in
    FileDialog airOpen;         // an AIR file to open
    FileDialog airSave;         // Save AIR As
    FileDialog spritesFromSff;  // the sprite file an AIR file's sprites come from
    FileDialog animationGif;    // Export Animation as GIF
};

// Runs a command; an error escaping it is shown in the error box and the program goes on.
template <typename F>
void RunGuarded(Prompts& prompts, F&& command) {
    try {
        command();
    } catch (const std::exception& e) {
        prompts.Error(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        prompts.Error(QStringLiteral("An unknown error occurred."));
    }
}
