/*
 * Turns one run's bytes into a file on disk and hands back its path, with a folder per process so
 * that fuzzers running side by side don't overwrite each other.
 */
#pragma once
// Fuzz inputs reach the readers as files: the operations take paths.

#include <sys/stat.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

inline std::string FuzzFile(const char* name, const uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return base + "/velmora-fuzz-" + std::to_string(getpid());
    }();
    static bool made = false;
    if (!made) {
        std::string cmd = folder;
        mkdir(cmd.c_str(), 0700);
        made = true;
    }
    std::string path = folder + "/" + name;
    // "wb" truncates, so a shorter input keeps no tail of the last.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}
