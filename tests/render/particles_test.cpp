// Particles: the radix sort, selection and order per flag, batch building,
// and what the two drawing operations put on screen.
#include "render/particles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <vector>

#include "../resources/texture_fixture.h"
#include "core/scratch.h"
#include "core/settings.h"
#include "gl/render_target.h"
#include "render/quads.h"
#include "test_support.h"

namespace {

// ---- the radix sort -------------------------------------------------------------

std::vector<SortEntry> sortedCopy(const std::vector<float>& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) sortBuffer[i] = SortEntry{keys[i], static_cast<std::uint32_t>(i)};
    kolvRadixsort(static_cast<int>(keys.size()));
    return std::vector<SortEntry>(sortBuffer, sortBuffer + keys.size());
}

TEST(RadixSort, OrdersNegativesZerosAndInfinitiesStably) {
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    std::vector<float> keys = {3.5f, -0.0f, -2.0f, 0.0f, inf, -inf, 1.0f, -tiny, tiny, -2.0f, 1.0f, -0.0f, 0.0f, -100.0f};
    std::vector<SortEntry> sorted = sortedCopy(keys);
    // Expected: by value, -0.0 before +0.0, equal keys in entry order.
    const std::uint32_t expected[] = {5, 13, 2, 9, 7, 1, 11, 3, 12, 8, 6, 10, 0, 4};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(sorted[i].index, expected[i]) << "position " << i;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(sorted[i].key), std::bit_cast<std::uint32_t>(keys[expected[i]]));
    }
}

TEST(RadixSort, MatchesStableSortOnRandomKeysAndLeavesTheRestAlone) {
    std::uint32_t seed = 99;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    for (int count : {0, 1, 1000, sortBufferSize}) {
        std::vector<float> keys(static_cast<std::size_t>(count));
        for (float& k : keys) {
            // Mixed magnitudes and signs, with repeats to exercise stability.
            k = static_cast<float>(static_cast<int>(next() % 2001) - 1000) * std::ldexp(1.0f, static_cast<int>(next() % 20) - 10);
        }
        if (count < sortBufferSize) sortBuffer[count] = SortEntry{-5.0f, 0xABCDu};
        std::vector<SortEntry> sorted = sortedCopy(keys);
        std::vector<SortEntry> expected(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) expected[i] = SortEntry{keys[i], static_cast<std::uint32_t>(i)};
        std::stable_sort(expected.begin(), expected.end(), [](SortEntry a, SortEntry b) {
            if (a.key == b.key) return std::signbit(a.key) && !std::signbit(b.key);
            return a.key < b.key;
        });
        int mismatches = 0;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (sorted[i].index != expected[i].index) ++mismatches;
        EXPECT_EQ(mismatches, 0) << count;
        if (count < sortBufferSize) {
            EXPECT_EQ(sortBuffer[count].index, 0xABCDu) << "beyond count untouched";
        }
    }
}

// ---- selection and batches (no drawing) -----------------------------------------

// Records every batch: the particle drawn at each slot (found from the
// centre of its four corners, whose x is the particle number) plus a copy
// of the arrays.
struct Recorder {
    std::vector<int> batchSizes;
    std::vector<int> order;
    std::vector<float> vertices, colors, tex0, tex1;
};

void record(const ParticleBatch& batch, void* user) {
    Recorder& r = *static_cast<Recorder*>(user);
    r.batchSizes.push_back(batch.count);
    for (int j = 0; j < batch.count; ++j) {
        float x = 0;
        for (int k = 0; k < 4; ++k) x += batch.vertices[j * 12 + k * 3] * 0.25f;
        r.order.push_back(static_cast<int>(std::lround(x)));
    }
    r.vertices.insert(r.vertices.end(), batch.vertices, batch.vertices + batch.count * 12);
    r.colors.insert(r.colors.end(), batch.colors, batch.colors + batch.count * 16);
    r.tex0.insert(r.tex0.end(), batch.texCoords0, batch.texCoords0 + batch.count * 8);
    if (batch.texCoords1) r.tex1.insert(r.tex1.end(), batch.texCoords1, batch.texCoords1 + batch.count * 8);
}

const BillboardAxes screenAxes = {{1, 0, 0}, {0, 1, 0}};

