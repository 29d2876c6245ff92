// The scratch pool, whole-file reading and where data files are found.
#include <gtest/gtest.h>
#include <sys/stat.h>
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

// A fresh tree for the data search: a working directory, a program folder
// P/bin with P/share/qiv/data beside it as an install lays them out, and an
// install prefix's data folder; the test body decides which data folders
// exist. The working directory and the search's folders go back afterwards.
struct DataFolder : testing::Test {
    fs::path saved = fs::current_path();
    fs::path root, work, program, installed;
    fs::path folders[4];  // in the order they are tried
    void SetUp() override {
        captureMessages();
        root = fs::path(testing::TempDir()) / ("qiv_search_" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "work");
        fs::create_directories(root / "prefix/bin");
        root = fs::canonical(root);  // as getcwd spells it
        work = root / "work";
        program = root / "prefix/bin";
        installed = root / "installed/share/qiv/data";
        folders[0] = work / "data";
        folders[1] = program / "data";
        folders[2] = root / "prefix/share/qiv/data";  // ../share/qiv/data from the program's folder
        folders[3] = installed;
        fs::current_path(work);
        programFolder = program.string();
        installedFolder = installed.string();
        dataSearchProgramFolder = programFolder.c_str();
        dataSearchInstalledFolder = installedFolder.c_str();
    }
    void TearDown() override {
        fs::current_path(saved);
        fs::remove_all(root);
        dataSearchProgramFolder = nullptr;
        dataSearchInstalledFolder = savedInstalled;
        messageBoxHook = nullptr;
        unsetenv("FUCK_KOLV");
    }
    static std::string resolved(const char* path) {
        char out[4096];
        return resolveDataPath(path, out, sizeof out);
    }
    std::string programFolder, installedFolder;
    const char* savedInstalled = dataSearchInstalledFolder;
};

TEST_F(DataFolder, TheFirstDataFolderThatExistsServesEveryFileAndTheMessageListsTheOnesTried) {
    // Folders k and up exist, each with the soundtrack; "late.jpg" is only in
    // the folders after the first, so reading it is an error (a file never
    // comes from a later folder).
    const std::string w = folders[0].string(), b = folders[1].string(), s = folders[2].string(),
                      i = folders[3].string();
    struct Case {
        int first;  // the first existing folder; 4: none
        std::string soundtrack;
        std::string missing;  // the second line for data/late.jpg
    } cases[] = {
        {0, "data/soundtrack.mp3", "looked in " + w},
        {1, b + "/soundtrack.mp3", "looked in " + b + ", beside the program, as there is no " + w},
        {2, s + "/soundtrack.mp3",
         "looked in " + s + ", installed with the program, as there is no " + w + " or " + b},
        {3, i + "/soundtrack.mp3",
         "looked in " + i + ", the installed data, as there is no " + w + ", " + b + " or " + s},
        {4, "data/soundtrack.mp3",
         "no data folder (a folder holding soundtrack.mp3): there is no " + w + ", " + b + ", " + s + " or " + i},
    };
    for (const Case& c : cases) {
        for (const fs::path& f : folders) fs::remove_all(f);
        for (int k = c.first; k < 4; ++k) {
            fs::create_directories(folders[k]);
            std::fclose(std::fopen((folders[k] / "soundtrack.mp3").c_str(), "wb"));
            if (k > c.first) std::fclose(std::fopen((folders[k] / "late.jpg").c_str(), "wb"));
        }
        EXPECT_EQ(resolved("data/soundtrack.mp3"), c.soundtrack) << c.first;
        std::FILE* f = c.first < 4 ? findDataFile("data/soundtrack.mp3") : nullptr;
        EXPECT_TRUE(c.first == 4 || f) << c.first;
        if (f) std::fclose(f);
        captureMessages();
        EXPECT_EQ(openDataFile("data/late.jpg"), nullptr) << c.first;
        EXPECT_EQ(lastMessage(), "error opening file: data/late.jpg\n" + c.missing);
    }
}

