// Uniforms, lights and the relief-pass clean-up shared by the scenes.
#include "show/scenes/scene_kit.h"

#include "render/camera.h"
#include "render/quads.h"
#include "resources/mesh.h"
#include "show/content.h"

void setUniform1f(ShaderProgram program, const char* name, float value) {
    glUniform1fARB(glGetUniformLocationARB(program, name), value);
}

void setUniform1i(ShaderProgram program, const char* name, int value) {
    glUniform1iARB(glGetUniformLocationARB(program, name), value);
}

void setUniform3f(ShaderProgram program, const char* name, float x, float y, float z) {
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

void endReliefPass() {
    glUseProgramObjectARB(0);
    // Units past the GL's fixed-function units do not exist: enabling or
    // disabling them would only raise GL errors.
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    for (int unit = 1; unit <= 8 && unit < units; ++unit) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glUseProgramObjectARB(0);
}

void drawStarDome(float radius) {
    constexpr RenderFlags inside = RF_BLEND_ADD | RF_NO_DEPTH_TEST | RF_CULL_FRONT;
    glPushMatrix();
    glScalef(radius, radius, radius);
    glColor3f(1.0f, 1.0f, 1.0f);
    bindTexture(content.stars, 0);
    drawMesh(content.sphere, inside);
    for (int layer = 0; layer < 3; ++layer) {
        glScalef(1.01f, 1.01f, 1.01f);
        drawMesh(content.sphere, inside);
    }
    glPopMatrix();
}
