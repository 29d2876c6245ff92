// Particle drawing: depth keys, the radix sort, selection, and batches of
// camera-facing quads drawn from vertex arrays.
#include "render/particles.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <numbers>

#include "core/error.h"
#include "core/scratch.h"
#include "render/quads.h"
#include "resources/mesh.h"

// ---- module state ---------------------------------------------------------
SortEntry sortBuffer[sortBufferSize];
static SortEntry sortSpare[sortBufferSize];  // the other half of each scatter pass
// One row of 256 counters per key byte, least significant byte in row 0. The same slots hold
// counts first, then start offsets, then moving write positions.
static std::uint32_t histograms[4][256];

// Per drawing operation: its rotation table (filled from the shared generator
// on its first batch) and its index buffer 0, 1, 2, ... (grown, never shrunk).
struct RotationEntry {
    // `random` is the slot a particle takes when no rotations are supplied. It is unrelated to the
    // sine and cosine beside it, which belong to this entry's own slot.
    int random;
    float sine, cosine;
};
// Must stay a power of two: buildBatch masks slot numbers with rotationTableSize - 1.
constexpr int rotationTableSize = 1024;
// Both instances are static and so start zeroed: table not ready, no index buffer, capacity 0.
struct ParticleOperation {
    RotationEntry rotations[rotationTableSize];
    bool rotationsReady;
    std::uint32_t* indices;
    int indexCapacity;
};
static ParticleOperation plainOperation;
static ParticleOperation spriteOperation;
// A software rasteriser starts on what it has been given only at a flush:
// every few batches the drawn ones are flushed, so its threads fill their
// quads while this thread builds the next (on a GPU a flush this seldom is
// nothing).
constexpr int batchesPerFlush = 4;
static int batchesSinceFlush = 0;
ParticleFlags honouredParticleFlags = ~ParticleFlags{0};

// ---- the radix sort ---------------------------------------------------------------

// Float bits as an unsigned integer of the same order: negative numbers flip
// all bits, the others only the sign bit (so -0.0 sorts before +0.0).
static inline std::uint32_t orderedBits(float key) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(key);
    // Flipping all bits of a negative reverses its order by magnitude: -2.0 (0xC0000000) becomes
    // 0x3FFFFFFF and -1.0 (0xBF800000) becomes 0x407FFFFF, while 1.0 (0x3F800000) becomes
    // 0xBF800000, above both.
    return (bits & 0x80000000u) ? ~bits : (bits ^ 0x80000000u);
}

// Sorts in linear time by scattering on one key byte per pass. All four histograms come from a
// single read, because a pass reorders the entries but does not change how often each byte value
// occurs.
void kolvRadixsort(int count) {
    if (count < 0) count = 0;
    if (count > sortBufferSize) count = sortBufferSize;
    std::memset(histograms, 0, sizeof(histograms));
    for (int i = 0; i < count; ++i) {
        std::uint32_t u = orderedBits(sortBuffer[i].key);
        ++histograms[0][u & 0xFF];
        ++histograms[1][(u >> 8) & 0xFF];
        ++histograms[2][(u >> 16) & 0xFF];
        ++histograms[3][u >> 24];
    }
    // Turns counts into the first output position of each byte value: counts 3, 0, 2 become
    // offsets 0, 3, 3.
    for (auto& histogram : histograms) {
        std::uint32_t offset = 0;
        for (std::uint32_t& slot : histogram) {
            std::uint32_t n = slot;
            slot = offset;
            offset += n;
        }
    }
    // Stable scatter passes, least significant byte first, ending back in
    // the sort buffer.
    SortEntry* from = sortBuffer;
    SortEntry* to = sortSpare;
    // The number of passes must be even. Each one swaps the two buffers, so after the fourth the
    // sorted entries are in sortBuffer, where selectParticles reads them.
    for (int pass = 0; pass < 4; ++pass) {
        std::uint32_t* offsets = histograms[pass];
        int shift = pass * 8;
        for (int i = 0; i < count; ++i) {
            std::uint32_t digit = (orderedBits(from[i].key) >> shift) & 0xFF;
            // Entries with the same digit go out in the order they came in. Later passes rely on
            // this to preserve the order set by the lower bytes.
            to[offsets[digit]++] = from[i];
        }
        SortEntry* swap = from;
        from = to;
        to = swap;
    }
}

