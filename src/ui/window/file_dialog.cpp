/*
 * Runs the file prompt from the last name chosen, completes the result and makes its folder the
 * working directory; an empty answer changes nothing.
 */
#include "ui/window/file_dialog.h"

#include <QDir>

#include "platform/path_split.h"

QString FileDialog::Run(Prompts& prompts) {
    QString path = prompts.RunFileDialog(setup_, lastName_);
    if (path.isEmpty()) return path;
    const QByteArray bytes = path.toLocal8Bit();
    const std::string name = FileNamePart(std::string_view(bytes.constData(), bytes.size()));
    // Any dot counts as an extension: "a.b" stays, "a" gains the default.
    if (!setup_.defaultExtension.isEmpty() && name.find('.') == std::string::npos)
        path += QLatin1Char('.') + setup_.defaultExtension;
    lastName_ = path;
    const QString folder = QString::fromLocal8Bit(FolderPart(bytes.toStdString()).c_str());
    if (!folder.isEmpty()) QDir::setCurrent(folder);
    return path;
}
