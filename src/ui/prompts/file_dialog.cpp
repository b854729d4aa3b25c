/*
 * Runs one file dialog through Prompts and remembers its result, and sets up the window's whole
 * collection of dialogs. A chosen path is completed with the default extension, kept as the next
 * starting name, and its folder becomes the working directory. That directory belongs to the whole
 * process, so a choice in one dialog also changes how relative paths resolve elsewhere.
 */
#include "ui/prompts/file_dialog.h"

#include <QDir>

#include "platform/path_split.h"

QString FileDialog::Run(Prompts& prompts, const QString& openAt) {
    QString path = prompts.RunFileDialog(setup_, lastName_.isEmpty() ? openAt : lastName_);
    // Leaving before any assignment is what keeps the last name and the working directory
    // unchanged on cancel.
    if (path.isEmpty()) return path;
    const QByteArray bytes = path.toLocal8Bit();
    // Only the file name is searched for a dot, so one in a folder's name does not count: with the
    // extension velmp, "a.b/proj" becomes "a.b/proj.velmp", while "proj.v2" stays as it is.
    const std::string name =
        FileNamePart(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!setup_.defaultExtension.isEmpty() && name.find('.') == std::string::npos)
        path += QLatin1Char('.') + setup_.defaultExtension;
    lastName_ = path;
    // The bytes were taken before the extension was added, which makes no difference here because
    // only the last part of the path changed.
    const QString folder = QString::fromLocal8Bit(FolderPart(bytes.toStdString()).c_str());
    if (!folder.isEmpty()) QDir::setCurrent(folder);
    return path;
}

namespace {

// The optional arguments go by position, so a dialog with a title must also spell out its
// extension and overwrite choice, even when they are the defaults.
FileDialogSetup Setup(FileDialogSetup::Kind kind, const char* name, const char* filter,
                      const char* defaultExtension = "", bool askBeforeOverwrite = false,
                      const char* title = "") {
    FileDialogSetup setup;
    setup.kind = kind;
    setup.name = QString::fromLatin1(name);
    setup.filter = QString::fromLatin1(filter);
    setup.defaultExtension = QString::fromLatin1(defaultExtension);
    setup.askBeforeOverwrite = askBeforeOverwrite;
    setup.title = QString::fromLatin1(title);
    return setup;
}

constexpr auto kOpen = FileDialogSetup::Kind::Open;
constexpr auto kSave = FileDialogSetup::Kind::Save;

}  // namespace

// An extension given here without its dot reaches both the dialog and FileDialog::Run. Three
// dialogs ask before overwriting: projectSave, airSave and animationGif.
FileDialogs::FileDialogs()
    : sprite(Setup(kOpen, "spriteFileDialog", "png file (*.png)|*.png|all files (*.*)|*.*")),
      projectSave(
          Setup(kSave, "projectSaveDialog", "Velmora Project (*.velmp)|*.velmp", "velmp", true)),
      folderChoice(Setup(kOpen, "folderChoiceDialog", "All files (*.*)|*.*", "", false,
                         "Select any file in character sprite.")),
      palette(
          Setup(kOpen, "paletteFileDialog", "applied file(*.png, *.pcx, *.act)|*.png;*.pcx;*.act")),
      projectOpen(Setup(kOpen, "projectOpenDialog", "Velmora Project (*.velmp)|*.velmp")),
      definitionSave(Setup(kSave, "definitionSaveDialog",
                           "def file|*.def|txt file|*.txt|all files|*.*", "txt")),
      tool(Setup(kOpen, "toolDialog", "Sprmake2.exe|sprmake2.exe|exe files|*.exe|all files|*.*")),
      sffImport(Setup(kOpen, "sffImportDialog", "SFF file (*.sff)|*.sff|all files (*.*)|*.*", "",
                      false, "Import SFF")),
      importFolder(Setup(FileDialogSetup::Kind::Folder, "importFolderDialog", "", "", false,
                         "Folder for the imported project (empty or new)")),
      airOpen(Setup(kOpen, "airOpenDialog", "AIR file (*.air)|*.air|all files (*.*)|*.*", "", false,
                    "Open AIR")),
      airSave(Setup(kSave, "airSaveDialog", "AIR file (*.air)|*.air", "air", true, "Save AIR")),
      spritesFromSff(Setup(kOpen, "spritesFromSffDialog",
                           "SFF file (*.sff)|*.sff|all files (*.*)|*.*", "", false,
                           "Sprites from SFF")),
      animationGif(Setup(kSave, "animationGifDialog", "GIF image (*.gif)|*.gif", "gif", true,
                         "Export Animation as GIF")) {}
