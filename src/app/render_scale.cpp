// The automatic render scale.
#include "app/render_scale.h"

#include <algorithm>
#include <cmath>

static constexpr double periodSeconds = 1.0;
static constexpr double headroom = 1.1;        // a step up needs 10 % over the target, judged pessimistically
static constexpr int calmSecondsToStepUp = 2;
static constexpr int holdAfterStepDown = 3;
static constexpr int firstBackoff = 8;
static constexpr int maxBackoff = 64;

ScaleController newScaleController(int step) {
    return ScaleController{std::clamp(step, 0, renderScaleStepCount - 1), 0.0, 0, 0, 0, firstBackoff, false};
}

static void startPeriod(ScaleController* c) {
    c->periodTime = 0.0;
    c->periodFrames = 0;
}

// The largest scale at or below what would give the target rate if the
// frame time were all pixels; at least one step down.
static int stepDownFor(const ScaleController& c, double fps) {
    double wanted = renderScaleSteps[c.step] * std::sqrt(fps / scaleTargetFps);
    int step = c.step + 1;
    while (step < renderScaleStepCount - 1 && renderScaleSteps[step] > wanted) ++step;
    return std::min(step, renderScaleStepCount - 1);
}

bool feedScaleController(ScaleController* c, double seconds) {
    c->periodTime += std::max(seconds, 0.0);
    c->periodFrames += 1;
    if (c->periodTime < periodSeconds) return false;
    double fps = c->periodFrames / c->periodTime;
    startPeriod(c);
    if (c->holdSeconds > 0) c->holdSeconds -= 1;

    if (fps < scaleTargetFps) {
        c->calmSeconds = 0;
        if (c->step == renderScaleStepCount - 1) return false;
        if (c->steppedUp) {
            // The step up did not hold: wait longer before the next one.
            c->holdSeconds = c->backoffSeconds;
            c->backoffSeconds = std::min(c->backoffSeconds * 2, maxBackoff);
        } else {
            c->holdSeconds = std::max(c->holdSeconds, holdAfterStepDown);
        }
        c->steppedUp = false;
        c->step = stepDownFor(*c, fps);
        return true;
    }
    if (c->steppedUp) {
        // A second at the target after a step up confirms it.
        c->steppedUp = false;
        c->backoffSeconds = std::max(firstBackoff, c->backoffSeconds / 2);
    }
    if (c->step == 0) return false;
    double ratio = renderScaleSteps[c->step] / renderScaleSteps[c->step - 1];
    bool roomAbove = fps * ratio * ratio >= scaleTargetFps * headroom;
    c->calmSeconds = roomAbove ? c->calmSeconds + 1 : 0;
    if (c->calmSeconds < calmSecondsToStepUp || c->holdSeconds > 0) return false;
    c->calmSeconds = 0;
    c->step -= 1;
    c->steppedUp = true;
    return true;
}