TEST_F(DataFolder, AFolderWithoutTheSoundtrackIsPassedOverAndTheMessageSaysSo) {
    // The source tree's data/ holds only the shaders: a program started
    // from there reads the data beside it, and a missing file names both.
    const std::string w = folders[0].string(), b = folders[1].string(), s = folders[2].string(),
                      i = folders[3].string();
    fs::create_directories(folders[0] / "glsl");
    std::fclose(std::fopen((folders[0] / "glsl/blur.fs").c_str(), "wb"));
    fs::create_directories(folders[1]);
    std::fclose(std::fopen((folders[1] / "soundtrack.mp3").c_str(), "wb"));
    EXPECT_EQ(resolved("data/glsl/blur.fs"), b + "/glsl/blur.fs");
    captureMessages();
    EXPECT_EQ(openDataFile("data/metal.jpg"), nullptr);
    EXPECT_EQ(lastMessage(), "error opening file: data/metal.jpg\nlooked in " + b + ", beside the program, as " + w +
                                 " holds no soundtrack.mp3");

    // None holds it: every folder is named with what it lacks.
    fs::remove(folders[1] / "soundtrack.mp3");
    fs::create_directories(folders[3]);
    EXPECT_EQ(resolved("data/glsl/blur.fs"), "data/glsl/blur.fs");
    captureMessages();
    EXPECT_EQ(openDataFile("data/metal.jpg"), nullptr);
    EXPECT_EQ(lastMessage(), "error opening file: data/metal.jpg\nno data folder (a folder holding soundtrack.mp3): " +
                                 w + ", " + b + " and " + i + " hold no soundtrack.mp3 and there is no " + s);
}

TEST_F(DataFolder, OtherPathsStayAsGivenAndAFolderInTheWayIsNamed) {
    fs::create_directories(folders[1]);
    std::fclose(std::fopen((folders[1] / "soundtrack.mp3").c_str(), "wb"));
    for (const char* path : {"/tmp/data/x.jpg", "textures/x.jpg", "database.mp3"}) EXPECT_EQ(resolved(path), path);
    EXPECT_EQ(resolved("data/glsl/blur.fs"), folders[1].string() + "/glsl/blur.fs");

    // A folder where the file should be: the file cannot be read, and the
    // message says why.
    fs::create_directories(work / "data/soundtrack.mp3");
    int size = -1;
    EXPECT_EQ(readWholeFile("data/soundtrack.mp3", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(lastMessage(), "error opening file: data/soundtrack.mp3\nlooked in " + work.string() +
                                 "/data (soundtrack.mp3 there is a folder)");
    EXPECT_EQ(fileSize("data/soundtrack.mp3"), 0);
    EXPECT_EQ(findDataFile("data/soundtrack.mp3"), nullptr);
    EXPECT_EQ(capturedMessages().size(), 2u);
}

// A FIFO where a picture should be (or any file that is not a regular one)
// is refused at once, never waited on: opening a FIFO for reading blocks
// until a writer comes, which never happens.
TEST_F(DataFolder, AFifoInPlaceOfADataFileIsRefusedWithoutWaiting) {
    fs::create_directories(work / "data");
    std::fclose(std::fopen((work / "data/soundtrack.mp3").c_str(), "wb"));  // what makes it the data folder
    ASSERT_EQ(mkfifo((work / "data/l_a.jpg").c_str(), 0644), 0);
    EXPECT_EQ(findDataFile("data/l_a.jpg"), nullptr);
    int size = -1;
    EXPECT_EQ(readWholeFile("data/l_a.jpg", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(lastMessage(), "error opening file: data/l_a.jpg\nlooked in " + work.string() +
                                 "/data (l_a.jpg there is not a regular file)");
    EXPECT_EQ(openDataFile("data/l_a.jpg"), nullptr);
    EXPECT_EQ(fileSize("data/l_a.jpg"), 0);
    EXPECT_EQ(capturedMessages().size(), 3u);
}

TEST_F(DataFolder, TheProgramsOwnFolderIsTheExecutables) {
    // Without the test's stand-in the search starts from /proc/self/exe: the
    // test program in build/tests has no data beside it.
    dataSearchProgramFolder = nullptr;
    const fs::path tests = fs::read_symlink("/proc/self/exe").parent_path();
    fs::create_directories(installed);
    std::fclose(std::fopen((installed / "soundtrack.mp3").c_str(), "wb"));
    EXPECT_EQ(resolved("data/soundtrack.mp3"), installed.string() + "/soundtrack.mp3");
    captureMessages();
    openDataFile("data/missing.jpg");
    EXPECT_NE(lastMessage().find(", as there is no " + folders[0].string() + ", " + (tests / "data").string()),
              std::string::npos)
        << lastMessage();
}

}  // namespace
