// The object scenes draw every frame from their time alone: a range that
// starts inside the orbit window (after frames of the same scene run
// without drawing) gives the same picture as a run that drew the frames
// before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_run.h"

namespace {

TEST(ObjectScenesRange, FirstFrameInsideAWindowEqualsTheSameFrameOfAnEarlierStart) {
    std::string earlier = capture("qiv_objects_earlier", {"--from", "11.49", "--to", "11.505"});
    std::string later = capture("qiv_objects_later", {"--from", "11.5", "--to", "11.505"});
    expectSameFrames(earlier, later, 1);
    std::filesystem::remove_all(earlier);
    std::filesystem::remove_all(later);
}

}  // namespace