Camera lookingAlongZ() {
    Camera c = defaultCamera(0.0f);
    c.target[2] = 1.0f;  // eye at the origin, view axis +z
    return c;
}

// Particle i sits at x = i, at depth z[i] (so the key is z[i]).
struct Cloud {
    std::vector<float> positions, normals;
    explicit Cloud(const std::vector<float>& depths) {
        for (std::size_t i = 0; i < depths.size(); ++i) {
            positions.insert(positions.end(), {static_cast<float>(i), 0.0f, depths[i]});
            normals.insert(normals.end(), {0.0f, 0.0f, -1.0f});
        }
    }
    ParticleSource source(ParticleFlags flags) const {
        ParticleSource s = {};
        s.positions = positions.data();
        s.normals = normals.data();
        s.count = static_cast<int>(positions.size() / 3);
        s.sizeScale = 0.25f;
        s.colorScale = 1.0f;
        s.flags = flags;
        return s;
    }
};

std::vector<int> drawnOrder(const ParticleSource& source, const Camera& camera = lookingAlongZ()) {
    Recorder r;
    const unsigned char* top = scratchPoolTop();
    buildParticleBatches(source, camera, screenAxes, record, &r);
    EXPECT_EQ(scratchPoolTop(), top) << "scratch released";
    return r.order;
}

TEST(ParticleSelection, OrderAndKeepingPerFlag) {
    // Depths (keys): particle 1 is behind the eye, 4 is at the eye's plane,
    // 2 and 5 tie.
    Cloud cloud({3.0f, -1.0f, 2.0f, 1.0f, 0.0f, 2.0f, 5.0f});
    struct Case {
        ParticleFlags flags;
        std::vector<int> expected;
        const char* what;
    } cases[] = {
        {0, {6, 5, 3, 2, 0}, "in front only, reverse array order"},
        {PF_SORT, {6, 0, 5, 2, 3}, "farthest first; the tie 2, 5 reversed"},
        {PF_REVERSE, {1, 4, 3, 5, 2, 0, 6}, "everything, nearest first; the tie reversed"},
        {PF_KEEP_BEHIND, {6, 5, 4, 3, 2, 1, 0}, "everything, reverse array order"},
        {PF_KEEP_BEHIND | PF_SORT, {6, 0, 5, 2, 3, 4, 1}, "everything, farthest first"},
        {0x20 | PF_SORT, {6, 0, 5, 2, 3}, "unknown bits change nothing"},
    };
    for (const Case& c : cases) EXPECT_EQ(drawnOrder(cloud.source(c.flags)), c.expected) << c.what;
}

TEST(ParticleSelection, CullFacingDropsParticlesFacingAwayAndBehind) {
    // All on the view axis side by side at depth 4; the normal decides.
    Cloud cloud({4.0f, 4.0f, 4.0f, 4.0f, -4.0f, 4.0f});
    auto setNormal = [&](int i, float x, float y, float z) {
        float length = std::sqrt(x * x + y * y + z * z);
        cloud.normals[i * 3] = x / length;
        cloud.normals[i * 3 + 1] = y / length;
        cloud.normals[i * 3 + 2] = z / length;
    };
    // The view ray to particle i points along d = (i, 0, 4) / |d|.
    auto ray = [&](int i) {
        float x = static_cast<float>(i), z = cloud.positions[i * 3 + 2];
        float length = std::sqrt(x * x + z * z);
        return std::array<float, 3>{x / length, 0.0f, z / length};
    };
    auto r0 = ray(0);
    setNormal(0, r0[0], r0[1], r0[2]);  // dot 1: facing away, dropped
    setNormal(1, 0, 1, 0);              // dot 0: kept
    auto r2 = ray(2);
    setNormal(2, -r2[0], 0, -r2[2]);    // facing the eye: kept
    // A unit normal at a given dot with the ray, in the plane y = 0.
    auto atDot = [&](int i, float d) {
        auto r = ray(i);
        float px = -r[2], pz = r[0], s = std::sqrt(1.0f - d * d);
        setNormal(i, d * r[0] + s * px, 0, d * r[2] + s * pz);
    };
    atDot(3, 0.3f);                     // dot 0.3: dropped
    setNormal(4, 0, 1, 0);              // behind the eye: dropped even though it faces sideways
    atDot(5, 0.25f);                    // dot 0.25: kept (<=)
    EXPECT_EQ(drawnOrder(cloud.source(PF_CULL_FACING)), (std::vector<int>{5, 2, 1}));
    // PF_REVERSE does not negate the keys when culling (negated keys would
    // drop everything in front), and behind stays dropped.
    EXPECT_EQ(drawnOrder(cloud.source(PF_CULL_FACING | PF_REVERSE)), (std::vector<int>{5, 2, 1}));
    // Nor does PF_KEEP_BEHIND keep particles behind when culling.
    EXPECT_EQ(drawnOrder(cloud.source(PF_CULL_FACING | PF_KEEP_BEHIND)), (std::vector<int>{5, 2, 1}));
    // Without normals nothing counts as facing away; behind is still dropped.
    ParticleSource noNormals = cloud.source(PF_CULL_FACING);
    noNormals.normals = nullptr;
    EXPECT_EQ(drawnOrder(noNormals), (std::vector<int>{5, 3, 2, 1, 0}));
}

