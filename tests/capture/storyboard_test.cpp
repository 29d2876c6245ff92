// The storyboard: its windows cover the whole timeline, one per scene shot,
// each panel clear of the blinks to black and none washed out; the real
// program writes a PNG whose panels are the very frames a capture writes,
// and refuses a file it cannot write before rendering anything.
#include "capture/storyboard.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "capture/bmp_file.h"
#include "capture/capture.h"
#include "capture/capture_lock.h"
#include "program_run.h"
#include "test_support.h"

namespace {

constexpr float tempo = 131.0f;
// The soundtrack's last frame (245.6 s of stream).
constexpr int lastShowFrame = 6140;

std::vector<StoryboardPanel> wholeShowPanels() {
    std::vector<StoryboardPanel> panels(maxStoryboardPanels);
    panels.resize(static_cast<size_t>(planStoryboardPanels(lastShowFrame, tempo, panels.data(), maxStoryboardPanels)));
    return panels;
}

TEST(Storyboard, WindowsTileTheShowWithEveryScenesPanelClearOfTheCuts) {
    std::vector<StoryboardPanel> panels = wholeShowPanels();
    ASSERT_FALSE(panels.empty());
    EXPECT_EQ(panels.front().firstFrame, 0);
    EXPECT_EQ(panels.back().lastFrame, lastShowFrame);
    std::set<SceneKind> scenes;
    for (size_t k = 0; k < panels.size(); ++k) {
        const StoryboardPanel& p = panels[k];
        if (k > 0) {
            EXPECT_EQ(p.firstFrame, panels[k - 1].lastFrame + 1) << k;
        }
        EXPECT_EQ(p.frame, (p.firstFrame + p.lastFrame) / 2) << k;
        EXPECT_EQ(mainSceneAt(captureFrameTime(p.frame, tempo)).scene, p.scene) << k;
        scenes.insert(p.scene);
        // The frames tried: ascending, within the window, the middle among
        // them, each clear of the cuts, which blink the picture to black for
        // 1/16 pattern either side.
        ASSERT_GE(p.candidateCount, 1) << k;
        EXPECT_NE(std::find(p.candidates, p.candidates + p.candidateCount, p.frame), p.candidates + p.candidateCount)
            << k;
        for (int j = 0; j < p.candidateCount; ++j) {
            int n = p.candidates[j];
            EXPECT_TRUE(n >= p.firstFrame && n <= p.lastFrame && (j == 0 || n > p.candidates[j - 1])) << k;
            double t = captureFrameTime(n, tempo);
            for (float c : cutTimes) EXPECT_GE(std::fabs(t - c), 0.0625) << sceneName(p.scene) << " at " << t;
        }
        if (p.lastFrame - p.firstFrame >= 60) {
            EXPECT_EQ(p.candidateCount, storyboardCandidates) << k;
        }
    }
    for (int s = SCENE_OPENING; s < SCENE_KIND_COUNT; ++s)
        EXPECT_TRUE(scenes.count(static_cast<SceneKind>(s))) << sceneName(static_cast<SceneKind>(s));
    // The petals are split by the cut at 16.5; the tunnel by its variants.
    int petals = 0;
    for (const StoryboardPanel& p : panels) petals += p.scene == SCENE_PETALS;
    EXPECT_EQ(petals, 2);
}

TEST(Storyboard, AFrameShowsAsManyBitsAsItUsesGreyLevels) {
    // Blue-green-red pixels; grey levels weighted as the eye sees them.
    auto frameOf = [](int width, int height, auto grey) {
        std::vector<unsigned char> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) pixels.push_back(static_cast<unsigned char>(grey(x, y)));
        return pixels;
    };
    std::vector<unsigned char> white = frameOf(64, 36, [](int, int) { return 255; });
    std::vector<unsigned char> halves = frameOf(64, 36, [](int x, int) { return x < 32 ? 0 : 200; });
    std::vector<unsigned char> ramp = frameOf(512, 2, [](int x, int) { return x / 2; });
    EXPECT_EQ(storyboardFrameScore(white.data(), 64, 36), 0.0);
    EXPECT_DOUBLE_EQ(storyboardFrameScore(halves.data(), 64, 36), 1.0);
    EXPECT_NEAR(storyboardFrameScore(ramp.data(), 512, 2), 8.0, 1e-9);
}

TEST(Storyboard, SheetLayoutHoldsEveryPanelWithItsLabel) {
    struct Case {
        int count, width, height, columns, rows;
    } cases[] = {{23, 640, 360, 5, 5}, {1, 640, 360, 1, 1}, {4, 1280, 720, 2, 2}, {5, 1366, 768, 3, 2}};
    for (const Case& c : cases) {
        StoryboardLayout l = storyboardLayout(c.count, c.width, c.height);
        EXPECT_EQ(l.panelWidth, c.width / 2);
        EXPECT_EQ(l.columns, c.columns) << c.count;
        EXPECT_EQ(l.rows, c.rows) << c.count;
        int x, y;
        storyboardPanelOrigin(l, c.count - 1, &x, &y);
        EXPECT_LE(x + l.panelWidth, l.sheetWidth);
        EXPECT_LT(y + l.panelHeight + 20, l.sheetHeight);  // room for the label beneath
    }
}

// The panel's pixels from the sheet, and the frame file's pixels halved
// (each the rounded mean of 2 x 2, rows turned top first).
std::vector<unsigned char> sheetPanel(const unsigned char* sheet, const StoryboardLayout& l, int k) {
    int x0, y0;
    storyboardPanelOrigin(l, k, &x0, &y0);
    std::vector<unsigned char> out;
    for (int y = 0; y < l.panelHeight; ++y)
        for (int x = 0; x < l.panelWidth * 3; ++x)
            out.push_back(sheet[(static_cast<size_t>(y0 + y) * l.sheetWidth + x0) * 3 + x]);
    return out;
}

