// The scratch pool and whole-file reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/file.h"
#include "core/scratch.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

struct ScratchPool : testing::Test {
    void SetUp() override {
        captureMessages();
        mark = tempmalloc(0);
    }
    void TearDown() override {
        tmpfree(mark);
        messageBoxHook = nullptr;
        unsetenv("FUCK_KOLV");
    }
    void* mark = nullptr;
};

TEST_F(ScratchPool, AlignsEveryBlockAndMarksAllocateNothing) {
    EXPECT_EQ(address(mark) % 16, 0u);
    EXPECT_EQ(tempmalloc(0), mark);
    void* a = tempmalloc(10);
    void* b = tempmalloc(4);
    EXPECT_EQ(a, mark);
    EXPECT_EQ(address(b) - address(a), 16u);
    EXPECT_EQ(address(scratchPoolTop()), address(b) + 4);
}

TEST_F(ScratchPool, ExactlyTheRemainingSpaceFitsOneByteMoreDoesNot) {
    std::uint32_t remaining = static_cast<std::uint32_t>(scratchPoolEnd() - static_cast<unsigned char*>(mark));
    void* all = tempmalloc(remaining);
    EXPECT_EQ(all, mark);
    EXPECT_TRUE(capturedMessages().empty());
    tmpfree(mark);
    EXPECT_EQ(tempmalloc(remaining + 1), nullptr);
    EXPECT_EQ(lastMessage(), "out of tempmalloc");
}

TEST_F(ScratchPool, ReleaseByMarkAndOutOfOrderRelease) {
    void* inner = tempmalloc(0);
    tempmalloc(100);
    tmpfree(inner);  // the current top and earlier marks are fine
    EXPECT_EQ(scratchPoolTop(), inner);
    EXPECT_TRUE(capturedMessages().empty());
    tmpfree(static_cast<unsigned char*>(inner) + 1);
    EXPECT_EQ(lastMessage(), "tmpfree error");
    EXPECT_EQ(scratchPoolTop(), inner);  // a refused release leaves the pool as it was
}

TEST(FileReading, EmptyFileAndMissingFile) {
    std::string path = testing::TempDir() + "qiv_empty_file";
    std::fclose(std::fopen(path.c_str(), "wb"));
    int size = -1;
    unsigned char* data = readWholeFile(path.c_str(), &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(fileSize(path.c_str()), 0);
    std::free(data);

    captureMessages();
    EXPECT_EQ(readWholeFile("data/no-such-file.mp3", &size), nullptr);
    EXPECT_EQ(lastMessage(), "error opening file: data/no-such-file.mp3");
    EXPECT_EQ(fileSize("data/no-such-file.mp3"), 0);
    EXPECT_EQ(openDataFile("data/no-such-file.mp3"), nullptr);
    EXPECT_EQ(capturedMessages().size(), 3u);
    messageBoxHook = nullptr;
    unsetenv("FUCK_KOLV");
}

TEST(FileReading, ReadsEveryByte) {
    std::string path = testing::TempDir() + "qiv_bytes_file";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    for (int i = 0; i < 1000; ++i) std::fputc(i & 255, f);
    std::fclose(f);
    int size = 0;
    unsigned char* data = readWholeFile(path.c_str(), &size);
    ASSERT_EQ(size, 1000);
    EXPECT_EQ(fileSize(path.c_str()), 1000);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(data[i], i & 255);
    std::free(data);
}

}  // namespace
