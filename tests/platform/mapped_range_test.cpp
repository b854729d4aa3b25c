#include "platform/mapped_range.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "test_support.h"

namespace {

// Bytes 0, 1, 2, ... of a file of `size` bytes.
std::string Counting(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

}  // namespace

TEST(MappedRangeTest, GathersPiecesAtTheirStrideFromAnyStartInTheFile) {
    TempDir dir;
    const std::string bytes = Counting(3 * 4096 + 100);
    WriteBytes(dir.File("f"), bytes);
    const int fd = ::open(dir.File("f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    MappedRange range;
    // A start off a page boundary, as the records behind a file's header are.
    ASSERT_TRUE(range.Map(fd, 2272, 10 * 640));
    char got[10][4] = {};
    ASSERT_TRUE(range.Gather(640, 640, 4, 9, got[1], 4));
    for (int k = 1; k < 10; ++k)
        EXPECT_EQ(std::string(got[k], 4), bytes.substr(2272 + std::size_t(k) * 640, 4)) << k;
    // Pieces reaching past the range are refused before anything is copied.
    char untouched[4] = {'u', 'u', 'u', 'u'};
    EXPECT_FALSE(range.Gather(9 * 640, 640, 641, 1, untouched, 4));
    EXPECT_FALSE(range.Gather(0, 640, 4, 11, untouched, 4));
    EXPECT_FALSE(range.Gather(10 * 640 + 1, 0, 0, 1, untouched, 4));
    EXPECT_EQ(std::string(untouched, 4), "uuuu");
    EXPECT_TRUE(range.Gather(0, 640, 4, 0, untouched, 4)) << "nothing asked, nothing to refuse";
    ::close(fd);
}

TEST(MappedRangeTest, AFileCutShortWhileMappedFailsTheGatherInsteadOfEndingTheProgram) {
    TempDir dir;
    WriteBytes(dir.File("f"), Counting(8 * 4096));
    const int fd = ::open(dir.File("f").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    MappedRange range;
    ASSERT_TRUE(range.Map(fd, 0, 8 * 4096));
    char piece[8];
    ASSERT_TRUE(range.Gather(7 * 4096, 0, 8, 1, piece, 8));
    // Another program truncates the file: its last pages are gone from the mapping too.
    ASSERT_EQ(::ftruncate(fd, 4096), 0);
    EXPECT_TRUE(range.Gather(0, 0, 8, 1, piece, 8)) << "the first page is still there";
    EXPECT_FALSE(range.Gather(6 * 4096, 4096, 8, 2, piece, 8));
    // And again: the handler stays in place for the next one.
    EXPECT_FALSE(range.Gather(5 * 4096, 0, 8, 1, piece, 8));
    ::close(fd);
}

TEST(MappedRangeTest, WhatTheSystemWillNotMapIsRefused) {
    TempDir dir;
    WriteBytes(dir.File("f"), "abc");
    const int fd = ::open(dir.File("f").c_str(), O_RDONLY);
    MappedRange range;
    EXPECT_FALSE(range.Map(-1, 0, 3));
    EXPECT_FALSE(range.Map(fd, 0, 0));
    EXPECT_FALSE(range.Map(fd, -5, 3));
    EXPECT_FALSE(range.mapped());
    char piece[1];
    EXPECT_FALSE(range.Gather(0, 0, 1, 1, piece, 1));
    ::close(fd);
}