// ---- selection ----------------------------------------------------------------------

struct KeptParticle {
    std::uint32_t index;
    float key;
};

static inline float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Fills the sort buffer with depth keys (distance along the view axis in
// units of the eye-target distance), sorts when asked, and walks back from
// the last entry collecting the particles to draw. The list comes from the
// scratch pool under the caller's mark.
static KeptParticle* selectParticles(const ParticleSource& src, const Camera& camera, int* keptCount) {
    const int count = src.count;
    // Sized for the case where every particle is kept. The count must already be within
    // sortBufferSize, since the key loop below writes sortBuffer without a check.
    KeptParticle* kept = static_cast<KeptParticle*>(tempmalloc(static_cast<std::uint32_t>(count) * sizeof(KeptParticle)));
    float* directions = nullptr;
    const bool cullFacing = src.flags & PF_CULL_FACING;
    // Facing needs normals; without them no particle counts as facing away.
    const bool facingTest = cullFacing && src.normals;
    if (facingTest) directions = static_cast<float*>(tempmalloc(static_cast<std::uint32_t>(count) * 3 * sizeof(float)));

    float axis[3] = {camera.target[0] - camera.eye[0], camera.target[1] - camera.eye[1],
                     camera.target[2] - camera.eye[2]};
    float lengthSquared = dot3(axis, axis);
    // An eye on its target has no view axis: every key is 0 (behind).
    float weight[3] = {0.0f, 0.0f, 0.0f};
    // Dividing by the squared length normalises the axis and scales distance in one step. With the
    // eye at 0 and the target at z = -10 the weight is (0, 0, -0.1), so a particle at z = -5 gets
    // key 0.5: 0 is the eye's plane, 1 the target's.
    if (lengthSquared > 0.0f)
        for (int c = 0; c < 3; ++c) weight[c] = axis[c] / lengthSquared;

    // The list is read from the highest key down, so plain keys give farthest first and negated
    // ones nearest first.
    float sign = (src.flags & PF_REVERSE) ? -1.0f : 1.0f;
    for (int i = 0; i < count; ++i) {
        const float* p = src.positions + i * 3;
        float d[3] = {p[0] - camera.eye[0], p[1] - camera.eye[1], p[2] - camera.eye[2]};
        float key = dot3(d, weight);
        if (facingTest) {
            float length = std::sqrt(dot3(d, d));
            // A particle exactly at the eye gets a zero direction instead of a division by zero.
            float inverse = length > 0.0f ? 1.0f / length : 0.0f;
            for (int c = 0; c < 3; ++c) directions[i * 3 + c] = d[c] * inverse;
        }
        // Under PF_CULL_FACING the sign stays, because the selection below needs key > 0 to mean
        // in front of the eye. That flag therefore yields farthest first even together with
        // PF_REVERSE.
        if (!cullFacing) key *= sign;
        sortBuffer[i] = SortEntry{key, static_cast<std::uint32_t>(i)};
    }
    // Unsorted entries stay in index order, so the backward walk then draws the last particle
    // first.
    if (src.flags & (PF_SORT | PF_REVERSE)) kolvRadixsort(count);

    // PF_REVERSE has to keep everything: its negated keys are below 0 for particles in front of
    // the eye, and the key test would drop exactly those.
    const bool keepAll = src.flags & (PF_KEEP_BEHIND | PF_REVERSE);
    int n = 0;
    for (int j = count - 1; j >= 0; --j) {
        SortEntry e = sortBuffer[j];
        bool keep;
        // The dot product is positive when the normal points away from the eye. The limit of 0.25
        // rather than 0 also keeps particles turned slightly past edge-on; for unit normals that
        // is down to about 75.5 degrees between view direction and normal.
        if (cullFacing)
            keep = e.key > 0.0f &&
                   (!facingTest || dot3(directions + e.index * 3, src.normals + e.index * 3) <= 0.25f);
        else
            keep = keepAll || e.key > 0.0f;
        if (keep) kept[n++] = KeptParticle{e.index, e.key};
    }
    *keptCount = n;
    return kept;
}

// ---- batch building ---------------------------------------------------------------

// Truncation toward zero that stays defined for any float (NaN and values
// beyond 64 bits give 0).
static inline std::int64_t truncated(float x) {
    return std::fabs(x) < 0x1p62f ? static_cast<std::int64_t>(x) : 0;
}

// v mod n with C++'s sign rule, without a division in the usual case of v
// already in 0..n-1.
static inline std::int64_t wrapped(std::int64_t v, int n) {
    // As unsigned, a negative v becomes huge, so one comparison catches both ends of the range. A
    // negative v keeps its sign (-1 with n = 4 stays -1), and n must be positive.
    return static_cast<std::uint64_t>(v) < static_cast<std::uint64_t>(n) ? v : v % n;
}

// Takes 1024 numbers from the shared generator in one go, so the moment of the first fill decides
// what later users of that generator receive. advanceParticles exists to keep that moment the
// same.
static void fillRotationTable(ParticleOperation& op) {
    for (int k = 0; k < rotationTableSize; ++k) {
        // Slot 0 is -45 degrees, which makes an unturned quad upright: sine -0.707 and cosine
        // 0.707 put its first corner up and to the left. Later slots step through one full turn.
        double angle = k / 1024.0 * 2.0 * std::numbers::pi - std::numbers::pi / 4.0;
        op.rotations[k] = RotationEntry{randomInt(), static_cast<float>(std::sin(angle)),
                                        static_cast<float>(std::cos(angle))};
    }
    op.rotationsReady = true;
}

// Clears just the ready marks; the index buffers hold nothing random and are kept.
void forgetParticleRotations() {
    plainOperation.rotationsReady = false;
    spriteOperation.rotationsReady = false;
}

// Turns up to one batch of kept particles into client arrays and hands them to `draw`. The arrays
// live in scratch memory released at the end, so `draw` must finish with them before it returns.
static void buildBatch(const ParticleSource& src, ParticleOperation& op, const BillboardAxes& axes,
                       const KeptParticle* kept, int n, ParticleBatchDrawer draw, void* user) {
    void* mark = tempmalloc(0);
    const std::uint32_t corners = static_cast<std::uint32_t>(n) * 4;
    float* vertices = static_cast<float*>(tempmalloc(corners * 3 * sizeof(float)));
    float* colors = static_cast<float*>(tempmalloc(corners * 4 * sizeof(float)));
    float* tex0 = static_cast<float*>(tempmalloc(corners * 2 * sizeof(float)));
    // A null second coordinate set is also what tells drawBatchArrays to leave unit 1's array off.
    float* tex1 = src.sprites ? static_cast<float*>(tempmalloc(corners * 2 * sizeof(float))) : nullptr;
    const float* right = axes.right;
    const float* up = axes.up;
    // Counts of zero or less become 1, which protects both the divisions below and the modulo in
    // wrapped.
    const int columns = src.columns > 0 ? src.columns : 1;
    const int rows = src.rows > 0 ? src.rows : 1;
    const float frameWidth = 1.0f / static_cast<float>(columns);
    const float rowHeight = 1.0f / static_cast<float>(rows);

    for (int j = 0; j < n; ++j) {
        const std::uint32_t i = kept[j].index;
        const float* p = src.positions + i * 3;
        float e = src.sizes ? src.sizeScale * src.sizes[i] : src.sizeScale;
        float rgba[4];
        float fraction = 1.0f;
        // Sprites: frame m fades into frame m + 1 as the phase's fraction
        // runs from 0 to 1, in the row of the particle's variant.
        std::int64_t frame = 0, next = 0, row = 0;
        float fade = 0.0f;
        if (!src.sprites) {
            for (int k = 0; k < 4; ++k) rgba[k] = src.colors ? src.colors[i * 4 + k] * src.colorScale : src.colorScale;
            // Needs the final scaled colour and the whole size, so it runs before e is multiplied
            // by the fraction.
            fraction = particleQuadFraction(src.view, p, e, rgba);
        } else {
            // With 8 columns, a phase of 0.3 gives 2.4: frame 2 fading into 3 with fade 0.4. A
            // phase of 0.95 gives 7.6: frame 7 fading into frame 0, as the next frame wraps within
            // its row.
            const float phase = static_cast<float>(columns) * src.fadebuf[i];
            const std::int64_t whole = truncated(phase);
            fade = phase - static_cast<float>(whole);  // fmod(phase, 1)
            frame = wrapped(whole, columns);
            next = wrapped(frame + 1, columns);
            row = wrapped(src.pnumbuf[i], rows);
            fraction = spriteQuadFraction(src.spriteView, p, e, static_cast<int>(row * columns + frame),
                                          static_cast<int>(row * columns + next));
        }
        // Size and texture coordinates shrink by the same fraction, so the texels per pixel, and
        // with them the mip level, stay as on the whole quad.
        e *= fraction;

        // Slot 0, the upright one, serves when PF_ROTATE is off. A supplied rotation of 0 to 1
        // maps to slots 0 to 1023 (0.5 gives 511). Otherwise the particle's original index picks a
        // random slot, so its turn does not change when the depth order does.
        std::int64_t slot = 0;
        if (src.flags & PF_ROTATE)
            slot = src.rotations ? truncated(src.rotations[i] * 1023.0f) : op.rotations[i % rotationTableSize].random;
        // The mask also brings negative slots into range: -1 becomes 1023.
        const RotationEntry& r = op.rotations[slot & (rotationTableSize - 1)];
        // e is the distance from centre to corner, not half a side: an upright quad of size 1
        // reaches 0.707 along each axis.
        const float o = e * r.sine, c = e * r.cosine;
        float* v = vertices + j * 12;
        // Each corner is the one before it turned by a quarter, so a single sine and cosine serve
        // all four.
        for (int k = 0; k < 3; ++k) {
            v[k] = p[k] + o * right[k] + c * up[k];
            v[3 + k] = p[k] + c * right[k] - o * up[k];
            v[6 + k] = p[k] - o * right[k] - c * up[k];
            v[9 + k] = p[k] - c * right[k] + o * up[k];
        }

        float* t0 = tex0 + j * 8;
        if (!src.sprites) {
            static constexpr float square[8] = {0, 0, 1, 0, 1, 1, 0, 1};
            if (fraction == 1.0f) {
                std::memcpy(t0, square, sizeof(square));
            } else {
                // Pulls the coordinates toward the centre: a fraction of 0.5 reads from 0.25 to
                // 0.75.
                for (int k = 0; k < 8; ++k) t0[k] = 0.5f + fraction * (square[k] - 0.5f);
            }
        } else {
            for (int k = 0; k < 3; ++k) rgba[k] = src.colors ? src.colors[i * 3 + k] * src.colorScale : src.colorScale;
            // Alpha carries the cross-fade, not opacity: the combiner on unit 1 weights the
            // current frame by it and the next frame by the rest.
            rgba[3] = 1.0f - fade;
            // A fitted quad reads the middle `fraction` of each frame.
            float t0a = static_cast<float>(row) * rowHeight, t0b = static_cast<float>(row + 1) * rowHeight;
            float s0 = static_cast<float>(frame) * frameWidth, s1 = static_cast<float>(frame + 1) * frameWidth;
            float n0 = static_cast<float>(next) * frameWidth, n1 = static_cast<float>(next + 1) * frameWidth;
            if (fraction != 1.0f) {
                // Narrows an interval about its middle. Frame 2 of 8 spans 0.25 to 0.375; a
                // fraction of 0.5 leaves 0.28125 to 0.34375.
                auto shrink = [fraction](float& a, float& b) {
                    const float middle = 0.5f * (a + b), half = 0.5f * fraction * (b - a);
                    a = middle - half;
                    b = middle + half;
                };
                shrink(t0a, t0b);
                shrink(s0, s1);
                shrink(n0, n1);
            }
            // Both sets list their corners in the order of the vertices above, so the two frames
            // lie exactly over each other.
            const float current[8] = {s0, t0a, s1, t0a, s1, t0b, s0, t0b};
            const float following[8] = {n0, t0a, n1, t0a, n1, t0b, n0, t0b};
            std::memcpy(t0, current, sizeof(current));
            std::memcpy(tex1 + j * 8, following, sizeof(following));
        }
        float* col = colors + j * 16;
        for (int k = 0; k < 4; ++k) std::memcpy(col + k * 4, rgba, sizeof(rgba));
    }
    draw(ParticleBatch{vertices, colors, tex0, tex1, n}, user);
    tmpfree(mark);
}

BillboardAxes billboardAxes(const float m[16]) {
    // The first two rows of the rotation part are the directions, in the particles' own space,
    // that the matrix turns into the eye's x and y.
    BillboardAxes axes = {{m[0], m[4], m[8]}, {m[1], m[5], m[9]}};
    for (float* axis : {axes.right, axes.up}) {
        float length = std::sqrt(dot3(axis, axis));
        // Normalising takes any scale in the matrix out of the axes, so sizes stay in the units of
        // the positions. A zero axis is left at zero.
        if (length > 0.0f)
            for (int k = 0; k < 3; ++k) axis[k] /= length;
    }
    return axes;
}

// Selects once, then cuts the kept list into batches in drawing order: 2500 particles give 1024,
// 1024 and 452. Since it rewrites the global sort buffer and the rotation tables, calls must not
// overlap.
void buildParticleBatches(const ParticleSource& src, const Camera& camera, const BillboardAxes& axes,
                          ParticleBatchDrawer draw, void* user) {
    if (src.count <= 0) return;
    void* mark = tempmalloc(0);
    int keptCount = 0;
    KeptParticle* kept = selectParticles(src, camera, &keptCount);
    ParticleOperation& op = src.sprites ? spriteOperation : plainOperation;
    for (int first = 0; first < keptCount; first += particleBatchSize) {
        // Sits inside the loop so that a call keeping no particle leaves the generator untouched.
        // It does not depend on PF_ROTATE.
        if (!op.rotationsReady) fillRotationTable(op);
        int n = keptCount - first < particleBatchSize ? keptCount - first : particleBatchSize;
        buildBatch(src, op, axes, kept + first, n, draw, user);
    }
    tmpfree(mark);
}

// Runs the same selection as a draw, because the table may be filled only if at least one particle
// is kept. Any change to when buildParticleBatches fills its table has to be matched here.
void advanceParticles(bool sprites, const float* positions, const float* normals, int count, const Camera& camera,
                      ParticleFlags particleFlags) {
    ParticleOperation& op = sprites ? spriteOperation : plainOperation;
    // Once the table is ready a draw takes nothing more from the generator, and counts outside the
    // limits draw nothing, so there is nothing to reproduce.
    if (op.rotationsReady || count <= 0 || count > sortBufferSize) return;
    ParticleSource src = {positions, normals, nullptr, nullptr, nullptr, nullptr, nullptr, count, 0.0f, 0.0f,
                          particleFlags, sprites, 0, 0, {}, {}};
    void* mark = tempmalloc(0);
    int keptCount = 0;
    selectParticles(src, camera, &keptCount);
    if (keptCount > 0) fillRotationTable(op);
    tmpfree(mark);
}

// ---- drawing ---------------------------------------------------------------------

// Consecutive indices for glDrawElements, grown when a batch needs more.
static const std::uint32_t* consecutiveIndices(ParticleOperation& op, int needed) {
    if (needed > op.indexCapacity) {
        // The old contents need no copying, as they are the same run of numbers the new buffer
        // starts with.
        std::free(op.indices);
        op.indices = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) * needed));
        for (int i = 0; i < needed; ++i) op.indices[i] = static_cast<std::uint32_t>(i);
        op.indexCapacity = needed;
    }
    return op.indices;
}

