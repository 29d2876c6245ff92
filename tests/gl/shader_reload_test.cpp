// Rebuilding the show's programs while it runs: a failed rebuild keeps the
// running program and its log until a later one succeeds, and the watch
// rebuilds the programs of a changed file once the file has settled. The
// files are copies in a data folder of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gl/shader.h"
#include "gl/shader_watch.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Position of the program in the show's catalogue, as reloadShowProgram and shaderReloadLog take
// it; it has to follow any reordering there.
constexpr int videoIndex = 5;     // the catalogue's "video"
constexpr int distortIndex = 7;   // "distort1"

// The stream closes on return, so the whole text is on disk before the caller reloads or polls.
// Binary mode keeps the bytes as given.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Reads raw characters, white space included, so that writing the result back restores the file
// exactly. A file that cannot be opened gives an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The status starts at zero, so a query that writes nothing counts as not linked.
bool linked(ShaderProgram program) {
    GLint status = 0;
    glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &status);
    return status != 0;
}

// Gives each test a fresh copy of the shader files, which it may break or delete, and programs
// built from that copy.
struct ShaderReload : ::testing::Test {
    fs::path home, folder;

    void SetUp() override {
        ASSERT_TRUE(openTestGl());
        captureMessages();
        home = fs::current_path();
        // The process id keeps test processes running side by side out of each other's files; what
        // an earlier process with the same id left behind is cleared first.
        folder = fs::temp_directory_path() / ("qiv-shader-reload-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
        fs::copy(fs::path(QIV_SOURCE_DIR) / "data/glsl", folder / "data/glsl");
        std::ofstream(folder / "data/soundtrack.mp3");  // what makes it the data folder
        // The programs are loaded by paths relative to the working directory, so the move has to
        // come before the build, or the source tree's files would be used.
        fs::current_path(folder);
        buildShowPrograms();
        ASSERT_EQ(lastMessage(), "");
    }
    // Goes back to the old working directory first, so the folder being deleted is no longer the
    // current one.
    void TearDown() override {
        fs::current_path(home);
        fs::remove_all(folder);
    }
    fs::path glsl(const char* name) { return folder / "data/glsl" / name; }
};

TEST_F(ShaderReload, AFailedRebuildKeepsTheRunningProgramAndItsLogUntilFixed) {
    const std::string good = readFile(glsl("video.fs"));
    const ShaderProgram running = videoProgram;
    ASSERT_TRUE(linked(running));
    struct Case {
        const char* source;  // null: the file is missing
        const char* log;     // how the kept log begins
    } failures[] = {
        {"void main() { gl_FragColor = vec4(1.0) }\n", "Error compiling shader video [FS]: "},
        {"void helper();\nvoid main() { helper(); gl_FragColor = vec4(1.0); }\n", "Error linking shader video\n"},
        {nullptr, "Couldn't find file data/glsl/video.fs\nlooked in "},
    };
    // The good file is not restored between the cases: the same running program has to outlive a
    // compile error, a link error and a missing file in a row, and each log replaces the one
    // before.
    for (const Case& c : failures) {
        if (c.source)
            writeFile(glsl("video.fs"), c.source);
        else
            fs::remove(glsl("video.fs"));
        EXPECT_FALSE(reloadShowProgram(videoIndex)) << c.log;
        EXPECT_EQ(videoProgram, running) << "the previous build goes on running";
        EXPECT_TRUE(linked(running));
        const char* log = shaderReloadLog(videoIndex);
        ASSERT_NE(log, nullptr) << c.log;
        // Searching backwards from position 0 can only match at the very start, so a result of 0
        // means the log begins with this text.
        EXPECT_EQ(std::string(log).rfind(c.log, 0), 0u) << log;
        EXPECT_GT(std::string(log).size(), std::string(c.log).size()) << "with the driver's or the search's words";
    }
    EXPECT_EQ(capturedMessages().size(), 0u) << "no message box, no fatal error";
    for (int p = 0; p < 8; ++p) {
        if (p != videoIndex) {
            EXPECT_EQ(shaderReloadLog(p), nullptr) << "program " << p << " has no log";
        }
    }

    writeFile(glsl("video.fs"), good);
    EXPECT_TRUE(reloadShowProgram(videoIndex));
    EXPECT_NE(videoProgram, running);
    EXPECT_TRUE(linked(videoProgram));
    EXPECT_EQ(shaderReloadLog(videoIndex), nullptr) << "fixed: the log goes";
}

TEST_F(ShaderReload, TheWatchRebuildsTheProgramsOfAChangedFileOnceItHasSettled) {
    const ShaderProgram blur = blurProgram, video = videoProgram, distort = distort1Program,
                        parallax = parallaxProgram;
    startShaderWatch();
    // The test hands the watch its own clock, in microseconds, so nothing waits. The first look is
    // at 1000000; 1100000 is too soon for another; 1300000 sees the change; 1600000 finds the file
    // unchanged since and rebuilds.
    std::uint64_t now = 1000000;
    EXPECT_EQ(pollShaderWatch(now).rebuilt, 0);

    // blur.vs is the vertex stage of blur, video and distort1.
    writeFile(glsl("blur.vs"), readFile(glsl("blur.vs")) + "// tuned\n");
    ShaderWatchResult seen = pollShaderWatch(now += 100000);
    EXPECT_EQ(seen.rebuilt + seen.failed, 0) << "looks four times a second";
    seen = pollShaderWatch(now += 200000);
    EXPECT_EQ(seen.rebuilt + seen.failed, 0) << "changed at this look: it may still be being written";
    ShaderWatchResult settled = pollShaderWatch(now += 300000);
    EXPECT_EQ(settled.rebuilt, 3);
    EXPECT_EQ(settled.failed, 0);
    EXPECT_NE(blurProgram, blur);
    EXPECT_NE(videoProgram, video);
    EXPECT_NE(distort1Program, distort);
    EXPECT_EQ(parallaxProgram, parallax) << "programs of other files stay";
    EXPECT_EQ(pollShaderWatch(now += 300000).rebuilt, 0) << "once";

    // A broken edit keeps the running program.
    const ShaderProgram distortNow = distort1Program;
    writeFile(glsl("distort1.fs"), "void main() { syntax error }\n");
    // This look only notices the edit; the next one, with the file settled, tries the rebuild.
    pollShaderWatch(now += 300000);
    ShaderWatchResult broken = pollShaderWatch(now += 300000);
    EXPECT_EQ(broken.rebuilt, 0);
    EXPECT_EQ(broken.failed, 1);
    EXPECT_EQ(distort1Program, distortNow);
    EXPECT_NE(shaderReloadLog(distortIndex), nullptr);
    // The broken file is still there, and without the overwrite option the copy would fail on it.
    fs::copy_file(fs::path(QIV_SOURCE_DIR) / "data/glsl/distort1.fs", glsl("distort1.fs"),
                  fs::copy_options::overwrite_existing);
    pollShaderWatch(now += 300000);
    EXPECT_EQ(pollShaderWatch(now += 300000).rebuilt, 1);
    EXPECT_EQ(shaderReloadLog(distortIndex), nullptr);
}

// The relief programs share relief.glsl through an include: the watch
// rebuilds the three of them when it changes, and a reload that cannot find
// it fails like a missing stage, keeping the running program.
TEST_F(ShaderReload, TheSharedReliefSourceRebuildsItsIncluders) {
    const ShaderProgram parallax = parallaxProgram, bilight = parallaxBilightProgram, fn = parallaxFnProgram,
                        blur = blurProgram;
    startShaderWatch();
    std::uint64_t now = 1000000;
    pollShaderWatch(now);
    const std::string relief = readFile(glsl("relief.glsl"));
    // An added GLSL comment changes the file but not what the programs draw, so the rebuild has to
    // succeed.
    writeFile(glsl("relief.glsl"), relief + "// tuned\n");
    pollShaderWatch(now += 300000);
    ShaderWatchResult settled = pollShaderWatch(now += 300000);
    EXPECT_EQ(settled.rebuilt, 3);
    EXPECT_EQ(settled.failed, 0);
    EXPECT_NE(parallaxProgram, parallax);
    EXPECT_NE(parallaxBilightProgram, bilight);
    EXPECT_NE(parallaxFnProgram, fn);
    EXPECT_EQ(blurProgram, blur);

    constexpr int bilightIndex = 3;  // "parallax_bilight"
    // Taken again because the watch has just replaced the handle saved at the top.
    const ShaderProgram running = parallaxBilightProgram;
    fs::remove(glsl("relief.glsl"));
    EXPECT_FALSE(reloadShowProgram(bilightIndex));
    EXPECT_EQ(parallaxBilightProgram, running);
    ASSERT_NE(shaderReloadLog(bilightIndex), nullptr);
    // The line feed in the expected text pins the end of the file name: the log has to name the
    // include, not the stage file that asks for it.
    EXPECT_EQ(std::string(shaderReloadLog(bilightIndex)).rfind("Couldn't find file data/glsl/relief.glsl\n", 0), 0u)
        << shaderReloadLog(bilightIndex);
    EXPECT_EQ(capturedMessages().size(), 0u) << "no fatal error";
    // Asking for the reload directly needs no settling time, unlike the watch.
    writeFile(glsl("relief.glsl"), relief);
    EXPECT_TRUE(reloadShowProgram(bilightIndex));
    EXPECT_EQ(shaderReloadLog(bilightIndex), nullptr);
}

}  // namespace
