// The benchmark's floor: its stand-ins for the programs, the texture recipes,
// the particle fit and the post-processing passes.
#include "show/bench_floor.h"

#include "gl/shader.h"
#include "render/particles.h"
#include "render/quads.h"
#include "render/render_state.h"
#include "show/postprocess.h"

// ---- module state ---------------------------------------------------------
static BenchFloorKind floorKind = BENCH_FLOOR_NONE;
// Indexed like shaderCatalogue: entry i stands in for catalogue program i. Filled by
// startBenchFloor and handed over whole by useBenchFloor.
static ShaderProgram floorPrograms[showProgramCount];  // the catalogue's stand-ins
static bool floorIn = false;

// ---- the post-processing passes as bare quads --------------------------------

static bool isCatalogueProgram(const ShaderProgram* program) {
    // Matched by the address of the handle variable, not its value, so a pass pointing at a copy
    // of a handle does not count.
    for (const ShaderCatalogueEntry& entry : shaderCatalogue)
        if (entry.program == program) return true;
    return false;
}

// One bare quad of `from` into `into` (null: the current target), added or
// replacing, scaled about the centre.
static void drawBareQuad(RenderTarget* into, const RenderTarget* from, ShaderProgram program, bool add,
                         float scale) {
    if (into) pushRenderTarget(into);
    glBindTexture(GL_TEXTURE_2D, from->colorTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glUseProgramObjectARB(program);
    if (add)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    // Reset for each quad, or the scales of successive copies would multiply.
    glLoadIdentity();
    glScalef(scale, scale, 1.0f);
    drawFullscreenQuad();
    // Render-target textures rest at nearest filtering between uses.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    if (into) popRenderTarget();
}

static void drawPlanAsFloor(const PostPlan& plan) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    beginOverlay(0);
    disableTextureUnits();
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Set once for the whole plan: drawBareQuad only switches blending on or off, so an added quad
    // is a plain sum.
    glBlendFunc(GL_ONE, GL_ONE);
    for (int k = 0; k < plan.count; ++k) {
        const PostPass& p = plan.passes[k];
        // The handle is read through the pointer at draw time; 0 selects fixed function.
        const ShaderProgram program = p.program && isCatalogueProgram(p.program) ? *p.program : 0;
        for (int i = 0; i < p.termCount; ++i) {
            const PostTerm& term = p.terms[i];
            // Only the first term gets the program, and it replaces the target unless the pass
            // adds; later terms always add. With a copyStep of 0.5, three copies are drawn at
            // scales 1, 1.5 and 2.
            for (int c = 0; c < term.copies; ++c)
                drawBareQuad(p.into, term.from, i == 0 ? program : 0, p.adds || i > 0, 1.0f + term.copyStep * c);
        }
    }
    glUseProgramObjectARB(0);
}

// ---- putting the stand-ins in ------------------------------------------------------

void startBenchFloor(BenchFloorKind kind) {
    floorKind = kind;
    if (kind == BENCH_FLOOR_NONE) return;
    for (int i = 0; i < showProgramCount; ++i) {
        const ShaderCatalogueEntry& entry = shaderCatalogue[i];
        // Flat relief keeps the show's own handle for the other programs, so the array is complete
        // for every kind.
        if (kind != BENCH_FLOOR_FLAT_RELIEF)
            floorPrograms[i] = buildOneFetchProgram(entry.name);
        else if (isReliefProgram(entry))
            floorPrograms[i] =
                loadShaderProgramWith(entry.name, entry.vertexPath, entry.fragmentPath, "#define FLAT_RELIEF\n");
        else
            floorPrograms[i] = *entry.program;
    }
}

void useBenchFloor(bool floor) {
    if (floor == floorIn) return;
    floorIn = floor;
    standInShowPrograms(floor ? floorPrograms : nullptr);
    // Returns on the way out too, since this kind never changed the hooks below.
    if (floorKind == BENCH_FLOOR_FLAT_RELIEF) return;  // the rest is drawn as it is
    textureRecipeStandIn = floor ? bindTexture : nullptr;
    honouredParticleFlags = floor ? ~PF_FIT_REACH : ~ParticleFlags{0};
    postPlanDrawer = floor ? drawPlanAsFloor : drawPostPlan;
}

bool beginBenchFloorFrame(int frame, bool inRange) {
    // In the alternating kinds, frame 7 in range is the floor's and frame 8 the show's; out of
    // range both are the show's. BENCH_FLOOR_ALL ignores number and range.
    const bool floor = floorKind == BENCH_FLOOR_ALL || (floorKind != BENCH_FLOOR_NONE && inRange && frame % 2 == 1);
    useBenchFloor(floor);
    return floor;
}
