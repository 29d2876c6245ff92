// The held picture: a texture the back buffer is copied into.
#include "app/held_picture.h"

#include "app/live_frame.h"
#include "gl/gl_api.h"
#include "gl/render_target.h"

// ---- module state ---------------------------------------------------------
static GLuint heldTexture = 0;
static int heldWidth = 0, heldHeight = 0;

void holdWindowPicture(int width, int height) {
    glActiveTextureARB(GL_TEXTURE0_ARB);
    // The texture's storage is made on the first call and again when the size changes; otherwise
    // it is reused and only its pixels are replaced.
    if (!heldTexture || heldWidth != width || heldHeight != height) {
        if (!heldTexture) glGenTextures(1, &heldTexture);
        heldWidth = width;
        heldHeight = height;
        glBindTexture(GL_TEXTURE_2D, heldTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, heldWidth, heldHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    // The caller's framebuffer is remembered and bound again at the end. Framebuffer 0 must be
    // bound before glReadBuffer, since GL_BACK names a buffer of the window and not of an
    // off-screen framebuffer.
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glBindTexture(GL_TEXTURE_2D, heldTexture);
    glReadBuffer(GL_BACK);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, heldWidth, heldHeight);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(framebuffer));
}

bool holdsPicture(int width, int height) { return heldTexture && heldWidth == width && heldHeight == height; }

void showHeldPicture() {
    if (!heldTexture) return;
    // The full texture goes into a viewport of its own size at the origin, so each held pixel
    // lands on one window pixel.
    drawPictureIntoWindow(heldTexture, 0.0f, 0.0f, 1.0f, 1.0f, heldWidth, heldHeight,
                          Viewport{0, 0, heldWidth, heldHeight});
}
