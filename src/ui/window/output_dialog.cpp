#include "ui/window/output_dialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cstring>

#include "platform/utf8_cut.h"
#include "ui/widgets/layout_constants.h"
#include "ui/window/prompts.h"

namespace {
const QString kCannotRun = QStringLiteral("Error - Can't run sprmake2.");
constexpr std::size_t kPiece = 1023;
constexpr QSize kDefaultSize(407, 217);
}  // namespace

OutputDialog::OutputDialog(Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      prompts_(prompts) {
    setWindowTitle(QStringLiteral("Output Dialog"));
    setModal(true);
    outputText = new QPlainTextEdit(this);
    outputText->setObjectName(QStringLiteral("outputText"));
    outputText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setDefault(true);
    closeButton->setAutoDefault(true);

    // The text area fills the dialog's width; the button sits below it on the right.
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(outputText, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(layout::kTabMargin, layout::kTabMargin * 2,
                                  layout::kTabMargin * 2, layout::kTabMargin);
    buttonRow->addStretch(1);
    buttonRow->addWidget(closeButton);
    page->addLayout(buttonRow);
    // Not resizable: its usual size, or what the layout needs at a larger font.
    setFixedSize(kDefaultSize.expandedTo(minimumSizeHint()));
    connect(closeButton, &QPushButton::clicked, this, [this] { done(1); });
    pollTimer.setInterval(50);
    connect(&pollTimer, &QTimer::timeout, this, &OutputDialog::pollOutput);
}

bool OutputDialog::setCommand(const std::string& defFilePath, const std::string& toolPath) {
    defFilePath_ = defFilePath;
    toolPath_ = toolPath;
    return true;
}

void OutputDialog::showEvent(QShowEvent* event) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
    startRun();
}

void OutputDialog::startRun() {
    outputText->clear();
    pendingBytes_.clear();
    closeButton->setEnabled(false);
    pollTimer.stop();
    if (!startTool(defFilePath_)) {
        // Without a pipe nothing runs; the user must still be able to close the dialog.
        outputText->setPlainText(kCannotRun);
        closeButton->setEnabled(true);
    }
}

bool OutputDialog::startTool(const std::string& defFilePath) {
    if (!process_.CreatePipe()) return false;
    if (!process_.Start(toolPath_, defFilePath)) {
        outputText->setPlainText(kCannotRun);
        closeButton->setEnabled(true);
    }
    process_.CloseWriteEnd();
    pollTimer.start();
    return true;
}

void OutputDialog::pollOutput() {
    char buffer[kPiece];
    std::size_t got = 0;
    switch (process_.Read(buffer, kPiece, &got)) {
        case ToolProcess::Poll::Data: {
            // A character cut off at the piece's end waits for the rest of its bytes.
            std::string piece = pendingBytes_;
            piece.append(buffer, got);
            const std::size_t whole = Utf8CompleteLength(piece);
            pendingBytes_.assign(piece, whole, std::string::npos);
            piece.resize(whole);
            if (piece.empty()) break;
            // The latest piece only, up to its first zero byte.
            outputText->setPlainText(QString::fromLocal8Bit(
                piece.c_str(), static_cast<qsizetype>(std::strlen(piece.c_str()))));
            break;
        }
        case ToolProcess::Poll::Nothing:
            break;
        case ToolProcess::Poll::End:
            finishRun();
            break;
    }
}

void OutputDialog::finishRun() {
    process_.CloseReadEnd();
    pollTimer.stop();
    closeButton->setEnabled(true);
}

bool OutputDialog::isRunning() const { return !closeButton->isEnabled(); }

bool OutputDialog::askToStopTool() {
    if (prompts_.QuestionYesNo(QStringLiteral("sprmake2 is still running. Stop it?")) !=
        Prompts::Answer::Yes)
        return false;
    // The tool may have ended meanwhile; stopping an ended group does nothing.
    process_.Stop();
    finishRun();
    return true;
}

void OutputDialog::closeEvent(QCloseEvent* event) {
    // There is no close box; a close from the window system while the tool runs asks
    // first, and goes through once the tool has been stopped.
    if (isRunning() && !askToStopTool()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void OutputDialog::keyPressEvent(QKeyEvent* event) {
    // No cancel button: Escape does nothing, except offer to stop a tool that runs.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (isRunning() && askToStopTool()) reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
