// Ranges inside the strand scene: the strands carry their chains from frame
// to frame and draw from the shared generator, so a range starting at 4.6
// must write the very frames a run that started earlier writes there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_run.h"

namespace {

TEST(StrandsRange, RangeStartingInTheStrandSceneEqualsTheSameFramesOfALongerRun) {
    // 4.57 <= t < 4.63 and 4.6 <= t < 4.63: the later run skips the frames
    // the earlier one draws, then both write the same six frames (843 to 848).
    std::string earlier = capture("qiv_strands_earlier", {"--from", "4.57", "--to", "4.63"});
    std::string later = capture("qiv_strands_later", {"--from", "4.6", "--to", "4.63"});
    expectSameFrames(earlier, later, 6);
    std::filesystem::remove_all(earlier);
    std::filesystem::remove_all(later);
}

TEST(StrandsRange, TheSceneFirstFrameSkippedOrDrawnLeavesTheSameRandomSequence) {
    // The strands' first drawn frame (t 4.4375) fills the sprites' rotation
    // table from the shared generator; a range from 4.45 runs that frame
    // without drawing, and must take the same draws there.
    std::string earlier = capture("qiv_strands_first_drawn", {"--from", "4.43", "--to", "4.47"});
    std::string later = capture("qiv_strands_first_skipped", {"--from", "4.45", "--to", "4.47"});
    expectSameFrames(earlier, later, 3);
    std::filesystem::remove_all(earlier);
    std::filesystem::remove_all(later);
}

}  // namespace
