#pragma once
// The render scale of the live show (--scale): the frame is drawn at S
// times the window's size and the picture scaled up to the window. With
// --scale auto a controller picks S, second by second, to hold at least
// scaleTargetFps, from a fixed ladder of scales. It steps down after two
// seconds in a row below the target (at once when a second falls far
// short), and steps up one step after seconds in a row with room for the
// step above, judged as if the whole frame time were pixels, which
// overstates the cost of the step up: two seconds at first, twice as many
// each time that step had to be left for lack of speed, half as many once
// it has held twice as long as that. So a load that comes and goes settles
// on the step that holds through it instead of making the picture flicker.
#include <iterator>

constexpr float scaleTargetFps = 24.0f;
constexpr float renderScaleSteps[] = {1.0f, 0.85f, 0.7f, 0.6f, 0.5f, 0.42f, 0.35f, 0.3f, 0.25f};
constexpr int renderScaleStepCount = static_cast<int>(std::size(renderScaleSteps));

struct ScaleController {
    int step;             // index into renderScaleSteps
    double periodTime;    // frame time summed in the current second
    int periodFrames;
    int seconds;          // seconds counted so far
    int shortSeconds;     // seconds in a row below the target
    int calmSeconds;      // seconds in a row with room for the step above
    int enteredAt;        // the second the current step was taken
    int calmNeeded[renderScaleStepCount];  // calm seconds in a row before a step is taken
};

ScaleController newScaleController(int step = 0);
// One frame of `seconds` at the current scale. Returns true when the scale
// changed (the new one is renderScaleSteps[c->step]); the frame that makes
// the change should not be fed (its time includes the change).
bool feedScaleController(ScaleController* c, double seconds);
