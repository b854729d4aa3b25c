#pragma once
// The output dialog: shows, piece by piece, what sprmake2 prints while a ToolRunner runs it
// on a definition file. While the tool runs, a close request or Escape asks whether to stop
// it.

#include <QDialog>
#include <string>

class Prompts;
class QPlainTextEdit;
class QPushButton;
class ToolRunner;

class OutputDialog : public QDialog {
    Q_OBJECT
public:
    // prompts asks whether a running tool is to be stopped.
    explicit OutputDialog(Prompts& prompts, QWidget* parent = nullptr);

    // Keeps the definition file and the tool for the next showing. Always true.
    bool setCommand(const std::string& defFilePath, const std::string& toolPath);

    // Starts a run: empty text, "&Close" disabled, the tool started. Called by whoever shows
    // the dialog for a run; showing it again (restored from minimised) starts nothing.
    void startRun();
    // A run shown modally, as the export shows it; returns when the dialog is closed.
    int runModally();
    // true while the tool's output has not ended.
    bool isRunning() const;
    // Asks "sprmake2 is still running. Stop it?"; on Yes ends the tool and everything it
    // started, and finishes the run as at the end of the output. true when it ended.
    bool askToStopTool();

    const std::string& defFilePath() const { return defFilePath_; }
    const std::string& toolPath() const { return toolPath_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The latest piece only, up to its first zero byte. Pieces read in one look at the pipe
    // replace each other there and the text area shows the last of them, set once.
    void showPiece(const QByteArray& piece);
    void showLatestPiece();
    // The run is over: "&Close" on.
    void finishRun();

    Prompts& prompts_;
    QPlainTextEdit* outputText_;
    QPushButton* closeButton_;
    ToolRunner* runner_;
    QByteArray latestPiece_;
    bool pieceWaiting_ = false;
    std::string defFilePath_;
    std::string toolPath_;
};
