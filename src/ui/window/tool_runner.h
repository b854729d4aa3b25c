#pragma once
// Runs the outside tool on a definition file for the output dialog. The tool's standard
// output and error come through one pipe, looked at every 50 ms: each look takes, at most
// 1023 bytes a read, every piece waiting (up to kTickBytes, so the window keeps answering),
// so that a tool that prints much is not held back by a full pipe; a character cut off at
// the end of a read waits for the rest of its bytes.

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <string>

#include "platform/child_process.h"

class ToolRunner : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 50;
    static constexpr std::size_t kPieceBytes = 1023;
    static constexpr std::size_t kTickBytes = std::size_t{4} << 20;

    explicit ToolRunner(QObject* parent = nullptr);
    ~ToolRunner() override;

    enum class Start { Running, CannotRun, NoPipe };
    // Starts program in the working folder with definition as its one argument (no shell).
    // Running: output() and finished() follow. CannotRun: the program could not be started;
    // NoPipe: the pipe could not be made. Nothing runs then.
    Start start(const std::string& program, const std::string& definition);
    // Between a start and the end of the output (or a stop).
    bool isRunning() const { return running_; }
    // Ends the tool and everything it started; the run is over, finished() is not sent.
    void stop();
    // After the end: the tool's exit status (waiting for the tool to end, should it go on
    // after closing its output), as a shell reports it; -1 when nothing ran.
    int waitForExit() { return process_.WaitForExit(); }
    // The first bytes of a character the output ended in the middle of.
    const QByteArray& leftover() const { return carried_; }

signals:
    // One read's worth of whole characters (zero bytes included), never empty.
    void output(const QByteArray& piece);
    // The output has ended.
    void finished();

private:
    // One look at the pipe: every piece waiting, then the end when the output has ended.
    void poll();
    void end();

    ToolProcess process_;
    QTimer timer_;
    QByteArray carried_;
    bool running_ = false;
};
