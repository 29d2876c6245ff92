// Extension checks and entry-point loading.
#include "gl/extensions.h"

#include <cstring>

#include "core/error.h"
#include "core/settings.h"
#include "gl/gl_api.h"
#include "gl/render_target.h"
#include "platform/platform.h"

// ---- the entry points (null until loaded) ---------------------------------
#define QIV_GL_DEFINE_POINTER(type, name) type q##name = nullptr;
// Each list expands to one null-initialised definition per entry, matching the extern declarations
// that gl_api.h makes from the same list.
QIV_GL_WINDOW_ENTRY_POINTS(QIV_GL_DEFINE_POINTER)
QIV_GL_FRAMEBUFFER_ENTRY_POINTS(QIV_GL_DEFINE_POINTER)
QIV_GL_MULTISAMPLE_ENTRY_POINTS(QIV_GL_DEFINE_POINTER)
QIV_GL_SHADER_ENTRY_POINTS(QIV_GL_DEFINE_POINTER)
#undef QIV_GL_DEFINE_POINTER

#define QIV_GL_FETCH(type, name) q##name = reinterpret_cast<type>(getGlProcAddress(#name));

bool extensionListHas(const char* extensions, const char* name) {
    // glGetString returns null when it fails, for example with no current context; every extension
    // then counts as missing.
    if (!name || !extensions) return false;
    size_t nameLength = std::strlen(name);
    const char* p = extensions;
    while (*p) {
        size_t tokenLength = 0;
        while (p[tokenLength] && p[tokenLength] != ' ') ++tokenLength;
        // Lengths are compared first, so a name that is only the start of a token does not match.
        // Looking for GL_AB in "GL_A GL_AB", the first token has length 4, not 5, and is skipped;
        // the second matches.
        if (tokenLength == nameLength && std::strncmp(p, name, tokenLength) == 0) return true;
        p += tokenLength;
        // Steps over one blank. A second blank in a row reads as an empty token on the next pass,
        // and p still moves forward, so the walk ends.
        if (*p == ' ') ++p;
    }
    return false;
}

bool hasExtension(const char* name) {
    return extensionListHas(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

void checkWindowExtensions() {
    if (!hasExtension("GL_ARB_multitexture"))
        fatalError("Your display adapter does not support the required extension GL_ARB_multitexture!");
    if (!hasExtension("GL_ARB_texture_env_combine"))
        fatalError("Your display adapter does not support the required extension  GL_ARB_texture_env_combine!");

    GLint units = 0;
    // Should the query fail, units keeps its 0 and the test below refuses the adapter. This limit
    // counts fixed-function units; the image units that shaders sample from are a separate limit,
    // checked further down.
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    if (units < 4) fatalErrorf("Your display adapter has only %i multitexturing units, and %i is needed", units, 4);

    // The relief programs read the height map with explicit gradients, and
    // sample five maps; their meshes bring the tangent as coordinate set 7.
    if (!hasExtension("GL_ARB_shader_texture_lod"))
        fatalError("Your display adapter does not support the required extension GL_ARB_shader_texture_lod!");
    GLint imageUnits = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS_ARB, &imageUnits);
    if (imageUnits < requiredImageUnits)
        fatalErrorf("Your display adapter has only %i shader texture units, and %i is needed", imageUnits,
                    requiredImageUnits);
    GLint coordinateSets = 0;
    glGetIntegerv(GL_MAX_TEXTURE_COORDS_ARB, &coordinateSets);
    // Sets are numbered from 0, so using set 7 takes 8 of them: an adapter reporting 8 passes, one
    // reporting 7 is refused.
    if (coordinateSets < requiredCoordinateSets)
        fatalErrorf("Your display adapter has only %i texture coordinate sets, and %i is needed", coordinateSets,
                    requiredCoordinateSets);

    if (antiAlias && !hasExtension("GL_ARB_multisample")) {
        // The one missing feature here that is not fatal: clearing the setting lets the show go on
        // without multisampling, provided this runs before anything acts on antiAlias.
        antiAlias = 0;
        warning("Your display adapter does not support GL_ARB_multisample, FSAA is disabled");
    }
    // The pixel format of the show window is chosen by our platform layer,
    // which can always ask for multisampling, so there is no further entry
    // point to fetch here.
}

void fetchWindowEntryPoints() {
    // The window group is fetched by hand instead of by expanding its list, so a name added to
    // that list stays null until it gets a line here too. The glXxx names in the tests below are
    // aliases of the pointers, so they test what was just fetched.
    QIV_GL_FETCH(PFNGLMULTITEXCOORD2FARBPROC, glMultiTexCoord2fARB)
    QIV_GL_FETCH(PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB)
    QIV_GL_FETCH(PFNGLCLIENTACTIVETEXTUREARBPROC, glClientActiveTextureARB)
    QIV_GL_FETCH(PFNGLMULTITEXCOORD3FARBPROC, glMultiTexCoord3fARB)
    QIV_GL_FETCH(PFNGLMULTITEXCOORD4FARBPROC, glMultiTexCoord4fARB)
    if (!glMultiTexCoord2fARB || !glActiveTextureARB || !glClientActiveTextureARB || !glMultiTexCoord3fARB ||
        !glMultiTexCoord4fARB)
        fatalError("wglGetProcAddress error on multitexture!");

    QIV_GL_FETCH(PFNGLTEXIMAGE3DPROC, glTexImage3D)
    if (!glTexImage3D)
        fatalError("wglGetProcAddress error on basic opengl 1.2 functions - what the fuck is wrong with your "
                   "drivers? I need 3d textures!");
}

void loadFramebufferEntryPoints() {
    if (!hasExtension("GL_EXT_framebuffer_object")) fatalError("GL_EXT_framebuffer_object not supported, KTHXBYE!");
    QIV_GL_FRAMEBUFFER_ENTRY_POINTS(QIV_GL_FETCH)
    if (!glGenRenderbuffersEXT) fatalError("Error procaddessing something related to FBO");
    // All three or none: with any one missing, the whole group stays null, including functions the
    // driver does have.
    if (hasExtension("GL_EXT_framebuffer_multisample") && hasExtension("GL_EXT_framebuffer_blit") &&
        hasExtension("GL_ARB_sample_shading")) {
        QIV_GL_MULTISAMPLE_ENTRY_POINTS(QIV_GL_FETCH)
    }
    createWindowTarget();
}

void loadShaderEntryPoints() {
    // The list becomes a run of assignments, each bringing its own semicolon, which is why none
    // follows the call.
    QIV_GL_SHADER_ENTRY_POINTS(QIV_GL_FETCH)
    if (!glLinkProgramARB) fatalError("Your hardware doesn't support GLSL");
}
