// The golden frames: the show's look, held against reference pictures on
// every test run. One capture renders every listed frame of the 16:9 set
// (the frames between them run without drawing, as before a range), one
// more the frames of a 4:3 monitor; each frame must be within the picture
// tolerance of its PNG in tests/golden/ (tests/golden/README.md says what
// each one pins). A frame out of tolerance gets a sheet `expected | actual |
// difference amplified` in the build folder.
//
// With QIV_GOLDEN_UPDATE set (scripts/update-golden) the same runs rewrite
// every PNG whose picture changed and write one review sheet of them all.
#include <gtest/gtest.h>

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

// Renders `frames` with `options` and holds each against its PNG (or, when
// updating, rewrites the PNGs that changed).
void checkFrames(const std::string& runName, std::span<const GoldenFrame> frames,
                 const std::vector<std::string>& options) {
    std::string dir = captureFolder(runName);
    std::vector<std::string> args = captureArgs({"--frames", frameListOption(frames)});
    args.insert(args.end(), options.begin(), options.end());
    ProgramRun run = runProgram(args, renderEnvironment(), dir, 0, 600000);
    ASSERT_TRUE(run.exited && run.status == 0) << run.err;
    std::filesystem::create_directories(sheetFolder());
    static bool firstUpdate = true;
    if (updating() && firstUpdate) std::filesystem::remove(reviewSheetPath());  // the sheet shows this update only
    firstUpdate = false;

    int identical = 0, failing = 0;
    std::size_t reviewedBefore = reviewRows.size();
    for (const GoldenFrame& f : frames) {
        char bmp[32];
        std::snprintf(bmp, sizeof bmp, "/vrx%05d.bmp", f.frame);
        RgbPicture actual;
        ASSERT_TRUE(readPicture(dir + bmp, &actual)) << "no frame " << f.frame << " was written";
        if (storedHalved) actual = halvePicture(actual);
        RgbPicture expected;
        bool known = readPicture(goldenPath(f), &expected);
        PictureDifference d = comparePictures(expected, actual);
        std::string sheet = sheetFolder() + std::filesystem::path(goldenPath(f)).filename().string();
        std::filesystem::remove(sheet);
        if (updating()) {
            if (known && d.identical) continue;
            ASSERT_TRUE(writePngPicture(goldenPath(f), actual)) << goldenPath(f);
            reviewRows.push_back({caption(f, known ? describePictureDifference(d) : "new"), expected, actual});
            std::printf("%s  %s\n", goldenPath(f).c_str(), known ? describePictureDifference(d).c_str() : "new");
            continue;
        }
        if (!known) {
            ADD_FAILURE() << goldenPath(f) << " is missing (scripts/update-golden writes it)";
            ++failing;
            continue;
        }
        identical += d.identical;
        if (withinPictureTolerance(d)) {
            std::printf("  %05d %-20s %s\n", f.frame, f.name, describePictureDifference(d).c_str());
            continue;
        }
        ++failing;
        writePngPicture(sheet, differenceSheet({{caption(f, describePictureDifference(d)), expected, actual}},
                                                {"expected", "actual", "difference x16 (red: over 8 levels)"}));
        ADD_FAILURE() << "frame " << f.frame << " (" << f.name << ") is out of tolerance: "
                      << describePictureDifference(d) << "\n  expected | actual | difference: " << sheet;
    }
    if (updating()) {
        if (reviewRows.size() > reviewedBefore) {
            ASSERT_TRUE(writePngPicture(reviewSheetPath(), differenceSheet(reviewRows, {"old", "new", "difference x16 (red: over 8 levels)"})));
            std::printf("review sheet of the %zu changed frames: %s\n", reviewRows.size(), reviewSheetPath().c_str());
        }
        return;
    }
    std::printf("%s: %d of %zu frames identical to the byte, %d out of tolerance\n", runName.c_str(), identical,
                frames.size(), failing);
    std::filesystem::remove_all(dir);
}

// With the defaults a user gets: a 640x360 capture is composed for its own
// shape, 16:9.
TEST(GoldenFrames, TheWholeShowAt16To9) { checkFrames("golden_wide", wideFrames, {}); }

TEST(GoldenFrames, TheLetterboxOfA4To3Monitor) { checkFrames("golden_narrow", narrowFrames, {"--aspect", "4:3"}); }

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