// Draws one batch from client memory, which glDrawElements reads during the call; this is what
// lets buildBatch release the arrays straight afterwards.
static void drawBatchArrays(const ParticleBatch& batch, ParticleOperation& op) {
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    disableClientArrays();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, batch.vertices);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, batch.colors);
    if (batch.texCoords1) {
        glClientActiveTextureARB(GL_TEXTURE1_ARB);
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, batch.texCoords1);
    }
    // Unit 0 comes last so that it is left active: the pop below restores client state, but the
    // active texture unit set by glActiveTextureARB is server state.
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, batch.texCoords0);
    glDrawElements(GL_QUADS, 4 * batch.count, GL_UNSIGNED_INT, consecutiveIndices(op, 4 * batch.count));
    glPopClientAttrib();
    // The count runs on across calls and is shared by plain and sprite batches.
    if (++batchesSinceFlush == batchesPerFlush) {
        glFlush();
        batchesSinceFlush = 0;
    }
}

static void drawPlainBatch(const ParticleBatch& batch, void*) { drawBatchArrays(batch, plainOperation); }
static void drawSpriteBatch(const ParticleBatch& batch, void*) { drawBatchArrays(batch, spriteOperation); }

static BillboardAxes currentBillboardAxes() {
    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    return billboardAxes(modelview);
}

