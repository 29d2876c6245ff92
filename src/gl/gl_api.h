/*
 * Lets the engine call GL functions that must be looked up at run time as if they were ordinary
 * ones. Four lists pair each function's pointer type with its name, and a list applies whatever
 * macro it is handed to every pair: here that makes the extern declarations, in extensions.cpp the
 * definitions and most of the fetches. A call such as glUseProgramObjectARB(p) then goes through
 * qglUseProgramObjectARB, so its group's loader must have run first, with the GL context current.
 * The multisample group can still be null after loading, so code using it has to allow for that.
 */
#pragma once
// The GL interface of the engine: the GL and GLU headers plus one process-wide
// function pointer per extension entry point. Call sites use the usual GL
// names; the macros below route them to the pointers, which stay null until
// the loaders in extensions.cpp fetch them.
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glext.h>

// The window group: multitexture and 3-D textures, in loading order.
#define QIV_GL_WINDOW_ENTRY_POINTS(X) \
    X(PFNGLMULTITEXCOORD2FARBPROC, glMultiTexCoord2fARB) \
    X(PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB) \
    X(PFNGLCLIENTACTIVETEXTUREARBPROC, glClientActiveTextureARB) \
    X(PFNGLMULTITEXCOORD3FARBPROC, glMultiTexCoord3fARB) \
    X(PFNGLMULTITEXCOORD4FARBPROC, glMultiTexCoord4fARB) \
    X(PFNGLTEXIMAGE3DPROC, glTexImage3D)

// The framebuffer group: GL_EXT_framebuffer_object, in loading order.
#define QIV_GL_FRAMEBUFFER_ENTRY_POINTS(X) \
    X(PFNGLISRENDERBUFFEREXTPROC, glIsRenderbufferEXT) \
    X(PFNGLBINDRENDERBUFFEREXTPROC, glBindRenderbufferEXT) \
    X(PFNGLDELETERENDERBUFFERSEXTPROC, glDeleteRenderbuffersEXT) \
    X(PFNGLGENRENDERBUFFERSEXTPROC, glGenRenderbuffersEXT) \
    X(PFNGLRENDERBUFFERSTORAGEEXTPROC, glRenderbufferStorageEXT) \
    X(PFNGLGETRENDERBUFFERPARAMETERIVEXTPROC, glGetRenderbufferParameterivEXT) \
    X(PFNGLISFRAMEBUFFEREXTPROC, glIsFramebufferEXT) \
    X(PFNGLBINDFRAMEBUFFEREXTPROC, glBindFramebufferEXT) \
    X(PFNGLDELETEFRAMEBUFFERSEXTPROC, glDeleteFramebuffersEXT) \
    X(PFNGLGENFRAMEBUFFERSEXTPROC, glGenFramebuffersEXT) \
    X(PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC, glCheckFramebufferStatusEXT) \
    X(PFNGLFRAMEBUFFERTEXTURE1DEXTPROC, glFramebufferTexture1DEXT) \
    X(PFNGLFRAMEBUFFERTEXTURE2DEXTPROC, glFramebufferTexture2DEXT) \
    X(PFNGLFRAMEBUFFERTEXTURE3DEXTPROC, glFramebufferTexture3DEXT) \
    X(PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC, glFramebufferRenderbufferEXT) \
    X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC, glGetFramebufferAttachmentParameterivEXT) \
    X(PFNGLGENERATEMIPMAPEXTPROC, glGenerateMipmapEXT)

