// Per-frame costs of the strand and density scenes. Run from the build folder:
//   SDL_VIDEODRIVER=offscreen ./bench/bench_strands
// CPU side (no drawing): one frame of strand relaxation plus billboard
// threading, and the density band selection over the whole point list,
// each to stay under 1 ms. Drawing: the strand billboards as the scene draws
// them (threading, sort, batches, the sprite cross-fade) against a bare
// floor, the same quads from ready-made arrays in one draw with one texture
// and the same blending and fog. BM_strandsOverFloor alternates the two and
// reports process CPU time per quad (the rasteriser works on its own
// threads) and their ratio, to stay within 1.2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "bench_support.h"
#include "gl/render_target.h"
#include "render/camera.h"
#include "render/particles.h"
#include "render/quads.h"
#include "render/render_state.h"
#include "resources/mesh.h"
#include "show/content.h"
#include "show/postprocess.h"
#include "show/scenes/density_band.h"
#include "show/scenes/strand_field.h"
#include "show/scenes/strand_scene.h"
#include "test_support.h"

namespace {

constexpr float frameStepPatterns = 0.04f / 7.3282442f;  // one frame at 25 fps

// Strands grown for `frames` frames from the start of the scene; returns t.
float growStrands(int frames) {
    growStrandField();
    float t = 0.0f;
    for (int f = 0; f < frames; ++f, t += frameStepPatterns) updateStrands(t, 30.0f * frameStepPatterns);
    return t;
}

void perFrame(benchmark::State& state) {
    state.counters["per_frame"] =
        benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_StrandRelaxation(benchmark::State& state) {
    float t = growStrands(40);
    for (auto _ : state) {
        updateStrands(t, 30.0f * frameStepPatterns);
        t += frameStepPatterns;
        benchmark::DoNotOptimize(strandChains[0][19][1]);
    }
    perFrame(state);
}
BENCHMARK(BM_StrandRelaxation)->Unit(benchmark::kMicrosecond);

void BM_StrandThreading(benchmark::State& state) {
    float t = growStrands(40);
    for (auto _ : state) {
        threadStrandParticles(t, &strandParticles);
        benchmark::DoNotOptimize(strandParticles.positions[100]);
    }
    perFrame(state);
}
BENCHMARK(BM_StrandThreading)->Unit(benchmark::kMicrosecond);

// What the scene does on the CPU before the particle drawer: both together.
void BM_StrandRelaxationAndThreading(benchmark::State& state) {
    float t = growStrands(40);
    for (auto _ : state) {
        updateStrands(t, 30.0f * frameStepPatterns);
        threadStrandParticles(t, &strandParticles);
        t += frameStepPatterns;
        benchmark::DoNotOptimize(strandParticles.positions[100]);
    }
    perFrame(state);
}
BENCHMARK(BM_StrandRelaxationAndThreading)->Unit(benchmark::kMicrosecond);

// The band selection over the real point list, swept through the scene's
// window (a different band every frame, as the show sees it).
void BM_DensityBandSelection(benchmark::State& state) {
    if (!openTestShow()) {
        state.SkipWithError("no GL context");
        return;
    }
    int frame = 0, selected = 0;
    for (auto _ : state) {
        float t = 20.0f + 0.84375f * static_cast<float>(frame++ % 64) / 64.0f;
        selected += selectDensityBand(densityPointList, static_cast<float>(0.625 * (t - 20.25)), &densityBatch);
    }
    state.counters["selected_per_frame"] = static_cast<double>(selected) / static_cast<double>(state.iterations());
    state.counters["points"] = densityPointCount();
    perFrame(state);
}
BENCHMARK(BM_DensityBandSelection)->Unit(benchmark::kMicrosecond);

// ---- drawing against a bare floor --------------------------------------

// The strand scene's camera at t, applied, with its black fog on.
Camera strandCamera(float t) {
    Camera camera = defaultCamera(0.0f);
    camera.eye[0] = 0.1f * static_cast<float>(std::sin(std::numbers::pi * t / 4.0));
    camera.eye[1] = 3.5f - 6.0f * t;
    camera.eye[2] = 0.1f * static_cast<float>(std::cos(std::numbers::pi * t / 4.0));
    camera.target[1] = -6.0f * t;
    camera.nearPlane = 0.001f;
    camera.farPlane = 20.0f;
    camera.fovY = 50.0f + 20.0f * t;
    return camera;
}

void beginStrandFrame(const Camera& camera) {
    constexpr float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    resetFrameState(&defaultClearColor);
    applyCamera(camera);
    setLinearFog(black, 2.0f, 4.0f);
}

// The floor's quads: the very corners, colours and sprite coordinates the
// drawer builds for this frame, gathered once.
struct BareQuads {
    std::vector<float> vertices, colors, texCoords, nextTexCoords;
    int count = 0;
};
BareQuads bareQuads;

void gatherBatch(const ParticleBatch& batch, void*) {
    bareQuads.vertices.insert(bareQuads.vertices.end(), batch.vertices, batch.vertices + batch.count * 12);
    bareQuads.colors.insert(bareQuads.colors.end(), batch.colors, batch.colors + batch.count * 16);
    bareQuads.texCoords.insert(bareQuads.texCoords.end(), batch.texCoords0, batch.texCoords0 + batch.count * 8);
    bareQuads.nextTexCoords.insert(bareQuads.nextTexCoords.end(), batch.texCoords1, batch.texCoords1 + batch.count * 8);
    bareQuads.count += batch.count;
}

void gatherBareQuads(float t, const Camera& camera) {
    threadStrandParticles(t, &strandParticles);
    const StrandParticles& p = strandParticles;
    ParticleSource source = {p.positions,         nullptr,          strandParticleSpins, strandParticleSizes,
                             p.colors,            strandParticleLives, strandParticleRows, strandParticleCount,
                             easeInOut(6.0f * t), 1.5f,             PF_SORT | PF_ROTATE, true,
                             1,                   1,   {}, {}};
    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    bareQuads = BareQuads{};
    buildParticleBatches(source, camera, billboardAxes(modelview), gatherBatch, nullptr);
}

// One texture, alpha blending without depth writes, one draw of every quad.
// With `crossFade` the texture units are set up as the sprite drawer sets
// them (the same texture on units 0 and 1 blended by the colour's alpha,
// tinted on unit 2): the floor then differs from the real drawing only in
// its CPU side and its draw calls.
void drawBareQuads(bool crossFade) {
    setRasterState(RF_BLEND_ALPHA | RF_NO_DEPTH_WRITE | RF_NO_CULL);
    if (crossFade) {
        pushRenderState();
        bindSpriteTextures(strandSprite->texture, RF_BLEND_ALPHA | RF_NO_DEPTH_WRITE);
        glClientActiveTextureARB(GL_TEXTURE1_ARB);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, bareQuads.nextTexCoords.data());
        glClientActiveTextureARB(GL_TEXTURE0_ARB);
    } else {
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, strandSprite->texture->glName);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, bareQuads.vertices.data());
    glColorPointer(4, GL_FLOAT, 0, bareQuads.colors.data());
    glTexCoordPointer(2, GL_FLOAT, 0, bareQuads.texCoords.data());
    glDrawArrays(GL_QUADS, 0, 4 * bareQuads.count);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (crossFade) {
        glClientActiveTextureARB(GL_TEXTURE1_ARB);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glClientActiveTextureARB(GL_TEXTURE0_ARB);
        popRenderState();
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

void BM_strandsOverFloor(benchmark::State& state, bool crossFade) {
    if (!openTestShow()) {
        state.SkipWithError("no GL context");
        return;
    }
    const float t = growStrands(40);  // t = 0.22: the strands stand at full size
    const Camera camera = strandCamera(t);
    pushRenderTarget(mainTarget);
    beginStrandFrame(camera);
    gatherBareQuads(t, camera);
    double strands = 0, bare = 0;
    for (auto _ : state) {
        strands += timedFrame([&] { drawStrands(t, camera); });
        bare += timedFrame([crossFade] { drawBareQuads(crossFade); });
    }
    popRenderTarget();
    // Both draw the same quads: those in front of the eye.
    const double quads = static_cast<double>(state.iterations()) * bareQuads.count;
    state.counters["strands_ns_per_quad"] = strands * 1e6 / quads;
    state.counters["floor_ns_per_quad"] = bare * 1e6 / quads;
    state.counters["quads"] = bareQuads.count;
    state.counters["ratio"] = strands / bare;
}
[[maybe_unused]] const bool strandFloorsRegistered = [] {
    compareWithFloor(benchmark::RegisterBenchmark("BM_strandsOverFloor/bare", BM_strandsOverFloor, false));
    compareWithFloor(benchmark::RegisterBenchmark("BM_strandsOverFloor/crossFade", BM_strandsOverFloor, true));
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
