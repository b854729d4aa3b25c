// A stand-in for sprmake2 in tests. Its one argument names a file. A file that starts
// with "#standin" is a script, one command a line:
//   out N C      N copies of the character C to standard output, in one write
//   err TEXT     TEXT to standard error      text TEXT   TEXT to standard output
//   zero         a zero byte to standard output
//   sleep MS     pause                        args        the argument count and arguments
//   cwd          the working directory        close       close both outputs, keep running
//   pid PATH     its process id into PATH      exit N      end at once with status N
//   linger MS PATH  a child that keeps both outputs open for MS, its id into PATH
// In TEXT, "\n" stands for a line feed and "\0" for a zero byte. Any other file (a real definition
// file) makes it print its argument count, argument, working directory and the file's size.

#include <unistd.h>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace {

void Put(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '0')) {
            out += s[i + 1] == 'n' ? '\n' : '\0';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string Cwd() {
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? buf : "?";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string arg = argc > 1 ? argv[1] : "";
    std::ifstream in(arg, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (content.rfind("#standin", 0) != 0) {
        Put(1, "argc=" + std::to_string(argc) + "\narg=" + arg + "\ncwd=" + Cwd() +
                   "\nsize=" + std::to_string(content.size()) + "\n");
        return 0;
    }
    std::istringstream lines(content);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string cmd;
        words >> cmd;
        std::string rest;
        std::getline(words, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        if (cmd == "out") {
            std::size_t n = std::stoul(rest);
            char c = rest.substr(rest.find(' ') + 1)[0];
            Put(1, std::string(n, c));
        } else if (cmd == "err") {
            Put(2, Unescape(rest));
        } else if (cmd == "text") {
            Put(1, Unescape(rest));
        } else if (cmd == "zero") {
            Put(1, std::string(1, '\0'));
        } else if (cmd == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(rest)));
        } else if (cmd == "args") {
            std::string out = "argc=" + std::to_string(argc);
            for (int i = 1; i < argc; ++i) out += std::string("\narg=") + argv[i];
            Put(1, out + "\n");
        } else if (cmd == "cwd") {
            Put(1, Cwd());
        } else if (cmd == "exit") {
            return std::stoi(rest);
        } else if (cmd == "pid") {
            std::ofstream(rest) << ::getpid();
        } else if (cmd == "linger") {
            const int ms = std::stoi(rest);
            const std::string path = rest.substr(rest.find(' ') + 1);
            if (::fork() == 0) {
                std::ofstream(path) << ::getpid();
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                _exit(0);
            }
        } else if (cmd == "close") {
            ::close(1);
            ::close(2);
        }
    }
    return 0;
}