TEST(ParticleSelection, KeysMeasureAlongTheViewAxis) {
    // The eye at (0, 0, -10) looking at the origin: a particle far to the
    // side but ahead stays, one slightly behind the eye's plane goes.
    Camera c = defaultCamera(10.0f);
    std::vector<float> positions = {0, 0, -10.5f, 1, 100, -9.9f, 2, 0, 0};
    ParticleSource s = {};
    s.positions = positions.data();
    s.count = 3;
    s.sizeScale = 1;
    s.colorScale = 1;
    s.flags = PF_SORT;
    EXPECT_EQ(drawnOrder(s, c), (std::vector<int>{2, 1}));
    // An eye on its target has no view axis: nothing is in front.
    Camera degenerate = defaultCamera(0.0f);
    EXPECT_TRUE(drawnOrder(s, degenerate).empty());
}

TEST(ParticleBatches, TwentyFiveHundredDrawInBatchesOf1024) {
    std::vector<float> depths(2500, 1.0f);
    Cloud cloud(depths);
    Recorder r;
    buildParticleBatches(cloud.source(PF_SORT), lookingAlongZ(), screenAxes, record, &r);
    EXPECT_EQ(r.batchSizes, (std::vector<int>{1024, 1024, 452}));
    ASSERT_EQ(r.order.size(), 2500u);
    for (int j = 0; j < 2500; ++j) ASSERT_EQ(r.order[j], 2499 - j) << "equal keys: reversed entry order";
}

TEST(ParticleBatches, CornersSizesColoursAndCoordinates) {
    std::vector<float> positions = {0, 0, 5, 1, 0, 5};
    std::vector<float> sizes = {2.0f, 0.5f};
    std::vector<float> colors = {1.0f, 0.5f, 0.25f, 1.0f, 0.0f, 1.0f, 0.0f, 0.5f};
    ParticleSource s = {};
    s.positions = positions.data();
    s.sizes = sizes.data();
    s.colors = colors.data();
    s.count = 2;
    s.sizeScale = 0.5f;
    s.colorScale = 0.8f;
    s.flags = PF_SORT;
    Recorder r;
    buildParticleBatches(s, lookingAlongZ(), screenAxes, record, &r);
    ASSERT_EQ(r.order, (std::vector<int>{1, 0}));
    // Particle 0 (second slot): size 0.5 x 2 = 1, an axis-aligned square of
    // half-diagonal 1: K0 top-left, K1 top-right, K2 bottom-right, K3 bottom-left.
    const float h = std::sqrt(0.5f);
    const float corners[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
    const float coords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(r.vertices[12 + k * 3], corners[k][0], 1e-6) << k;
        EXPECT_NEAR(r.vertices[12 + k * 3 + 1], corners[k][1], 1e-6) << k;
        EXPECT_EQ(r.vertices[12 + k * 3 + 2], 5.0f) << k;
        EXPECT_EQ(r.tex0[8 + k * 2], coords[k][0]);
        EXPECT_EQ(r.tex0[8 + k * 2 + 1], coords[k][1]);
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(r.colors[16 + k * 4 + c], colors[c] * 0.8f);
    }
    // Particle 1: size 0.25; its colour scaled.
    EXPECT_NEAR(r.vertices[0], 1.0f - 0.25f * h, 1e-6);
    EXPECT_FLOAT_EQ(r.colors[3], 0.4f);

    // No sizes and no colours: the scales themselves.
    s.sizes = nullptr;
    s.colors = nullptr;
    r = Recorder();
    buildParticleBatches(s, lookingAlongZ(), screenAxes, record, &r);
    EXPECT_NEAR(r.vertices[12], -0.5f * h, 1e-6);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(r.colors[16 + c], 0.8f);
}

