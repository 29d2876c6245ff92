// Building GLSL programs from files: the show's eight programs, their uniform
// contract, and the messages for a missing file, a compile and a link error.
#include "gl/shader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// Builds GLSL programs in a real GL context and judges them by two things: the messages captured
// on the way and the link or attachment state that GL reports. Sources come from literals through
// sourceOf or from small files written below the working directory, while the show's own shaders
// are read from data/glsl. Each test starts with message capture on, and calling captureMessages
// again starts an empty list, so a later step can be counted alone.
struct ShaderProgramTest : ::testing::Test {
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test makes GL calls
        // without a context.
        ASSERT_TRUE(openTestGl());
        captureMessages();
    }
};

ShaderSource sourceOf(const std::string& text) {
    // Kept alive for the run, like the texts read from files.
    std::string* kept = new std::string(text);
    // The source holds a bare pointer into the string, so a local string would leave it dangling
    // on return. The length leaves out the closing zero.
    return ShaderSource{kept->data(), static_cast<int>(kept->size()), true};
}

// These two stages compile as they stand, so in a test that pairs one with a broken partner the
// message can only come from the partner.
const char* const passVertex = "void main() { gl_Position = ftransform(); }\n";
const char* const whiteFragment = "void main() { gl_FragColor = vec4(1.0); }\n";

