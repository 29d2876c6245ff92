// The GL error report through the driver's debug output.
#include "gl/gl_errors.h"

#include <cstdio>

#include "gl/extensions.h"
#include "gl/gl_api.h"
#include "platform/platform.h"

// ---- module state ---------------------------------------------------------
bool glErrorReportWanted = false;
// Counts past the printing limit too: after 25 error messages 20 lines are on stderr and
// glErrorMessageCount returns 25.
static int errorMessages = 0;
constexpr int printedMessages = 20;  // the rest are counted only

// Runs inside the driver, so its signature and GLAPIENTRY calling convention must match what GL
// expects of a debug callback. Messages of other types are neither printed nor counted.
static void GLAPIENTRY noteDebugMessage(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message,
                                        const void*) {
    if (type != GL_DEBUG_TYPE_ERROR) return;
    if (++errorMessages <= printedMessages) std::fprintf(stderr, "qiv: GL error: %s\n", message);
}

bool startGlErrorReport() {
    // The two extensions share their enumerants; KHR_debug adds the enable.
    if (hasExtension("GL_KHR_debug")) {
        auto callback = reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKPROC>(getGlProcAddress("glDebugMessageCallback"));
        if (!callback) return false;
        glEnable(GL_DEBUG_OUTPUT);
        // Synchronous output makes the driver call back on the thread of the offending GL call,
        // before that call returns, so the plain int counter needs no lock.
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        callback(noteDebugMessage, nullptr);
        return true;
    }
    if (hasExtension("GL_ARB_debug_output")) {
        auto callback =
            reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKARBPROC>(getGlProcAddress("glDebugMessageCallbackARB"));
        if (!callback) return false;
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS_ARB);
        callback(noteDebugMessage, nullptr);
        return true;
    }
    return false;
}

int glErrorMessageCount() { return errorMessages; }
