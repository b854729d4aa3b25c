/*
 * Checks that ReadWholeFile returns a file's exact bytes up to an inclusive limit, and that a
 * refusal gives its reason and empties the output.
 */
#include "platform/file_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_support.h"

TEST(FileReadTest, ReadWholeFileReadsRegularFilesWithinTheirLimit) {
    TempDir dir;
    // The explicit length keeps the zero byte and the c behind it. The file's 4 bytes then exactly
    // meet the limit of 4, while big.bin is one byte over its own.
    WriteBytes(dir.File("a.bin"), std::string("ab\0c", 4));
    ::mkfifo(dir.File("fifo").c_str(), 0600);
    WriteBytes(dir.File("big.bin"), std::string((1 << 20) + 1, 'x'));
    std::vector<uint8_t> bytes{9};
    std::string reason;
    ASSERT_TRUE(ReadWholeFile(dir.File("a.bin").c_str(), 4, &bytes, &reason));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'a', 'b', 0, 'c'}));
    const struct {
        std::string path;
        const char* reason;
    } refused[] = {
        {dir.File("missing"), "file not found"},
        {dir.File("fifo"), "not a regular file"},  // never waits for a writer
        {dir.path(), "a folder, not a file"},
        {dir.File("missing/below"), "file not found"},
        {dir.File("big.bin"), "larger than 1 MiB"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(ReadWholeFile(c.path.c_str(), std::size_t{1} << 20, &bytes, &reason))
            << c.path;
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(bytes.empty());
    }
}
