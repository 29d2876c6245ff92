// The storyboard: planning the panels, taking their frames, the labelled
// contact sheet and its PNG file.
#include "capture/storyboard.h"

#include <math.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

#include "capture/capture.h"
#include "capture/capture_lock.h"
#include "capture/capture_run.h"
#include "capture/png_file.h"
#include "core/error.h"
#include "music/music.h"

// ---- module state ---------------------------------------------------------
const char* storyboardPath = nullptr;
static StoryboardPanel panels[maxStoryboardPanels];
static int panelCount = 0;
static int panelsTaken = 0;
static StoryboardLayout layout = {};
static unsigned char* sheet = nullptr;  // rgb, top row first
static double bestScores[maxStoryboardPanels];  // how much the panel's frame so far shows

static constexpr int sheetGap = 8;        // pixels around and between the panels
static constexpr int labelHeight = 34;    // the strip beneath each panel
static constexpr int nameScale = 2;       // the scene name at twice the font's size
static constexpr unsigned char backgroundGrey = 22;
static constexpr double clearlyMore = 1.0;  // bits more than the middle frame for another to be taken
static constexpr double blinkReach = 0.0625;  // a cut blinks to black this far either side (patterns)

// ---- planning ------------------------------------------------------------------

// Whether a cut lies in (t0, t1]: the picture blinks to black there and a
// new shot begins.
static bool cutBetween(float t0, float t1) {
    // The interval is open at t0 and closed at t1, so a cut exactly on a frame's time belongs to
    // that frame and is not counted again for the next one.
    for (float c : cutTimes)
        if (t0 < c && c <= t1) return true;
    return false;
}

static bool nearCut(double t) {
    for (float c : cutTimes)
        if (std::fabs(t - c) < blinkReach) return true;
    return false;
}

// The frames at 1/6 to 5/6 of the window, the middle always among them.
static void planCandidates(StoryboardPanel* p, float tempo) {
    int span = p->lastFrame - p->firstFrame;
    p->candidateCount = 0;
    for (int c = 1; c <= storyboardCandidates; ++c) {
        int n = p->firstFrame + span * c / (storyboardCandidates + 1);
        if (n != p->frame && nearCut(captureFrameTime(n, tempo))) continue;
        if (p->candidateCount > 0 && p->candidates[p->candidateCount - 1] >= n) continue;
        p->candidates[p->candidateCount++] = n;
    }
}

int planStoryboardPanels(int lastFrame, float tempo, StoryboardPanel* out, int capacity) {
    int count = 0;
    SceneCall previous = {SCENE_NONE, 0.0f, -1, 0.0f};
    float previousTime = 0.0f;
    for (int n = 0; n <= lastFrame; ++n) {
        float t = captureFrameTime(n, tempo);
        SceneCall c = mainSceneAt(t);
        bool cut = n > 0 && cutBetween(previousTime, t);
        previousTime = t;
        if (n > 0 && c.scene == previous.scene && c.arg == previous.arg && !cut) {
            out[count - 1].lastFrame = n;
            continue;
        }
        if (count == capacity) break;
        out[count++] = StoryboardPanel{n, n, n, c.scene};
        previous = c;
    }
    for (int k = 0; k < count; ++k) {
        out[k].frame = (out[k].firstFrame + out[k].lastFrame) / 2;
        planCandidates(&out[k], tempo);
    }
    return count;
}

double storyboardFrameScore(const unsigned char* pixels, int width, int height) {
    double counts[256] = {};
    int count = 0;
    for (int y = 0; y < height; y += 2)
        for (int x = 0; x < width; x += 2) {
            const unsigned char* p = pixels + (static_cast<size_t>(y) * width + x) * 3;
            counts[(114 * p[0] + 587 * p[1] + 299 * p[2]) / 1000] += 1.0;
            ++count;
        }
    double bits = 0.0;
    for (double c : counts)
        if (c > 0.0) bits -= c / count * std::log2(c / count);
    return bits;
}

