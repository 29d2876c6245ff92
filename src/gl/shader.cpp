// GLSL programs from source files, and the show's program catalogue.
#include "gl/shader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/file.h"

// ---- module state ---------------------------------------------------------
static char compileLog[shaderLogSize];
static char linkLog[shaderLogSize];
static ShaderProgram builtPrograms[showProgramCount];   // the catalogue's, as built or reloaded
static const ShaderProgram* programStandIns = nullptr;  // in their place, when set
static bool reloadFailing[showProgramCount];            // the last reload failed; the old one runs
static char reloadLogs[showProgramCount][shaderLogSize + 128];

bool reliefReference = false;
ShaderProgram outlineProgram = 0;
ShaderProgram blurProgram = 0;
ShaderProgram parallaxProgram = 0;
ShaderProgram parallaxBilightProgram = 0;
ShaderProgram parallaxFnProgram = 0;
ShaderProgram videoProgram = 0;
ShaderProgram cubeProgram = 0;
ShaderProgram distort1Program = 0;
ShaderProgram zoomProgram = 0;
ShaderProgram composeProgram = 0;
ShaderProgram zoomSourceProgram = 0;
ShaderProgram softBlurProgram = 0;

const ShaderCatalogueEntry shaderCatalogue[showProgramCount] = {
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

// The whole of a data file, or false when there is none.
static bool readDataText(const char* path, std::string* text) {
    std::FILE* file = path[0] ? findDataFile(path) : nullptr;
    if (!file) return false;
    text->clear();
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text->append(chunk, got);
    std::fclose(file);
    return true;
}

// "Couldn't find file PATH" and the folders looked in, cut to `size` bytes.
static void describeMissingFile(const char* path, char* out, int size) {
    char where[4096];
    describeDataSearch(path, where, sizeof where);
    int length = std::snprintf(out, static_cast<size_t>(size), "Couldn't find file %s\n%s", path, where);
    if (length >= size) out[size - 1] = 0;  // a longer message is cut
}

// A source as read, or false with why in `log` when the file is missing.
// The text stays allocated until its user frees it.
static bool readSource(const char* path, ShaderSource* source, char* log, int logSize) {
    std::string text;
    if (!readDataText(path, &text)) {
        describeMissingFile(path, log, logSize);
        return false;
    }
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.data(), text.size());
    *source = ShaderSource{copy, static_cast<int>(text.size()), true};
    return true;
}

ShaderSource readShaderFile(const char* path) {
    ShaderSource source = {"", 0, false};
    char message[4096 + 256];
    if (!readSource(path, &source, message, sizeof message)) fatalErrorf("%s", message);
    return source;
}

// Compiles one stage. Returns the shader object, or 0 with the driver's
// log in `log` (shaderLogSize bytes, its lines as file:line where the
// source has a line map) when it does not compile.
static GLhandleARB compileStage(GLenum type, const ShaderSource& source, char* log) {
    GLhandleARB shader = glCreateShaderObjectARB(type);
    const GLcharARB* text = source.text;
    GLint length = source.length;
    glShaderSourceARB(shader, 1, &text, &length);
    glCompileShaderARB(shader);
    GLint compiled = 0;
    glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
    if (compiled) return shader;
    log[0] = 0;
    glGetInfoLogARB(shader, shaderLogSize, nullptr, log);
    glDeleteObjectARB(shader);
    if (source.lines) {
        // Lines of the expanded text named as the files' own.
        char driverLog[shaderLogSize];
        std::memcpy(driverLog, log, shaderLogSize);
        translateShaderLog(*source.lines, driverLog, log, shaderLogSize);
    }
    return 0;
}

// Links the program; false with the driver's log in `log` when it does not.
static bool linkProgram(ShaderProgram program, char* log) {
    glLinkProgramARB(program);
    GLint linked = 0;
    glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
    if (linked) return true;
    log[0] = 0;
    glGetInfoLogARB(program, shaderLogSize, nullptr, log);
    return false;
}

// A failed stage is reported and left out.
static void attachStage(ShaderProgram program, const char* name, GLenum type, const char* tag,
                        const ShaderSource& source) {
    GLhandleARB shader = compileStage(type, source, compileLog);
    if (!shader) {
        fatalErrorf("Error compiling shader %s [%s]: %s", name, tag, compileLog);
        return;
    }
    glAttachObjectARB(program, shader);
}

