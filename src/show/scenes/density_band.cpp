// The density scan's band selection over the whole point list.
#include "show/scenes/density_band.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "render/camera.h"

// ---- module state ---------------------------------------------------------
DensityBatch densityBatch;
// Each entry's fixed jitter (0.2 sin(0.35 j), 0.2 sin(0.42 j), 0.2 sin(0.91 j)),
// worked out once as the selection first reaches entry j.
static double entryJitter[densityBatchSize][3];
static int jitteredEntries = 0;

constexpr double pi = std::numbers::pi;
constexpr double inverseTwoPi = 0.15915494309189535;  // radians to turns for tableSin
constexpr float greyStep = 0.003921568859368563f;     // 1/255

static const double* jitterOf(int j) {
    for (; jitteredEntries <= j; ++jitteredEntries) {
        const double k = jitteredEntries;
        entryJitter[jitteredEntries][0] = 0.2 * std::sin(0.35 * k);
        entryJitter[jitteredEntries][1] = 0.2 * std::sin(0.42 * k);
        entryJitter[jitteredEntries][2] = 0.2 * std::sin(0.91 * k);
    }
    return entryJitter[j];
}

DensityBand densityBand(float x) {
    return DensityBand{static_cast<float>(std::fmod(2.0 * x, 1.0)), static_cast<float>(std::fmod(2.0 * x + 0.2, 1.0))};
}

int selectDensityBand(const DensityPoint* list, float x, DensityBatch* batch) {
    std::memset(batch->sizes, 0, sizeof(batch->sizes));
    const DensityBand band = densityBand(x);
    const float lo = band.lo, hi = band.hi;
    const float first = lo - greyStep, last = hi + greyStep;
    // Once 2x + 0.2 has wrapped and 2x has not, the window is empty.
    if (!(first <= last)) return 0;

    const double pulse = 4.0 * pi * x;
    const double wave = std::sin(2.0 * pi * x);
    int selected = 0;
    int j = 0;
    for (const DensityPoint* node = list; node && j < densityBatchSize; node = node->next, ++j) {
        const float v = node->grey;
        if (!(first <= v && v <= last)) continue;
        ++selected;
        // Points just outside the band fade out over one grey step.
        float edge = 1.0f;
        if (v < lo) edge = static_cast<float>(1.0 - 255.0 * (static_cast<double>(lo) - v));
        if (v > hi) edge = static_cast<float>(1.0 - 255.0 * (static_cast<double>(v) - hi));
        const float radius =
            static_cast<float>(edge * (0.5 * tableSin(static_cast<float>((0.232 * j + pulse) * inverseTwoPi)) + 1.5));

        // The unit cube of samples scaled to 5 units about the origin, each
        // point jittered on its own fixed phase.
        const double* jitter = jitterOf(j);
        float* position = batch->positions + j * 3;
        position[0] = static_cast<float>(5.0 * node->x - 2.5 + jitter[0]);
        position[1] = static_cast<float>(5.0 * node->y - 2.5 + jitter[1]);
        position[2] = static_cast<float>(5.0 * node->z - 2.5 + jitter[2]);

        float* color = batch->colors + j * 3;
        color[0] = static_cast<float>(0.35 * tableSin(static_cast<float>(4.0 * pi * node->r * inverseTwoPi)) + 0.65);
        color[1] = static_cast<float>(0.35 * tableSin(static_cast<float>(4.0 * pi * node->g * inverseTwoPi)) + 0.45);
        color[2] = static_cast<float>(0.35 * tableSin(static_cast<float>(4.0 * pi * node->b * inverseTwoPi)) + 0.25);

        batch->spins[j] = 0.0f;
        batch->rows[j] = j % 8;
        batch->phases[j] = static_cast<float>(std::fmod(wave + 4.0 * v, 1.0));
        batch->sizes[j] = static_cast<float>(
            radius * (0.4 * tableSin(static_cast<float>(16.0 * pi * v * inverseTwoPi)) + 0.6) *
            std::clamp(4.0 * v, 0.0, 1.0));
    }
    return selected;
}
