#pragma once
// Small helpers shared by the tests: a temporary folder of the test's own, file bytes.

#include <functional>
#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string File(const std::string& name) const;

private:
    std::string path_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// The stand-in for sprmake2 built beside the tests.
inline const char* StandinToolPath() { return STANDIN_TOOL_PATH; }

// Child processes of this process that have ended but were not reaped.
int ZombieChildren();
// Descriptors this process has open.
int OpenDescriptors();
// Open descriptors of this process that are pipes: the window system opens other
// descriptors of its own at moments of its choosing, never pipes of ours.
int OpenPipes();
// Runs work in a forked child and returns the child's peak resident memory in KiB
// (-1 when the child could not be run or did not end normally).
long ChildPeakKiB(const std::function<int()>& work);
