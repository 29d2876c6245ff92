#pragma once
// GLSL programs built from pairs of source files under data/glsl/ through the
// GL_ARB_shader_objects entry points, and the catalogue of the show's eight
// programs. Compile and link failures are fatal errors carrying the driver's
// information log; with the error override a failed stage is left out and a
// program that failed to link is still returned.
#include <cstddef>

#include "gl/gl_api.h"

// The GL handle of a linked program object; the name is used only in the
// error messages while it is built.
using ShaderProgram = GLhandleARB;
static_assert(sizeof(ShaderProgram) == 4);

// Where each line of an expanded source comes from (file and line).
struct ShaderLineMap;

// One stage's source text as read: not zero-terminated, the length goes to
// the GL. A missing file gives text "" with length 0 and found false. An
// expanded source carries its line map, so that compile errors name the
// files' own lines.
struct ShaderSource {
    const char* text;
    int length;
    bool found;
    const ShaderLineMap* lines = nullptr;
};

constexpr int shaderLogSize = 1024;  // compile and link logs: at most 1023 characters

ShaderSource readShaderFile(const char* path);
// A source as the GL gets it: every line `#include "name"` replaced by the
// file name beside `path` (the file the source was read from; included
// files may include, up to maxShaderIncludeDepth deep), and `defines` (may
// be null) put right after the #version line (or first, without one). The
// caller frees the result with freeExpandedSource. A missing included file
// is reported as a missing shader file; a file that includes itself
// (directly or through others), nesting deeper than the limit and a text
// growing past maxShaderSourceBytes are reported by file and line
// ("data/glsl/relief.glsl:201: #include "relief.glsl" includes itself").
// With `log` given, the report is written there instead and the result has
// found false.
constexpr int maxShaderIncludeDepth = 4;
constexpr std::size_t maxShaderSourceBytes = 1 << 20;  // 1 MiB; the show's largest expanded source is under 6 kB
ShaderSource expandShaderSource(const ShaderSource& source, const char* path, const char* defines,
                                char* log = nullptr, int logSize = 0);
void freeExpandedSource(ShaderSource* source);
// A driver's compile log with the lines of the expanded text named by file
// and line: "0:294(12): error: ..." becomes "data/glsl/relief.glsl:201(12):
// error: ...". Written to out (outSize bytes, cut).
void translateShaderLog(const ShaderLineMap& map, const char* log, char* out, int outSize);
// Files the catalogue's programs include (the watch looks at them too).
constexpr const char* sharedShaderFiles[] = {"data/glsl/relief.glsl"};
// Either path may be "" for a program without that stage. Sources are
// expanded as above; loadShaderProgramWith adds `defines` to both stages.
ShaderProgram loadShaderProgram(const char* name, const char* vertexPath, const char* fragmentPath);
ShaderProgram loadShaderProgramWith(const char* name, const char* vertexPath, const char* fragmentPath,
                                    const char* defines);
// Null sources are absent stages.
ShaderProgram buildShaderProgram(const char* name, const ShaderSource* vertex, const ShaderSource* fragment);

// The same without reporting, for rebuilding a running program: returns 0
// with the message (the texts of the reports above) in `log` when a stage
// does not compile or the program does not link, and deletes what it made.
ShaderProgram tryBuildShaderProgram(const char* name, const ShaderSource* vertex, const ShaderSource* fragment,
                                    char* log, int logSize);

// A program that writes the texel of its sampler (uniform `sampler`, unit 0)
// at the first texture coordinate and nothing else: the stand-in for the
// show's programs in a benchmark floor.
ShaderProgram buildOneFetchProgram(const char* name, const char* sampler = "t_color");

// ---- the catalogue ----------------------------------------------------------
// Uniforms each program's users set (all looked up by name on every draw):
//   blur              t_color=0; radius vec2; bias, scale
//   parallax          lightpos vec3; t_color=0, t_disp=1, t_normal=2; parallaxHeight, brimul
//   parallax_bilight  lightpos, lightpos2 vec3; t_color=0, t_disp=1, t_normal=2,
//                     t_occlusion=3, t_specular=4; parallaxHeight, adaptiveSteps, extraLod, time
//   parallax_fn       as parallax_bilight without t_occlusion and t_specular
//   video             texture=0; saturation, t, rt, gt, bt, ro, go, bo
//   distort1          texture=0; texWidth, texHeight, power, metallic
//   outline, cube     built only, nothing draws them
// The parallax programs read GL lights 0 and 1 (the specular exponent in the
// fourth specular component) and the linear fog, take texture coordinates on
// unit 0 and the tangent (w = handedness as the mesh builder writes it) on
// unit 7.
extern ShaderProgram outlineProgram;
extern ShaderProgram blurProgram;
extern ShaderProgram parallaxProgram;
extern ShaderProgram parallaxBilightProgram;
extern ShaderProgram parallaxFnProgram;
extern ShaderProgram videoProgram;
extern ShaderProgram cubeProgram;
extern ShaderProgram distort1Program;
// Not in the catalogue, built with it: the post-processing's one-pass zoom
// blur (zoom.fs; t_color = 0; weight), its copy plus additive copies in one
// draw (compose.fs; t_picture = 0, t_added = 1, t_zoom = 2; pictureWeight,
// addedWeight, zoomWeight), the zoom source's blur (soft_blur.fs;
// t_color = 0; radius) and the zoom source itself (zoom_source.fs;
// t_picture = 0, t_added = 1; pictureTexel, pictureWeight, addedWeight).
extern ShaderProgram zoomProgram;
extern ShaderProgram composeProgram;
extern ShaderProgram softBlurProgram;
extern ShaderProgram zoomSourceProgram;

struct ShaderCatalogueEntry {
    const char* name;
    const char* vertexPath;
    const char* fragmentPath;
    ShaderProgram* program;
};
constexpr int showProgramCount = 8;
extern const ShaderCatalogueEntry shaderCatalogue[showProgramCount];  // in build order
// The three relief programs (parallax, parallax_bilight, parallax_fn).
bool isReliefProgram(const ShaderCatalogueEntry& entry);

// Set before the content build (--relief-reference): the three relief
// programs are built with RELIEF_REFERENCE defined, their converged search.
extern bool reliefReference;

// Builds the eight programs in catalogue order (the shader entry points must
// be loaded).
void buildShowPrograms();
// Stand-ins for the eight (in catalogue order; the benchmark's floor) take
// their place in the program variables until standInShowPrograms(nullptr)
// puts the show's own back. Reloads are refused meanwhile.
void standInShowPrograms(const ShaderProgram* standIns);

// ---- reloading while the show runs --------------------------------------------
// Rebuilds catalogue program `index` from its files as they are now. On
// success it replaces the running program (the old one is deleted) and
// returns true; when a file is missing or a stage fails, the running
// program stays, the message is printed on stderr and kept for
// shaderReloadLog until a later reload succeeds. Does nothing (false) while
// stand-ins take the programs' place.
bool reloadShowProgram(int index);
// The message of program `index`'s last failed reload, or null when its
// last reload (or its build) succeeded.
const char* shaderReloadLog(int index);
// Whether catalogue program `index` is built from `path` (one of its two
// files, as the catalogue names them, or a file one of them includes).
bool programUsesFile(int index, const char* path);