// The sort buffer bounds one call; a larger count draws nothing.
static bool countFits(int count) {
    // Zero and negative counts pass here; buildParticleBatches returns on them without drawing.
    if (count <= sortBufferSize) return true;
    fatalError("dumbass");
    return false;
}

void drawParticles(const Texture* texture, const float* positions, const float* normals, const float* rotations,
                   const float* sizes, const float* colors4, int count, const Camera& camera, float sizeScale,
                   float colorScale, ParticleFlags particleFlags, RenderFlags renderFlags) {
    BillboardAxes axes = currentBillboardAxes();
    if (!countFits(count)) return;
    particleFlags &= honouredParticleFlags;
    ParticleSource src = {positions, normals,    rotations,  sizes,         colors4, nullptr, nullptr,
                          count,     sizeScale,  colorScale, particleFlags, false,   0,       0, {}, {}};
    pushRenderState();
    setRasterState(renderFlags | RF_NO_CULL);
    // With lighting on, GL would compute vertex colours from the lights instead of taking them
    // from the colour array.
    glDisable(GL_LIGHTING);
    bindTexture(texture, renderFlags);
    // Has to follow setRasterState and bindTexture, whose GL state it inspects. Without the flag
    // the view stays zeroed, and its null reach means whole quads.
    if (particleFlags & PF_FIT_REACH) src.view = additiveParticleView(texture);
    buildParticleBatches(src, camera, axes, drawPlainBatch, nullptr);
    popRenderState();
}