std::vector<unsigned char> halvedFrame(const std::string& bmp, int width, int height) {
    const unsigned char* pixels = reinterpret_cast<const unsigned char*>(bmp.data()) + bmpHeaderSize;
    int row = bmpRowBytes(width);
    std::vector<unsigned char> out;
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
            for (int c = 2; c >= 0; --c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) sum += pixels[(height - 1 - (2 * y + dy)) * row + (2 * x + dx) * 3 + c];
                out.push_back(static_cast<unsigned char>((sum + 2) / 4));
            }
    return out;
}

TEST(StoryboardRun, WritesEveryScenesPanelAsTheCaptureDrawsIt) {
    std::string dir = captureFolder("qiv_storyboard");
    ProgramRun run = runProgram({"--storyboard", "board.png", "--quiet"}, headlessEnvironment, dir, 0, 600000);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<StoryboardPanel> panels = wholeShowPanels();
    // The list on stdout: a heading, then "frame  t time  scene" per panel.
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "board.png: " + std::to_string(panels.size()) + " scenes, 1648x1118") << run.out;
    for (StoryboardPanel& p : panels) {
        std::getline(lines, line);
        std::istringstream words(line);
        int frame;
        words >> frame;
        // One of the frames tried: the middle one, unless another showed
        // clearly more (the tunnel's middle, frame 2931, is a flash to white).
        EXPECT_NE(std::find(p.candidates, p.candidates + p.candidateCount, frame), p.candidates + p.candidateCount)
            << line;
        EXPECT_NE(frame, 2931) << line;
        EXPECT_NE(line.find(sceneName(p.scene)), std::string::npos) << line;
        p.frame = frame;
    }

    int w = 0, h = 0, channels = 0;
    unsigned char* sheet = stbi_load((dir + "/board.png").c_str(), &w, &h, &channels, 3);
    ASSERT_NE(sheet, nullptr);
    StoryboardLayout layout = storyboardLayout(static_cast<int>(panels.size()), 640, 360);
    ASSERT_EQ(w, layout.sheetWidth);
    ASSERT_EQ(h, layout.sheetHeight);
    // No panel is blank or washed out: every scene shows, with at least 16
    // grey levels' worth (4 bits; a flash to white has next to none).
    for (size_t k = 0; k < panels.size(); ++k) {
        std::vector<unsigned char> panel = sheetPanel(sheet, layout, static_cast<int>(k));
        for (size_t i = 0; i < panel.size(); i += 3) std::swap(panel[i], panel[i + 2]);  // to blue-green-red
        EXPECT_GT(storyboardFrameScore(panel.data(), layout.panelWidth, layout.panelHeight), 4.0)
            << sceneName(panels[k].scene) << " frame " << panels[k].frame;
    }
    // The strands panel is frame 910 of a capture, halved.
    int k = 1;
    ASSERT_EQ(panels[k].scene, SCENE_STRANDS);
    std::string from = std::to_string(captureFrameTime(panels[k].frame, tempo) - 0.001f);
    std::string to = std::to_string(captureFrameTime(panels[k].frame, tempo) + 0.001f);
    std::string frames = capture("qiv_storyboard_frame", {"--from", from, "--to", to});
    char name[32];
    std::snprintf(name, sizeof name, "/vrx%05d.bmp", panels[k].frame);
    std::string bmp = readWholeTestFile(frames + name);
    ASSERT_EQ(bmp.size(), static_cast<size_t>(bmpHeaderSize + bmpRowBytes(640) * 360)) << name;
    EXPECT_TRUE(sheetPanel(sheet, layout, k) == halvedFrame(bmp, 640, 360));
    stbi_image_free(sheet);
    std::filesystem::remove_all(frames);
    std::filesystem::remove_all(dir);
}

TEST(StoryboardRun, RefusesAFileItCannotWriteBeforeRendering) {
    std::string dir = captureFolder("qiv_storyboard_unwritable");
    ProgramRun run = runProgram({"--storyboard", "nowhere/board.png"}, headlessEnvironment, dir, 0, 60000);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("qiv: cannot write nowhere/board.png: No such file or directory"), std::string::npos)
        << run.err;
    std::filesystem::remove_all(dir);
}

// The sheet is written under the run's temporary name and renamed into
// place only when whole: a full disk (a file size limit here, its signal
// ignored as the program ignores it) leaves the earlier sheet as it was, and
// no half-written file; a whole sheet then replaces it.
TEST(Storyboard, AFullDiskKeepsTheEarlierSheet) {
    captureMessages();
    std::string dir = freshTestFolder("qiv_storyboard_full");
    static std::string path;
    path = dir + "/board.png";
    std::ofstream(path) << "earlier";
    storyboardPath = path.c_str();
    char reason[256] = "";
    ASSERT_TRUE(claimCaptureFile(storyboardPath, reason, sizeof reason)) << reason;
    beginStoryboard();  // without the music loaded: one panel, frame 0
    std::vector<unsigned char> frame(64 * 36 * 3, 100);
    addStoryboardFrame(frame.data(), 64, 36, 0);

    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = {100, saved.rlim_max};
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    bool written = finishStoryboard();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(lastMessage(), "could not write " + path + ": File too large");
    EXPECT_EQ(readWholeTestFile(path), "earlier");
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().rfind(".qiv-capture-", 0) == 0,
                  entry.path().extension() == ".lock")
            << entry.path();

    EXPECT_TRUE(finishStoryboard());
    EXPECT_EQ(readWholeTestFile(path).substr(1, 3), "PNG");
    releaseCaptureClaim();
    storyboardPath = nullptr;
    std::filesystem::remove_all(dir);
}

}  // namespace