// A null stage is left to the fixed-function pipeline. If fatalError returns, linking still goes
// ahead without the failed stage and the handle is returned even when the link fails, so a
// non-zero result does not prove a usable program.
ShaderProgram buildShaderProgram(const char* name, const ShaderSource* vertex, const ShaderSource* fragment) {
    ShaderProgram program = glCreateProgramObjectARB();
    if (vertex) attachStage(program, name, GL_VERTEX_SHADER_ARB, "VS", *vertex);
    if (fragment) attachStage(program, name, GL_FRAGMENT_SHADER_ARB, "FS", *fragment);
    if (!linkProgram(program, linkLog)) fatalErrorf("Error linking shader %s\n%s", name, linkLog);
    return program;
}

// The reload variant of buildShaderProgram: it raises no fatal error, but returns 0 with the
// reason in log and deletes the GL objects it made. logSize must be at least 1, since success also
// writes to log.
ShaderProgram tryBuildShaderProgram(const char* name, const ShaderSource* vertex, const ShaderSource* fragment,
                                    char* log, int logSize) {
    char driverLog[shaderLogSize];
    const ShaderSource* sources[2] = {vertex, fragment};
    static constexpr GLenum types[2] = {GL_VERTEX_SHADER_ARB, GL_FRAGMENT_SHADER_ARB};
    static constexpr const char* tags[2] = {"VS", "FS"};
    ShaderProgram program = glCreateProgramObjectARB();
    for (int stage = 0; stage < 2; ++stage) {
        if (!sources[stage]) continue;
        GLhandleARB shader = compileStage(types[stage], *sources[stage], driverLog);
        if (!shader) {
            std::snprintf(log, static_cast<size_t>(logSize), "Error compiling shader %s [%s]: %s", name, tags[stage],
                          driverLog);
            // A vertex shader attached in the first round is already marked for deletion, so
            // deleting the program releases it too.
            glDeleteObjectARB(program);
            return 0;
        }
        glAttachObjectARB(program, shader);
        glDeleteObjectARB(shader);  // goes with the program
    }
    if (!linkProgram(program, driverLog)) {
        std::snprintf(log, static_cast<size_t>(logSize), "Error linking shader %s\n%s", name, driverLog);
        glDeleteObjectARB(program);
        return 0;
    }
    log[0] = 0;
    return program;
}

// Which file and line each line of an expanded source comes from: runs of
// consecutive lines of one file.
struct ShaderLineMap {
    struct Run {
        int firstLine;  // the run's first line in the expanded text (from 1)
        int fileLine;   // its line in the file
        std::string file;
    };
    std::vector<Run> runs;
};

// The include step at work: the text so far, its line count and map, the
// files being included (to tell a cycle) and where a failure goes.
struct Expansion {
    std::string out;
    int lines = 0;  // whole lines in out
    ShaderLineMap* map;
    std::vector<std::string> chain;  // the top file, then each includer down to the current file
    char* log;
    int logSize;
};

// Appends one line (with its line feed, if it has one) of `file` at `fileLine`.
static void appendLine(Expansion& e, std::string_view line, const std::string& file, int fileLine) {
    const ShaderLineMap::Run* last = e.map->runs.empty() ? nullptr : &e.map->runs.back();
    if (!last || last->file != file || e.lines + 1 - last->firstLine != fileLine - last->fileLine)
        e.map->runs.push_back({e.lines + 1, fileLine, file});
    e.out += line;
    if (!line.empty() && line.back() == '\n') e.lines += 1;
}

// A failure of the include step: reported (fatal), or with a log given
// written there. Returns false.
static bool failExpansion(Expansion& e, const std::string& text) {
    if (!e.log)
        fatalErrorf("%s", text.c_str());
    else
        std::snprintf(e.log, static_cast<size_t>(e.logSize), "%s", text.c_str());
    return false;
}

