// Costs of the swarm scenes. Run from the build folder:
//   SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./bench/bench_swarm
//
// - BM_stepSwarm: one step of the 15,000-particle swarm with its history
//   write, once the ring is warm (steady state of the opening), and
//   BM_stepSwarmFirstPass: the first 200 steps after the start-up clear.
// - BM_swarmOverFloor: one delayed copy of the opening's swarm as the scene
//   draws it (drawParticles: keys, batch building, the draw) against a bare
//   billboard floor: the very same quads, built once, drawn from client
//   arrays in batches of 1024 with the same texture and blending.
// - BM_blockFieldOverFloor: the whole block-field frame against the same
//   frame with its 342 blocks drawn, in the same order, by a trivial
//   one-fetch program (no lighting, no per-block uniform).
// The pairs alternate measured and floor frames and report their process
// CPU time per frame (the rasteriser works on its own threads) and the ratio,
// so that the load of other programs on a shared machine weighs on both.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench_support.h"
#include "gl/render_target.h"
#include "gl/shader.h"
#include "render/camera.h"
#include "render/particles.h"
#include "render/quads.h"
#include "render/render_state.h"
#include "resources/mesh.h"
#include "show/content.h"
#include "show/director.h"
#include "show/scenes/block_field.h"
#include "show/scenes/opening.h"
#include "show/scenes/scene_kit.h"
#include "show/scenes/scenes.h"
#include "show/scenes/swarm.h"
#include "test_support.h"

