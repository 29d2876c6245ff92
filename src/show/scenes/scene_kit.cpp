// Uniforms, lights and the relief-pass clean-up shared by the scenes.
#include "show/scenes/scene_kit.h"

#include "render/camera.h"
#include "render/quads.h"
#include "resources/mesh.h"
#include "show/content.h"

// Sends the scenes' uniforms, lights, relief textures and star domes to GL. beginReliefPass makes
// the program current before setting anything, because glUniform calls write to the program in
// use, and then binds the maps to the units its samplers name. endReliefPass takes the program and
// the upper units' texturing away again. Light positions go through the modelview matrix current
// at the call, so callers must set their transform first.
void setUniform1f(ShaderProgram program, const char* name, float value) {
    glUniform1fARB(glGetUniformLocationARB(program, name), value);
}

void setUniform1i(ShaderProgram program, const char* name, int value) {
    glUniform1iARB(glGetUniformLocationARB(program, name), value);
}

void setUniform3f(ShaderProgram program, const char* name, float x, float y, float z) {
    // A name the program lacks gives location -1, which GL silently ignores.
    glUniform3fARB(glGetUniformLocationARB(program, name), x, y, z);
}

void setLight(GLenum light, const float position[4], const LightColors& colors) {
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_AMBIENT, colors.ambient);
    glLightfv(light, GL_DIFFUSE, colors.diffuse);
    glLightfv(light, GL_SPECULAR, colors.specular);
}

void setEyeSpaceUniform(ShaderProgram program, const char* name, const float position[4]) {
    float eye[3];
    transformPoint(position, eye);
    setUniform3f(program, name, eye[0], eye[1], eye[2]);
}

void beginReliefPass(ShaderProgram program, const float light0[4], const float light1[4],
                     const ReliefSettings& settings, const MaterialTriple& material) {
    glUseProgramObjectARB(program);
    setEyeSpaceUniform(program, "lightpos", light0);
    setEyeSpaceUniform(program, "lightpos2", light1);
    // Samplers hold unit numbers, not texture names; these must match the units used in
    // bindReliefTextures.
    setUniform1i(program, "t_color", 0);
    setUniform1i(program, "t_disp", 1);
    setUniform1i(program, "t_normal", 2);
    // When skipped, both samplers keep the values last stored in the program.
    if (settings.occlusionMaps) {
        setUniform1i(program, "t_occlusion", 3);
        setUniform1i(program, "t_specular", 4);
    }
    setUniform1f(program, "parallaxHeight", settings.parallaxHeight);
    setUniform1f(program, "adaptiveSteps", settings.adaptiveSteps);
    setUniform1f(program, "extraLod", settings.extraLod);
    setUniform1f(program, "time", settings.time);
    setUniform1f(program, "dispSize", static_cast<float>(material.height->width));
    bindReliefTextures(material, settings.occlusionMaps);
}

void bindReliefTextures(const MaterialTriple& material, bool occlusionMaps) {
    bindTextureUnit(material.color->glName, 0, GL_TEXTURE_2D, 0);
    bindSamplerUnit(material.height->glName, 1, 0);
    bindSamplerUnit(material.normal->glName, 2, 0);
    if (occlusionMaps) {
        bindSamplerUnit(content.occlusionMap->glName, 3, 0);
        bindSamplerUnit(content.specularMap->glName, 4, 0);
    }
}

void endReliefPass() {
    glUseProgramObjectARB(0);
    // Units past the GL's fixed-function units do not exist: enabling or
    // disabling them would only raise GL errors.
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    // With 4 units this clears 1, 2 and 3; unit 4, bound for the shader alone, is skipped.
    for (int unit = 1; unit <= 8 && unit < units; ++unit) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glDisable(GL_TEXTURE_2D);
    }
    // Later fixed-function calls act on the active unit; drawSlab's glDisable after this pass
    // relies on it being 0.
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glUseProgramObjectARB(0);
}

static void drawStarDomeLayers(float radius, RenderFlags flags) {
    glPushMatrix();
    glScalef(radius, radius, radius);
    glColor3f(1.0f, 1.0f, 1.0f);
    bindTexture(content.stars, 0);
    drawMesh(content.sphere, flags);
    for (int layer = 0; layer < 3; ++layer) {
        // The scale accumulates: radius 50 gives layers at 50, 50.5, 51.005 and about 51.515.
        glScalef(1.01f, 1.01f, 1.01f);
        drawMesh(content.sphere, flags);
    }
    glPopMatrix();
}

// Without a depth test the dome adds onto everything already drawn, so drawSlabScene calls it
// before its slabs.
void drawStarDome(float radius) { drawStarDomeLayers(radius, RF_BLEND_ADD | RF_NO_DEPTH_TEST | RF_CULL_FRONT); }

void drawStarDomeBehind(float radius) {
    drawStarDomeLayers(radius, RF_BLEND_ADD | RF_NO_DEPTH_WRITE | RF_CULL_FRONT);
}
