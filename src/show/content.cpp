// The content build: every texture, mesh, sprite sheet, simulation, render
// target and program of the show, created once in a fixed order behind the
// loading bar.
#include "show/content.h"

#include <cstdio>
#include <cstdlib>

#include "core/settings.h"
#include "gl/extensions.h"
#include "gl/shader.h"
#include "platform/platform.h"
#include "resources/mesh_data.h"
#include "show/director.h"
#include "show/loading_bar.h"
#include "show/postprocess.h"
#include "show/scenes/scenes.h"

// ---- module state ---------------------------------------------------------
ShowContent content;
DensityPoint* densityPointList = nullptr;
ContentBuildTimes contentBuildTimes;
// Length of the density list. It grows together with densityPointList, one whole slice at a time,
// so the two must change together.
static int densityNodes = 0;

int densityPointCount() { return densityNodes; }

// Seconds since `start`, added to `bucket`; returns the new start.
static std::uint64_t charge(double* bucket, std::uint64_t start) {
    // The single clock reading ends one stretch and starts the next, so no time falls between two
    // buckets. Work done since the last mark goes to whichever bucket is charged next, which is
    // why every change of asset type in the build below is followed by a call.
    std::uint64_t now = platformTicksMicroseconds();
    *bucket += static_cast<double>(now - start) * 1e-6;
    return now;
}

// Creates three separate textures, which at one loading-bar step per texture makes three steps per
// material.
static MaterialTriple loadMaterial(const char* color, const char* height, const char* normal) {
    MaterialTriple m;
    m.color = createTexture(color, nullptr, 0);
    m.height = createTexture(height, nullptr, 0);
    m.normal = createTexture(normal, nullptr, 0);
    return m;
}

// One slice: every 8th pixel of every 8th row becomes a point, prepended to
// the list. The slice's nodes come from one allocation that lives for the run.
static void sampleDensitySlice(int slice) {
    char path[64];
    // Slice 66 reads data/dens/po66.jpg; the number is not padded.
    std::snprintf(path, sizeof path, "data/dens/po%i.jpg", slice);
    int w = 0, h = 0;
    unsigned char* pixels = loadJpeg(path, &w, &h);
    if (pixels) {
        // Rounding up matches the loops below, which also visit a last, partial block. A picture
        // 100 pixels wide gives (100 + 7) / 8 = 13 columns, for px = 0, 8, ... 96, so n ends
        // exactly at columns * rows.
        int columns = (w + 7) / 8, rows = (h + 7) / 8;
        DensityPoint* nodes = static_cast<DensityPoint*>(std::malloc(sizeof(DensityPoint) * columns * rows));
        // Depth is counted from the first slice: 66 gives 0 and the last one, 226, gives 160 *
        // 0.00595238, about 0.952.
        float z = static_cast<float>(slice - 66) * 0.0059523810632526875f;
        int n = 0;
        for (int py = 0; py < h; py += 8) {
            for (int px = 0; px < w; px += 8) {
                // Pixels are three bytes each in rows without padding. The cast makes the whole
                // offset a std::size_t calculation instead of an int one.
                const unsigned char* p = pixels + (static_cast<std::size_t>(py) * w + px) * 3;
                DensityPoint* node = &nodes[n++];
                // Dividing by the full width and height keeps x and y below 1, since px and py
                // stop before w and h.
                node->x = static_cast<float>(px) / static_cast<float>(w);
                node->y = static_cast<float>(py) / static_cast<float>(h);
                node->z = z;
                node->r = p[0] / 255.0f;
                node->g = p[1] / 255.0f;
                node->b = p[2] / 255.0f;
                node->grey = (node->r + node->g + node->b) / 3.0f;
                // The link is set before the head moves. Walking the list therefore runs
                // backwards, from the last sample of the last slice to the first sample of slice
                // 66, whose next is null.
                node->next = densityPointList;
                densityPointList = node;
            }
        }
        densityNodes += n;
        // The nodes hold converted copies of the colours, so the picture can go while the nodes
        // stay.
        std::free(pixels);
    }
    // Stands outside the test so that a slice takes its step on the bar whether or not pixels came
    // back.
    loadingBarStep();
}

