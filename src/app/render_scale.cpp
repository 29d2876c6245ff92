// The automatic render scale.
#include "app/render_scale.h"

#include <algorithm>

static constexpr double periodSeconds = 0.5;
static constexpr double keepAbove = 1.06;  // the rate kept, over the target: a step down goes as far as the
                                          // model says keeps it, and the last second under it is too slow
static constexpr double wellUnder = 0.9;   // a half second under 90 % of the rate kept steps down at once
static constexpr double farUnder = 0.8;    // ... and a fifth of a second under 80 % of it
static constexpr double farUnderSeconds = 0.2;
static constexpr double maxFixedShare = 2.0;  // fixed / pixels: beyond, the scale hardly matters
static constexpr int firstCalm = 2;       // calm half seconds before a step up, until that step fails
static constexpr int maxCalm = 128;
static constexpr int failedWithin = 8;    // a step up left within this many half seconds failed

ScaleController newScaleController(int step) {
    ScaleController c{};
    c.step = std::clamp(step, 0, renderScaleStepCount - 1);
    c.changedFrom = -1;
    for (int& n : c.calmNeeded) n = firstCalm;
    for (float& f : c.fixedShare) f = -1.0f;
    return c;
}

double predictedFrameTime(const ScaleController& c, double seconds, int step) {
    double fixed = std::max(0.0f, c.fixedShare[c.window]);
    double from = renderScaleSteps[c.step], to = renderScaleSteps[step];
    return seconds * (fixed + to * to) / (fixed + from * from);
}

// fixed / pixels from the mean frame times on either side of a change of
// scale, as if the load had stayed the same. A ratio of frame times outside what pixels and a fixed part can give
// (the frame no faster for fewer pixels, or faster than the pixels alone
// explain) is a load that changed meanwhile: no measure (-1).
static double measuredFixedShare(double fromScale, double fromTime, double toScale, double toTime) {
    double q = toTime / fromTime, a = fromScale * fromScale, b = toScale * toScale;
    double pixelsOnly = b / a;
    if (!(std::min(pixelsOnly, 1.0) < q && q < std::max(pixelsOnly, 1.0))) return -1.0;
    return std::min((q * a - b) / (1.0 - q), maxFixedShare);
}

static void learnFixedShare(ScaleController* c, double seconds) {
    if (c->changedFrom < 0) return;
    float measured = static_cast<float>(
        measuredFixedShare(renderScaleSteps[c->changedFrom], c->changedFromTime, renderScaleSteps[c->step], seconds));
    c->changedFrom = -1;
    if (measured < 0.0f) return;
    float& known = c->fixedShare[c->window];
    known = known < 0.0f ? measured : 0.5f * (known + measured);
}

// The step the model says holds the target: the highest above the current
// one with scaleStepUpMargin to spare (up), or the first below it that
// keeps keepAbove (down; the lowest when none does).
static int holdingStep(const ScaleController& c, double seconds, bool up) {
    const double wanted = 1.0 / (scaleTargetFps * (up ? scaleStepUpMargin : keepAbove));
    if (up) {
        int step = c.step;
        while (step > 0 && predictedFrameTime(c, seconds, step - 1) <= wanted) --step;
        return step;
    }
    int step = c.step + 1;
    while (step < renderScaleStepCount - 1 && predictedFrameTime(c, seconds, step) > wanted) ++step;
    return std::min(step, renderScaleStepCount - 1);
}

// A new step or a new scene: its frames start a new period and a new spell.
static void startAfresh(ScaleController* c) {
    c->periodTime = 0.0;
    c->periodFrames = 0;
    c->lastPeriod = 0.0;
    c->slowChecks = 0;
    c->calmPeriods = 0;
}

static void takeStep(ScaleController* c, int step, double seconds) {
    c->changedFrom = c->step;
    c->changedFromTime = seconds;
    c->steppedUp = step < c->step;
    c->step = step;
    c->enteredAt = c->periods;
    c->heldFrom = c->periods;
    startAfresh(c);
}

static bool stepDown(ScaleController* c, double seconds) {
    c->calmPeriods = 0;
    if (c->step == renderScaleStepCount - 1) return false;
    // A step up taken back soon: it takes a longer calm spell to try it again.
    int& needed = c->calmNeeded[c->step];
    if (c->steppedUp && c->periods - c->enteredAt <= failedWithin) needed = std::min(needed * 2, maxCalm);
    takeStep(c, holdingStep(*c, seconds, false), seconds);
    return true;
}

bool feedScaleController(ScaleController* c, double seconds, int window) {
    window = std::clamp(window, 0, scaleWindowCount - 1);
    if (window != c->window) {  // a new scene, a new load: no measure across the cut
        c->window = window;
        c->changedFrom = -1;
        for (int& n : c->calmNeeded) n = firstCalm;
        startAfresh(c);
    }
    c->periodTime += std::max(seconds, 0.0);
    c->periodFrames += 1;
    double mean = c->periodTime / c->periodFrames;
    if (c->periodTime < periodSeconds) {
        bool farBelow = c->periodTime >= farUnderSeconds && mean * scaleTargetFps * keepAbove * farUnder > 1.0;
        return farBelow && stepDown(c, mean);
    }
    c->periodTime = 0.0;
    c->periodFrames = 0;
    c->periods += 1;
    learnFixedShare(c, mean);
    // The last second at this step, or the half second when it is all there is.
    double second = c->lastPeriod > 0.0 ? 0.5 * (mean + c->lastPeriod) : mean;
    c->lastPeriod = mean;
    c->slowChecks = second * scaleTargetFps * keepAbove > 1.0 ? c->slowChecks + 1 : 0;
    if (mean * scaleTargetFps * keepAbove * wellUnder > 1.0 || c->slowChecks >= 2) return stepDown(c, mean);

    // A step that holds twice as long as the spell it took earns a shorter one.
    int& needed = c->calmNeeded[c->step];
    if (needed > firstCalm && c->periods - c->heldFrom >= 2 * needed) {
        needed /= 2;
        c->heldFrom = c->periods;
    }
    int up = holdingStep(*c, mean, true);
    if (up == c->step) {
        c->calmPeriods = 0;
        return false;
    }
    c->calmStep = c->calmPeriods == 0 ? up : std::max(c->calmStep, up);
    c->calmPeriods += 1;
    // The highest step allowed all along whose calm spell is over.
    for (int step = c->calmStep; step < c->step; ++step)
        if (c->calmPeriods >= c->calmNeeded[step]) {
            takeStep(c, step, mean);
            return true;
        }
    return false;
}