// Appends text of `file` from its line `firstLine` on, with its include
// lines replaced by the file of that name beside `file`. A missing file, a
// file that includes itself (through any chain), nesting past
// maxShaderIncludeDepth and a result past maxShaderSourceBytes are
// failures, named by file and line.
static bool appendExpanded(Expansion& e, std::string_view text, const std::string& file, int firstLine) {
    constexpr std::string_view directive = "#include \"";
    const std::string folder = file.substr(0, file.rfind('/') + 1);
    for (int lineNumber = firstLine; !text.empty(); ++lineNumber) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        size_t indent = line.find_first_not_of(" \t");
        std::string_view body = line.substr(indent == std::string_view::npos ? line.size() : indent);
        size_t close = body.starts_with(directive) ? body.find('"', directive.size()) : std::string_view::npos;
        if (close == std::string_view::npos) {
            appendLine(e, line, file, lineNumber);
            continue;
        }
        std::string name(body.substr(directive.size(), close - directive.size()));
        std::string where = file + ":" + std::to_string(lineNumber) + ": #include \"" + name + "\"";
        std::string path = folder + name;
        if (std::find(e.chain.begin(), e.chain.end(), path) != e.chain.end())
            return failExpansion(e, where + " includes itself");
        if (static_cast<int>(e.chain.size()) > maxShaderIncludeDepth)
            return failExpansion(e, where + " nests includes more than " + std::to_string(maxShaderIncludeDepth) +
                                        " deep");
        ShaderSource included = {"", 0, false};
        if (!e.log)
            included = readShaderFile(path.c_str());
        else if (!readSource(path.c_str(), &included, e.log, e.logSize))
            return false;
        bool tooLarge = e.out.size() + static_cast<size_t>(included.length) > maxShaderSourceBytes;
        bool whole = !tooLarge;
        if (whole) {
            e.chain.push_back(path);
            whole = appendExpanded(e, std::string_view(included.text, static_cast<size_t>(included.length)), path, 1);
            e.chain.pop_back();
            if (whole && !e.out.empty() && e.out.back() != '\n') {
                e.out += '\n';
                e.lines += 1;
            }
        }
        std::free(const_cast<char*>(included.found ? included.text : nullptr));
        if (tooLarge)
            return failExpansion(e, where + " makes the source larger than " +
                                        std::to_string(maxShaderSourceBytes >> 20) + " MiB (an include repeated?)");
        if (!whole) return false;
    }
    return true;
}

ShaderSource expandShaderSource(const ShaderSource& source, const char* path, const char* defines, char* log,
                                int logSize) {
    std::string_view text(source.text, static_cast<size_t>(source.length));
    ShaderLineMap* map = new ShaderLineMap;
    Expansion e{"", 0, map, {path}, log, logSize};
    int firstLine = 1;
    if (defines && defines[0]) {
        // GLSL wants #version before anything but comments.
        size_t version = text.starts_with("#version") ? 0 : text.find("\n#version");
        size_t versionEnd = 0;
        if (version != std::string_view::npos) {
            versionEnd = text.find('\n', version + 1);
            versionEnd = versionEnd == std::string_view::npos ? text.size() : versionEnd + 1;
        }
        std::string_view head = text.substr(0, versionEnd);
        for (size_t at = 0; at < head.size(); ++firstLine) {
            size_t lineEnd = std::min(head.find('\n', at), head.size() - 1) + 1;
            appendLine(e, head.substr(at, lineEnd - at), path, firstLine);
            at = lineEnd;
        }
        if (!e.out.empty() && e.out.back() != '\n') {
            e.out += '\n';
            e.lines += 1;
        }
        std::string_view added(defines);
        for (size_t at = 0, k = 1; at < added.size(); ++k) {
            size_t lineEnd = std::min(added.find('\n', at), added.size() - 1) + 1;
            appendLine(e, added.substr(at, lineEnd - at), "(defines)", static_cast<int>(k));
            at = lineEnd;
        }
        text.remove_prefix(versionEnd);
    }
    if (!appendExpanded(e, text, path, firstLine)) {
        delete map;
        return ShaderSource{"", 0, false};
    }
    char* copy = static_cast<char*>(std::malloc(e.out.size() + 1));
    std::memcpy(copy, e.out.data(), e.out.size() + 1);
    return ShaderSource{copy, static_cast<int>(e.out.size()), source.found, map};
}

