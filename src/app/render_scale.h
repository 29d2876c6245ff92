#pragma once
// The render scale of the live show (--scale): the frame is drawn at S
// times the window's size and the picture scaled up to the window. With
// --scale auto a controller picks S, second by second, to hold at least
// scaleTargetFps, from a fixed ladder of scales: it steps down as soon as a
// second falls short, and steps up only after seconds with headroom for the
// step above (judged as if the frame time were all pixels, which overstates
// the cost of the step up), waiting longer after each step up that had to be
// taken back, so a load near a step does not make the picture flicker.
#include <iterator>

constexpr float scaleTargetFps = 24.0f;
constexpr float renderScaleSteps[] = {1.0f, 0.85f, 0.7f, 0.6f, 0.5f, 0.42f, 0.35f, 0.3f, 0.25f};
constexpr int renderScaleStepCount = static_cast<int>(std::size(renderScaleSteps));

struct ScaleController {
    int step;             // index into renderScaleSteps
    double periodTime;    // frame time summed in the current second
    int periodFrames;
    int calmSeconds;      // seconds in a row with headroom for the step above
    int holdSeconds;      // seconds before a step up is allowed again
    int backoffSeconds;   // the hold after the next step up that is taken back
    bool steppedUp;       // the last change was a step up, not yet confirmed
};

ScaleController newScaleController(int step = 0);
// One frame of `seconds` at the current scale. Returns true when the scale
// changed (the new one is renderScaleSteps[c->step]); the frame that makes
// the change should not be fed (its time includes the change).
bool feedScaleController(ScaleController* c, double seconds);