float cornerAngle(const Recorder& r, int slot, float px, float py) {
    return std::atan2(r.vertices[slot * 12 + 1] - py, r.vertices[slot * 12] - px);
}

TEST(ParticleBatches, RotationTurnsTheQuad) {
    std::vector<float> positions = {0, 0, 5, 1, 0, 5, 2, 0, 5};
    std::vector<float> rotations = {0.25f, -0.25f, 1.0f};
    ParticleSource s = {};
    s.positions = positions.data();
    s.rotations = rotations.data();
    s.count = 3;
    s.sizeScale = 1.0f;
    s.colorScale = 1.0f;
    s.flags = PF_SORT | PF_ROTATE;
    Recorder r;
    buildParticleBatches(s, lookingAlongZ(), screenAxes, record, &r);
    ASSERT_EQ(r.order, (std::vector<int>{2, 1, 0}));
    // Slot int(0.25 x 1023) = 255 of 1024: K0 at angle pi/2 + (pi/4 - 255/1024 x 2 pi) from +x.
    double slotAngle = 255.0 / 1024.0 * 2.0 * std::numbers::pi - std::numbers::pi / 4.0;
    // K0 = P + sin(a) right + cos(a) up: its direction from +x is pi/2 - a.
    EXPECT_NEAR(cornerAngle(r, 2, 0.0f, 0.0f), std::numbers::pi / 2.0 - slotAngle, 1e-5);
    // A negative rotation wraps into the table (slot -255 mod 1024 = 769), size kept.
    double wrapped = 769.0 / 1024.0 * 2.0 * std::numbers::pi - std::numbers::pi / 4.0;
    float dx = r.vertices[12] - 1.0f, dy = r.vertices[13];
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 1.0f, 1e-5);
    EXPECT_NEAR(std::remainder(cornerAngle(r, 1, 1.0f, 0.0f) - (std::numbers::pi / 2.0 - wrapped), 2 * std::numbers::pi),
                0.0, 1e-5);
    // A full turn is slot 1023, not 0.
    double last = 1023.0 / 1024.0 * 2.0 * std::numbers::pi - std::numbers::pi / 4.0;
    EXPECT_NEAR(std::remainder(cornerAngle(r, 0, 2.0f, 0.0f) - (std::numbers::pi / 2.0 - last), 2 * std::numbers::pi),
                0.0, 1e-5);
}

