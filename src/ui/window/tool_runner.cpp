/*
 * Runs one child process at a time and turns what it prints into Qt signals, driven by a timer on
 * the event loop. start() drops any run still going, poll() passes bytes on from the pipe and
 * finds the end of the output, and end() is the shared clean-up behind both that end and stop().
 */
#include "ui/window/tool_runner.h"

#include "platform/utf8_cut.h"

ToolRunner::ToolRunner(QObject* parent) : QObject(parent), timer_(this) {
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, &ToolRunner::poll);
}

ToolRunner::~ToolRunner() = default;

ToolRunner::Start ToolRunner::start(const std::string& program, const std::string& definition) {
    stop();
    // Cleared here and not in end(), so leftover() can still be read after finished().
    carried_.clear();
    if (!process_.CreatePipe()) return Start::NoPipe;
    const bool started = process_.Start(program, definition);
    // Only the tool holds the write end: its end is the end of the output.
    process_.CloseWriteEnd();
    if (!started) {
        process_.CloseReadEnd();
        return Start::CannotRun;
    }
    running_ = true;
    timer_.start();
    return Start::Running;
}

void ToolRunner::stop() {
    if (!running_) return;
    // The tool may have ended meanwhile; stopping an ended group does nothing.
    process_.Stop();
    end();
}

void ToolRunner::end() {
    process_.CloseReadEnd();
    timer_.stop();
    running_ = false;
}

void ToolRunner::poll() {
    char buffer[kPieceBytes];
    // running_ is tested again after each output(), since a slot may call stop().
    for (std::size_t taken = 0; taken < kTickBytes && running_;) {
        std::size_t got = 0;
        switch (process_.Read(buffer, kPieceBytes, &got)) {
            case ToolProcess::Poll::Data: {
                taken += got;
                QByteArray piece = carried_;
                piece.append(buffer, static_cast<qsizetype>(got));
                const std::size_t whole = Utf8CompleteLength(
                    std::string_view(piece.constData(), static_cast<std::size_t>(piece.size())));
                carried_ = piece.mid(static_cast<qsizetype>(whole));
                piece.truncate(static_cast<qsizetype>(whole));
                if (!piece.isEmpty()) emit output(piece);
                break;
            }
            case ToolProcess::Poll::Nothing:
                return;
            case ToolProcess::Poll::End:
                end();
                // Sent after end(), so a slot may call start() again at once.
                emit finished();
                return;
        }
    }
}