void freeExpandedSource(ShaderSource* source) {
    if (source->found) std::free(const_cast<char*>(source->text));
    delete source->lines;
    *source = ShaderSource{"", 0, false};
}

// The file and line of line `line` of an expanded source.
static const ShaderLineMap::Run* runOfLine(const ShaderLineMap& map, int line) {
    const ShaderLineMap::Run* found = nullptr;
    for (const ShaderLineMap::Run& run : map.runs)
        if (run.firstLine <= line) found = &run;
    return found;
}

void translateShaderLog(const ShaderLineMap& map, const char* log, char* out, int outSize) {
    // Drivers start each message with the source string and line: "0:294(12): error: ..."
    // (Mesa), "ERROR: 0:294: ..." or "0(294) : error ...".
    std::string text;
    for (const char* at = log; *at;) {
        const char* end = std::strchr(at, '\n');
        std::string line(at, end ? static_cast<size_t>(end - at + 1) : std::strlen(at));
        at += line.size();
        size_t start = 0;
        for (const char* tag : {"ERROR: ", "WARNING: "})
            if (line.rfind(tag, 0) == 0) start = std::strlen(tag);
        char open = line.size() > start + 2 && line[start] == '0' ? line[start + 1] : 0;
        size_t digits = start + 2;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        const ShaderLineMap::Run* run = nullptr;
        if ((open == ':' || open == '(') && digits > start + 2 && (open == ':' || line[digits] == ')')) {
            int number = std::atoi(line.c_str() + start + 2);
            run = runOfLine(map, number);
            if (run) {
                std::string place = run->file + (open == ':' ? ":" : "(") +
                                    std::to_string(run->fileLine + number - run->firstLine);
                line = line.substr(0, start) + place + line.substr(digits);
            }
        }
        text += line;
    }
    std::snprintf(out, static_cast<size_t>(outSize), "%s", text.c_str());
}

ShaderProgram loadShaderProgramWith(const char* name, const char* vertexPath, const char* fragmentPath,
                                    const char* defines) {
    ShaderSource vertex = {"", 0, false}, fragment = {"", 0, false};
    if (vertexPath[0]) vertex = readShaderFile(vertexPath);
    if (fragmentPath[0]) fragment = readShaderFile(fragmentPath);
    if (vertex.found) vertex = expandShaderSource(vertex, vertexPath, defines);
    if (fragment.found) fragment = expandShaderSource(fragment, fragmentPath, defines);
    ShaderProgram program =
        buildShaderProgram(name, vertex.found ? &vertex : nullptr, fragment.found ? &fragment : nullptr);
    // The GL keeps its own copy of the expanded texts.
    freeExpandedSource(&vertex);
    freeExpandedSource(&fragment);
    return program;
}

ShaderProgram loadShaderProgram(const char* name, const char* vertexPath, const char* fragmentPath) {
    return loadShaderProgramWith(name, vertexPath, fragmentPath, nullptr);
}

ShaderProgram buildOneFetchProgram(const char* name, const char* sampler) {
    static const char* const vertex =
        "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";
    // A local buffer is enough because glShaderSourceARB copies the text during the call.
    char fragment[256];
    std::snprintf(fragment, sizeof fragment,
                  "uniform sampler2D %s;\n"
                  "void main() { gl_FragColor = texture2D(%s, gl_TexCoord[0].st); }\n",
                  sampler, sampler);
    ShaderSource vs = {vertex, static_cast<int>(std::strlen(vertex)), true};
    ShaderSource fs = {fragment, static_cast<int>(std::strlen(fragment)), true};
    return buildShaderProgram(name, &vs, &fs);
}

bool isReliefProgram(const ShaderCatalogueEntry& entry) {
    return entry.program == &parallaxProgram || entry.program == &parallaxBilightProgram ||
           entry.program == &parallaxFnProgram;
}

// What a show program is built with: the reference search, when asked for.
static const char* showProgramDefines(const ShaderCatalogueEntry& entry) {
    return reliefReference && isReliefProgram(entry) ? "#define RELIEF_REFERENCE\n" : nullptr;
}

