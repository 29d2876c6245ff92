// Reading the window's back buffer.
#include "gl/read_back.h"

// Copies a rectangle of the window's back buffer into the caller's memory, borrowing framebuffer 0
// and undoing its state changes in reverse order.
void readBackBuffer(int width, int height, GLenum format, int alignment, void* out) {
    GLint framebuffer = 0, packAlignment = 4, readBuffer = GL_BACK;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // The read buffer is state of the bound framebuffer, so it is saved and restored while 0 is
    // bound.
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, out);
    glReadBuffer(static_cast<GLenum>(readBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(framebuffer));
}
