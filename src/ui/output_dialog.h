#pragma once
// The output dialog: runs sprmake2 on a definition file and shows, piece by piece, what
// it prints. It can be closed only once the tool's output has ended.

#include <QDialog>
#include <QTimer>
#include <string>

#include "platform/child_process.h"

class QPlainTextEdit;
class QPushButton;

class OutputDialog : public QDialog {
    Q_OBJECT
public:
    explicit OutputDialog(QWidget* parent = nullptr);

    // Keeps the definition file and the tool for the next showing. Always true.
    bool setCommand(const std::string& defFilePath, const std::string& toolPath);

    // Each showing starts a run: empty text, "&Close" disabled, the tool started.
    void startRun();
    // false only when the pipe cannot be made; a tool that cannot be started is reported
    // in the text area.
    bool startTool(const std::string& defFilePath);
    // One look at the pipe: shows the latest piece, or ends the run.
    void pollOutput();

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
    std::string defFilePath_;
    std::string toolPath_;
    ToolProcess process_;
};
