// GLSL programs from source files, and the show's program catalogue.
#include "gl/shader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/error.h"
#include "core/file.h"
#include "core/run_state.h"

// ---- module state ---------------------------------------------------------
static char compileLog[shaderLogSize];
static char linkLog[shaderLogSize];
static ShaderProgram builtPrograms[2][8];  // [0] the catalogue's, [1] the floor's, when alternating

ShaderProgram outlineProgram = 0;
ShaderProgram blurProgram = 0;
ShaderProgram parallaxProgram = 0;
ShaderProgram parallaxBilightProgram = 0;
ShaderProgram parallaxFnProgram = 0;
ShaderProgram videoProgram = 0;
ShaderProgram cubeProgram = 0;
ShaderProgram distort1Program = 0;

const ShaderCatalogueEntry shaderCatalogue[8] = {
    {"outline", "data/glsl/outline.vs", "data/glsl/outline.fs", &outlineProgram},
    {"blur", "data/glsl/blur.vs", "data/glsl/blur.fs", &blurProgram},
    {"parallax", "data/glsl/diffspec_n_lights_parallax_adaptive.vs",
     "data/glsl/diffspec_n_lights_parallax_adaptive.fs", &parallaxProgram},
    {"parallax_bilight", "data/glsl/diffspec_2_lights_parallax_adaptive.vs",
     "data/glsl/diffspec_2_lights_parallax_adaptive.fs", &parallaxBilightProgram},
    {"parallax_fn", "data/glsl/diffspec_n_lights_parallax_adaptive_fn.vs",
     "data/glsl/diffspec_n_lights_parallax_adaptive_fn.fs", &parallaxFnProgram},
    {"video", "data/glsl/blur.vs", "data/glsl/video.fs", &videoProgram},
    {"cube", "data/glsl/cube.vs", "data/glsl/cube.fs", &cubeProgram},
    {"distort1", "data/glsl/blur.vs", "data/glsl/distort1.fs", &distort1Program},
};

ShaderSource readShaderFile(const char* path) {
    std::FILE* file = findDataFile(path);
    if (!file) {
        char where[4096];
        describeDataSearch(path, where, sizeof where);
        fatalErrorf("Couldn't find file %s\n%s", path, where);
        return ShaderSource{"", 0, false};
    }
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (size < 0) size = 0;  // an unseekable file reads as empty rather than as a huge length
    char* text = static_cast<char*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
    // Only what was actually read is passed on, so a short read never exposes
    // uninitialised bytes to the compiler. The text stays allocated for the run.
    size_t got = std::fread(text, 1, static_cast<size_t>(size), file);
    std::fclose(file);
    return ShaderSource{text, static_cast<int>(got), true};
}

// Compiles one stage and attaches it; a failed stage is reported and left out.
static void compileStage(ShaderProgram program, const char* name, GLenum type, const char* tag,
                         const ShaderSource& source) {
    GLhandleARB shader = glCreateShaderObjectARB(type);
    const GLcharARB* text = source.text;
    GLint length = source.length;
    glShaderSourceARB(shader, 1, &text, &length);
    glCompileShaderARB(shader);
    GLint compiled = 0;
    glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
    if (!compiled) {
        compileLog[0] = 0;
        glGetInfoLogARB(shader, shaderLogSize, nullptr, compileLog);
        fatalErrorf("Error compiling shader %s [%s]: %s", name, tag, compileLog);
        return;
    }
    glAttachObjectARB(program, shader);
}

ShaderProgram buildShaderProgram(const char* name, const ShaderSource* vertex, const ShaderSource* fragment) {
    ShaderProgram program = glCreateProgramObjectARB();
    if (vertex) compileStage(program, name, GL_VERTEX_SHADER_ARB, "VS", *vertex);
    if (fragment) compileStage(program, name, GL_FRAGMENT_SHADER_ARB, "FS", *fragment);
    glLinkProgramARB(program);
    GLint linked = 0;
    glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
    if (!linked) {
        linkLog[0] = 0;
        glGetInfoLogARB(program, shaderLogSize, nullptr, linkLog);
        fatalErrorf("Error linking shader %s\n%s", name, linkLog);
    }
    return program;
}

ShaderProgram loadShaderProgram(const char* name, const char* vertexPath, const char* fragmentPath) {
    ShaderSource vertex = {"", 0, false}, fragment = {"", 0, false};
    if (vertexPath[0]) vertex = readShaderFile(vertexPath);
    if (fragmentPath[0]) fragment = readShaderFile(fragmentPath);
    return buildShaderProgram(name, vertex.found ? &vertex : nullptr, fragment.found ? &fragment : nullptr);
}

ShaderProgram buildOneFetchProgram(const char* name, const char* sampler) {
    static const char* const vertex =
        "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";
    char fragment[256];
    std::snprintf(fragment, sizeof fragment,
                  "uniform sampler2D %s;\n"
                  "void main() { gl_FragColor = texture2D(%s, gl_TexCoord[0].st); }\n",
                  sampler, sampler);
    ShaderSource vs = {vertex, static_cast<int>(std::strlen(vertex)), true};
    ShaderSource fs = {fragment, static_cast<int>(std::strlen(fragment)), true};
    return buildShaderProgram(name, &vs, &fs);
}

// The benchmark floor stands in for every program of the catalogue with a
// one-fetch program; the samplers the show's programs take on unit 0 all
// default to it.
void buildShowPrograms() {
    for (int i = 0; i < 8; ++i) {
        const ShaderCatalogueEntry& entry = shaderCatalogue[i];
        bool real = !benchFloor || benchAlternate;
        if (real) builtPrograms[0][i] = loadShaderProgram(entry.name, entry.vertexPath, entry.fragmentPath);
        if (!real || benchAlternate) builtPrograms[1][i] = buildOneFetchProgram(entry.name);
        *entry.program = builtPrograms[real ? 0 : 1][i];
    }
}

void selectShowPrograms(bool floor) {
    if (!benchAlternate) return;
    for (int i = 0; i < 8; ++i) *shaderCatalogue[i].program = builtPrograms[floor ? 1 : 0][i];
}
