#include "ui/window/qt_prompts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

void QtPrompts::Information(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kApplicationTitle, text, QMessageBox::Ok);
    box.exec();
}

Prompts::Answer QtPrompts::Question(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Velmora"), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent_);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Cancel;
    }
}

Prompts::Answer QtPrompts::QuestionYesNo(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Velmora"), text,
                    QMessageBox::Yes | QMessageBox::No, parent_);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void QtPrompts::Error(const QString& text) {
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, text, QMessageBox::Ok, parent_);
    box.exec();
}

namespace {

// A pattern that matches its letters in either case: "*.png" lists "HERO.PNG" too.
QString AnyCase(const QString& pattern) {
    QString out;
    for (const QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

// One pattern as Linux dialogs need it: "*.*" is every file (names without a dot
// included), letters match either case, and a program named with ".exe" is also listed
// without it (the Linux build of a tool has no extension).
QStringList LinuxPatterns(const QString& pattern) {
    if (pattern == QLatin1String("*.*")) return {QStringLiteral("*")};
    QStringList out{AnyCase(pattern)};
    const bool wildcard = pattern.contains(QLatin1Char('*')) || pattern.contains(QLatin1Char('?'));
    if (!wildcard && pattern.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) &&
        pattern.size() > 4)
        out << AnyCase(pattern.left(pattern.size() - 4));
    return out;
}

}  // namespace

QStringList QtPrompts::NameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << LinuxPatterns(p.trimmed());
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return out;
}

namespace {

// A folder dialog that also takes the name of a folder that does not exist yet, in a folder
// that does.
class FolderDialog : public QFileDialog {
public:
    FolderDialog(QWidget* parent, const QString& title) : QFileDialog(parent, title) {}
    const QString& newFolder() const { return newFolder_; }

    void accept() override {
        const QStringList typed = selectedFiles();
        if (typed.size() == 1) {
            const QFileInfo wanted(typed.first());
            if (!wanted.exists() && wanted.dir().exists() && !wanted.fileName().isEmpty()) {
                newFolder_ = wanted.absoluteFilePath();
                done(QDialog::Accepted);
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    QString newFolder_;
};

}  // namespace

QString QtPrompts::RunFileDialog(const FileDialogSetup& setup, const QString& initialName) {
    QFileDialog dialog(parent_, setup.title);
    if (setup.kind == FileDialogSetup::Kind::Folder) {
        // Both the platform's dialog and Qt's own have a button that makes a new folder, and
        // the name of a folder that does not exist yet is taken as typed (the import makes
        // it), where Qt's own would say "Directory not found".
        FolderDialog folder(parent_, setup.title);
        folder.setFileMode(QFileDialog::Directory);
        folder.setOption(QFileDialog::ShowDirsOnly, true);
        folder.setOption(QFileDialog::DontUseNativeDialog, true);
        if (!initialName.isEmpty()) folder.setDirectory(initialName);
        folder.setSizeGripEnabled(true);
        if (folder.exec() != QDialog::Accepted) return QString();
        if (!folder.newFolder().isEmpty()) return folder.newFolder();
        const QStringList folders = folder.selectedFiles();
        return folders.isEmpty() ? QString() : folders.first();
    }
    dialog.setAcceptMode(setup.kind == FileDialogSetup::Kind::Save ? QFileDialog::AcceptSave
                                                                   : QFileDialog::AcceptOpen);
    dialog.setFileMode(setup.kind == FileDialogSetup::Kind::Save ? QFileDialog::AnyFile
                                                                 : QFileDialog::ExistingFile);
    dialog.setNameFilters(NameFilters(setup.filter));
    if (!setup.defaultExtension.isEmpty()) dialog.setDefaultSuffix(setup.defaultExtension);
    QFileDialog::Options options = QFileDialog::ReadOnly;
    options.setFlag(QFileDialog::ReadOnly, false);
    options.setFlag(QFileDialog::DontConfirmOverwrite, !setup.askBeforeOverwrite);
    // The descriptions already name their patterns; Qt would show them twice.
    options.setFlag(QFileDialog::HideNameFilterDetails, true);
    dialog.setOptions(options);
    if (!initialName.isEmpty()) dialog.selectFile(initialName);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}