void buildShowContent() {
    ContentBuildTimes& times = contentBuildTimes;
    times = ContentBuildTimes{};
    std::uint64_t begin = platformTicksMicroseconds(), mark = begin;
    // The render size is read once here and serves both the spare targets and the post-processing
    // targets of step 14.
    const int w = frameSizes.render.width, h = frameSizes.render.height;

    // 1
    gradAccumulator = 0.0f;

    // 2: built but never drawn
    content.metal = createTexture("data/metal.jpg", nullptr, 0);
    content.flare = createTexture("data/flare.jpg", nullptr, 0);
    mark = charge(&times.textures, mark);
    content.spareTargets[0] = createRenderTarget(w, h, 0);
    content.spareTargets[1] = createRenderTarget(w, h, 0);
    mark = charge(&times.targets, mark);
    content.spareCube = buildCube(RF_TRILINEAR);
    mark = charge(&times.meshes, mark);

    // 3
    for (int slice = 66; slice <= 226; slice += 8) sampleDensitySlice(slice);
    // The loop runs over 21 slices, (226 - 66) / 8 + 1, and all their decoding and sampling is
    // charged here.
    mark = charge(&times.slices, mark);

    // 4
    content.sparkSheet = createSpriteSheet("data/vc1_c.jpg", "data/vc2_a.jpg", 8, 8, 0);
    mark = charge(&times.textures, mark);

    // 5
    for (int i = 0; i < embeddedMeshCount; ++i)
        content.embeddedMeshes[i] = buildEmbeddedMesh(embeddedMeshes[i], RF_TRILINEAR);
    mark = charge(&times.meshes, mark);

    // 6: the object textures; a file used twice becomes two textures but is
    // decoded once
    content.occlusionMap = createTexture("data/skn_COLOR.jpg", nullptr, 0);
    content.specularMap = createTexture("data/skn_NRM.jpg", nullptr, 0);
    // The copies need their source textures to exist already, so the two maps above must stay
    // ahead of this material.
    content.skn.color = copyTexture(content.occlusionMap);
    content.skn.height = createTexture("data/skn_DISP.jpg", nullptr, 0);
    content.skn.normal = copyTexture(content.specularMap);
    content.gigi = loadMaterial("data/gigi_COLOR.jpg", "data/gigi_DISP.jpg", "data/gigi_NRM.jpg");
    content.map1 = loadMaterial("data/map_1_COLOR.jpg", "data/map_1_DISP.jpg", "data/map_1_NORM.jpg");
    content.v3 = loadMaterial("data/v3.jpg", "data/v3_DISP.jpg", "data/v3_NORM.jpg");
    content.v5 = loadMaterial("data/v5.jpg", "data/v5_DISP.jpg", "data/v5_NORM.jpg");
    content.v2 = loadMaterial("data/v2.jpg", "data/v2_DISP.jpg", "data/v2_NORM.jpg");
    content.v1 = loadMaterial("data/v1.jpg", "data/v1_DISP.jpg", "data/v1_NORM.jpg");
    mark = charge(&times.textures, mark);

    // 7
    content.spareCube2 = buildCube(RF_TRILINEAR);
    mark = charge(&times.meshes, mark);

    // 8, 9: the swarm history and the strand field
    clearSwarmHistory();
    buildStrandField();
    mark = charge(&times.other, mark);

    // 10: the block field
    content.psyke = loadMaterial("data/psyke_COLOR2.jpg", "data/psyke_DISP.jpg", "data/psyke_NRM.jpg");
    mark = charge(&times.textures, mark);
    content.blockCube = buildCube(RF_TRILINEAR);
    mark = charge(&times.meshes, mark);

    // 11: the cube lattice
    content.manda = loadMaterial("data/manda_COLOR.jpg", "data/manda_DISP.jpg", "data/manda_NRM.jpg");
    content.mandaMult = createTexture("data/manda_MULT.jpg", nullptr, 0);
    mark = charge(&times.textures, mark);
    content.latticeCube = buildCube(RF_TRILINEAR);

    // 12: the slab, the cube squeezed to 0.8 x 1.8 x 0.2
    content.slabMesh = buildBox(0.4f, 0.9f, 0.1f, RF_TRILINEAR);
    // Covers the lattice cube of step 11 as well as the slab, since nothing was charged between
    // them.
    mark = charge(&times.meshes, mark);

    // 13
    previousPatternTime = 0.0f;
    // With the previous time at 0, the first frame's step equals its own pattern time, unless
    // startColdFrame has asked for a step of 0.
    frameStep = 0.0f;

    // 14
    createPostProcessTargets(w, h);
    mark = charge(&times.targets, mark);

    // 15: scene and overlay textures
    content.sky = createTexture("data/taivas1.jpg", nullptr, 0);
    content.envi = createTexture("data/envi.jpg", nullptr, 0);
    content.ground = createTexture("data/ground.jpg", nullptr, 0);
    content.sunset = createTexture("data/sunset2.jpg", nullptr, 0);
    content.stars = createTexture("data/stars4.jpg", nullptr, 0);
    content.flower = createTexture("data/kukka1d.jpg", nullptr, 0);
    content.flowerNormal = createTexture("data/kukka1n.jpg", nullptr, 0);
    content.credits = createTexture("data/credits.jpg", nullptr, 0);
    content.grad = createTexture("data/grad.jpg", nullptr, RF_NO_MIPMAP);
    // These three copies depend on the materials of step 6, so the overlay textures cannot be
    // moved ahead of them.
    content.stripV1 = copyTexture(content.v1.color);
    content.stripV2 = copyTexture(content.v2.color);
    content.stripV3 = copyTexture(content.v3.color);
    content.v4 = createTexture("data/v4.jpg", nullptr, 0);
    content.flare2 = createTexture("data/flare2.jpg", nullptr, 0);
    mark = charge(&times.textures, mark);

    // 16
    content.noise = createNoiseTexture(512, 512, 0);
    mark = charge(&times.other, mark);

    // 17-19
    content.sphere = buildSphere(24, 24, RF_TRILINEAR);
    content.openingCube = buildCube(0);
    content.floorGrid = buildGrid(1, 1, 1.0f, 1.0f, RF_TRILINEAR);
    mark = charge(&times.meshes, mark);

    // 20, 21
    loadShaderEntryPoints();
    buildShowPrograms();
    mark = charge(&times.programs, mark);

    // Saves the random generator's state as the point to which restartShowHistory returns. A build
    // step that draws random numbers must stay above this line, or a restarted run would begin
    // from a different state than the first one.
    markShowStart();
    // Measured up to the last mark, so the total is the sum of the buckets apart from rounding.
    times.total = static_cast<double>(mark - begin) * 1e-6;
}
