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
#include "app/window_proc.h"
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
static int pointerX = -1, pointerY = -1;    // the pointer in the window; -1: not in it
static float infoBoxBottom = 0.0f;          // below the F1 box while it is shown, where notices go

static constexpr std::uint64_t ratePeriodUs = 500000;
static constexpr std::uint64_t noticeUs = 2000000;
static constexpr float textScale = 2.0f;  // window pixels per font unit
static constexpr float smallScale = 1.5f;  // the key lines
static constexpr float boxMargin = 6.0f;
static constexpr int maxLogLines = 14;

const char* const overlayKeyLines[overlayKeyLineCount] = {
    "Space pause  , . frame  Left/Right bar  Up/Down pattern  Home start  Esc quit",
    "Ctrl+Left/Right scene  right click: scene start  l loop (Shift: at bars)",
    "[ ] speed 10%  { } half/double  Backspace 1x  f full screen  m mute",
    "9/0 volume  F12 picture  F5 shaders",
};

void formatTimeOverlay(char* out, int size, float t, double fps, bool frozen) {
    // The music's pattern and row, which the seeking keys go to: the music
    // runs 0.25 patterns ahead of show time, so its pattern 1 starts at 0.75.
    double clock = static_cast<double>(t) + 0.25;
    double pattern = std::floor(clock);
    int row = static_cast<int>(std::floor((clock - pattern) * 64.0));
    std::snprintf(out, static_cast<size_t>(size), "t %.3f  frame %d  pattern %d row %d  %s  %.0f fps%s",
                  static_cast<double>(t), captureFrameNear(t, bpm), static_cast<int>(pattern), row,
                  sceneName(mainSceneAt(t).scene), fps, frozen ? "  paused" : "");
}

void formatPlayingState(char* out, int size, float speed, int loopCount, float loopA, float loopB) {
    out[0] = 0;
    int used = 0;
    if (speed != 1.0f)
        used = std::snprintf(out, static_cast<size_t>(size), "  speed %.2fx", static_cast<double>(speed));
    used = std::clamp(used, 0, size - 1);
    if (loopCount == 1)
        std::snprintf(out + used, static_cast<size_t>(size - used), "  A %.3f (l sets B)",
                      static_cast<double>(loopA - 0.25f));
    else if (loopCount == 2)
        std::snprintf(out + used, static_cast<size_t>(size - used), "  loop %.3f-%.3f",
                      static_cast<double>(loopA - 0.25f), static_cast<double>(loopB - 0.25f));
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
    if (sceneWindowCount >= 0 && barLastFrame == lastCaptureFrame()) return;  // planned for this stream
    barLastFrame = lastCaptureFrame();
    sceneWindowCount = planStoryboardPanels(barLastFrame, bpm, sceneWindows, maxStoryboardPanels);
}

float seekBarEndClock() {
    planSceneWindows();
    return clockOfFrame(barLastFrame + 1);
}

int sceneWindowStarts(float* out, int capacity) {
    planSceneWindows();
    int count = std::min(sceneWindowCount, capacity);
    for (int k = 0; k < count; ++k) out[k] = clockOfFrame(sceneWindows[k].firstFrame);
    return count;
}

void pointSeekBar(int x, int y) {
    pointerX = x;
    pointerY = y;
}