// The table is filled on an operation's first call in a process, so the
// checks run in a fresh process of their own (a death-test child, which
// re-runs this test alone): exit status 0 when all of them hold, otherwise
// 1 with the failures on stderr.
bool rotationTableFillsOnce() {
    bool ok = true;
    auto check = [&](bool holds, const char* what) {
        if (!holds) std::fprintf(stderr, "failed: %s\n", what);
        ok = ok && holds;
    };
    // Particles 0 and 1024 share a table entry; the slot is the entry's
    // random integer.
    std::vector<float> positions(1025 * 3, 0.0f);
    for (int i = 0; i < 1025; ++i) {
        positions[i * 3] = static_cast<float>(i);
        positions[i * 3 + 2] = 5.0f;
    }
    ParticleSource s = {};
    s.positions = positions.data();
    s.count = 1025;
    s.sizeScale = 1.0f;
    s.colorScale = 1.0f;
    s.flags = PF_ROTATE;
    randomState = 777;
    const std::uint32_t before = randomState;
    Recorder r;
    buildParticleBatches(s, lookingAlongZ(), screenAxes, record, &r);
    const std::uint32_t after = randomState;
    std::uint32_t state = before;
    for (int k = 0; k < 1024; ++k) state = state * randomMultiplier + 1u;
    check(after == state, "the first call draws 1024 random integers");
    Recorder again;
    buildParticleBatches(s, lookingAlongZ(), screenAxes, record, &again);
    check(randomState == after, "the table is filled once");
    check(again.vertices == r.vertices, "the second call turns every quad the same way");
    // Slot order is reversed array order: slot 0 is particle 1024, slot 1024 particle 0.
    check(std::fabs(cornerAngle(r, 0, 1024.0f, 0.0f) - cornerAngle(r, 1024, 0.0f, 0.0f)) < 1e-4,
          "particles 0 and 1024 share an entry");
    // Particle 5's slot is the sixth random integer drawn (mod 1024).
    state = before;
    int random = 0;
    for (int k = 0; k <= 5; ++k) {
        state = state * randomMultiplier + 1u;
        random = static_cast<int>(state >> 17);
    }
    double angle = (random & 1023) / 1024.0 * 2.0 * std::numbers::pi - std::numbers::pi / 4.0;
    double turn = std::remainder(cornerAngle(r, 1024 - 5, 5.0f, 0.0f) - (std::numbers::pi / 2.0 - angle),
                                 2 * std::numbers::pi);
    check(std::fabs(turn) < 1e-4, "particle 5 is turned by the sixth random integer");
    return ok;
}

