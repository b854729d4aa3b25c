// libFuzzer target: importing any bytes as a sprite file. Nothing may crash, and an import
// that does not finish leaves no folder behind.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "fuzz_common.h"
#include "sff/project/sff_import.h"

namespace {

// Removes the import's folder and the files in it (it has no sub-folders).
void RemoveFolder(const std::string& folder) {
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                unlink((folder + "/" + e->d_name).c_str());
        closedir(d);
    }
    rmdir(folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string sff = FuzzFile("in.sff", data, size);
    const std::string folder = sff.substr(0, sff.rfind('/')) + "/project";
    SffImportControl control;
    SffImportSummary summary;
    std::string reason;
    const SffImportResult result = ImportSff(sff, folder, 1, &control, &summary, &reason);
    struct stat st {};
    const bool left = stat(folder.c_str(), &st) == 0;
    if (result != SffImportResult::Imported && left) __builtin_trap();
    if (result == SffImportResult::Failed && reason.empty()) __builtin_trap();
    RemoveFolder(folder);
    return 0;
}