void formatSeekBarHover(char* out, int size, float clock) {
    planSceneWindows();
    int k = 0;
    while (k + 1 < sceneWindowCount && clockOfFrame(sceneWindows[k + 1].firstFrame) <= clock) ++k;
    SceneKind scene = sceneWindowCount > 0 ? sceneWindows[k].scene : mainSceneAt(clock - 0.25f).scene;
    float start = sceneWindowCount > 0 ? clockOfFrame(sceneWindows[k].firstFrame) : 0.0f;
    std::snprintf(out, static_cast<size_t>(size), "t %.3f  %s (from %.3f)", static_cast<double>(clock - 0.25f),
                  sceneName(scene), static_cast<double>(start - 0.25f));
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
static float drawTextBox(float x, float y, const char* const* lines, int count, int large, float r, float g, float b) {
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
    return y + boxMargin;  // the box's bottom
}

static void drawInfoBox() {
    char line[200];
    formatTimeOverlay(line, sizeof line, previousPatternTime, shownRate, frozenTime != 0.0f || capturePaused);
    if (runRules().overlayShowsPlayer && (renderScaleAuto || renderScale != 1.0f)) {
        size_t used = std::strlen(line);
        std::snprintf(line + used, sizeof line - used, "  scale %.2f%s", static_cast<double>(renderScale),
                      renderScaleAuto ? " auto" : "");
    }
    if (runRules().overlayShowsPlayer) {
        size_t used = std::strlen(line);
        formatPlayingState(line + used, static_cast<int>(sizeof line - used), playbackSpeed, loopMarks.count,
                           loopMarks.a, loopMarks.b);
    }
    const char* lines[1 + overlayKeyLineCount] = {line};
    for (int k = 0; k < overlayKeyLineCount; ++k) lines[1 + k] = overlayKeyLines[k];
    // A first line too long for the window (the speed and the loop on a
    // narrow one) is drawn at the keys' size.
    int large = textWidth(line) <= static_cast<float>(areaWidth) - boxMargin * 4.0f ? 1 : 0;
    const int count = runRules().overlayShowsPlayer ? 1 + overlayKeyLineCount : 1;
    infoBoxBottom = drawTextBox(boxMargin * 2.0f, boxMargin * 2.0f, lines, count, large, 1.0f, 1.0f, 1.0f);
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
    // The A-B loop: its span in amber over the bar, A and B as tall marks.
    if (loopMarks.count == 2)
        fillRect(columnOf(loopMarks.a), y0 + 2.0f, columnOf(loopMarks.b), y1 - 2.0f, 1.0f, 0.7f, 0.15f, 0.9f);
    for (int m = 0; m < loopMarks.count; ++m) {
        float at = columnOf(m == 0 ? loopMarks.a : loopMarks.b);
        fillRect(at - 1.0f, y0 - 8.0f, at + 1.0f, y1 + 3.0f, 1.0f, 0.7f, 0.15f, 1.0f);
    }
    float x = columnOf(now);
    fillRect(x - 1.5f, y0 - 5.0f, x + 1.5f, y1 + 5.0f, 1.0f, 1.0f, 1.0f, 1.0f);
}

// The scene and time under the pointer, above the bar at the pointer.
static void drawSeekBarHover() {
    SeekBar bar = seekBarRect(areaWidth, areaHeight);
    if (!onSeekBar(bar, pointerX, pointerY)) return;
    char text[96];
    formatSeekBarHover(text, sizeof text, seekBarClock(bar, pointerX, seekBarEndClock()));
    float width = textWidth(text);
    float x = std::clamp(static_cast<float>(pointerX) - width * 0.5f, boxMargin * 2.0f,
                         static_cast<float>(areaWidth) - width - boxMargin * 2.0f);
    const char* lines[1] = {text};
    drawTextBox(x, static_cast<float>(bar.y) - 34.0f, lines, 1, 1, 1.0f, 1.0f, 0.8f);
    float px = static_cast<float>(pointerX);
    fillRect(px - 0.5f, static_cast<float>(bar.y) - 4.0f, px + 0.5f, static_cast<float>(bar.y + bar.height) + 4.0f,
             1.0f, 1.0f, 0.8f, 0.9f);
}

static void drawNotice() {
    if (!notice[0] || platformTicksMicroseconds() > noticeUntilUs) return;
    float x = static_cast<float>(areaWidth) - textWidth(notice) - boxMargin * 2.0f;
    float y = timeOverlayShown ? infoBoxBottom + boxMargin * 2.0f : boxMargin * 2.0f;  // clear of the F1 box
    const char* lines[1] = {notice};
    if (noticeIsError)
        drawTextBox(x, y, lines, 1, 1, 1.0f, 0.45f, 0.4f);
    else
        drawTextBox(x, y, lines, 1, 1, 1.0f, 1.0f, 0.6f);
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
    if (timeOverlayShown && runRules().seekBar) {
        drawSeekBar();
        drawSeekBarHover();
    }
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