std::string writeTempFile(const char* name, const std::string& text) {
    // The name is simply appended, so "dir/inner.glsl" becomes shader_test_dir/inner.glsl. That
    // folder must exist first, because fopen does not create it.
    std::string path = std::string("shader_test_") + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

TEST_F(ShaderProgramTest, EveryCatalogueProgramBuildsAndHasItsUniforms) {
    buildShowPrograms();
    EXPECT_TRUE(capturedMessages().empty()) << lastMessage();

    struct Contract {
        ShaderProgram* program;
        std::vector<const char*> uniforms;
    };
    const Contract contracts[] = {
        {&blurProgram, {"t_color", "radius", "bias", "scale"}},
        {&parallaxProgram, {"lightpos", "t_color", "t_disp", "t_normal", "parallaxHeight", "brimul", "dispSize"}},
        {&parallaxBilightProgram,
         {"lightpos", "lightpos2", "t_color", "t_disp", "t_normal", "t_occlusion", "t_specular", "parallaxHeight",
          "adaptiveSteps", "extraLod", "time", "dispSize"}},
        {&parallaxFnProgram,
         {"lightpos", "lightpos2", "t_color", "t_disp", "t_normal", "parallaxHeight", "adaptiveSteps", "extraLod",
          "time", "dispSize"}},
        {&videoProgram, {"texture", "saturation", "t", "rt", "gt", "bt", "ro", "go", "bo", "echo"}},
        {&distort1Program, {"texture", "texWidth", "texHeight", "power", "metallic"}},
        {&zoomProgram, {"t_color", "weight"}},
        {&composeProgram, {"t_picture", "t_added", "t_zoom", "pictureWeight", "addedWeight", "zoomWeight"}},
        {&softBlurProgram, {"t_color", "radius"}},
        {&zoomSourceProgram, {"t_picture", "t_added", "pictureTexel", "pictureWeight", "addedWeight"}},
    };
    for (const ShaderCatalogueEntry& entry : shaderCatalogue) {
        ASSERT_NE(*entry.program, 0u) << entry.name;
        GLint linked = 0;
        glGetObjectParameterivARB(*entry.program, GL_OBJECT_LINK_STATUS_ARB, &linked);
        EXPECT_TRUE(linked) << entry.name;
    }
    // Every uniform a user sets must be live in the program, or setting it
    // would silently do nothing.
    for (const Contract& c : contracts)
        for (const char* name : c.uniforms)
            EXPECT_NE(glGetUniformLocationARB(*c.program, name), -1) << name;
}

TEST_F(ShaderProgramTest, MissingFileIsReportedAndTheStageLeftOut) {
    ShaderSource missing = readShaderFile("data/glsl/no_such_file.fs");
    // The message gives the absolute folder, so this holds only when the working directory has its
    // own data folder.
    const std::string glslFolder = std::filesystem::current_path().string() + "/data/glsl";
    EXPECT_EQ(lastMessage(), "Couldn't find file data/glsl/no_such_file.fs\nlooked in " + glslFolder);
    // The failed read yields an empty string and not a null pointer, so the text can still be
    // read.
    EXPECT_STREQ(missing.text, "");
    EXPECT_EQ(missing.length, 0);

    captureMessages();
    // Only the vertex stage exists: the program still links (fixed-function
    // fragments) after the one message.
    ShaderProgram program = loadShaderProgram("partial", "data/glsl/blur.vs", "data/glsl/nothing.fs");
    // Exactly one message also means that the absent stage caused no compile or link error of its
    // own.
    ASSERT_EQ(capturedMessages().size(), 1u);
    EXPECT_EQ(capturedMessages()[0].text, "Couldn't find file data/glsl/nothing.fs\nlooked in " + glslFolder);
    GLint linked = 0;
    glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
    EXPECT_TRUE(linked);
}

// The include step: lines `#include "name"` take the named file from beside
// the includer (nested too), defines go right after #version, other
// preprocessor lines pass through, and a missing file is reported as a
// missing shader file.
TEST_F(ShaderProgramTest, IncludesAndDefinesAreExpandedBeforeCompiling) {
    std::filesystem::create_directories("shader_test_dir");
    writeTempFile("dir/inner.glsl", "float inner() { return 0.25; }");  // no line feed
    writeTempFile("dir/outer.glsl", "  #include \"inner.glsl\"\nfloat outer() { return inner() * 2.0; }\n");
    std::string text = "#version 120\n#include \"outer.glsl\"\n#ifdef HALF\nvoid main() { gl_FragColor = vec4(outer()); }\n#endif\n";
    std::string path = writeTempFile("dir/main.fs", text);
    ShaderSource expanded = expandShaderSource(sourceOf(text), path.c_str(), "#define HALF\n");
    // Each include ends in one line feed, whether or not its file has one: inner.glsl has none and
    // gains one, while outer.glsl ends in one and gets no second from the line that included it.
    // The blanks before the nested include are gone too.
    EXPECT_EQ(std::string(expanded.text, expanded.length),
              "#version 120\n#define HALF\nfloat inner() { return 0.25; }\nfloat outer() { return inner() * 2.0; }\n"
              "#ifdef HALF\nvoid main() { gl_FragColor = vec4(outer()); }\n#endif\n");
    // The same file now goes through the loader and the driver. Its main sits inside #ifdef HALF,
    // so the fragment stage has an entry point only if the define reaches the compiler.
    loadShaderProgramWith("included", "data/glsl/blur.vs", path.c_str(), "#define HALF\n");
    EXPECT_TRUE(capturedMessages().empty()) << lastMessage();

    // Without #version the defines lead; without defines the text is only expanded.
    EXPECT_EQ(std::string(expandShaderSource(sourceOf("x\n"), path.c_str(), "#define A\n").text), "#define A\nx\n");
    EXPECT_EQ(std::string(expandShaderSource(sourceOf("#version 120"), path.c_str(), nullptr).text), "#version 120");

    expandShaderSource(sourceOf("#include \"nowhere.glsl\"\n"), path.c_str(), nullptr);
    // rfind with position 0 tests for a prefix, which leaves the rest of the message open. The
    // path shows that the name was joined to the includer's folder.
    EXPECT_EQ(lastMessage().rfind("Couldn't find file shader_test_dir/nowhere.glsl", 0), 0u) << lastMessage();
    std::filesystem::remove_all("shader_test_dir");
}

// A file that includes itself (directly or around a ring), nesting past
// the depth limit and includes that multiply the text past its bound are
// each refused, named by the file and line of the include; an includer
// within the limit is expanded. Each would otherwise recurse until the
// stack or the memory runs out.
TEST_F(ShaderProgramTest, IncludeCyclesDepthAndSizeAreRefusedByFileAndLine) {
    std::filesystem::create_directories("shader_test_inc");
    writeTempFile("inc/self.glsl", "float a;\n#include \"self.glsl\"\n");
    writeTempFile("inc/ring_a.glsl", "#include \"ring_b.glsl\"\n");
    writeTempFile("inc/ring_b.glsl", "// b\n#include \"ring_a.glsl\"\n");
    // d1 to d4: four levels, the most there may be; e1 to e5: five.
    for (int k = 1; k <= 4; ++k)
        writeTempFile(("inc/d" + std::to_string(k) + ".glsl").c_str(),
                      k < 4 ? "#include \"d" + std::to_string(k + 1) + ".glsl\"\n" : "float d;\n");
    for (int k = 1; k <= 5; ++k)
        writeTempFile(("inc/e" + std::to_string(k) + ".glsl").c_str(),
                      k < 5 ? "#include \"e" + std::to_string(k + 1) + ".glsl\"\n" : "float e;\n");
    // Three levels of 200 includes each over an 8 kB file: 64 GB expanded.
    std::string line(39, ' ');
    std::string bulk;
    for (int k = 0; k < 200; ++k) bulk += line + "\n";
    writeTempFile("inc/r4.glsl", bulk);
    for (int k = 1; k <= 3; ++k) {
        std::string text;
        for (int n = 0; n < 200; ++n) text += "#include \"r" + std::to_string(k + 1) + ".glsl\"\n";
        writeTempFile(("inc/r" + std::to_string(k) + ".glsl").c_str(), text);
    }
    std::string path = writeTempFile("inc/main.fs", "");
    struct Case {
        const char* includes;
        const char* says;  // null: expanded
    } cases[] = {
        {"self.glsl", "shader_test_inc/self.glsl:2: #include \"self.glsl\" includes itself"},
        {"ring_a.glsl", "shader_test_inc/ring_b.glsl:2: #include \"ring_a.glsl\" includes itself"},
        {"d1.glsl", nullptr},
        {"e1.glsl", "shader_test_inc/e4.glsl:1: #include \"e5.glsl\" nests includes more than 4 deep"},
        {"r1.glsl", "makes the source larger than 1 MiB (an include repeated?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.includes);
        std::string text = "// main\n#include \"" + std::string(c.includes) + "\"\n";
        captureMessages();
        ShaderSource expanded = expandShaderSource(sourceOf(text), path.c_str(), nullptr);
        EXPECT_EQ(expanded.found, c.says == nullptr);
        if (!c.says) {
            EXPECT_EQ(std::string(expanded.text, expanded.length), "// main\nfloat d;\n");
            EXPECT_TRUE(capturedMessages().empty()) << lastMessage();
            continue;
        }
        ASSERT_EQ(capturedMessages().size(), 1u);
        EXPECT_NE(lastMessage().find(c.says), std::string::npos) << lastMessage();
        // A rebuild of the running show gets the same text in its log, and no box.
        captureMessages();
        char log[512] = "";
        ShaderSource again = expandShaderSource(sourceOf(text), path.c_str(), nullptr, log, sizeof log);
        EXPECT_FALSE(again.found);
        EXPECT_NE(std::string(log).find(c.says), std::string::npos) << log;
        EXPECT_TRUE(capturedMessages().empty()) << lastMessage();
    }
    std::filesystem::remove_all("shader_test_inc");
}

// The driver numbers the lines of the text it got, includes expanded; the
// report names each file's own line instead: a line of the included file,
// and a line of the includer after the included lines.
TEST_F(ShaderProgramTest, CompileErrorsNameTheFileAndItsLine) {
    std::filesystem::create_directories("shader_test_lines");
    struct Case {
        const char* included;
        const char* main;
        const char* at;
    } cases[] = {
        {"vec4 shade()\n{\n    return vec4(undeclaredInShade);\n}\n",
         "#version 120\n#include \"shade.glsl\"\nvoid main() { gl_FragColor = shade(); }\n",
         "shader_test_lines/shade.glsl:3("},
        {"vec4 shade()\n{\n    return vec4(1.0);\n}\n",
         "#version 120\n#include \"shade.glsl\"\n// the includer's line 3\nvoid main() { undeclaredInMain; }\n",
         "shader_test_lines/main.fs:4("},
    };
    for (const Case& c : cases) {
        captureMessages();
        writeTempFile("lines/shade.glsl", c.included);
        std::string path = writeTempFile("lines/main.fs", c.main);
        loadShaderProgram("mapped", "data/glsl/blur.vs", path.c_str());
        ASSERT_EQ(capturedMessages().size(), 1u);
        EXPECT_EQ(lastMessage().rfind(std::string("Error compiling shader mapped [FS]: ") + c.at, 0), 0u)
            << lastMessage();
    }
    std::filesystem::remove_all("shader_test_lines");
}

TEST_F(ShaderProgramTest, FileWithoutTrailingLineFeedReadsWholeAndCompiles) {
    std::string text = "#version 120\nvoid main() { gl_FragColor = vec4(0.5); }";  // no line feed, no zero
    std::string path = writeTempFile("bare.fs", text);
    ShaderSource source = readShaderFile(path.c_str());
    ASSERT_EQ(source.length, static_cast<int>(text.size()));
    EXPECT_EQ(std::string(source.text, source.length), text);
    loadShaderProgram("bare", "data/glsl/blur.vs", path.c_str());
    EXPECT_TRUE(capturedMessages().empty()) << lastMessage();
    std::remove(path.c_str());
}

TEST_F(ShaderProgramTest, CompileErrorNamesProgramAndStage) {
    struct Case {
        const char* vertex;
        const char* fragment;
        const char* prefix;
    } cases[] = {
        {"void main() { gl_Position = undeclaredThing; }\n", whiteFragment, "Error compiling shader broken [VS]: "},
        {passVertex, "void main() { gl_FragColor = vec3(1.0); }\n", "Error compiling shader broken [FS]: "},
    };
    for (const Case& c : cases) {
        // Starting afresh for each case makes message 0 below belong to this build and not to the
        // previous one.
        captureMessages();
        ShaderSource vertex = sourceOf(c.vertex), fragment = sourceOf(c.fragment);
        buildShaderProgram("broken", &vertex, &fragment);
        // Only the first message is checked, so further ones may follow it.
        ASSERT_FALSE(capturedMessages().empty());
        const std::string& message = capturedMessages()[0].text;
        ASSERT_EQ(message.rfind(c.prefix, 0), 0u) << message;
        EXPECT_GT(message.size(), std::string(c.prefix).size()) << "the driver's log follows the tag";
    }
}

TEST_F(ShaderProgramTest, LongCompileLogIsCutTo1023Characters) {
    std::string body;
    // Every line uses a new undeclared name, giving the compiler a fresh error each time. With 200
    // errors, six characters apiece already make 1200, more than the limit.
    for (int i = 0; i < 200; ++i) body += "    undeclared" + std::to_string(i) + " = 1.0;\n";
    ShaderSource fragment = sourceOf("void main() {\n" + body + "}\n");
    ShaderSource vertex = sourceOf(passVertex);
    buildShaderProgram("noisy", &vertex, &fragment);
    ASSERT_FALSE(capturedMessages().empty());
    std::string prefix = "Error compiling shader noisy [FS]: ";
    const std::string& message = capturedMessages()[0].text;
    ASSERT_EQ(message.rfind(prefix, 0), 0u);
    // The limit applies to the driver's log alone; the prefix comes on top of it.
    EXPECT_EQ(message.size() - prefix.size(), 1023u);
}

TEST_F(ShaderProgramTest, LinkErrorShowsNameThenLogOnTheNextLine) {
    // Compiles, but calls a function nobody defines.
    ShaderSource vertex = sourceOf(passVertex);
    // The prototype satisfies the compiler, so the missing body only comes to light when the
    // stages are linked.
    ShaderSource fragment = sourceOf("vec4 shade();\nvoid main() { gl_FragColor = shade(); }\n");
    ShaderProgram program = buildShaderProgram("unlinked", &vertex, &fragment);
    // A single message shows that both stages compiled and only the link failed.
    ASSERT_EQ(capturedMessages().size(), 1u);
    const std::string& message = capturedMessages()[0].text;
    ASSERT_EQ(message.rfind("Error linking shader unlinked\n", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("Error linking shader unlinked\n").size());
    EXPECT_NE(program, 0u) << "a program that failed to link is still returned";
}

TEST_F(ShaderProgramTest, FailedStageIsLeftOutUnderTheOverride) {
    // The broken fragment stage is dropped; the vertex stage alone links.
    ShaderSource vertex = sourceOf(passVertex);
    ShaderSource fragment = sourceOf("this is not GLSL\n");
    ShaderProgram program = buildShaderProgram("half", &vertex, &fragment);
    ASSERT_EQ(capturedMessages().size(), 1u);
    GLint attached = 0, linked = 0;
    glGetObjectParameterivARB(program, GL_OBJECT_ATTACHED_OBJECTS_ARB, &attached);
    glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
    // Two stages went in and one is attached, so the failed one never reached the link. The
    // fixed-function pipeline stands in for the fragment stage.
    EXPECT_EQ(attached, 1);
    EXPECT_TRUE(linked);
}

}  // namespace