// Chooses the smallest column count whose square holds all panels, then as many rows as needed.
// Ten panels of 1280x720 frames give 4 columns and 3 rows of 640x360, on a sheet of 2600x1214. The
// lower bounds of 1 keep the divisions valid for a count of zero and for tiny frames.
StoryboardLayout storyboardLayout(int count, int width, int height) {
    StoryboardLayout l;
    l.panelWidth = std::max(width / 2, 1);
    l.panelHeight = std::max(height / 2, 1);
    l.columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count)))));
    l.rows = std::max(1, (count + l.columns - 1) / l.columns);
    l.sheetWidth = sheetGap + l.columns * (l.panelWidth + sheetGap);
    l.sheetHeight = sheetGap + l.rows * (l.panelHeight + labelHeight + sheetGap);
    return l;
}

void storyboardPanelOrigin(const StoryboardLayout& l, int k, int* x, int* y) {
    *x = sheetGap + (k % l.columns) * (l.panelWidth + sheetGap);
    *y = sheetGap + (k / l.columns) * (l.panelHeight + labelHeight + sheetGap);
}

void beginStoryboard() {
    panelCount = planStoryboardPanels(lastCaptureFrame(), bpm, panels, maxStoryboardPanels);
    panelsTaken = 0;
    if (panelCount == 0) return;
    const StoryboardPanel& last = panels[panelCount - 1];
    captureSession.firstFrame = panels[0].candidates[0];
    captureSession.endFrame = last.candidates[last.candidateCount - 1] + 1;
}

// Whether candidate `frame` of panel p, showing `score`, takes the place of
// the best one so far: the middle frame stays unless another shows clearly
// more.
static bool showsMore(const StoryboardPanel& p, int frame, double score, double best, bool first) {
    int middle = (p.firstFrame + p.lastFrame) / 2;
    if (first) return true;
    if (frame == middle) return score + clearlyMore >= best;
    if (p.frame == middle) return score > best + clearlyMore;
    return score > best;
}

// ---- panels --------------------------------------------------------------------

void addStoryboardFrame(const unsigned char* pixels, int width, int height, int frame) {
    int k = 0, j = 0;
    for (; k < panelCount; ++k) {
        for (j = 0; j < panels[k].candidateCount && panels[k].candidates[j] != frame; ++j) {
        }
        if (j < panels[k].candidateCount) break;
    }
    if (k == panelCount) return;
    StoryboardPanel& panel = panels[k];
    const bool lastCandidate = j + 1 == panel.candidateCount;
    // Then the next candidate, of this panel or the next.
    if (!lastCandidate)
        captureSession.firstFrame = panel.candidates[j + 1];
    else if (k + 1 < panelCount)
        captureSession.firstFrame = panels[k + 1].candidates[0];
    if (lastCandidate) panelsTaken += 1;
    double score = storyboardFrameScore(pixels, width, height);
    if (!showsMore(panel, frame, score, bestScores[k], j == 0)) return;
    bestScores[k] = score;
    panel.frame = frame;
    if (!sheet) {
        layout = storyboardLayout(panelCount, width, height);
        size_t size = static_cast<size_t>(layout.sheetWidth) * layout.sheetHeight * 3;
        sheet = static_cast<unsigned char*>(std::malloc(size));
        if (!sheet) fatalError("out of memory for the storyboard");
        std::memset(sheet, backgroundGrey, size);
    }
    // Each panel pixel is the mean of 2 x 2 frame pixels; the frame's rows
    // come bottom first.
    int ox, oy;
    storyboardPanelOrigin(layout, k, &ox, &oy);
    size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < layout.panelHeight; ++y) {
        int top = std::min(2 * y, height - 1), below = std::min(2 * y + 1, height - 1);
        const unsigned char* r0 = pixels + row * static_cast<size_t>(height - 1 - top);
        const unsigned char* r1 = pixels + row * static_cast<size_t>(height - 1 - below);
        unsigned char* out = sheet + (static_cast<size_t>(oy + y) * layout.sheetWidth + ox) * 3;
        for (int x = 0; x < layout.panelWidth; ++x) {
            int left = std::min(2 * x, width - 1) * 3, right = std::min(2 * x + 1, width - 1) * 3;
            for (int c = 0; c < 3; ++c) {
                int sum = r0[left + c] + r0[right + c] + r1[left + c] + r1[right + c];
                out[x * 3 + 2 - c] = static_cast<unsigned char>((sum + 2) / 4);  // blue-green-red to rgb
            }
        }
    }
}

