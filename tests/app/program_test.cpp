// The real program, run as a child process: it starts unattended, reaches
// the main loop and ends cleanly on a quit, also from a folder without data;
// a fatal error ends it with its message and status 1; a bad command line or
// a missing display are refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

const std::vector<std::string>& headless = headlessEnvironment;
const std::vector<std::string>& unattended = unattendedOptions;

TEST(Program, ReachesTheMainLoopAndQuitsCleanlyOnSigterm) {
    ASSERT_TRUE(std::filesystem::exists(std::string(QIV_BUILD_DIR) + "/data/soundtrack.mp3"));
    // Start-up, the content build and the 2 s pause take a few seconds; the
    // program must still be running after them and end with status 0.
    ProgramRun run = runProgram(unattended, headless, QIV_BUILD_DIR, 8000);
    EXPECT_TRUE(run.aliveWhenSignalled) << run.err;
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("qiv: error"), std::string::npos) << run.err;
}

TEST(Program, TheLiveShowDrawsAtTheScaleAskedForAndLogsItEverySecond) {
    std::string log = testing::TempDir() + "qiv_scale_log_" + std::to_string(getpid());
    std::vector<std::string> args = unattended;
    args.insert(args.end(), {"--scale", "0.5", "--at", "11", "--scale-log", log});
    ProgramRun run = runProgram(args, headless, QIV_BUILD_DIR, 15000);
    EXPECT_TRUE(run.aliveWhenSignalled) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    std::FILE* f = std::fopen(log.c_str(), "r");
    ASSERT_NE(f, nullptr) << "no scale log";
    int lines = 0;
    float t = 0.0f, scale = 0.0f, fps = 0.0f;
    while (std::fscanf(f, "t %f scale %f fps %f\n", &t, &scale, &fps) == 3) {
        ++lines;
        EXPECT_EQ(scale, 0.5f);
        EXPECT_GE(t, 10.7f) << "the show started at --at 11";
        EXPECT_GT(fps, 0.0f);
    }
    std::fclose(f);
    std::remove(log.c_str());
    EXPECT_GE(lines, 1);
}

// A fresh folder as the working directory, removed afterwards.
struct WorkFolder {
    std::string path;
    explicit WorkFolder(const char* name) : path(testing::TempDir() + name + std::to_string(getpid())) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        path = std::filesystem::canonical(path).string();
    }
    ~WorkFolder() { std::filesystem::remove_all(path); }
};

// A stop signal while the program starts (SIGTERM, SIGINT, or SIGHUP from
// a closed terminal) takes the way of every stop, not the signal's default
// death: the run ends at the next step of the content build, a capture
// saying that it wrote nothing and failing, and leaving no lock behind.
TEST(Program, AStopSignalDuringStartUpEndsTheRunCleanly) {
    struct Case {
        bool capture;
        int signal;
        int status;
        const char* says;
    } cases[] = {
        {true, SIGTERM, 1, "qiv: interrupted before the first frame: no frame was captured\n"},
        {true, SIGINT, 1, "qiv: interrupted before the first frame: no frame was captured\n"},
        {false, SIGHUP, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        WorkFolder folder("qiv_early_stop_");
        std::vector<std::string> args = unattended;
        if (c.capture) args.insert(args.begin(), "dw");
        args.insert(args.end(), {"--quiet", "--to", "1"});
        if (!c.capture) args.resize(args.size() - 3);
        ProgramRun run = runProgram(args, headless, folder.path, 300, 60000, "", c.signal);
        EXPECT_TRUE(run.aliveWhenSignalled);
        EXPECT_TRUE(run.exited) << "ended by the signal itself";
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err, c.says);
        for (const auto& entry : std::filesystem::directory_iterator(folder.path))
            EXPECT_NE(entry.path().filename().string().rfind(".qiv-capture-", 0), 0u) << entry.path();
    }
}

TEST(Program, FromAFolderWithoutDataItReadsTheDataBesideTheProgram) {
    WorkFolder folder("qiv_elsewhere_");
    ProgramRun run = runProgram(unattended, headless, folder.path, 8000);
    EXPECT_TRUE(run.aliveWhenSignalled) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("qiv: error"), std::string::npos) << run.err;
}

