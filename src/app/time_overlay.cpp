// The overlay: its text, the seek bar, notices, shader logs and drawing.
#include "app/time_overlay.h"

#include <math.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

#include "app/capture_window.h"
#include "app/live_frame.h"
#include "app/player_keys.h"
#include "app/run_rules.h"
#include "capture/capture.h"
#include "capture/capture_run.h"
#include "capture/storyboard.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "gl/gl_api.h"
#include "gl/shader.h"
#include "music/music.h"
#include "platform/platform.h"
#include "render/render_state.h"
#include "show/director.h"

// ---- module state ---------------------------------------------------------
bool timeOverlayShown = false;
static std::uint64_t rateStartUs = 0;  // start of the current counting period
static int rateFrames = 0;             // frames counted in it
static double shownRate = 0.0;         // frames per second of the last period
static char notice[160] = "";
static bool noticeIsError = false;
static std::uint64_t noticeUntilUs = 0;
static StoryboardPanel sceneWindows[maxStoryboardPanels];  // the bar's marks, made on first use
static int sceneWindowCount = -1;
static int barLastFrame = 0;
static int areaWidth = 0, areaHeight = 0;  // the window, while drawing

static constexpr std::uint64_t ratePeriodUs = 500000;
static constexpr std::uint64_t noticeUs = 2000000;
static constexpr float textScale = 2.0f;  // window pixels per font unit
static constexpr float smallScale = 1.5f;  // the key lines
static constexpr float boxMargin = 6.0f;
static constexpr int maxLogLines = 14;

const char* const overlayKeyLines[2] = {
    "Space pause  Left/Right bar  Up/Down pattern  Home start  Esc quit",
    "f full screen  m mute  9/0 volume  F12 picture  F5 shaders",
};

void formatTimeOverlay(char* out, int size, float t, double fps, bool frozen) {
    // The music's pattern and row, which the seeking keys go to: the music
    // runs 0.25 patterns ahead of show time, so its pattern 1 starts at 0.75.
    double clock = static_cast<double>(t) + 0.25;
    double pattern = std::floor(clock);
    int row = static_cast<int>(std::floor((clock - pattern) * 64.0));
    std::snprintf(out, static_cast<size_t>(size), "t %.3f  pattern %d row %d  %s  %.0f fps%s",
                  static_cast<double>(t), static_cast<int>(pattern), row, sceneName(mainSceneAt(t).scene), fps,
                  frozen ? "  paused" : "");
}

void setTimeOverlayShown(bool shown) {
    timeOverlayShown = shown;
    // The cursor is hidden in full screen, but the seek bar takes clicks.
    if (frameWindow && windowIsFullscreen(frameWindow)) showPlatformCursor(shown);
}

void showOverlayNotice(const char* text, bool error) {
    std::snprintf(notice, sizeof notice, "%s", text);
    noticeIsError = error;
    noticeUntilUs = platformTicksMicroseconds() + noticeUs;
}

static float clockOfFrame(int frame) {
    return patternsFromMilliseconds(static_cast<int>(std::trunc(frame * captureFrameMs)));
}

static void planSceneWindows() {
    if (sceneWindowCount >= 0) return;
    barLastFrame = lastCaptureFrame();
    sceneWindowCount = planStoryboardPanels(barLastFrame, bpm, sceneWindows, maxStoryboardPanels);
}