// ---- labels and the file ----------------------------------------------------

// Draws text into the sheet at (x, y), top left, `scale` sheet pixels per
// font unit, clipped to the strip of width `maxWidth`.
static void drawSheetText(const char* text, int x, int y, int scale, unsigned char grey, int maxWidth) {
    // The font writes 16-byte vertices whose last 4 bytes are a colour, so a quad spans 16 floats.
    // The colour is not used; grey is painted instead.
    static float quads[4096 * 16];  // 4 vertices of 4 floats (x, y, z, colour) per quad
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%s", text);
    int count = stb_easy_font_print(0.0f, 0.0f, buffer, nullptr, quads, sizeof quads);
    for (int q = 0; q < count; ++q) {
        const float* v = quads + q * 16;
        // Takes the bounds over all four corners, so the fill does not depend on the vertex order.
        float x0 = std::min({v[0], v[4], v[8], v[12]}), x1 = std::max({v[0], v[4], v[8], v[12]});
        float y0 = std::min({v[1], v[5], v[9], v[13]}), y1 = std::max({v[1], v[5], v[9], v[13]});
        // Only the right edge is cut to maxWidth; a quad wholly beyond it ends up with px0 >= px1
        // and paints nothing. This keeps a long scene name out of the next panel's column.
        int px0 = x + static_cast<int>(x0 * scale), px1 = std::min(x + static_cast<int>(x1 * scale), x + maxWidth);
        int py0 = y + static_cast<int>(y0 * scale), py1 = y + static_cast<int>(y1 * scale);
        for (int py = std::max(py0, 0); py < std::min(py1, layout.sheetHeight); ++py)
            for (int px = std::max(px0, 0); px < std::min(px1, layout.sheetWidth); ++px)
                std::memset(sheet + (static_cast<size_t>(py) * layout.sheetWidth + px) * 3, grey, 3);
    }
}

static void labelPanel(int k) {
    int ox, oy;
    storyboardPanelOrigin(layout, k, &ox, &oy);
    int y = oy + layout.panelHeight + 5;
    drawSheetText(sceneName(panels[k].scene), ox, y, nameScale, 235, layout.panelWidth);
    char line[96];
    std::snprintf(line, sizeof line, "t %.3f   frame %d", static_cast<double>(captureFrameTime(panels[k].frame, bpm)),
                  panels[k].frame);
    drawSheetText(line, ox, y + 18, 1, 160, layout.panelWidth);
}

// Writes the sheet as PNG under the run's temporary name beside the file,
// then renames it into place: an earlier storyboard is replaced only by a
// whole one. Returns 0, or the errno of the failure (the temporary file is
// removed, the earlier file left as it was).
static int writeSheet() {
    const std::vector<unsigned char> png =
        encodePng(sheet, layout.sheetWidth, layout.sheetHeight, layout.sheetWidth * 3);
    if (png.empty()) return ENOMEM;
    const char* name = claimedFileName()[0] ? claimedFileName() : storyboardPath;
    return writeCaptureFile("png", name, png.data(), png.size(), true);
}

bool finishStoryboard() {
    if (panelsTaken < panelCount || !sheet) {
        warningf("the run ended after %d of %d storyboard frames; %s was not written", panelsTaken, panelCount,
                 storyboardPath);
        return false;
    }
    for (int k = 0; k < panelCount; ++k) labelPanel(k);
    int error = writeSheet();
    if (error) {
        warningf("could not write %s: %s", storyboardPath, std::strerror(error));
        return false;
    }
    std::printf("%s: %d scenes, %dx%d\n", storyboardPath, panelCount, layout.sheetWidth, layout.sheetHeight);
    for (int k = 0; k < panelCount; ++k)
        std::printf("%6d  t %7.3f  %s\n", panels[k].frame, static_cast<double>(captureFrameTime(panels[k].frame, bpm)),
                    sceneName(panels[k].scene));
    std::fflush(stdout);
    return true;
}
