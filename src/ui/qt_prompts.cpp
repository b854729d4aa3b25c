/*
 * Answers the Prompts interface with modal Qt boxes and file dialogs. Each call blocks in exec
 * until the person has answered, while Qt goes on delivering events, and then turns Qt's result
 * into the interface's own answer or path.
 */
#include "ui/qt_prompts.h"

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
        // Escape and the box's close button also count as Cancel, so dismissing the question never
        // passes for a Yes or No.
        default:
            return Answer::Cancel;
    }
}

void QtPrompts::Error(const QString& text) {
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, text, QMessageBox::Ok, parent_);
    box.exec();
}

// Turns "def file|*.def|txt file|*.txt" into "def file (*.def)" and "txt file (*.txt)". Qt
// separates patterns by spaces, hence the replaced semicolons. A last part without a partner is
// dropped, and an empty filter gives an empty list.
QStringList QtPrompts::NameFilters(const QString& filter) {
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out;
}

QString QtPrompts::RunFileDialog(const FileDialogSetup& setup, const QString& initialName) {
    QFileDialog dialog(parent_, setup.title);
    dialog.setAcceptMode(setup.kind == FileDialogSetup::Kind::Save ? QFileDialog::AcceptSave
                                                                   : QFileDialog::AcceptOpen);
    dialog.setFileMode(setup.kind == FileDialogSetup::Kind::Save ? QFileDialog::AnyFile
                                                                 : QFileDialog::ExistingFile);
    dialog.setNameFilters(NameFilters(setup.filter));
    // With the suffix known to the dialog, its overwrite question concerns the completed name.
    if (!setup.defaultExtension.isEmpty()) dialog.setDefaultSuffix(setup.defaultExtension);
    QFileDialog::Options options = QFileDialog::ReadOnly;
    options.setFlag(QFileDialog::ReadOnly, false);
    // Qt's flag has the opposite sense, so the setting is negated.
    options.setFlag(QFileDialog::DontConfirmOverwrite, !setup.askBeforeOverwrite);
    // The descriptions already name their patterns; Qt would show them twice.
    options.setFlag(QFileDialog::HideNameFilterDetails, true);
    dialog.setOptions(options);
    if (!initialName.isEmpty()) dialog.selectFile(initialName);
    dialog.setSizeGripEnabled(true);
    // An empty string is how FileDialog::Run recognises a cancelled dialog.
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}
