// GLSL programs from source files, and the show's program catalogue.
#include "gl/shader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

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
ShaderProgram zoomProgram = 0;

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

// Appends text to out with its include lines replaced; `folder` is where
// the file that holds the text lives (with its trailing slash).
static void appendExpanded(std::string& out, std::string_view text, const std::string& folder, int depth) {
    constexpr std::string_view directive = "#include \"";
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        std::string_view body = line.substr(line.find_first_not_of(" \t") == std::string_view::npos
                                                ? line.size()
                                                : line.find_first_not_of(" \t"));
        size_t close = body.starts_with(directive) ? body.find('"', directive.size()) : std::string_view::npos;
        if (close == std::string_view::npos || depth >= maxShaderIncludeDepth) {
            out += line;
            continue;
        }
        std::string path = folder + std::string(body.substr(directive.size(), close - directive.size()));
        ShaderSource included = readShaderFile(path.c_str());
        appendExpanded(out, std::string_view(included.text, static_cast<size_t>(included.length)),
                       path.substr(0, path.rfind('/') + 1), depth + 1);
        if (!out.empty() && out.back() != '\n') out += '\n';
        std::free(const_cast<char*>(included.found ? included.text : nullptr));
    }
}

ShaderSource expandShaderSource(const ShaderSource& source, const char* path, const char* defines) {
    std::string_view text(source.text, static_cast<size_t>(source.length));
    std::string out;
    if (defines && defines[0]) {
        // GLSL wants #version before anything but comments.
        size_t version = text.starts_with("#version") ? 0 : text.find("\n#version");
        size_t versionEnd = 0;
        if (version != std::string_view::npos) {
            versionEnd = text.find('\n', version + 1);
            versionEnd = versionEnd == std::string_view::npos ? text.size() : versionEnd + 1;
        }
        out.append(text.substr(0, versionEnd));
        if (!out.empty() && out.back() != '\n') out += '\n';
        out += defines;
        text.remove_prefix(versionEnd);
    }
    std::string_view where(path);
    appendExpanded(out, text, std::string(where.substr(0, where.rfind('/') + 1)), 0);
    char* copy = static_cast<char*>(std::malloc(out.size() + 1));
    std::memcpy(copy, out.data(), out.size() + 1);  // stays allocated for the run, as read files do
    return ShaderSource{copy, static_cast<int>(out.size()), source.found};
}

ShaderProgram loadShaderProgramWith(const char* name, const char* vertexPath, const char* fragmentPath,
                                    const char* defines) {
    ShaderSource vertex = {"", 0, false}, fragment = {"", 0, false};
    if (vertexPath[0]) vertex = readShaderFile(vertexPath);
    if (fragmentPath[0]) fragment = readShaderFile(fragmentPath);
    if (vertex.found) vertex = expandShaderSource(vertex, vertexPath, defines);
    if (fragment.found) fragment = expandShaderSource(fragment, fragmentPath, defines);
    return buildShaderProgram(name, vertex.found ? &vertex : nullptr, fragment.found ? &fragment : nullptr);
}

ShaderProgram loadShaderProgram(const char* name, const char* vertexPath, const char* fragmentPath) {
    return loadShaderProgramWith(name, vertexPath, fragmentPath, nullptr);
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

static bool isReliefProgram(const ShaderCatalogueEntry& entry) {
    return entry.program == &parallaxProgram || entry.program == &parallaxBilightProgram ||
           entry.program == &parallaxFnProgram;
}

// The benchmark floor stands in for every program of the catalogue with a
// one-fetch program; the samplers the show's programs take on unit 0 all
// default to it. The flat-relief floor builds the relief programs without
// their search and keeps the others.
void buildShowPrograms() {
    for (int i = 0; i < 8; ++i) {
        const ShaderCatalogueEntry& entry = shaderCatalogue[i];
        bool real = !benchFloor || benchAlternate;
        if (real) builtPrograms[0][i] = loadShaderProgram(entry.name, entry.vertexPath, entry.fragmentPath);
        if (benchFlatRelief)
            builtPrograms[1][i] = isReliefProgram(entry) ? loadShaderProgramWith(entry.name, entry.vertexPath,
                                                                                  entry.fragmentPath, "#define FLAT_RELIEF\n")
                                                         : builtPrograms[0][i];
        else if (!real || benchAlternate)
            builtPrograms[1][i] = buildOneFetchProgram(entry.name);
        *entry.program = builtPrograms[real ? 0 : 1][i];
    }
    zoomProgram = loadShaderProgram("zoom", "data/glsl/blur.vs", "data/glsl/zoom.fs");
}

void selectShowPrograms(bool floor) {
    if (!benchAlternate) return;
    for (int i = 0; i < 8; ++i) *shaderCatalogue[i].program = builtPrograms[floor ? 1 : 0][i];
}
