/*
 * Runs a command-line tool behind a modal dialog and shows what comes through its pipe. SetCommand
 * stores the two paths and has to come before the dialog is shown, because showEvent ends in
 * FormActivate, which starts the tool. From then on the timer polls the pipe until it reports the
 * end. Whether Button1 is enabled is the shared state that tells if the dialog may be closed.
 */
#include "export/Unit2.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <cstring>

namespace {
const QString kCannotRun = QStringLiteral("Error - Can't run sprmake2.");
constexpr std::size_t kPiece = 1023;
}  // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Output Dialog"));
    setFixedSize(407, 217);
    setModal(true);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(0, 0, 407, 169);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Button1 = new QPushButton(QStringLiteral("&Close"), this);
    Button1->setGeometry(312, 184, 75, 25);
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { done(1); });
    Timer1.setInterval(50);
    connect(&Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);
}

bool TForm2::SetCommand(const std::string& defFilePath, const std::string& toolPath) {
    defFilePath_ = defFilePath;
    toolPath_ = toolPath;
    return true;
}

void TForm2::showEvent(QShowEvent* event) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
    FormActivate();
}

void TForm2::FormActivate() {
    Memo1->clear();
    Button1->setEnabled(false);
    Timer1.stop();
    if (!StartTool(defFilePath_)) {
        // Without a pipe nothing runs; the user must still be able to close the dialog.
        Memo1->setPlainText(kCannotRun);
        Button1->setEnabled(true);
    }
}

// A failed CreatePipe returns false and leaves the timer stopped. A failed Start still returns
// true: the message is already in Memo1 and Button1 is enabled again here, so FormActivate has
// nothing left to do.
bool TForm2::StartTool(const std::string& defFilePath) {
    if (!process_.CreatePipe()) return false;
    if (!process_.Start(toolPath_, defFilePath)) {
        Memo1->setPlainText(kCannotRun);
        Button1->setEnabled(true);
    }
    // A running tool holds its own copy of the write end. While this process kept one open too,
    // the read end would never report the end of the output.
    process_.CloseWriteEnd();
    Timer1.start();
    return true;
}

void TForm2::Timer1Timer() {
    char buffer[kPiece + 1];
    // Read is given 1023 of the 1024 bytes, so the zeroed last byte ends the text for strlen.
    std::memset(buffer, 0, sizeof buffer);
    std::size_t got = 0;
    switch (process_.Read(buffer, kPiece, &got)) {
        case ToolProcess::Poll::Data:
            // The latest piece only, up to its first zero byte.
            Memo1->setPlainText(
                QString::fromLocal8Bit(buffer, static_cast<qsizetype>(std::strlen(buffer))));
            break;
        case ToolProcess::Poll::Nothing:
            break;
        case ToolProcess::Poll::End:
            process_.CloseReadEnd();
            Timer1.stop();
            Button1->setEnabled(true);
            break;
    }
}

void TForm2::closeEvent(QCloseEvent* event) {
    // There is no close box: while the tool runs, a close from the window system is ignored.
    if (!Button1->isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    // No cancel button, so Escape does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
