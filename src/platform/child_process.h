#pragma once
// Runs an outside tool with its standard output and error joined in one pipe that the
// caller polls without waiting. No shell is involved: the program and its one argument
// reach the tool exactly as given.

#include <sys/types.h>
#include <cstddef>
#include <future>
#include <string>

class ToolProcess {
public:
    ToolProcess() = default;
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    // Creates the pipe (both ends close on exec). false when it cannot be made; any pipe
    // of an earlier run is closed first.
    bool CreatePipe();

    // Starts program with argument as its one argument, standard output and error to the
    // pipe, standard input inherited, in the current working directory. A program name
    // without "/" is looked up in PATH. false when the program cannot be started.
    // The child is reaped in the background once it ends, so no zombie stays. It leads a
    // process group of its own, which its own children join.
    bool Start(const std::string& program, const std::string& argument);

    // Starts program with argument as its one argument, its standard output and error
    // those of this process, in this process's group (a Ctrl+C in a terminal reaches it).
    // No pipe is involved. false when the program cannot be started.
    bool StartPassingThrough(const std::string& program, const std::string& argument);

    // Waits until the tool started last has ended and gives its exit status (0-255; 128 +
    // the signal for a tool ended by a signal), or -1 when no tool was started.
    int WaitForExit();

    // Ends the tool's process group: a request to terminate, then, for whatever is left
    // after the grace time, a kill. Waits at most the grace time plus a little. Nothing
    // happens when no tool was started.
    void Stop(int graceMs = 500);

    // Closes this process's write end, so that the end of the output can be seen.
    void CloseWriteEnd();

    enum class Poll { Data, Nothing, End };
    // Takes at most max bytes without waiting: Data (*got > 0), Nothing while the tool
    // still holds its write end, End at the end of the output or on a read error.
    Poll Read(char* buffer, std::size_t max, std::size_t* got);

    void CloseReadEnd();

    int readFd() const { return readFd_; }
    int writeFd() const { return writeFd_; }

private:
    enum class Output { Pipe, PassThrough };
    bool Spawn(const std::string& program, const std::string& argument, Output output);

    int readFd_ = -1;
    int writeFd_ = -1;
    pid_t group_ = 0;
    // The exit status, once the background reaper has it.
    std::shared_future<int> exit_;
};

#ifdef VELMORA_FAULT_INJECTION
// Fault injection, in test builds only: the next CreatePipe fails as if the system had no
// descriptors left.
void FailNextPipeCreation();
#endif