TEST(Program, FromTheCheckoutRootItReadsTheDataBesideTheProgram) {
    // The source tree's data/ holds only the shaders: it is not the data
    // folder, so ./build/qiv from the root reads build/data and captures.
    WorkFolder folder("qiv_checkout_root_");
    std::filesystem::create_directory(folder.path + "/data");
    std::filesystem::create_directory_symlink(std::string(QIV_SOURCE_DIR) + "/data/glsl", folder.path + "/data/glsl");
    std::vector<std::string> args = {"dw", "--run", "--windowed", "--size", "640x360", "--quiet", "--frames", "100"};
    ProgramRun run = runProgram(args, headless, folder.path, 0);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::filesystem::exists(folder.path + "/vrx00100.bmp"));
}

TEST(Program, FatalErrorShowsItsMessageAndExitsWithOne) {
    // A working directory whose data folder holds a folder where the
    // soundtrack should be: the start of the music fails.
    WorkFolder folder("qiv_no_soundtrack_");
    std::filesystem::copy(std::string(QIV_BUILD_DIR) + "/data", folder.path + "/data",
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove(folder.path + "/data/soundtrack.mp3");
    std::filesystem::create_directory(folder.path + "/data/soundtrack.mp3");
    ProgramRun run = runProgram(unattended, headless, folder.path, 0);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1) << run.err;
    std::string where = "looked in " + folder.path + "/data (soundtrack.mp3 there is a folder)";
    EXPECT_NE(run.err.find("qiv: error opening file: data/soundtrack.mp3\n" + where + "\n"), std::string::npos)
        << run.err;
}

TEST(Program, DriverWithoutExplicitLevelReadsIsRefusedByName) {
    // The relief programs read their maps with explicit gradients; a driver
    // without GL_ARB_shader_texture_lod (Mesa hides it on request) is
    // refused before any window opens for the show.
    std::vector<std::string> env = headless;
    env.push_back("MESA_EXTENSION_OVERRIDE=-GL_ARB_shader_texture_lod");
    ProgramRun run = runProgram(unattended, env, std::string(QIV_BUILD_DIR), 0);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("qiv: Your display adapter does not support the required extension "
                           "GL_ARB_shader_texture_lod!\n"),
              std::string::npos)
        << run.err;
}

TEST(Program, MissingPictureStopsTheContentBuildWithItsName) {
    WorkFolder folder("qiv_no_picture_");
    std::filesystem::copy(std::string(QIV_BUILD_DIR) + "/data", folder.path + "/data",
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove(folder.path + "/data/v4.jpg");
    ProgramRun run = runProgram(unattended, headless, folder.path, 0);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1) << run.err;
    // Said once: on stderr for scripts, and no box without a display.
    size_t at = run.err.find("qiv: error opening file: data/v4.jpg\n");
    EXPECT_NE(at, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("qiv: error opening file", at + 1), std::string::npos) << run.err;
}

TEST(Program, BadCommandLineIsRefusedBeforeAnythingOpens) {
    struct Case {
        std::vector<std::string> args;
        const char* named;
    } cases[] = {{{"--frobnicate"}, "--frobnicate"},
                 {{"--size", "99x99", "--run"}, "99x99"},
                 {{"-dw", "--run", "--windowed"}, "capture mode is exactly dw"},
                 {{"DW"}, "capture mode is exactly dw"},
                 {{"--run", "dw"}, "dw must come first"},
                 {{"dw", "--run", "--windowed", "--from", "5", "--from", "6"}, "--from is given twice"},
                 {{"dw", "--run"}, "add --windowed"}};
    for (const Case& c : cases) {
        ProgramRun run = runProgram(c.args, headless, QIV_BUILD_DIR, 0);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: qiv"), std::string::npos) << run.err;
    }
}

TEST(Program, AStartOutsideTheShowIsRefusedAsACaptureRangeIs) {
    struct Case {
        const char* at;
        const char* says;
    } cases[] = {{"40", "qiv: --at 40: the show ends at 33.26\n"},
                 {"33.265", "qiv: --at 33.265: the show ends at 33.2642\n"},
                 {"-1", "qiv: --at -1: the show starts at -0.25\n"},
                 {"-0.26", "qiv: --at -0.26: the show starts at -0.25\n"}};
    for (const Case& c : cases) {
        std::vector<std::string> args = unattended;
        args.insert(args.end(), {"--at", c.at});
        ProgramRun run = runProgram(args, headless, QIV_BUILD_DIR, 0, 20000);
        EXPECT_EQ(run.status, 2) << c.at;
        EXPECT_EQ(run.err, c.says);
    }
}

