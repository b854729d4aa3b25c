#include "ui/window/import_progress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <thread>

#include "platform/path_split.h"
#include "ui/widgets/text_codec.h"

SffImportResult RunSffImport(QWidget* parent, const std::string& sffPath, const std::string& folder,
                             SffImportSummary* summary, std::string* reason,
                             int minimumDurationMs) {
    SffImportControl control;
    SffImportResult result = SffImportResult::Failed;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        try {
            result = ImportSff(sffPath, folder, 0, &control, summary, reason);
        } catch (...) {
            *reason = "the import stopped on an unexpected error";
            result = SffImportResult::Failed;
        }
        finished = true;
    });

    // Application-modal: nothing else in the window runs while the import writes.
    QProgressDialog progress(
        QStringLiteral("Importing %1...").arg(FromBytes(FileNamePart(sffPath))),
        QStringLiteral("Cancel"), 0, 1000, parent);
    progress.setObjectName(QStringLiteral("sffImportProgress"));
    progress.setWindowTitle(QStringLiteral("Import SFF"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(minimumDurationMs);
    progress.setValue(0);
    // Cancel says at once that it was heard, and the dialog stays until the import has
    // removed what it wrote (QProgressDialog would hide at once, showing nothing meanwhile).
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &progress);
    progress.setCancelButton(cancel);
    // (QProgressDialog makes that connection by name.)
    QObject::disconnect(&progress, SIGNAL(canceled()), &progress, SLOT(cancel()));
    QObject::connect(&progress, &QProgressDialog::canceled, [&] {
        control.cancel = true;
        progress.setLabelText(QStringLiteral("Cancelling\u2026"));
        cancel->setEnabled(false);
    });

    // Until the dialog shows, the window paints but takes no input (a click or key waits
    // until the import has ended); once it shows, it is modal and has the Cancel button.
    QEventLoop loop;
    bool waitForTheDialog = true;
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const std::size_t total = control.total, done = control.done;
        if (total > 0) progress.setValue(static_cast<int>(done * 1000 / total));
        if (finished || (waitForTheDialog && progress.isVisible())) loop.quit();
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    waitForTheDialog = false;
    if (!finished) loop.exec();
    worker.join();
    return result;
}