TEST(ParticleBatches, RotationTableFillsOnceFromTheSharedGenerator) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(rotationTableFillsOnce() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(ParticleBatches, SpriteFramesAndCrossFadeWeights) {
    std::vector<float> positions = {0, 0, 5, 1, 0, 5, 2, 0, 5};
    std::vector<float> fade = {0.99f, 0.0f, 1.5f};
    std::vector<std::int32_t> variant = {3, 9, 0};
    std::vector<float> colors = {0.5f, 1.0f, 0.25f, 1, 1, 1, 1, 1, 1};
    ParticleSource s = {};
    s.positions = positions.data();
    s.colors = colors.data();
    s.fadebuf = fade.data();
    s.pnumbuf = variant.data();
    s.count = 3;
    s.sizeScale = 1.0f;
    s.colorScale = 1.0f;
    s.flags = PF_SORT;
    s.sprites = true;
    s.columns = 8;
    s.rows = 4;
    Recorder r;
    buildParticleBatches(s, lookingAlongZ(), screenAxes, record, &r);
    ASSERT_EQ(r.order, (std::vector<int>{2, 1, 0}));
    struct Expect {
        int slot;
        float s0, s1, next0, next1, t0, t1, alpha;
    } expects[] = {
        {2, 7 / 8.0f, 1.0f, 0.0f, 1 / 8.0f, 3 / 4.0f, 1.0f, 1.0f - std::fmod(8 * 0.99f, 1.0f)},  // frame 7 into 0
        {1, 0.0f, 1 / 8.0f, 1 / 8.0f, 2 / 8.0f, 1 / 4.0f, 2 / 4.0f, 1.0f},                       // row 9 mod 4
        {0, 4 / 8.0f, 5 / 8.0f, 5 / 8.0f, 6 / 8.0f, 0.0f, 1 / 4.0f, 1.0f},                        // phase 1.5: frame 12 mod 8
    };
    for (const Expect& e : expects) {
        const float* t = &r.tex0[e.slot * 8];
        const float* n = &r.tex1[e.slot * 8];
        const float current[8] = {e.s0, e.t0, e.s1, e.t0, e.s1, e.t1, e.s0, e.t1};
        const float next[8] = {e.next0, e.t0, e.next1, e.t0, e.next1, e.t1, e.next0, e.t1};
        for (int k = 0; k < 8; ++k) {
            EXPECT_FLOAT_EQ(t[k], current[k]) << "slot " << e.slot << " coordinate " << k;
            EXPECT_FLOAT_EQ(n[k], next[k]) << "slot " << e.slot << " next coordinate " << k;
        }
        EXPECT_NEAR(r.colors[e.slot * 16 + 3], e.alpha, 1e-6) << e.slot;
    }
    EXPECT_NEAR(r.colors[2 * 16 + 3], 0.08f, 1e-4);
    EXPECT_EQ(r.colors[2 * 16 + 0], 0.5f);  // colors3 tint, alpha is the fade
    EXPECT_EQ(r.colors[2 * 16 + 2], 0.25f);
}

// ---- drawing ---------------------------------------------------------------------

struct ParticleDrawing : testing::Test {
    Viewport picture;
    Camera camera;
    void SetUp() override {
        ASSERT_TRUE(openTestGl());
        captureMessages();
        if (!whiteTexture) whiteTexture = createSolidTexture(1, 1, 255, 255, 255, 255, RF_NO_MIPMAP);
        resetFrameState(&defaultClearColor);
        picture = letterboxViewport(screenWidth, screenHeight, pictureHeightFraction);
        camera = defaultCamera(5.0f);
        applyCamera(camera);
    }
    Pixel centre() { return readPixel(picture.x + picture.width / 2, picture.y + picture.height / 2); }
};

TEST_F(ParticleDrawing, DrawingOrderPerFlagDecidesWhichOverlapShows) {
    // Two particles on the view axis, red near the eye and green far away;
    // without depth testing the one drawn last shows.
    std::vector<float> nearFirst = {0, 0, -2, 0, 0, 2};
    std::vector<float> colors = {1, 0, 0, 1, 0, 1, 0, 1};
    std::vector<float> farFirst = {0, 0, 2, 0, 0, -2};
    std::vector<float> colorsFarFirst = {0, 1, 0, 1, 1, 0, 0, 1};
    struct Case {
        const std::vector<float>* positions;
        const std::vector<float>* colors;
        ParticleFlags flags;
        int red;
        const char* what;
    } cases[] = {
        {&nearFirst, &colors, 0, 255, "reverse array order: the first (near) last"},
        {&farFirst, &colorsFarFirst, 0, 0, "reverse array order: the first (far) last"},
        {&farFirst, &colorsFarFirst, PF_SORT, 255, "farthest first"},
        {&nearFirst, &colors, PF_REVERSE, 0, "nearest first"},
    };
    for (const Case& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawParticles(whiteTexture, c.positions->data(), nullptr, nullptr, nullptr, c.colors->data(), 2, camera, 1.0f,
                      1.0f, c.flags, RF_NO_DEPTH_TEST);
        Pixel p = centre();
        EXPECT_EQ(p.r, c.red) << c.what;
        EXPECT_EQ(p.g, 255 - c.red) << c.what;
    }
    EXPECT_TRUE(capturedMessages().empty());
}

TEST_F(ParticleDrawing, EveryParticleOfThreeBatchesReachesTheScreen) {
    // 2500 particles on a 50 x 50 lattice in the plane z = 0, each a small
    // square of its own.
    std::vector<float> positions;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) positions.insert(positions.end(), {(x - 24.5f) * 0.18f, (y - 24.5f) * 0.18f, 0.0f});
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawParticles(whiteTexture, positions.data(), nullptr, nullptr, nullptr, nullptr, 2500, camera, 0.04f, 1.0f, 0,
                  RF_NO_DEPTH_TEST);
    // Project each lattice point to the window and look for it.
    double modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    int missing = 0;
    for (int i = 0; i < 2500; ++i) {
        double wx, wy, wz;
        gluProject(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2], modelview, projection, viewport, &wx,
                   &wy, &wz);
        if (readPixel(static_cast<int>(wx), static_cast<int>(wy)).r != 255) ++missing;
    }
    EXPECT_EQ(missing, 0);
    // Between lattice points (the origin lies between four) the picture stays black.
    double wx, wy, wz;
    gluProject(0.0, 0.0, 0.0, modelview, projection, viewport, &wx, &wy, &wz);
    EXPECT_EQ(readPixel(static_cast<int>(wx), static_cast<int>(wy)).r, 0);
}

