#include "ui/window/qt_prompts.h"

#include <QFileDialog>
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

QString QtPrompts::RunFileDialog(const FileDialogSetup& setup, const QString& initialName) {
    QFileDialog dialog(parent_, setup.title);
    if (setup.kind == FileDialogSetup::Kind::Folder) {
        // Both the platform's dialog and Qt's own have a button that makes a new folder, and
        // a name typed for a folder that does not exist yet is taken (the import makes it).
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (!initialName.isEmpty()) dialog.setDirectory(initialName);
        dialog.setSizeGripEnabled(true);
        if (dialog.exec() != QDialog::Accepted) return QString();
        const QStringList folders = dialog.selectedFiles();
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