void drawSpriteParticles(const SpriteSheet* sheet, const float* positions, const float* normals,
                         const float* rotations, const float* sizes, const float* colors3, int count,
                         const Camera& camera, const float* fadebuf, const std::int32_t* pnumbuf, float sizeScale,
                         float colorScale, ParticleFlags particleFlags, RenderFlags renderFlags) {
    BillboardAxes axes = currentBillboardAxes();
    // The argument checks come before pushRenderState, so an early return leaves no pushed state
    // behind.
    if (!fadebuf || !pnumbuf) {
        fatalError("give me fadebuf and pnumbuf dipshit!");
        return;
    }
    if (!countFits(count)) return;
    particleFlags &= honouredParticleFlags;
    if (!sheet) {
        fatalError("error: NULL texture");
        return;
    }
    ParticleSource src = {positions, normals,   rotations,  sizes,         colors3, fadebuf,       pnumbuf,
                          count,     sizeScale, colorScale, particleFlags, true,    sheet->columns, sheet->rows, {}, {}};
    pushRenderState();
    setRasterState(renderFlags | RF_NO_CULL);
    glDisable(GL_LIGHTING);
    bindSpriteTextures(sheet->texture, renderFlags);
    // Asked for after the binding for the same reason as in drawParticles: the answer depends on
    // the alpha test and sampling now in force.
    if (particleFlags & PF_FIT_REACH) src.spriteView = alphaSpriteView(sheet->texture, sheet->columns, sheet->rows);
    buildParticleBatches(src, camera, axes, drawSpriteBatch, nullptr);
    popRenderState();
}

SpriteSheet* createSpriteSheet(const char* colorPath, const char* alphaPath, int columns, int rows,
                               RenderFlags flags) {
    // Allocated with malloc and handed to the caller, so it is to be released with free. The
    // counts are stored as given; buildBatch is where values below 1 are replaced.
    SpriteSheet* sheet = static_cast<SpriteSheet*>(std::malloc(sizeof(SpriteSheet)));
    sheet->texture = createTexture(colorPath, alphaPath, flags);
    sheet->columns = columns;
    sheet->rows = rows;
    return sheet;
}
