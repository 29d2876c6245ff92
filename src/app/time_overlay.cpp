// The time overlay: its text, the frame rate and the drawing.
#include "app/time_overlay.h"

#include <math.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

#include "core/settings.h"
#include "gl/gl_api.h"
#include "music/music.h"
#include "platform/platform.h"
#include "render/render_state.h"
#include "show/director.h"

// ---- module state ---------------------------------------------------------
bool timeOverlayShown = false;
static std::uint64_t rateStartUs = 0;  // start of the current counting period
static int rateFrames = 0;             // frames counted in it
static double shownRate = 0.0;         // frames per second of the last period

static constexpr std::uint64_t ratePeriodUs = 500000;
static constexpr float textScale = 2.0f;  // window pixels per font unit
static constexpr float boxMargin = 6.0f;

void formatTimeOverlay(char* out, int size, float t, double fps, bool frozen) {
    double pattern = std::floor(static_cast<double>(t));
    int row = static_cast<int>(std::floor((t - pattern) * 64.0));
    std::snprintf(out, static_cast<size_t>(size), "t %.3f  pattern %d row %d  %s  %.0f fps%s",
                  static_cast<double>(t), static_cast<int>(pattern), row, sceneName(mainSceneAt(t).scene), fps,
                  frozen ? "  paused" : "");
}

static void countFrame() {
    std::uint64_t now = platformTicksMicroseconds();
    if (rateStartUs == 0) rateStartUs = now;
    rateFrames += 1;
    if (now - rateStartUs >= ratePeriodUs) {
        shownRate = rateFrames / (static_cast<double>(now - rateStartUs) * 1e-6);
        rateStartUs = now;
        rateFrames = 0;
    }
}

void drawTimeOverlay() {
    countFrame();
    if (!timeOverlayShown) return;
    char text[160];
    formatTimeOverlay(text, sizeof text, previousPatternTime, shownRate, frozenTime != 0.0f);
    static float quads[2048 * 16];  // 4 vertices of (x, y, z, colour) per quad
    int count = stb_easy_font_print(0.0f, 0.0f, text, nullptr, quads, sizeof quads);
    float width = static_cast<float>(stb_easy_font_width(text)) * textScale;
    float height = 9.0f * textScale;

    // Window pixels, top left origin, over the whole window (the bars too).
    // One push of every group: with Mesa, a state changed under a nested
    // push of another group is not restored by the outer pop.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    GLhandleARB program = glGetHandleARB(GL_PROGRAM_OBJECT_ARB);
    glUseProgramObjectARB(0);
    glViewport(0, 0, screenWidth, screenHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, screenWidth, screenHeight, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    disableTextureUnits();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    float x = boxMargin * 2.0f, y = boxMargin * 2.0f;
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
    glBegin(GL_QUADS);
    glVertex2f(x - boxMargin, y - boxMargin);
    glVertex2f(x + width + boxMargin, y - boxMargin);
    glVertex2f(x + width + boxMargin, y + height + boxMargin);
    glVertex2f(x - boxMargin, y + height + boxMargin);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (int q = 0; q < count * 4; ++q) glVertex2f(x + quads[q * 4] * textScale, y + quads[q * 4 + 1] * textScale);
    glEnd();

    glUseProgramObjectARB(program);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();  // the matrix mode and the active texture unit too
}
