// The three relief-mapping programs drawing a textured cube from a test
// camera on llvmpipe, lit by GL lights 0 and 1 the way the scenes set them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gl/render_target.h"
#include "gl/shader.h"
#include "render/render_state.h"
#include "resources/mesh.h"
#include "test_support.h"

namespace {

constexpr int S = 128;  // the test target is S x S

struct Vec3 {
    float x, y, z;
};
Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 normalized(Vec3 a) {
    float l = std::sqrt(dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}

// The cube of the mesh builder: corners at +-1, texture corners (0,0) (1,0)
// (1,1) (0,1), counter-clockwise triangles seen from outside.
struct Face {
    Vec3 corners[4];
    int triangles[6];
};
const Face cubeFaces[6] = {
    {{{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {0, 2, 1, 0, 3, 2}},
    {{{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}, {0, 1, 2, 0, 2, 3}},
    {{{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}, {0, 2, 1, 0, 3, 2}},
    {{{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, {0, 1, 2, 0, 2, 3}},
    {{{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}}, {0, 2, 1, 0, 3, 2}},
    {{{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}, {0, 1, 2, 0, 2, 3}},
};
const float faceCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Draws the cube with normals, texture coordinates on unit 0 and the tangent
// frame on unit 7 exactly as the mesh builder derives it: the tangent follows
// s, and w is +1 when (normal x tangent) points against the t direction
// (handedness -1 draws the opposite sign, to show that the sign matters).
void drawCube(float handedness) {
    glBegin(GL_TRIANGLES);
    for (const Face& f : cubeFaces) {
        const Vec3* c = f.corners;
        Vec3 n = normalized(cross(sub(c[f.triangles[1]], c[f.triangles[0]]), sub(c[f.triangles[2]], c[f.triangles[0]])));
        Vec3 tangent = normalized(sub(c[1], c[0]));
        Vec3 tDirection = sub(c[3], c[0]);
        float w = (dot(cross(n, tangent), tDirection) < 0 ? 1.0f : -1.0f) * handedness;
        for (int i : f.triangles) {
            glNormal3f(n.x, n.y, n.z);
            glMultiTexCoord4fARB(GL_TEXTURE7_ARB, tangent.x, tangent.y, tangent.z, w);
            glMultiTexCoord2fARB(GL_TEXTURE0_ARB, faceCoords[i][0], faceCoords[i][1]);
            glVertex3f(c[i].x, c[i].y, c[i].z);
        }
    }
    glEnd();
}

GLuint makeTexture(unsigned char (*texel)(int x, int y, int channel)) {
    std::vector<unsigned char> p(64 * 64 * 3);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            for (int ch = 0; ch < 3; ++ch) p[(y * 64 + x) * 3 + ch] = texel(x, y, ch);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, 64, 64, GL_RGB, GL_UNSIGNED_BYTE, p.data());
    return name;
}

// Orange and teal checks, a field of round bumps, a flat normal map, white.
unsigned char checkerTexel(int x, int y, int ch) {
    static const unsigned char orange[3] = {230, 140, 50}, teal[3] = {50, 160, 210};
    return (((x / 8) + (y / 8)) % 2 ? orange : teal)[ch];
}
unsigned char bumpTexel(int x, int y, int) {
    return static_cast<unsigned char>(127.5 + 127.5 * std::sin(x * 0.3927) * std::sin(y * 0.3927));
}
unsigned char flatNormalTexel(int, int, int ch) { return ch == 2 ? 255 : 128; }
unsigned char whiteTexel(int, int, int) { return 255; }

struct Uniform {
    const char* name;
    float value;
};

struct Scene {
    ShaderProgram program;
    Vec3 eye;
    Vec3 light;  // world position of both lights
    float parallaxHeight = 0.06f;
    std::vector<Uniform> extra;  // program-specific values
    RenderFlags flags = 0;
    float cubeScale = 1.0f;
    float fog[4] = {0, 0, 0, 0};
    float fogStart = 50.0f, fogEnd = 100.0f;
    const Mesh* mesh = nullptr;  // drawn instead of the immediate-mode cube
    float handedness = 1.0f;
};

using Pixels = std::vector<unsigned char>;

struct ShaderParallaxTest : ::testing::Test {
    static inline RenderTarget* target = nullptr;
    static inline GLuint textures[5] = {};

    static void SetUpTestSuite() {
        ASSERT_TRUE(openTestGl());
        if (target) return;
        target = createRenderTarget(S, S, 0);
        buildShowPrograms();
        textures[0] = makeTexture(checkerTexel);
        textures[1] = makeTexture(bumpTexel);
        textures[2] = makeTexture(flatNormalTexel);
        textures[3] = makeTexture(whiteTexel);
        textures[4] = makeTexture(whiteTexel);
    }

    // Draws the scene into the test target and reads it back.
    Pixels render(const Scene& s) {
        pushRenderTarget(target);
        resetFrameState(&defaultClearColor);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(40.0, 1.0, 0.05, 50.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(s.eye.x, s.eye.y, s.eye.z, 0, 0, 0, 0, 1, 0);
        setLinearFog(s.fog, s.fogStart, s.fogEnd);

        const float position[4] = {s.light.x, s.light.y, s.light.z, 1};
        const float ambient[4] = {0.1f, 0.1f, 0.1f, 1}, diffuse[4] = {0.7f, 0.7f, 0.7f, 1};
        const float specular[4] = {0.3f, 0.3f, 0.3f, 40};
        for (GLenum light : {GL_LIGHT0, GL_LIGHT1}) {
            glLightfv(light, GL_POSITION, position);
            glLightfv(light, GL_AMBIENT, ambient);
            glLightfv(light, GL_DIFFUSE, diffuse);
            glLightfv(light, GL_SPECULAR, specular);
        }
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        Vec3 l = s.light;
        float eyeLight[3] = {m[0] * l.x + m[4] * l.y + m[8] * l.z + m[12], m[1] * l.x + m[5] * l.y + m[9] * l.z + m[13],
                             m[2] * l.x + m[6] * l.y + m[10] * l.z + m[14]};

        glUseProgramObjectARB(s.program);
        glUniform3fARB(glGetUniformLocationARB(s.program, "lightpos"), eyeLight[0], eyeLight[1], eyeLight[2]);
        glUniform3fARB(glGetUniformLocationARB(s.program, "lightpos2"), eyeLight[0], eyeLight[1], eyeLight[2]);
        const char* samplers[5] = {"t_color", "t_disp", "t_normal", "t_occlusion", "t_specular"};
        for (int unit = 0; unit < 5; ++unit) {
            glUniform1iARB(glGetUniformLocationARB(s.program, samplers[unit]), unit);
            bindTextureUnit(textures[unit], unit, GL_TEXTURE_2D, 0);
        }
        glUniform1fARB(glGetUniformLocationARB(s.program, "parallaxHeight"), s.parallaxHeight);
        for (const Uniform& u : s.extra) glUniform1fARB(glGetUniformLocationARB(s.program, u.name), u.value);

        setRasterState(s.flags);
        glScalef(s.cubeScale, s.cubeScale, s.cubeScale);
        if (s.mesh) {
            callMeshList(s.mesh);
        } else {
            drawCube(s.handedness);
        }
        glUseProgramObjectARB(0);

        Pixels p(S * S * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, S, S, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        popRenderTarget();
        return p;
    }
};

struct Coverage {
    int pixels = 0;
    double meanRgb = 0;
    int warm = 0, cool = 0;  // pixels showing the orange or the teal check
};

Coverage measure(const Pixels& p) {
    Coverage c;
    double sum = 0;
    for (size_t i = 0; i < p.size(); i += 4) {
        if (p[i + 3] == 0) continue;  // background
        ++c.pixels;
        sum += (p[i] + p[i + 1] + p[i + 2]) / 3.0;
        c.warm += p[i] > p[i + 2] + 20;
        c.cool += p[i + 2] > p[i] + 20;
    }
    c.meanRgb = c.pixels ? sum / c.pixels : 0;
    return c;
}

struct ProgramCase {
    const char* name;
    ShaderProgram* program;
    std::vector<Uniform> extra;
};

std::vector<ProgramCase> programCases() {
    return {
        {"parallax", &parallaxProgram, {{"brimul", 1.0f}}},
        {"parallax_bilight", &parallaxBilightProgram,
         {{"adaptiveSteps", 5.5f}, {"extraLod", 80.0f}, {"time", 0.3f}}},
        {"parallax_fn", &parallaxFnProgram, {{"adaptiveSteps", 1.0f}, {"extraLod", 40.0f}, {"time", 0.3f}}},
    };
}

const Vec3 testEye = {3.0f, 2.5f, 4.0f};

TEST_F(ShaderParallaxTest, LitTexturedCubeIsDarkerWithTheLightBehind) {
    for (const ProgramCase& pc : programCases()) {
        Scene front{*pc.program, testEye, {4.0f, 5.0f, 6.0f}, 0.06f, pc.extra};
        Scene behind = front;
        behind.light = {-4.0f, -5.0f, -6.0f};
        Coverage lit = measure(render(front)), dark = measure(render(behind));

        EXPECT_GT(lit.pixels, S * S / 8) << pc.name;
        EXPECT_GT(lit.meanRgb, 60.0) << pc.name;
        EXPECT_GT(lit.warm, lit.pixels / 10) << pc.name << ": the colour map shows";
        EXPECT_GT(lit.cool, lit.pixels / 10) << pc.name << ": the colour map shows";
        EXPECT_LT(dark.meanRgb, 0.4 * lit.meanRgb) << pc.name;
        EXPECT_GT(dark.meanRgb, 0.0) << pc.name << ": the ambient light remains";
    }
}

TEST_F(ShaderParallaxTest, ReliefShiftsTheTextureLookups) {
    for (const ProgramCase& pc : programCases()) {
        Scene flat{*pc.program, testEye, {4.0f, 5.0f, 6.0f}, 0.0f, pc.extra};
        Scene relief = flat;
        relief.parallaxHeight = 0.1f;
        Pixels a = render(flat), b = render(relief);
        int changed = 0;
        for (size_t i = 0; i < a.size(); i += 4) changed += std::abs(a[i] - b[i]) > 40;
        EXPECT_GT(changed, S * S / 50) << pc.name;
    }
}

TEST_F(ShaderParallaxTest, LinearFogHidesTheCubeInTheFogColour) {
    for (const ProgramCase& pc : programCases()) {
        Scene s{*pc.program, testEye, {4.0f, 5.0f, 6.0f}, 0.06f, pc.extra};
        s.fog[0] = 0.2f, s.fog[1] = 0.4f, s.fog[2] = 0.6f, s.fog[3] = 1.0f;
        s.fogStart = 0.5f, s.fogEnd = 1.0f;  // the cube is 4 to 7 units away
        Pixels p = render(s);
        int covered = 0;
        for (size_t i = 0; i < p.size(); i += 4) {
            if (p[i + 3] == 0) continue;
            ++covered;
            ASSERT_NEAR(p[i], 51, 2) << pc.name;
            ASSERT_NEAR(p[i + 1], 102, 2) << pc.name;
            ASSERT_NEAR(p[i + 2], 153, 2) << pc.name;
        }
        EXPECT_GT(covered, S * S / 8) << pc.name;
    }
}

TEST_F(ShaderParallaxTest, BrightnessMultiplierScalesTheSingleLightProgram) {
    Scene full{parallaxProgram, testEye, {4.0f, 5.0f, 6.0f}, 0.06f, {{"brimul", 1.0f}}};
    Scene half = full;
    half.extra = {{"brimul", 0.5f}};
    double a = measure(render(full)).meanRgb, b = measure(render(half)).meanRgb;
    EXPECT_NEAR(b, 0.5 * a, 0.05 * a);
}

TEST_F(ShaderParallaxTest, GlassyProgramIsSeeThroughHeadOnAndLitFromInside) {
    // Head-on from outside: the face in the middle of the picture lets half
    // or more of what is behind show, the alpha never reaches zero.
    Scene outside{parallaxFnProgram, {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 5.0f}, 0.02f, programCases()[2].extra};
    Pixels p = render(outside);
    const unsigned char* centre = &p[(S / 2 * S + S / 2) * 4];
    EXPECT_LT(centre[3], 128);
    EXPECT_GT(centre[3], 40);

    // From inside a large cube with the front faces culled, as the lattice is
    // drawn: the inner faces are lit, not black.
    Scene inside = outside;
    inside.eye = {0.5f, 0.3f, 0.4f};
    inside.light = {0.0f, 0.0f, 0.0f};
    inside.cubeScale = 5.0f;
    inside.flags = RF_CULL_FRONT;
    Coverage c = measure(render(inside));
    EXPECT_EQ(c.pixels, S * S);
    EXPECT_GT(c.meanRgb, 30.0);
}

TEST_F(ShaderParallaxTest, MeshBuilderTangentsMatchTheProgramsHandedness) {
    // The engine's own cube, tangents and all, draws the same picture as the
    // reference cube; the reference with the sign of w flipped does not.
    static const Mesh* cube = buildCube(RF_TRILINEAR);
    Scene reference{parallaxBilightProgram, testEye, {4.0f, 5.0f, 6.0f}, 0.1f, programCases()[1].extra};
    Scene built = reference, flipped = reference;
    built.mesh = cube;
    flipped.handedness = -1.0f;
    Pixels a = render(reference), b = render(built), c = render(flipped);
    auto differing = [](const Pixels& x, const Pixels& y) {
        int n = 0;
        for (size_t i = 0; i < x.size(); i += 4) n += std::abs(x[i] - y[i]) + std::abs(x[i + 2] - y[i + 2]) > 24;
        return n;
    };
    EXPECT_LT(differing(a, b), S * S / 200);
    EXPECT_GT(differing(a, c), S * S / 50);
}

}  // namespace
