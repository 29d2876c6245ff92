// Captures that start inside the spark scenes: the frames of a range that
// begins at 8.0 (the cube lattice with its streak picture) and at 13.2 (the
// spark rings, fed by the pool the lattice filled) equal the same frames of
// a run that began a little earlier and drew the frames in between. The
// fast-forward before a range keeps every step of the spark pool and every
// draw of the shared generator, so both runs reach the range alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

struct RangeCase {
    const char* name;
    const char* earlierFrom;
    const char* from;
    const char* to;
    std::size_t frames;  // 25 fps frames with from <= t < to
};

class SparkRanges : public testing::TestWithParam<RangeCase> {};

TEST_P(SparkRanges, LaterStartEqualsTheSameFramesOfAnEarlierStart) {
    const RangeCase& c = GetParam();
    std::string earlier = capture(std::string("qiv_sparks_earlier_") + c.name, {"--from", c.earlierFrom, "--to", c.to});
    std::string later = capture(std::string("qiv_sparks_later_") + c.name, {"--from", c.from, "--to", c.to});
    expectSameFrames(earlier, later, c.frames);
    std::filesystem::remove_all(earlier);
    std::filesystem::remove_all(later);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SparkRanges,
                         testing::Values(RangeCase{"lattice", "7.97", "8.0", "8.03", 5},
                                         RangeCase{"rings", "13.17", "13.2", "13.23", 5}),
                         [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

}  // namespace
