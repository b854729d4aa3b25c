#include "platform/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

extern char** environ;

namespace {

// The pipe's size asked for: 1 MiB, the most an unprivileged process may have by default.
constexpr int kPipeBytes = 1 << 20;

#ifdef VELMORA_FAULT_INJECTION
bool g_failNextPipe = false;
#endif

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The exit status as a shell reports it: 0-255, or 128 + the signal that ended the child.
int ExitStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Waits for the child on a thread of its own: the window never blocks on it, and the
// child never lingers as a zombie, however long it keeps running after closing its output.
std::shared_future<int> ReapInBackground(pid_t pid) {
    std::promise<int> exited;
    std::shared_future<int> status = exited.get_future().share();
    std::thread([pid, exited = std::move(exited)]() mutable {
        int raw = 0;
        pid_t got;
        while ((got = ::waitpid(pid, &raw, 0)) < 0 && errno == EINTR) {
        }
        exited.set_value(got == pid ? ExitStatus(raw) : -1);
    }).detach();
    return status;
}

}  // namespace

#ifdef VELMORA_FAULT_INJECTION
void FailNextPipeCreation() { g_failNextPipe = true; }
#endif

ToolProcess::~ToolProcess() {
    CloseWriteEnd();
    CloseReadEnd();
}

bool ToolProcess::CreatePipe() {
    CloseWriteEnd();
    CloseReadEnd();
#ifdef VELMORA_FAULT_INJECTION
    if (g_failNextPipe) {
        g_failNextPipe = false;
        return false;
    }
#endif
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    readFd_ = fds[0];
    writeFd_ = fds[1];
    // Only our end reads without waiting; the tool's end stays blocking.
    ::fcntl(readFd_, F_SETFL, ::fcntl(readFd_, F_GETFL) | O_NONBLOCK);
    // Room for what a tool prints between two looks at the pipe (the system may give
    // less; the default then stays).
    ::fcntl(readFd_, F_SETPIPE_SZ, kPipeBytes);
    return true;
}

bool ToolProcess::Start(const std::string& program, const std::string& argument) {
    if (writeFd_ < 0) return false;
    return Spawn(program, argument, Output::Pipe);
}

bool ToolProcess::StartPassingThrough(const std::string& program, const std::string& argument) {
    return Spawn(program, argument, Output::PassThrough);
}

bool ToolProcess::Spawn(const std::string& program, const std::string& argument, Output output) {
    group_ = 0;
    exit_ = std::shared_future<int>();
    if (program.empty()) return false;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    const bool piped = output == Output::Pipe;
    if (piped) {
        // A group of its own, so that stopping the tool also stops what it started.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawn_file_actions_adddup2(&actions, writeFd_, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, writeFd_, STDERR_FILENO);
    }
    std::string prog = program;
    std::string arg = argument;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = program.find('/') == std::string::npos
                       ? ::posix_spawnp(&pid, prog.c_str(), &actions, &attributes, argv, environ)
                       : ::posix_spawn(&pid, prog.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) return false;
    if (piped) group_ = pid;
    exit_ = ReapInBackground(pid);
    return true;
}

int ToolProcess::WaitForExit() { return exit_.valid() ? exit_.get() : -1; }

void ToolProcess::Stop(int graceMs) {
    if (group_ <= 0) return;
    const pid_t group = group_;
    group_ = 0;
    if (::killpg(group, SIGTERM) != 0) return;  // the whole group has ended already
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(graceMs, 0));
    while (std::chrono::steady_clock::now() < deadline) {
        if (::killpg(group, 0) != 0) return;  // gone
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::killpg(group, SIGKILL);
}

void ToolProcess::CloseWriteEnd() { CloseFd(writeFd_); }

void ToolProcess::CloseReadEnd() { CloseFd(readFd_); }

ToolProcess::Poll ToolProcess::Read(char* buffer, std::size_t max, std::size_t* got) {
    *got = 0;
    if (readFd_ < 0) return Poll::End;
    for (;;) {
        ssize_t n = ::read(readFd_, buffer, max);
        if (n > 0) {
            *got = static_cast<std::size_t>(n);
            return Poll::Data;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Poll::Nothing;
        return Poll::End;
    }
}