namespace {

constexpr float frameLength = 0.0054583f;  // 40 ms of music in patterns

// ---- the step -------------------------------------------------------------------

float stepTime = 0.0f;

// The first pass through the ring, while its memory comes in (the clear's
// time is the counter clear_ms).
void BM_stepSwarmFirstPass(benchmark::State& state) {
    double t0 = processCpuMs();
    clearSwarmHistory();
    state.counters["clear_ms"] = processCpuMs() - t0;
    frameStep = frameLength;
    for (auto _ : state) {
        stepSwarm(swarmA, 1.0f + stepTime, true);
        stepTime = std::fmod(stepTime + frameLength, 3.0f);
    }
}
BENCHMARK(BM_stepSwarmFirstPass)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_stepSwarm(benchmark::State& state) {
    frameStep = frameLength;
    for (auto _ : state) {
        stepSwarm(swarmA, 1.0f + stepTime, true);
        stepTime = std::fmod(stepTime + frameLength, 3.0f);
    }
}
BENCHMARK(BM_stepSwarm)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

// ---- GL: the window, the content and the scene's state ------------------------------

bool showReady = false;

bool openShow() {
    if (!showReady) {
        if (!openTestShow(640, 360)) return false;
        showReady = true;
    }
    return true;
}

// The opening at 2.0 as the show reaches it: 366 steps at 25 frames a
// second, the camera applied and copy 0's place on the modelview.
void placeOpeningCopy(Camera* camera) {
    static bool stepped = false;
    if (!stepped) {
        clearSwarmHistory();
        frameStep = frameLength;
        for (float t = 0.0f; t < 2.0f; t += frameLength) stepSwarm(swarmA, t, true);
        stepped = true;
    }
    *camera = openingCamera(2.0f, 0.0f, 0.0f, 0.0f);
    pushRenderTarget(mainTarget);
    resetFrameState(&defaultClearColor);
    applyCamera(*camera);
    const double u = swarmLastWallFactor * 0.1111111111111111;
    glTranslatef(0.0f, static_cast<float>(9.0 * (u + 0.2)), 0.0f);
    glTranslatef(0.0f, 0.0f, static_cast<float>(20.0 * (2.0 * u + 0.2)));
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    glRotatef(310.0f * easeInOut(1.75f - 2.0f / 1.75f), 0.0f, 0.3f, 0.77f);
}

struct StoredBatch {
    std::vector<float> vertices, colors, texCoords;
    int count;
};

void storeBatch(const ParticleBatch& batch, void* user) {
    auto* batches = static_cast<std::vector<StoredBatch>*>(user);
    const int corners = batch.count * 4;
    batches->push_back({std::vector<float>(batch.vertices, batch.vertices + corners * 3),
                        std::vector<float>(batch.colors, batch.colors + corners * 4),
                        std::vector<float>(batch.texCoords0, batch.texCoords0 + corners * 2), batch.count});
}

void BM_swarmOverFloor(benchmark::State& state) {
    if (!openShow()) {
        state.SkipWithError("no GL context");
        return;
    }
    Camera camera;
    placeOpeningCopy(&camera);
    const SwarmSnapshot& slot = swarmHistorySlot(delayedCopySlot(0));
    const float sizeScale = 0.2f, colorScale = 1.5f;
    auto drawSwarm = [&] {
        drawParticles(content.flare2, slot.positions, nullptr, nullptr, slot.sizes, slot.colors, swarmParticleCount,
                      camera, sizeScale, colorScale, PF_KEEP_BEHIND, RF_BLEND_ADD | RF_NO_DEPTH_WRITE);
    };
    drawSwarm();  // fills the rotation table once, outside the timing

    // The floor's quads: exactly those the call above draws.
    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    ParticleSource source = {slot.positions, nullptr,     nullptr,    slot.sizes, slot.colors, nullptr, nullptr,
                             swarmParticleCount, sizeScale, colorScale, PF_KEEP_BEHIND, false, 0, 0, {}, {}};
    std::vector<StoredBatch> batches;
    buildParticleBatches(source, camera, billboardAxes(modelview), storeBatch, &batches);
    std::vector<GLuint> indices(particleBatchSize * 4);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<GLuint>(i);
    auto drawFloor = [&] {
        bindTexture(content.flare2, 0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        for (const StoredBatch& b : batches) {
            glVertexPointer(3, GL_FLOAT, 0, b.vertices.data());
            glColorPointer(4, GL_FLOAT, 0, b.colors.data());
            glTexCoordPointer(2, GL_FLOAT, 0, b.texCoords.data());
            glDrawElements(GL_QUADS, 4 * b.count, GL_UNSIGNED_INT, indices.data());
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDepthMask(GL_TRUE);
    };

    double measured = 0, bare = 0;
    for (auto _ : state) {
        measured += timedFrame(drawSwarm);
        bare += timedFrame(drawFloor);
    }
    popRenderTarget();
    setFloorCounters(state, "swarm_ms", measured, bare);
    state.counters["quads"] = swarmParticleCount;
}

// ---- GL: the block field ----------------------------------------------------------

ShaderProgram oneFetchProgram = 0;

// The block-field frame with the blocks drawn by the one-fetch program.
void blockFieldFloorFrame(float u, float glow) {
    resetFrameState(&defaultClearColor);
    const Camera camera = blockFieldCamera(u);
    applyCamera(camera);
    drawColorQuad(Color{0.01f, 0.04f, 0.08f, 0.0f}, 0);
    drawStarDome(100.0f);
    glUseProgramObjectARB(oneFetchProgram);
    glUniform1iARB(glGetUniformLocationARB(oneFetchProgram, "t_color"), 0);
    bindTextureUnit(content.psyke.color->glName, 0, GL_TEXTURE_2D, 0);
    drawBlockGrid(u, glow, camera, [](const BlockLook&, void*) { callMeshList(content.blockCube); }, nullptr);
    glUseProgramObjectARB(0);
}

void BM_blockFieldOverFloor(benchmark::State& state) {
    if (!openShow()) {
        state.SkipWithError("no GL context");
        return;
    }
    if (!oneFetchProgram) oneFetchProgram = buildOneFetchProgram("one fetch");
    const float u = static_cast<float>(state.range(0)) / 100.0f;
    const float glow = 1.35f;
    pushRenderTarget(mainTarget);
    // The first frame clears the swarm history once; then both are warm.
    drawBlockFieldScene(u, glow);
    blockFieldFloorFrame(u, glow);
    glFinish();
    double measured = 0, bare = 0;
    for (auto _ : state) {
        measured += timedFrame([&] { drawBlockFieldScene(u, glow); });
        bare += timedFrame([&] { blockFieldFloorFrame(u, glow); });
    }
    popRenderTarget();
    setFloorCounters(state, "scene_ms", measured, bare);
}

BENCHMARK(BM_swarmOverFloor)->Unit(benchmark::kMillisecond)->MinTime(3.0);
// u = 0.1, 2.0 and 4.4 (x 100): the overview from above, the low flight, the
// climb just before the blocks swell (the swarm overlay starts at 4.5).
BENCHMARK(BM_blockFieldOverFloor)->Arg(10)->Arg(200)->Arg(440)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