// The shader group: GL_ARB_shader_objects, in loading order.
#define QIV_GL_SHADER_ENTRY_POINTS(X) \
    X(PFNGLDELETEOBJECTARBPROC, glDeleteObjectARB) \
    X(PFNGLGETHANDLEARBPROC, glGetHandleARB) \
    X(PFNGLDETACHOBJECTARBPROC, glDetachObjectARB) \
    X(PFNGLCREATESHADEROBJECTARBPROC, glCreateShaderObjectARB) \
    X(PFNGLSHADERSOURCEARBPROC, glShaderSourceARB) \
    X(PFNGLCOMPILESHADERARBPROC, glCompileShaderARB) \
    X(PFNGLCREATEPROGRAMOBJECTARBPROC, glCreateProgramObjectARB) \
    X(PFNGLATTACHOBJECTARBPROC, glAttachObjectARB) \
    X(PFNGLLINKPROGRAMARBPROC, glLinkProgramARB) \
    X(PFNGLUSEPROGRAMOBJECTARBPROC, glUseProgramObjectARB) \
    X(PFNGLVALIDATEPROGRAMARBPROC, glValidateProgramARB) \
    X(PFNGLUNIFORM1FARBPROC, glUniform1fARB) \
    X(PFNGLUNIFORM2FARBPROC, glUniform2fARB) \
    X(PFNGLUNIFORM3FARBPROC, glUniform3fARB) \
    X(PFNGLUNIFORM4FARBPROC, glUniform4fARB) \
    X(PFNGLUNIFORM1IARBPROC, glUniform1iARB) \
    X(PFNGLUNIFORM2IARBPROC, glUniform2iARB) \
    X(PFNGLUNIFORM3IARBPROC, glUniform3iARB) \
    X(PFNGLUNIFORM4IARBPROC, glUniform4iARB) \
    X(PFNGLUNIFORM1FVARBPROC, glUniform1fvARB) \
    X(PFNGLUNIFORM2FVARBPROC, glUniform2fvARB) \
    X(PFNGLUNIFORM3FVARBPROC, glUniform3fvARB) \
    X(PFNGLUNIFORM4FVARBPROC, glUniform4fvARB) \
    X(PFNGLUNIFORM1IVARBPROC, glUniform1ivARB) \
    X(PFNGLUNIFORM2IVARBPROC, glUniform2ivARB) \
    X(PFNGLUNIFORM3IVARBPROC, glUniform3ivARB) \
    X(PFNGLUNIFORM4IVARBPROC, glUniform4ivARB) \
    X(PFNGLUNIFORMMATRIX2FVARBPROC, glUniformMatrix2fvARB) \
    X(PFNGLUNIFORMMATRIX3FVARBPROC, glUniformMatrix3fvARB) \
    X(PFNGLUNIFORMMATRIX4FVARBPROC, glUniformMatrix4fvARB) \
    X(PFNGLGETOBJECTPARAMETERFVARBPROC, glGetObjectParameterfvARB) \
    X(PFNGLGETOBJECTPARAMETERIVARBPROC, glGetObjectParameterivARB) \
    X(PFNGLGETINFOLOGARBPROC, glGetInfoLogARB) \
    X(PFNGLGETATTACHEDOBJECTSARBPROC, glGetAttachedObjectsARB) \
    X(PFNGLGETUNIFORMLOCATIONARBPROC, glGetUniformLocationARB) \
    X(PFNGLGETACTIVEUNIFORMARBPROC, glGetActiveUniformARB) \
    X(PFNGLGETUNIFORMFVARBPROC, glGetUniformfvARB) \
    X(PFNGLGETUNIFORMIVARBPROC, glGetUniformivARB) \
    X(PFNGLGETSHADERSOURCEARBPROC, glGetShaderSourceARB) \
    X(PFNGLGETPROGRAMIVARBPROC, glGetProgramivARB)

// Multisampled render targets (GL_EXT_framebuffer_multisample and
// GL_EXT_framebuffer_blit) shaded at every sample (GL_ARB_sample_shading),
// fetched with the framebuffer group; null where the GL lacks them.
#define QIV_GL_MULTISAMPLE_ENTRY_POINTS(X) \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC, glRenderbufferStorageMultisampleEXT) \
    X(PFNGLBLITFRAMEBUFFEREXTPROC, glBlitFramebufferEXT) \
    X(PFNGLMINSAMPLESHADINGARBPROC, glMinSampleShadingARB)

// Pastes q in front of the name, so the glTexImage3D entry becomes "extern PFNGLTEXIMAGE3DPROC
// qglTexImage3D;". The prefix keeps the pointer apart from any function of the plain name that the
// GL headers declare. Operands of ## and # are taken unexpanded, so the lists still work in
// extensions.cpp, where the aliases below are in force: q##name gives qglTexImage3D, not
// qqglTexImage3D, and #name gives the string "glTexImage3D" to look up. Passing the name through
// one more macro before pasting would break both.
#define QIV_GL_DECLARE_POINTER(type, name) extern type q##name;
// Declarations and definitions come from the same lists, so they cannot disagree in name or type.
// A new entry point takes a line in one of the lists and an alias of the same name below. With
// only the alias, a call does not compile, because no such pointer is declared; with only the list
// line, the pointer exists but calls by the usual name do not go through it. The lists stay
// defined after this block because extensions.cpp expands them again; only the helper macro is
// dropped.
QIV_GL_WINDOW_ENTRY_POINTS(QIV_GL_DECLARE_POINTER)
QIV_GL_FRAMEBUFFER_ENTRY_POINTS(QIV_GL_DECLARE_POINTER)
QIV_GL_MULTISAMPLE_ENTRY_POINTS(QIV_GL_DECLARE_POINTER)
QIV_GL_SHADER_ENTRY_POINTS(QIV_GL_DECLARE_POINTER)
#undef QIV_GL_DECLARE_POINTER

