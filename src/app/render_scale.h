#pragma once
// The render scale of the live show (--scale): the frame is drawn at S
// times the window's size and the picture scaled up to the window. With
// --scale auto a controller picks S from a fixed ladder of scales, every
// half second: the sharpest step that holds scaleTargetFps.
//
// Its cost model: a frame costs a fixed part (the simulations, the draw
// calls, the scale-up into the window) plus a part in proportion to the
// pixels drawn, t(S) = fixed + pixels * S^2. A scene's fixed / pixels is
// measured from the half seconds on either side of a change of scale; the
// model then predicts every step from the current rate. Until a scene has
// a measure its fixed part counts as nothing, so a step up looks as dear
// as its pixels (an overstatement) and a step down as cheap.
//
// The controller keeps the rate a little over the target (the last second
// under that twice in a row, a half second well under it or a fifth of a
// second far under it steps down), going straight to the first step the
// model says keeps it; it steps up after a calm second, as far as the model
// says the target holds with scaleStepUpMargin to spare. A step up taken
// back soon needs twice as many calm seconds before it is tried again, half
// as many once it has held twice as long, so a load the model misjudges
// settles on the step that holds instead of making the picture flicker.
// Each scene window keeps its own measure (one met again, in a loop or
// after a seek back, starts from it); its calm spells start afresh.
#include <iterator>

constexpr float scaleTargetFps = 24.0f;
constexpr float scaleStepUpMargin = 1.15f;  // a step up needs the model to say 15 % over the target
constexpr float renderScaleSteps[] = {1.0f, 0.85f, 0.7f, 0.6f, 0.5f, 0.42f, 0.35f, 0.3f, 0.25f};
constexpr int renderScaleStepCount = static_cast<int>(std::size(renderScaleSteps));
constexpr int scaleWindowCount = 64;  // scene windows the controller keeps a measure for
// The auto scale starts at 0.5: a software rasteriser seldom holds more at
// first, and a GPU is at 1 after the first calm second.
constexpr int autoScaleFirstStep = 4;
static_assert(renderScaleSteps[autoScaleFirstStep] == 0.5f);

struct ScaleController {
    int step;              // index into renderScaleSteps
    double periodTime;     // frame time summed in the current half second
    int periodFrames;
    double lastPeriod;     // the mean frame time of the half second before, at this step and scene (0: none)
    int slowChecks;        // half seconds in a row that ended a second below the rate kept
    int periods;           // half seconds counted so far
    int window;            // the scene window of the frames fed
    int calmPeriods;       // half seconds in a row in which a step up held
    int calmStep;          // the highest step every one of them allowed
    int enteredAt;         // the period the current step was taken
    int heldFrom;          // ... or its calm spell last shortened
    bool steppedUp;        // the current step was a step up
    int changedFrom;       // the step before the last change, until the period after it is measured
    double changedFromTime;  // the mean frame time of the half second before that change
    int calmNeeded[renderScaleStepCount];  // calm half seconds before a step up to that step
    float fixedShare[scaleWindowCount];    // per window: fixed / pixels (at scale 1); -1 until measured
};

ScaleController newScaleController(int step = 0);
// One frame of `seconds` at the current scale, drawn in scene window
// `window` (0 to scaleWindowCount - 1). Returns true when the scale changed
// (the new one is renderScaleSteps[c->step]); the frame that makes the change
// should not be fed (its time includes the change).
bool feedScaleController(ScaleController* c, double seconds, int window = 0);
// The frame time the model predicts at `step` from a mean frame time of
// `seconds` at the current step, in the current window.
double predictedFrameTime(const ScaleController& c, double seconds, int step);