float seekBarEndClock() {
    planSceneWindows();
    return clockOfFrame(barLastFrame + 1);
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

// ---- drawing (window pixels, top left origin, inside glBegin(GL_QUADS)) -------
static void fillRect(float x0, float y0, float x1, float y1, float r, float g, float b, float a) {
    glColor4f(r, g, b, a);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
}

static float textWidth(const char* text, float scale = textScale) {
    return static_cast<float>(stb_easy_font_width(const_cast<char*>(text))) * scale;
}

static void drawText(float x, float y, const char* text, float scale, float r, float g, float b) {
    static float quads[4096 * 16];  // 4 vertices of (x, y, z, colour) per quad
    int count = stb_easy_font_print(0.0f, 0.0f, const_cast<char*>(text), nullptr, quads, sizeof quads);
    glColor4f(r, g, b, 1.0f);
    for (int q = 0; q < count * 4; ++q) glVertex2f(x + quads[q * 4] * scale, y + quads[q * 4 + 1] * scale);
}

// Lines of text in a dark box whose top left is at (x, y); the first
// `large` lines at full size, the others smaller.
static void drawTextBox(float x, float y, const char* const* lines, int count, int large, float r, float g, float b) {
    float width = 0.0f, height = 0.0f;
    for (int i = 0; i < count; ++i) {
        float scale = i < large ? textScale : smallScale;
        width = std::max(width, textWidth(lines[i], scale));
        height += 10.0f * scale;
    }
    height -= textScale;
    fillRect(x - boxMargin, y - boxMargin, x + width + boxMargin, y + height + boxMargin, 0.0f, 0.0f, 0.0f, 0.6f);
    for (int i = 0; i < count; ++i) {
        float scale = i < large ? textScale : smallScale;
        drawText(x, y, lines[i], scale, r, g, b);
        y += 10.0f * scale;
    }
}

static void drawInfoBox() {
    char line[200];
    formatTimeOverlay(line, sizeof line, previousPatternTime, shownRate, frozenTime != 0.0f || capturePaused);
    if (runRules().overlayShowsScale && (renderScaleAuto || renderScale != 1.0f)) {
        size_t used = std::strlen(line);
        std::snprintf(line + used, sizeof line - used, "  scale %.2f%s", static_cast<double>(renderScale),
                      renderScaleAuto ? " auto" : "");
    }
    const char* lines[3] = {line, overlayKeyLines[0], overlayKeyLines[1]};
    drawTextBox(boxMargin * 2.0f, boxMargin * 2.0f, lines, runRules().overlayLines, 1, 1.0f, 1.0f, 1.0f);
}

static void drawSeekBar() {
    planSceneWindows();
    SeekBar bar = seekBarRect(areaWidth, areaHeight);
    float end = seekBarEndClock();
    float x0 = static_cast<float>(bar.x), y0 = static_cast<float>(bar.y);
    float y1 = y0 + static_cast<float>(bar.height);
    auto columnOf = [&](float clock) { return x0 + static_cast<float>(bar.width) * std::clamp(clock / end, 0.0f, 1.0f); };
    fillRect(x0 - 3.0f, y0 - 3.0f, x0 + bar.width + 3.0f, y1 + 3.0f, 0.0f, 0.0f, 0.0f, 0.6f);
    float now = previousPatternTime + 0.25f;  // the clock of the frame on screen
    for (int k = 0; k < sceneWindowCount; ++k) {
        float a = columnOf(clockOfFrame(sceneWindows[k].firstFrame));
        float b = columnOf(clockOfFrame(sceneWindows[k].lastFrame + 1));
        float shade = k % 2 ? 0.35f : 0.5f;
        float played = std::clamp(columnOf(now), a, b);
        fillRect(a, y0, played, y1, shade * 0.5f + 0.3f, shade * 0.8f + 0.3f, 1.0f, 0.9f);
        fillRect(played, y0, b, y1, shade, shade, shade, 0.9f);
        fillRect(a, y0 - 3.0f, a + 1.0f, y1 + 3.0f, 1.0f, 1.0f, 1.0f, 0.8f);  // the window's start
    }
    float x = columnOf(now);
    fillRect(x - 1.5f, y0 - 5.0f, x + 1.5f, y1 + 5.0f, 1.0f, 1.0f, 1.0f, 1.0f);
}

static void drawNotice() {
    if (!notice[0] || platformTicksMicroseconds() > noticeUntilUs) return;
    float x = static_cast<float>(areaWidth) - textWidth(notice) - boxMargin * 2.0f;
    const char* lines[1] = {notice};
    if (noticeIsError)
        drawTextBox(x, boxMargin * 2.0f, lines, 1, 1, 1.0f, 0.45f, 0.4f);
    else
        drawTextBox(x, boxMargin * 2.0f, lines, 1, 1, 1.0f, 1.0f, 0.6f);
}

// The logs of programs whose rebuild failed, at the bottom left above the
// seek bar, cut to what fits.
static void drawShaderLogs() {
    static char text[8 * (shaderLogSize + 160)];
    const char* lines[maxLogLines];
    int count = 0;
    text[0] = 0;
    size_t used = 0;
    for (int p = 0; p < 8; ++p) {
        const char* log = shaderReloadLog(p);
        if (!log) continue;
        used += static_cast<size_t>(std::snprintf(text + used, sizeof text - used, "%s%s (the previous build runs)\n%s",
                                                  used ? "\n" : "", shaderCatalogue[p].name, log));
        used = std::min(used, sizeof text - 1);
    }
    if (!used) return;
    // One line per text line; stb_easy_font would draw a line feed as a new
    // line itself, so each line is cut out and drawn on its own.
    int maxColumns = std::max(20, static_cast<int>((areaWidth - 4.0f * boxMargin) / (6.0f * smallScale)));
    for (char* p = text; *p && count < maxLogLines;) {
        char* end = std::strchr(p, '\n');
        char* next = end ? end + 1 : p + std::strlen(p);
        if (end) *end = 0;
        if (static_cast<int>(std::strlen(p)) > maxColumns) p[maxColumns] = 0;
        if (*p) lines[count++] = p;
        p = next;
    }
    float y = static_cast<float>(areaHeight) - 40.0f - count * 10.0f * smallScale;
    drawTextBox(boxMargin * 2.0f, y, lines, count, 0, 1.0f, 0.55f, 0.5f);
}

static bool anyShaderLog() {
    for (int p = 0; p < 8; ++p)
        if (shaderReloadLog(p)) return true;
    return false;
}

void drawTimeOverlay(bool countsFrame) {
    if (countsFrame) countFrame();
    bool noticeShown = notice[0] && platformTicksMicroseconds() <= noticeUntilUs;
    bool logs = anyShaderLog();
    if (!timeOverlayShown && !noticeShown && !logs) return;
    int width = areaWidth = frameSizes.window.width;
    int height = areaHeight = frameSizes.window.height;

    // Window pixels, top left origin, over the whole window (the bars too).
    // One push of every group: with Mesa, a state changed under a nested
    // push of another group is not restored by the outer pop.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    GLhandleARB program = glGetHandleARB(GL_PROGRAM_OBJECT_ARB);
    glUseProgramObjectARB(0);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, width, height, 0.0, -1.0, 1.0);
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

    glBegin(GL_QUADS);
    if (timeOverlayShown) drawInfoBox();
    if (timeOverlayShown && runRules().seekBar) drawSeekBar();
    if (noticeShown) drawNotice();
    if (logs) drawShaderLogs();
    glEnd();

    glUseProgramObjectARB(program);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();  // the matrix mode and the active texture unit too
}
