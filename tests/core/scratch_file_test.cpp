// The scratch pool, whole-file reading and where data files are found.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
    EXPECT_EQ(lastMessage(), "error opening file: data/no-such-file.mp3\nlooked in " +
                                 std::filesystem::current_path().string() + "/data");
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

namespace fs = std::filesystem;

// Runs the test body in a fresh folder as the working directory (with a
// data folder or not) and goes back afterwards.
struct DataFolder : testing::Test {
    fs::path saved = fs::current_path();
    fs::path folder;
    void enter(bool withData) {
        folder = fs::path(testing::TempDir()) / ("qiv_cwd_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(withData ? folder / "data" : folder);
        fs::current_path(folder);
        folder = fs::current_path();  // as getcwd spells it
    }
    void SetUp() override { captureMessages(); }
    void TearDown() override {
        fs::current_path(saved);
        fs::remove_all(folder);
        messageBoxHook = nullptr;
        unsetenv("FUCK_KOLV");
    }
    static std::string resolved(const char* path) {
        char out[4096];
        return resolveDataPath(path, out, sizeof out);
    }
};

const fs::path besideProgram = fs::read_symlink("/proc/self/exe").parent_path();

TEST_F(DataFolder, DataPathsResolveToTheWorkingDirectoryWhenItHasADataFolder) {
    enter(true);
    EXPECT_EQ(resolved("data/soundtrack.mp3"), "data/soundtrack.mp3");
    EXPECT_EQ(resolved("data/glsl/blur.fs"), "data/glsl/blur.fs");
}

TEST_F(DataFolder, WithoutOneTheyResolveBesideTheProgramAndOtherPathsStayAsGiven) {
    enter(false);
    struct Case {
        const char* path;
        std::string expected;
    } cases[] = {
        {"data/soundtrack.mp3", (besideProgram / "data/soundtrack.mp3").string()},
        {"data/glsl/blur.fs", (besideProgram / "data/glsl/blur.fs").string()},
        {"/tmp/data/x.jpg", "/tmp/data/x.jpg"},
        {"textures/x.jpg", "textures/x.jpg"},
        {"database.mp3", "database.mp3"},
    };
    for (const Case& c : cases) EXPECT_EQ(resolved(c.path), c.expected) << c.path;
}

TEST_F(DataFolder, MissingFilesAndFoldersNameWhereTheProgramLooked) {
    // The first line is the fixed message; the second names the folders.
    enter(true);
    fs::create_directories(folder / "data/soundtrack.mp3");
    int size = -1;
    EXPECT_EQ(readWholeFile("data/soundtrack.mp3", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(lastMessage(), "error opening file: data/soundtrack.mp3\nlooked in " + folder.string() +
                                 "/data (soundtrack.mp3 there is a folder)");
    EXPECT_EQ(fileSize("data/soundtrack.mp3"), 0);
    EXPECT_EQ(openDataFile("data/soundtrack.mp3"), nullptr);
    EXPECT_EQ(findDataFile("data/soundtrack.mp3"), nullptr);
    EXPECT_EQ(capturedMessages().size(), 3u);

    fs::current_path(saved);
    fs::remove_all(folder);
    enter(false);
    openDataFile("data/missing.jpg");
    EXPECT_EQ(lastMessage(), "error opening file: data/missing.jpg\nlooked in " + (besideProgram / "data").string() +
                                 ", beside the program, as the working directory " + folder.string() +
                                 " has no data folder");
}

}  // namespace
