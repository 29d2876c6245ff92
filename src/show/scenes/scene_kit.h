#pragma once
// Small pieces the scenes share: uniforms set by name on the program in use
// (looked up every time, as the programs are used), GL lights set from plain
// colour records, and the clean-up after a relief-mapped pass.
#include "gl/gl_api.h"
#include "gl/shader.h"

void setUniform1f(ShaderProgram program, const char* name, float value);
void setUniform1i(ShaderProgram program, const char* name, int value);
void setUniform3f(ShaderProgram program, const char* name, float x, float y, float z);

// Ambient, diffuse and specular colour of a GL light; the specular alpha is
// the exponent the relief programs read.
struct LightColors {
    float ambient[4];
    float diffuse[4];
    float specular[4];
};

// The two lights most scenes use: a cool key light and a warm fill; the
// others change a few of these values.
inline constexpr LightColors defaultLights[2] = {
    {{0.1f, 0.125f, 0.15f, 1.0f}, {0.485f, 0.48f, 0.475f, 1.0f}, {0.35f, 0.35f, 0.35f, 80.0f}},
    {{0.0f, 0.0f, 0.0f, 0.0f}, {0.25f, 0.2f, 0.15f, 1.0f}, {0.85f, 0.75f, 0.7f, 150.0f}},
};

// glLightfv of position, ambient, diffuse and specular, in that order. The
// position (w = 1) is transformed by the current modelview matrix, as GL does.
void setLight(GLenum light, const float position[4], const LightColors& colors);

// The uniform `name` = the light position in eye space under the current
// modelview matrix (transformPoint of its x, y, z).
void setEyeSpaceUniform(ShaderProgram program, const char* name, const float position[4]);

// One relief pass's settings: the relief depth, the search steps, the level
// of detail bias, the time that moves the specular shimmer, and whether the
// program also samples the occlusion and specular maps (units 3 and 4).
struct ReliefSettings {
    float parallaxHeight;
    float adaptiveSteps;
    float extraLod;
    float time;
    bool occlusionMaps;
};

// Uses `program` for a relief pass: the two lights in eye space, the
// samplers, the settings; then the material's colour, height and normal maps
// on units 0, 1 and 2 and, with occlusionMaps, the show's occlusion and
// specular maps on units 3 and 4.
void beginReliefPass(ShaderProgram program, const float light0[4], const float light1[4],
                     const ReliefSettings& settings, const struct MaterialTriple& material);

// The material's colour, height and normal maps on units 0, 1 and 2 and,
// with occlusionMaps, the show's occlusion and specular maps on units 3 and
// 4, for the relief program's samplers. Only unit 0 gets fixed-function
// texturing (it keeps it after the pass); the others are bound for the
// program alone, as unit 4 may exist only as a shader image unit.
void bindReliefTextures(const struct MaterialTriple& material, bool occlusionMaps);

// After a relief pass: no program, 2-D texturing off on units 1 to 8 (those
// the GL has), unit 0 active, no program. Unit 0 keeps its texturing.
void endReliefPass();

// A star dome: push the modelview matrix, scale by `radius`, white,
// "data/stars4.jpg" on unit 0, then the inside of the sphere added four
// times at radius, x 1.01, x 1.01^2 and x 1.01^3 (no depth test); pop. The
// stars texture stays bound on unit 0.
void drawStarDome(float radius);
// The same dome tested against the depth already drawn (without writing
// it): drawn after opaque geometry, it fills only the pixels left uncovered.
void drawStarDomeBehind(float radius);