TEST(Program, WithoutADisplayTheDialogIsNotWaitedForTheRunStartsAsWithRun) {
    // The offscreen driver shows no dialog: a capture without --run starts
    // at once, and the choices --run would refuse are refused the same way.
    WorkFolder folder("qiv_no_dialog_");
    std::filesystem::create_directory_symlink(std::string(QIV_BUILD_DIR) + "/data", folder.path + "/data");
    ProgramRun run = runProgram({"dw", "--windowed", "--size", "640x360", "--quiet", "--frames", "3"}, headless,
                                folder.path, 0, 60000);
    EXPECT_TRUE(run.exited) << "still waiting after a minute";
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(folder.path + "/vrx00003.bmp"));
    run = runProgram({"dw", "--frames", "3"}, headless, folder.path, 0, 60000);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("the display offers no mode for full screen; add --windowed"), std::string::npos)
        << run.err;
}

TEST(Program, OnlyTheLiveShowSaysThatItHasNoSound) {
    // An audio driver that cannot open: the live show says it plays without
    // sound; a capture, whose video has the soundtrack all the same, does not.
    std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=no-such-driver", "HOME=/tmp"};
    WorkFolder folder("qiv_no_sound_");
    std::filesystem::create_directory_symlink(std::string(QIV_BUILD_DIR) + "/data", folder.path + "/data");
    ProgramRun run = runProgram({"dw", "--run", "--windowed", "--size", "640x360", "--frames", "1"}, env,
                                folder.path, 0);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("audio device"), std::string::npos) << run.err;
    std::vector<std::string> live = unattended;
    live.insert(live.end(), {"--at", "33.2"});  // plays to its end by itself
    run = runProgram(live, env, folder.path, 0);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("qiv: no audio device ("), std::string::npos) << run.err;
}

TEST(Program, CheckRefusesWhatARunWouldAndOtherwiseEndsBeforeBuilding) {
    WorkFolder folder("qiv_check_");
    ProgramRun run = runProgram({"dw", "--run", "--windowed", "--size", "640x360", "--video", "show.mp4", "--check"},
                                headless, folder.path, 0, 20000);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path)) << "the test file was left";
    run = runProgram({"dw", "--run", "--windowed", "--size", "640x360", "--from", "40", "--check"}, headless,
                     folder.path, 0, 20000);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err, "qiv: --from 40: the show ends at 33.26\n");
}

TEST(Program, ListsTheModesNumberedAsModeTakesThem) {
    // Without a display: the common sizes, for windowed runs, from 0.
    ProgramRun run = runProgram({"--list-modes"}, headless, QIV_BUILD_DIR, 0);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("  0  "), 0u) << run.out;
    EXPECT_NE(run.out.find(": 640 x 360, 32 bpp 60 Hz  (windowed only)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(": 1280 x 720, 32 bpp 60 Hz  (windowed only)\n"), std::string::npos) << run.out;
    // One line per mode, numbered 0, 1, 2, ... as --mode takes them.
    int expected = 0;
    for (size_t at = 0; at < run.out.size(); at = run.out.find('\n', at) + 1, ++expected)
        EXPECT_EQ(std::atoi(run.out.c_str() + at), expected) << run.out;
    EXPECT_EQ(expected, 13) << run.out;
}

TEST(Program, NoDisplaySaysSoAndHowToRenderHeadless) {
    // No X11 or Wayland session at all (no DISPLAY, no XDG_RUNTIME_DIR):
    // qiv's own message comes first, with nothing of the drivers' before it.
    ProgramRun run = runProgram(unattended, {"HOME=/tmp"}, QIV_BUILD_DIR, 0);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.rfind("qiv: needs a display", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("SDL_VIDEODRIVER=offscreen qiv dw --run"), std::string::npos) << run.err;
    run = runProgram({"--list-modes"}, {"HOME=/tmp"}, QIV_BUILD_DIR, 0);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.rfind("qiv: needs a display", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("SDL_VIDEODRIVER=offscreen qiv --list-modes"), std::string::npos) << run.err;
}

}  // namespace
