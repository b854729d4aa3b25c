// "velmora": what needs no window (--export, --check, --help, --version, a usage error) is
// done here, without loading the window's libraries; everything else goes on in the
// window program, which takes this process's place with the same arguments.

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "platform/path_split.h"

namespace {

// The window program: beside this one (a build tree), or where an install puts it.
std::string WindowProgram() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        const std::string path(self, static_cast<std::size_t>(n));
        const std::string folder(SystemFolderPart(path));
        for (const std::string& candidate :
             {folder + "velmora-window", folder + "../lib/velmora/velmora-window"})
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return VELMORA_WINDOW_PROGRAM;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = ParseCommandLine(argc, argv);
    if (line.action != CommandLine::Action::Window) return RunWithoutWindow(line);
    if (!WindowCanOpen(argc, argv)) return 1;
    const std::string program = WindowProgram();
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "velmora: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}