TEST_F(ParticleDrawing, SpriteCrossFadeAtPhase099OnEightColumns) {
    // A sheet of 8 frames in one row, 8 texels each: frame 0 green, frame 7
    // red, the others blue.
    std::vector<unsigned char> texels(64 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) {
            int frame = x / 8;
            unsigned char* t = &texels[(y * 64 + x) * 4];
            t[0] = frame == 7 ? 250 : 0;
            t[1] = frame == 0 ? 200 : 0;
            t[2] = frame != 0 && frame != 7 ? 255 : 0;
            t[3] = 255;
        }
    Texture texture = {0, 1.0f, 1.0f, 1.0f, 64, 8, RF_NO_MIPMAP};
    glGenTextures(1, &texture.glName);
    glBindTexture(GL_TEXTURE_2D, texture.glName);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    SpriteSheet sheet = {&texture, 8, 1};

    float position[3] = {0, 0, 0};
    float fade[1] = {0.99f};
    std::int32_t variant[1] = {0};
    float tint[3] = {1.0f, 1.0f, 1.0f};
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawSpriteParticles(&sheet, position, nullptr, nullptr, nullptr, tint, 1, camera, fade, variant, 1.0f, 1.0f, 0,
                        RF_NO_DEPTH_TEST | RF_NEAREST);
    // Frame 7 x 0.08 + frame 0 x 0.92.
    Pixel p = centre();
    EXPECT_NEAR(p.r, 20, 2);
    EXPECT_NEAR(p.g, 184, 2);
    EXPECT_NEAR(p.b, 0, 1);

    // A tint multiplies the cross-faded texel.
    float halfRed[3] = {0.5f, 1.0f, 1.0f};
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawSpriteParticles(&sheet, position, nullptr, nullptr, nullptr, halfRed, 1, camera, fade, variant, 1.0f, 1.0f, 0,
                        RF_NO_DEPTH_TEST | RF_NEAREST);
    EXPECT_NEAR(centre().r, 10, 2);
}

TEST_F(ParticleDrawing, MissingArraysAndTooManyParticlesAreRefused) {
    float position[3] = {0, 0, 0};
    std::int32_t variant[1] = {0};
    SpriteSheet sheet = {whiteTexture, 1, 1};
    glClear(GL_COLOR_BUFFER_BIT);
    drawSpriteParticles(&sheet, position, nullptr, nullptr, nullptr, nullptr, 1, camera, nullptr, variant, 1.0f, 1.0f,
                        0, RF_NO_DEPTH_TEST);
    EXPECT_EQ(lastMessage(), "give me fadebuf and pnumbuf dipshit!");
    EXPECT_EQ(centre().r, 0);

    captureMessages();
    std::vector<float> many(static_cast<std::size_t>(sortBufferSize + 1) * 3, 0.0f);
    drawParticles(whiteTexture, many.data(), nullptr, nullptr, nullptr, nullptr, sortBufferSize + 1, camera, 1.0f,
                  1.0f, 0, RF_NO_DEPTH_TEST);
    EXPECT_EQ(lastMessage(), "dumbass");
    EXPECT_EQ(centre().r, 0) << "nothing drawn";
}

TEST_F(ParticleDrawing, StateIsRestoredAfterDrawing) {
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    float position[3] = {0, 0, 0};
    drawParticles(whiteTexture, position, nullptr, nullptr, nullptr, nullptr, 1, camera, 1.0f, 1.0f, 0,
                  RF_BLEND_ADD | RF_NO_DEPTH_WRITE);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    GLint active = 0;
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE0_ARB);
    glDisable(GL_LIGHTING);
}

TEST_F(ParticleDrawing, SpriteSheetIsATextureWithItsCounts) {
    auto grey = [](int x, int y) { return std::array<unsigned char, 3>{static_cast<unsigned char>(x), static_cast<unsigned char>(y), 128}; };
    std::string path = writeTestJpeg("sheet.jpg", 128, 64, grey);
    SpriteSheet* sheet = createSpriteSheet(path.c_str(), path.c_str(), 8, 4, RF_NO_MIPMAP);
    ASSERT_NE(sheet->texture, nullptr);
    EXPECT_EQ(sheet->texture->width, 128);
    EXPECT_EQ(sheet->texture->flags, RF_NO_MIPMAP);
    EXPECT_EQ(sheet->columns, 8);
    EXPECT_EQ(sheet->rows, 4);
    EXPECT_TRUE(capturedMessages().empty());
}

}  // namespace
