// Cameras, texture-matrix operations and the shared numeric helpers.
#include "render/camera.h"

#include <array>
#include <cmath>
#include <numbers>

#include "core/settings.h"
#include "gl/gl_api.h"
#include "gl/render_target.h"

// ---- module state ---------------------------------------------------------
std::uint32_t randomState = 0;

Camera defaultCamera(float distance) {
    // Zeroing first leaves the target at the origin and both lens shifts and the roll at 0.
    Camera c = {};
    c.eye[2] = -distance;
    c.up[1] = 1.0f;
    c.nearPlane = 0.1f;
    c.farPlane = 1000.0f;
    c.fovY = 90.0f;
    return c;
}

void applyCamera(const Camera& c) {
    applyTargetViewport();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();

    // The shift moves the finished image; the roll turns the view first.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // GL multiplies each new matrix on the right, so a vertex meets the roll first, then the
    // perspective, then this shift. Acting on clip coordinates it adds shiftX times w, which the
    // divide by w turns into a constant offset at every depth: 0.5 moves the image by a quarter of
    // the viewport's width.
    glTranslatef(c.shiftX, c.shiftY, 0.0f);
    double aspect = static_cast<double>(monitorAspect) / static_cast<double>(pictureHeightFraction);
    gluPerspective(c.fovY, aspect, c.nearPlane, c.farPlane);
    glRotatef(c.roll, 0.0f, 0.0f, 1.0f);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1], c.target[2], c.up[0], c.up[1], c.up[2]);
}

void transformPoint(const float p[3], float result[3]) {
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // GL matrices are column-major, so a row's elements lie 4 apart. result must not be the same
    // array as p, because later rows still read all of p.
    for (int row = 0; row < 3; ++row)
        result[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
}

// Runs op on the texture matrix of unit 1..3 (anything else: unit 0), then
// returns to unit 0 and the caller's matrix mode.
template <typename Op>
static void onTextureMatrix(int unit, Op op) {
    GLint savedMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &savedMode);
    glMatrixMode(GL_TEXTURE);
    glActiveTextureARB(GL_TEXTURE0_ARB + ((unit >= 1 && unit <= 3) ? unit : 0));
    op();
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glMatrixMode(static_cast<GLenum>(savedMode));
}

void scaleTextureMatrix(int unit, float sx, float sy, float sz) {
    onTextureMatrix(unit, [&] { glScalef(sx, sy, sz); });
}

void translateTextureMatrix(int unit, float tx, float ty, float tz) {
    onTextureMatrix(unit, [&] { glTranslatef(tx, ty, tz); });
}

int randomInt() {
    // Unsigned arithmetic wraps modulo 2^32. From state 0 the first three calls give states 1,
    // 69070 and 475628535, and return 0, 0 and 3628.
    randomState = randomState * randomMultiplier + 1u;
    return static_cast<int>(randomState >> 17);
}

float randomFloat() {
    randomState = randomState * randomMultiplier + 1u;
    // States from 4294967168 up round to exactly 1.0f, so an index scaled from this result needs
    // its own upper bound.
    return static_cast<float>(static_cast<double>(randomState) * 0x1p-32);
}

int nextPowerOfTwo(int n) {
    // 300 gives 512 and 256 stays 256.
    if (n < 1 || n > 65536) return 0;
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}