#define glMultiTexCoord2fARB qglMultiTexCoord2fARB
#define glActiveTextureARB qglActiveTextureARB
#define glClientActiveTextureARB qglClientActiveTextureARB
#define glMultiTexCoord3fARB qglMultiTexCoord3fARB
#define glMultiTexCoord4fARB qglMultiTexCoord4fARB
#define glTexImage3D qglTexImage3D
#define glIsRenderbufferEXT qglIsRenderbufferEXT
#define glBindRenderbufferEXT qglBindRenderbufferEXT
#define glDeleteRenderbuffersEXT qglDeleteRenderbuffersEXT
#define glGenRenderbuffersEXT qglGenRenderbuffersEXT
#define glRenderbufferStorageEXT qglRenderbufferStorageEXT
#define glGetRenderbufferParameterivEXT qglGetRenderbufferParameterivEXT
#define glIsFramebufferEXT qglIsFramebufferEXT
#define glBindFramebufferEXT qglBindFramebufferEXT
#define glDeleteFramebuffersEXT qglDeleteFramebuffersEXT
#define glGenFramebuffersEXT qglGenFramebuffersEXT
#define glCheckFramebufferStatusEXT qglCheckFramebufferStatusEXT
#define glFramebufferTexture1DEXT qglFramebufferTexture1DEXT
#define glFramebufferTexture2DEXT qglFramebufferTexture2DEXT
#define glFramebufferTexture3DEXT qglFramebufferTexture3DEXT
#define glFramebufferRenderbufferEXT qglFramebufferRenderbufferEXT
#define glGetFramebufferAttachmentParameterivEXT qglGetFramebufferAttachmentParameterivEXT
#define glGenerateMipmapEXT qglGenerateMipmapEXT
#define glRenderbufferStorageMultisampleEXT qglRenderbufferStorageMultisampleEXT
#define glBlitFramebufferEXT qglBlitFramebufferEXT
#define glMinSampleShadingARB qglMinSampleShadingARB
#define glDeleteObjectARB qglDeleteObjectARB
#define glGetHandleARB qglGetHandleARB
#define glDetachObjectARB qglDetachObjectARB
#define glCreateShaderObjectARB qglCreateShaderObjectARB
#define glShaderSourceARB qglShaderSourceARB
#define glCompileShaderARB qglCompileShaderARB
#define glCreateProgramObjectARB qglCreateProgramObjectARB
#define glAttachObjectARB qglAttachObjectARB
#define glLinkProgramARB qglLinkProgramARB
#define glUseProgramObjectARB qglUseProgramObjectARB
#define glValidateProgramARB qglValidateProgramARB
#define glUniform1fARB qglUniform1fARB
#define glUniform2fARB qglUniform2fARB
#define glUniform3fARB qglUniform3fARB
#define glUniform4fARB qglUniform4fARB
#define glUniform1iARB qglUniform1iARB
#define glUniform2iARB qglUniform2iARB
#define glUniform3iARB qglUniform3iARB
#define glUniform4iARB qglUniform4iARB
#define glUniform1fvARB qglUniform1fvARB
#define glUniform2fvARB qglUniform2fvARB
#define glUniform3fvARB qglUniform3fvARB
#define glUniform4fvARB qglUniform4fvARB
#define glUniform1ivARB qglUniform1ivARB
#define glUniform2ivARB qglUniform2ivARB
#define glUniform3ivARB qglUniform3ivARB
#define glUniform4ivARB qglUniform4ivARB
#define glUniformMatrix2fvARB qglUniformMatrix2fvARB
#define glUniformMatrix3fvARB qglUniformMatrix3fvARB
#define glUniformMatrix4fvARB qglUniformMatrix4fvARB
#define glGetObjectParameterfvARB qglGetObjectParameterfvARB
#define glGetObjectParameterivARB qglGetObjectParameterivARB
#define glGetInfoLogARB qglGetInfoLogARB
#define glGetAttachedObjectsARB qglGetAttachedObjectsARB
#define glGetUniformLocationARB qglGetUniformLocationARB
#define glGetActiveUniformARB qglGetActiveUniformARB
#define glGetUniformfvARB qglGetUniformfvARB
#define glGetUniformivARB qglGetUniformivARB
#define glGetShaderSourceARB qglGetShaderSourceARB
#define glGetProgramivARB qglGetProgramivARB
