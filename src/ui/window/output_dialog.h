#pragma once
// The output dialog: runs sprmake2 on a definition file and shows, piece by piece, what
// it prints. While the tool runs, a close request or Escape asks whether to stop it.

#include <QDialog>
#include <QTimer>
#include <string>

#include "platform/child_process.h"

class Prompts;
class QPlainTextEdit;
class QPushButton;

class OutputDialog : public QDialog {
    Q_OBJECT
public:
    // prompts asks whether a running tool is to be stopped.
    explicit OutputDialog(Prompts& prompts, QWidget* parent = nullptr);

    // Keeps the definition file and the tool for the next showing. Always true.
    bool setCommand(const std::string& defFilePath, const std::string& toolPath);

    // Each showing starts a run: empty text, "&Close" disabled, the tool started.
    void startRun();
    // false only when the pipe cannot be made; a tool that cannot be started is reported
    // in the text area.
    bool startTool(const std::string& defFilePath);
    // One look at the pipe: shows the latest piece, or ends the run.
    void pollOutput();
    // true while the tool's output has not ended.
    bool isRunning() const;
    // Asks "sprmake2 is still running. Stop it?"; on Yes ends the tool and everything it
    // started, and finishes the run as at the end of the output. true when it ended.
    bool askToStopTool();

    const std::string& defFilePath() const { return defFilePath_; }
    const std::string& toolPath() const { return toolPath_; }

    QPlainTextEdit* outputText;
    QPushButton* closeButton;
    QTimer pollTimer;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The run is over: no more reading, "&Close" on.
    void finishRun();

    Prompts& prompts_;
    // The start of a character whose remaining bytes are still to come.
    std::string pendingBytes_;
    std::string defFilePath_;
    std::string toolPath_;
    ToolProcess process_;
};
