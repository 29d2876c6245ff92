// The golden frames: the show's look, held against reference pictures on
// every test run. One capture renders every listed frame of the 16:9 set
// (the frames between them run without drawing, as before a range), one
// more the frames of a 4:3 monitor; each frame must be within the picture
// tolerance of its PNG in tests/golden/ (tests/golden/README.md says what
// each one pins). A frame out of tolerance gets a sheet `expected | actual |
// difference amplified` in the build folder. Every capture here reports the
// driver's GL errors (--gl-errors): one error fails it.
//
// The same set is drawn a second time by Mesa's softpipe, a rasteriser of
// its own (single-threaded, filtering in floating point), within the same
// tolerance but for the frames whose strongest distortion turns a level of
// filtering difference into shifts. And the relief frames are drawn with
// the relief programs' converged search (--relief-reference): each PNG must
// stay within its measured distance of that picture.
//
// With QIV_GOLDEN_UPDATE set (scripts/update-golden) the llvmpipe runs
// rewrite every PNG whose picture changed and write one review sheet of
// them all; the other checks are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "picture_compare.h"
#include "program_run.h"

namespace {

struct GoldenFrame {
    int frame;
    const char* name;
};

// One frame from the middle of every scene window of the timeline, and the
// moments that only a few frames show.
constexpr GoldenFrame wideFrames[] = {
    {429, "opening"},          {780, "opening-strip"},      {910, "strands"},
    {1053, "stack-3"},         {1237, "stack-4"},          {1292, "first-flare"},
    {1603, "lattice"},         {1959, "gradient-pulse"},   {1969, "turn"},
    {2153, "orbit-2"},         {2244, "cut-blink"},        {2336, "through-1-zoom"},
    {2428, "flash-13"},        {2473, "spark-rings"},      {2508, "flash-13.4375"},
    {2520, "flash-13.5"},      {2565, "through-3"},        {2656, "slab-second-flare"},
    {2748, "orbit-4"},         {2839, "tunnel-0"},         {2970, "tunnel-1"},
    {3000, "film-grain"},      {3023, "petals-zoom"},      {3114, "petals"},
    {3206, "tunnel-4"},        {3297, "tunnel-0-late"},    {3527, "stack-distortion"},
    {3787, "density"},         {3879, "lattice-late"},     {4443, "block-field"},
    {4938, "block-field-swarm"}, {5200, "credits-title"}, {5359, "credits-29"},
    {5566, "slab-credits"},    {5726, "credits-31"},
};
constexpr GoldenFrame narrowFrames[] = {
    {1237, "stack-4-4x3"},
};

// softpipe draws every frame within the tolerance but these: the slab's
// second flare, where the distortion near B 10 moves each sample by 24 B
// times the brightness slope, so llvmpipe's 8-bit filtering against
// softpipe's floating point (a level here and there) becomes shifts of a
// pixel: measured 5.25 % over 8 levels and 36.6 dB (with llvmpipe filtering
// in floating point, the two differ by 0.64 % and 46.7 dB); and the opening
// strip, where the strong zoom blur (twenty copies of the quarter-size zoom
// source) over the flares' saturated edges leaves the two 0.54 % and 40.9 dB
// apart (0.69 % and 44.3 dB with llvmpipe filtering in floating point), the
// PNG 0.39 % and 40.2 dB from softpipe. tests/golden/README.md has the table.
struct LooserFrame {
    int frame;
    PictureBound bound;
};
constexpr LooserFrame softpipeLooserFrames[] = {
    {780, {0.01, 38.0}},   // opening-strip, the strong zoom blur over the flares
    {2656, {0.06, 35.0}},  // slab-second-flare, B 10.2 with the second flare
};

// The relief frames and their distance to the picture of the converged
// search (--relief-reference: 256 layers and 8 bisections in every pixel),
// measured when the shipped search was made: the share of pixels over 8
// levels and the PSNR between the shipped picture and the reference,
// halved as the set is. Each frame must stay within
// half as much again plus 0.05 % of the pixels, and within 3 dB of the
// PSNR (or above 50 dB), so that a cheaper search cannot quietly move the
// picture away from the relief it draws (the search before this one stood
// at 22.2 % and 25.7 dB in the block field, 13.1 % and 29.3 dB in the
// lattice).
struct ReliefDistance {
    int frame;
    double offShare, psnr;  // measured
};
constexpr ReliefDistance reliefDistances[] = {
    {910, 0.00010, 60.23},  {1053, 0.0, 67.40},     {1237, 0.00024, 55.93}, {1292, 0.0, 57.46},
    {1603, 0.00738, 42.72}, {1969, 0.0, 72.38},     {2153, 0.0, 60.63},     {2336, 0.00002, 64.81},
    {2520, 0.00017, 57.10}, {2565, 0.0, 66.33},     {2656, 0.00002, 70.08}, {2748, 0.00304, 47.83},
    {2839, 0.00026, 55.53}, {2970, 0.00003, 59.47}, {3000, 0.0, 68.28},     {3023, 0.0, 63.89},
    {3114, 0.0, 64.66},     {3206, 0.00181, 51.88}, {3297, 0.0, 59.53},     {3527, 0.00024, 56.56},
    {3879, 0.00078, 52.71}, {4443, 0.01609, 42.16}, {5200, 0.0, 76.42},     {5359, 0.00035, 57.72},
    {5566, 0.0, 69.63},     {5726, 0.0, 69.92},
};
PictureBound reliefBound(const ReliefDistance& r) {
    return {1.5 * r.offShare + 0.0005, std::min(r.psnr - 3.0, 50.0)};
}

// Stored at the rendered size (640 x 360) or halved.
constexpr bool storedHalved = true;

std::string goldenFolder() { return std::string(QIV_SOURCE_DIR) + "/tests/golden/"; }
std::string goldenPath(const GoldenFrame& f) {
    char name[96];
    std::snprintf(name, sizeof name, "%05d-%s.png", f.frame, f.name);
    return goldenFolder() + name;
}
std::string sheetFolder() { return std::string(QIV_BUILD_DIR) + "/golden-diff/"; }
std::string reviewSheetPath() { return std::string(QIV_BUILD_DIR) + "/golden-review.png"; }
bool updating() { return std::getenv("QIV_GOLDEN_UPDATE") != nullptr; }

std::string frameListOption(std::span<const GoldenFrame> frames) {
    std::string list;
    for (const GoldenFrame& f : frames) list += (list.empty() ? "" : ",") + std::to_string(f.frame);
    return list;
}

// The headless environment, and the rasteriser's thread count when the
// caller sets one (LP_NUM_THREADS=0 renders on one thread).
std::vector<std::string> renderEnvironment() {
    std::vector<std::string> env = headlessEnvironment;
    if (const char* threads = std::getenv("LP_NUM_THREADS")) env.push_back(std::string("LP_NUM_THREADS=") + threads);
    return env;
}

// The frames of one update run, for the review sheet.
std::vector<SheetRow> reviewRows;

std::string caption(const GoldenFrame& f, const std::string& what) {
    char text[256];
    std::snprintf(text, sizeof text, "%05d %s: %s", f.frame, f.name, what.c_str());
    return text;
}

// Captures `frames` into `dir` with `options`, the GL's errors reported.
void captureGoldenFrames(const std::string& dir, std::span<const GoldenFrame> frames,
                         const std::vector<std::string>& options, const std::vector<std::string>& environment) {
    std::vector<std::string> args = captureArgs({"--frames", frameListOption(frames), "--gl-errors"});
    args.insert(args.end(), options.begin(), options.end());
    ProgramRun run = runProgram(args, environment, dir, 0, 900000);
    EXPECT_EQ(run.err.find("GL error"), std::string::npos) << "the GL reported errors:\n" << run.err;
    if (run.err.find("has no debug output") != std::string::npos) std::printf("(this GL reports no errors)\n");
    ASSERT_TRUE(run.exited && run.status == 0) << run.err;
}

// Frame f as captured in `dir`, at the size the set is stored at.
bool readCapturedFrame(const std::string& dir, const GoldenFrame& f, RgbPicture* picture) {
    char bmp[32];
    std::snprintf(bmp, sizeof bmp, "/vrx%05d.bmp", f.frame);
    if (!readPicture(dir + bmp, picture)) return false;
    if (storedHalved) *picture = halvePicture(*picture);
    return true;
}

// Holds each frame captured in `dir` against its PNG (or, with
// `expectedDir`, against the same frame captured there) within
// `boundOf(frame)`; `label` names the check in the failures and sheets.
// Returns the number of frames identical to the byte.
int holdFrames(const std::string& dir, std::span<const GoldenFrame> frames, PictureBound (*boundOf)(int frame),
               const std::string& label, const std::string& expectedDir = "") {
    std::filesystem::create_directories(sheetFolder());
    int identical = 0;
    for (const GoldenFrame& f : frames) {
        RgbPicture actual, expected;
        EXPECT_TRUE(readCapturedFrame(dir, f, &actual)) << "no frame " << f.frame << " was written";
        if (!expectedDir.empty()) {
            EXPECT_TRUE(readCapturedFrame(expectedDir, f, &expected)) << "no frame " << f.frame << " was written";
        } else if (!readPicture(goldenPath(f), &expected)) {
            ADD_FAILURE() << goldenPath(f) << " is missing (scripts/update-golden writes it)";
            continue;
        }
        PictureDifference d = comparePictures(expected, actual);
        std::string sheet = sheetFolder() + label + std::filesystem::path(goldenPath(f)).filename().string();
        std::filesystem::remove(sheet);
        identical += d.identical;
        const PictureBound bound = boundOf(f.frame);
        if (withinPictureBound(d, bound)) {
            std::printf("  %05d %-20s %s\n", f.frame, f.name, describePictureDifference(d).c_str());
            continue;
        }
        writePngPicture(sheet, differenceSheet({{caption(f, describePictureDifference(d)), expected, actual}},
                                                {"expected", "actual", "difference x16 (red: over 8 levels)"}));
        char limits[128] = "";
        if (bound.maxOffShare != pictureTolerance.maxOffShare || bound.minPsnr != pictureTolerance.minPsnr)
            std::snprintf(limits, sizeof limits, " (its bound: at most %.3f %% over 8 levels, PSNR %.2f dB)",
                          100.0 * bound.maxOffShare, bound.minPsnr);
        ADD_FAILURE() << label << "frame " << f.frame << " (" << f.name << ") is out of tolerance" << limits << ": "
                      << describePictureDifference(d) << "\n  expected | actual | difference: " << sheet;
    }
    return identical;
}

// Renders `frames` with `options` and holds each against its PNG (or, when
// updating, rewrites the PNGs that changed).
void checkFrames(const std::string& runName, std::span<const GoldenFrame> frames,
                 const std::vector<std::string>& options) {
    std::string dir = captureFolder(runName);
    captureGoldenFrames(dir, frames, options, renderEnvironment());
    if (testing::Test::HasFatalFailure()) return;
    if (!updating()) {
        int identical = holdFrames(dir, frames, [](int) { return pictureTolerance; }, "");
        std::printf("%s: %d of %zu frames identical to the byte\n", runName.c_str(), identical, frames.size());
        std::filesystem::remove_all(dir);
        return;
    }
    static bool firstUpdate = true;
    if (firstUpdate) std::filesystem::remove(reviewSheetPath());  // the sheet shows this update only
    firstUpdate = false;
    std::size_t reviewedBefore = reviewRows.size();
    for (const GoldenFrame& f : frames) {
        RgbPicture actual, expected;
        ASSERT_TRUE(readCapturedFrame(dir, f, &actual)) << "no frame " << f.frame << " was written";
        bool known = readPicture(goldenPath(f), &expected);
        PictureDifference d = comparePictures(expected, actual);
        if (known && d.identical) continue;
        ASSERT_TRUE(writePngPicture(goldenPath(f), actual)) << goldenPath(f);
        reviewRows.push_back({caption(f, known ? describePictureDifference(d) : "new"), expected, actual});
        std::printf("%s  %s\n", goldenPath(f).c_str(), known ? describePictureDifference(d).c_str() : "new");
    }
    if (reviewRows.size() > reviewedBefore) {
        ASSERT_TRUE(writePngPicture(reviewSheetPath(),
                                    differenceSheet(reviewRows, {"old", "new", "difference x16 (red: over 8 levels)"})));
        std::printf("review sheet of the %zu changed frames: %s\n", reviewRows.size(), reviewSheetPath().c_str());
    }
}

// With the defaults a user gets: a 640x360 capture is composed for its own
// shape, 16:9.
TEST(GoldenFrames, TheWholeShowAt16To9) { checkFrames("golden_wide", wideFrames, {}); }

TEST(GoldenFrames, TheLetterboxOfA4To3Monitor) { checkFrames("golden_narrow", narrowFrames, {"--aspect", "4:3"}); }

// The environment of a softpipe run: Mesa's reference rasteriser, through
// EGL as every headless run.
std::vector<std::string> softpipeEnvironment() {
    std::vector<std::string> env = headlessEnvironment;
    env.push_back("GALLIUM_DRIVER=softpipe");
    return env;
}

PictureBound softpipeBound(int frame) {
    for (const LooserFrame& f : softpipeLooserFrames)
        if (f.frame == frame) return f.bound;
    return pictureTolerance;
}

// Another rasteriser draws the same show: the whole set on softpipe.
TEST(GoldenFrames, SoftpipeDrawsTheSameShow) {
    if (updating()) GTEST_SKIP() << "the set is being rewritten";
    struct Run {
        const char* name;
        std::span<const GoldenFrame> frames;
        std::vector<std::string> options;
    };
    for (const Run& run : {Run{"golden_softpipe_wide", wideFrames, {}},
                           Run{"golden_softpipe_narrow", narrowFrames, {"--aspect", "4:3"}}}) {
        std::string dir = captureFolder(run.name);
        captureGoldenFrames(dir, run.frames, run.options, softpipeEnvironment());
        if (HasFatalFailure()) return;
        holdFrames(dir, run.frames, softpipeBound, "softpipe-");
        std::filesystem::remove_all(dir);
    }
}

PictureBound reliefBoundOf(int frame) {
    for (const ReliefDistance& r : reliefDistances)
        if (r.frame == frame) return reliefBound(r);
    return pictureTolerance;
}

// The relief frames stay close to the relief the converged search finds.
TEST(GoldenFrames, ReliefFramesStayCloseToTheConvergedSearch) {
    if (updating()) GTEST_SKIP() << "the set is being rewritten";
    std::vector<GoldenFrame> frames;
    for (const ReliefDistance& r : reliefDistances)
        for (const GoldenFrame& f : wideFrames)
            if (f.frame == r.frame) frames.push_back(f);
    ASSERT_EQ(frames.size(), std::size(reliefDistances)) << "a relief frame is not in the set";
    // The reference against this build's own picture of the same frames, so
    // that what the passes after the scene do (held by the golden frames) is
    // the same on both sides and only the relief is measured.
    std::string shipped = captureFolder("golden_relief_shipped"), dir = captureFolder("golden_relief_reference");
    captureGoldenFrames(shipped, frames, {}, renderEnvironment());
    if (HasFatalFailure()) return;
    captureGoldenFrames(dir, frames, {"--relief-reference"}, renderEnvironment());
    if (HasFatalFailure()) return;
    holdFrames(dir, frames, reliefBoundOf, "relief-reference-", shipped);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(shipped);
}

// Every listed frame has its PNG and nothing else lies in the folder, and
// the whole set stays small enough to keep in the repository.
TEST(GoldenFrames, TheSetMatchesItsListAndStaysSmall) {
    std::set<std::string> listed;
    for (std::span<const GoldenFrame> set : {std::span<const GoldenFrame>(wideFrames), std::span<const GoldenFrame>(narrowFrames)})
        for (const GoldenFrame& f : set) listed.insert(std::filesystem::path(goldenPath(f)).filename().string());
    std::uintmax_t bytes = 0;
    std::set<std::string> present;
    for (const auto& entry : std::filesystem::directory_iterator(goldenFolder())) {
        if (entry.path().extension() != ".png") continue;
        present.insert(entry.path().filename().string());
        bytes += entry.file_size();
    }
    if (updating()) {
        for (const std::string& name : present)
            if (!listed.count(name)) {
                std::filesystem::remove(goldenFolder() + name);
                std::printf("%s%s  removed (no longer listed)\n", goldenFolder().c_str(), name.c_str());
            }
        return;
    }
    for (const std::string& name : listed) EXPECT_TRUE(present.count(name)) << name << " is missing";
    for (const std::string& name : present) EXPECT_TRUE(listed.count(name)) << name << " is not in the list";
    EXPECT_LT(bytes, 6u * 1000 * 1000) << "the golden set has grown to " << bytes << " bytes";
}

}  // namespace
