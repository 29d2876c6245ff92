// The automatic render scale.
#include "app/render_scale.h"

#include <algorithm>
#include <cmath>

static constexpr double periodSeconds = 1.0;
static constexpr double farShort = 0.8;   // a second under 80 % of the target steps down at once
static constexpr double headroom = 1.1;   // a step up needs 10 % over the target, judged pessimistically
static constexpr int shortSecondsToStepDown = 2;
static constexpr int firstCalm = 2;   // calm seconds before a step up, until that step fails
static constexpr int maxCalm = 64;

ScaleController newScaleController(int step) {
    ScaleController c{};
    c.step = std::clamp(step, 0, renderScaleStepCount - 1);
    for (int& n : c.calmNeeded) n = firstCalm;
    return c;
}

// The largest scale at or below what would give the target rate if the
// frame time were all pixels; at least one step down.
static int stepDownFor(const ScaleController& c, double fps) {
    double wanted = renderScaleSteps[c.step] * std::sqrt(fps / scaleTargetFps);
    int step = c.step + 1;
    while (step < renderScaleStepCount - 1 && renderScaleSteps[step] > wanted) ++step;
    return std::min(step, renderScaleStepCount - 1);
}

static void takeStep(ScaleController* c, int step) {
    c->step = step;
    c->enteredAt = c->seconds;
    c->shortSeconds = 0;
    c->calmSeconds = 0;
}

bool feedScaleController(ScaleController* c, double seconds) {
    c->periodTime += std::max(seconds, 0.0);
    c->periodFrames += 1;
    if (c->periodTime < periodSeconds) return false;
    double fps = c->periodFrames / c->periodTime;
    c->periodTime = 0.0;
    c->periodFrames = 0;
    c->seconds += 1;
    int& needed = c->calmNeeded[c->step];

    if (fps < scaleTargetFps) {
        c->calmSeconds = 0;
        c->shortSeconds += 1;
        bool down = fps < farShort * scaleTargetFps || c->shortSeconds >= shortSecondsToStepDown;
        if (!down || c->step == renderScaleStepCount - 1) return false;
        // This step did not hold: it takes a longer calm spell to try it again.
        needed = std::min(needed * 2, maxCalm);
        takeStep(c, stepDownFor(*c, fps));
        return true;
    }
    c->shortSeconds = 0;
    // A step that holds twice as long as the spell it took earns a shorter one.
    if (needed > firstCalm && c->seconds - c->enteredAt >= 2 * needed) {
        needed /= 2;
        c->enteredAt = c->seconds;
    }
    if (c->step == 0) return false;
    double ratio = renderScaleSteps[c->step] / renderScaleSteps[c->step - 1];
    bool roomAbove = fps * ratio * ratio >= scaleTargetFps * headroom;
    c->calmSeconds = roomAbove ? c->calmSeconds + 1 : 0;
    if (c->calmSeconds < c->calmNeeded[c->step - 1]) return false;
    takeStep(c, c->step - 1);
    return true;
}
