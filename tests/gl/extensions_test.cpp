// The extension-token walk and the loaded entry points.
#include "gl/extensions.h"

#include <gtest/gtest.h>

#include "gl/gl_api.h"
#include "test_support.h"

namespace {

// Checks extension lookup at two levels. The first test passes literal lists to extensionListHas
// without opening a GL context, so only the text walk is under test. The second opens the test
// context and asks the running driver, through hasExtension and then through the loaded function
// pointers.
TEST(Extensions, TokenWalkMatchesWholeTokensOnly) {
    // A hit needs the token's full length: a longer token that starts with the name misses, and so
    // does a token that is only its beginning.
    struct Case {
        const char* list;
        const char* name;
        bool found;
    } cases[] = {
        {"GL_ARB_multitexture GL_EXT_x", "GL_ARB_multitexture", true},
        {"GL_ARB_multitextureX GL_EXT_x", "GL_ARB_multitexture", false},
        {"GL_EXT_x GL_ARB_multi", "GL_ARB_multitexture", false},
        {"GL_EXT_x GL_ARB_multitexture", "GL_ARB_multitexture", true},   // last token, no blank after it
        {"GL_EXT_x GL_ARB_multitexture ", "GL_ARB_multitexture", true},  // last token, blank after it
        {"GL_ARB_MULTITEXTURE", "GL_ARB_multitexture", false},
        {"", "GL_ARB_multitexture", false},
        {"GL_EXT_x", "", false},
        {nullptr, "GL_EXT_x", false},
        {"GL_EXT_x", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extensionListHas(c.list, c.name), c.found) << (c.list ? c.list : "(null)") << " / "
                                                             << (c.name ? c.name : "(null)");
}

TEST(Extensions, TheDriverOffersWhatTheShowNeeds) {
    ASSERT_TRUE(openTestGl());
    for (const char* name : {"GL_ARB_multitexture", "GL_ARB_texture_env_combine", "GL_EXT_framebuffer_object",
                             "GL_ARB_shader_objects"})
        EXPECT_TRUE(hasExtension(name)) << name;
    EXPECT_NE(glActiveTextureARB, nullptr);
    EXPECT_NE(glGenRenderbuffersEXT, nullptr);
    EXPECT_NE(glLinkProgramARB, nullptr);
    // This one belongs to the assembly-program extensions, which the names asked for above do not
    // include.
    EXPECT_NE(glGetProgramivARB, nullptr);
}

}  // namespace