void buildShowPrograms() {
    for (int i = 0; i < showProgramCount; ++i) {
        const ShaderCatalogueEntry& entry = shaderCatalogue[i];
        builtPrograms[i] =
            loadShaderProgramWith(entry.name, entry.vertexPath, entry.fragmentPath, showProgramDefines(entry));
        *entry.program = builtPrograms[i];
    }
    zoomProgram = loadShaderProgram("zoom", "data/glsl/blur.vs", "data/glsl/zoom.fs");
    composeProgram = loadShaderProgram("compose", "data/glsl/blur.vs", "data/glsl/compose.fs");
    softBlurProgram = loadShaderProgram("soft_blur", "data/glsl/blur.vs", "data/glsl/soft_blur.fs");
    zoomSourceProgram = loadShaderProgram("zoom_source", "data/glsl/blur.vs", "data/glsl/zoom_source.fs");
}

void standInShowPrograms(const ShaderProgram* standIns) {
    programStandIns = standIns;
    for (int i = 0; i < showProgramCount; ++i) *shaderCatalogue[i].program = standIns ? standIns[i] : builtPrograms[i];
}

// ---- reloading ----------------------------------------------------------------
bool reloadShowProgram(int index) {
    if (index < 0 || index >= showProgramCount || programStandIns) return false;
    const ShaderCatalogueEntry& entry = shaderCatalogue[index];
    char* log = reloadLogs[index];
    int logSize = static_cast<int>(sizeof reloadLogs[index]);
    ShaderSource vertex = {"", 0, false}, fragment = {"", 0, false};
    ShaderProgram program = 0;
    if ((!entry.vertexPath[0] || readSource(entry.vertexPath, &vertex, log, logSize)) &&
        (!entry.fragmentPath[0] || readSource(entry.fragmentPath, &fragment, log, logSize))) {
        // Included files too: a missing one fails the reload like a missing stage.
        const char* defines = showProgramDefines(entry);
        ShaderSource vertexWhole =
            vertex.found ? expandShaderSource(vertex, entry.vertexPath, defines, log, logSize) : vertex;
        ShaderSource fragmentWhole =
            fragment.found ? expandShaderSource(fragment, entry.fragmentPath, defines, log, logSize) : fragment;
        if (vertexWhole.found == vertex.found && fragmentWhole.found == fragment.found)
            program = tryBuildShaderProgram(entry.name, vertexWhole.found ? &vertexWhole : nullptr,
                                            fragmentWhole.found ? &fragmentWhole : nullptr, log, logSize);
        freeExpandedSource(&vertexWhole);
        freeExpandedSource(&fragmentWhole);
    }
    if (vertex.found) std::free(const_cast<char*>(vertex.text));
    if (fragment.found) std::free(const_cast<char*>(fragment.text));
    bool wasFailing = reloadFailing[index];
    reloadFailing[index] = program == 0;
    if (!program) {
        std::fprintf(stderr, "qiv: %s keeps running its previous build:\n%s\n", entry.name, log);
        return false;
    }
    ShaderProgram old = builtPrograms[index];
    builtPrograms[index] = program;
    *entry.program = program;
    if (old) glDeleteObjectARB(old);
    if (wasFailing) std::fprintf(stderr, "qiv: %s builds again\n", entry.name);
    return true;
}

const char* shaderReloadLog(int index) {
    return index >= 0 && index < showProgramCount && reloadFailing[index] ? reloadLogs[index] : nullptr;
}

// Whether the file at `path` has a line including `name`.
static bool fileIncludes(const char* path, std::string_view name) {
    std::string text;
    return readDataText(path, &text) && text.find("#include \"" + std::string(name) + "\"") != std::string::npos;
}

bool programUsesFile(int index, const char* path) {
    // The index is not checked here, so the caller must keep it within 0 to 7.
    const ShaderCatalogueEntry& entry = shaderCatalogue[index];
    // Paths are compared as text, so they must be spelled as in the catalogue, for example
    // data/glsl/blur.vs. That file belongs to three entries: blur, video and distort1.
    if (std::strcmp(entry.vertexPath, path) == 0 || std::strcmp(entry.fragmentPath, path) == 0) return true;
    std::string_view name(path);
    name.remove_prefix(name.rfind('/') + 1);  // included files lie beside their includers
    return fileIncludes(entry.vertexPath, name) || fileIncludes(entry.fragmentPath, name);
}
