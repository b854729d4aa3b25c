#include "ui/window/output_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/prompts/prompts.h"
#include "ui/widgets/layout_constants.h"
#include "ui/widgets/screen_placement.h"
#include "ui/window/tool_runner.h"

namespace {
const QString kCannotRun = QStringLiteral("Error - Can't run sprmake2.");
constexpr QSize kDefaultSize(407, 217);
}  // namespace

OutputDialog::OutputDialog(Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      prompts_(prompts) {
    setWindowTitle(QStringLiteral("Output Dialog"));
    setModal(true);
    outputText_ = new QPlainTextEdit(this);
    outputText_->setObjectName(QStringLiteral("outputText"));
    outputText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to "&Close", as in any dialog; the text is the tool's, not the user's.
    outputText_->setTabChangesFocus(true);
    closeButton_ = new QPushButton(QStringLiteral("&Close"), this);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setDefault(true);
    closeButton_->setAutoDefault(true);
    runner_ = new ToolRunner(this);
    runner_->setObjectName(QStringLiteral("toolRunner"));

    // The text area fills the dialog's width; the button sits below it on the right.
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(outputText_, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(layout::kTabMargin, layout::kTabMargin * 2,
                                  layout::kTabMargin * 2, layout::kTabMargin);
    buttonRow->addStretch(1);
    buttonRow->addWidget(closeButton_);
    page->addLayout(buttonRow);
    // Not resizable: its usual size, or what the layout needs at a larger font.
    setFixedSize(kDefaultSize.expandedTo(minimumSizeHint()));
    connect(closeButton_, &QPushButton::clicked, this, [this] { done(1); });
    connect(runner_, &ToolRunner::output, this, &OutputDialog::showPiece);
    connect(runner_, &ToolRunner::finished, this, &OutputDialog::finishRun);
}

bool OutputDialog::setCommand(const std::string& defFilePath, const std::string& toolPath) {
    defFilePath_ = defFilePath;
    toolPath_ = toolPath;
    return true;
}

void OutputDialog::showEvent(QShowEvent* event) {
    CentreOnScreen(this);
    QDialog::showEvent(event);
}

int OutputDialog::runModally() {
    startRun();
    return exec();
}

void OutputDialog::startRun() {
    pieceWaiting_ = false;
    outputText_->clear();
    closeButton_->setEnabled(false);
    if (runner_->start(toolPath_, defFilePath_) != ToolRunner::Start::Running) {
        // Nothing runs; the user must still be able to close the dialog.
        outputText_->setPlainText(kCannotRun);
        closeButton_->setEnabled(true);
    }
}

void OutputDialog::showPiece(const QByteArray& piece) {
    const qsizetype end = piece.indexOf('\0');
    latestPiece_ = end < 0 ? piece : piece.left(end);
    if (pieceWaiting_) return;
    pieceWaiting_ = true;
    // After the look that read it: setting the text area for every piece of a tool that
    // prints megabytes would cost more than reading them.
    QMetaObject::invokeMethod(this, &OutputDialog::showLatestPiece, Qt::QueuedConnection);
}

void OutputDialog::showLatestPiece() {
    if (!pieceWaiting_) return;
    pieceWaiting_ = false;
    outputText_->setPlainText(QString::fromLocal8Bit(latestPiece_));
}

void OutputDialog::finishRun() {
    showLatestPiece();  // the last piece is shown before "&Close" comes on
    closeButton_->setEnabled(true);
}

bool OutputDialog::isRunning() const { return runner_->isRunning(); }

bool OutputDialog::askToStopTool() {
    if (prompts_.QuestionYesNo(QStringLiteral("sprmake2 is still running. Stop it?")) !=
        Prompts::Answer::Yes)
        return false;
    runner_->stop();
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
