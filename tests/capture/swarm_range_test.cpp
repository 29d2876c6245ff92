// Capture ranges inside the swarm scenes: a range that starts later equals
// the same frames of a run that started earlier and drew the frames between.
// The skipped frames must step the swarms and fill the history ring exactly
// as drawn frames do: the opening's delayed copies show snapshots up to 199
// steps old, and the block field's swarm B starts at 25.5.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_run.h"

namespace {

TEST(SwarmRange, OpeningRangeFromTwoEqualsAnEarlierStart) {
    std::string earlier = capture("qiv_swarm_opening_earlier", {"--from", "1.95", "--to", "2.02"});
    std::string later = capture("qiv_swarm_opening_later", {"--from", "2.0", "--to", "2.02"});
    expectSameFrames(earlier, later, 3);
    std::filesystem::remove_all(earlier);
    std::filesystem::remove_all(later);
}

// The block field's first frame clears the opening's history (its run-long
// flag is set whether the frame is drawn or skipped).
TEST(SwarmRange, BlockFieldRangeFromItsStartEqualsAnEarlierStart) {
    std::string earlier = capture("qiv_swarm_field_earlier", {"--from", "20.99", "--to", "21.02"});
    std::string later = capture("qiv_swarm_field_later", {"--from", "21.0", "--to", "21.02"});
    expectSameFrames(earlier, later, 3);
    std::filesystem::remove_all(earlier);
    std::filesystem::remove_all(later);
}

// Swarm B has been running since 25.5. Each of these runs fast-forwards about
// 4,770 frames (about half a minute for the test).
TEST(SwarmRange, BlockFieldRangeFromTwentyFivePointEightEqualsAnEarlierStart) {
    std::string earlier = capture("qiv_swarm_late_earlier", {"--from", "25.76", "--to", "25.83"});
    std::string later = capture("qiv_swarm_late_later", {"--from", "25.8", "--to", "25.83"});
    expectSameFrames(earlier, later, 6);
    std::filesystem::remove_all(earlier);
    std::filesystem::remove_all(later);
}

}  // namespace
