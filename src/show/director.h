#pragma once
// The show director: turns the music position into the frame. Once per frame
// it reads the clock, works out the frame values from fixed time windows,
// the band energies and the envelope tables, draws the scheduled scenes and
// overlays into the director's targets and hands the result to the
// post-processing chain. The arithmetic is apart from the drawing
// (planShowFrame), so the whole timeline can be checked without GL.
#include "show/postprocess.h"

// ---- persistent director state (reset by the content build) -------------
extern float previousPatternTime;  // t of the previous frame
extern float frameStep;            // t minus the previous frame's t; drives the simulations
extern float gradAccumulator;      // integrator of the first envelope table
extern int captureFrameCounter;    // frames produced in capture mode

constexpr int cutTimeCount = 17;
extern const float cutTimes[cutTimeCount];  // the picture blinks to black at each

enum SceneKind : int {
    SCENE_NONE,
    SCENE_OPENING,
    SCENE_STRANDS,
    SCENE_STACK,
    SCENE_LATTICE,
    SCENE_TURN,
    SCENE_ORBIT,
    SCENE_THROUGH,
    SCENE_SPARK_RINGS,
    SCENE_SLAB,
    SCENE_TUNNEL,
    SCENE_PETALS,
    SCENE_DENSITY,
    SCENE_BLOCK_FIELD,
    SCENE_KIND_COUNT
};
const char* sceneName(SceneKind scene);

// One scene operation with its arguments: time, and the variant or pass
// (`arg`); `glow` only for the block field.
struct SceneCall {
    SceneKind scene;
    float time;
    int arg;
    float glow;
};

// What one frame is computed from.
struct FrameInputs {
    float t;          // pattern time of the frame
    float tableTime;  // song position for the envelope tables, in patterns
    float bands[4];   // band energies of the frame
    float frameStep;  // t minus the previous frame's t
};

// Everything the frame draws, worked out before any drawing.
struct FramePlan {
    FrameValues values;
    SceneCall background;  // SCENE_NONE: no background pass
    SceneCall main;
    // The 2-D overlays over the main scene, in drawing order; each is drawn
    // only when its flag is set (or its level is above 0).
    bool openingStrip;
    float openingStripY, openingStripGlow;
    bool firstFlare;
    float firstFlareLevel, firstFlareZoom;
    bool secondFlare;
    float secondFlareLevel, secondFlareZoom, secondFlareY;
    bool credits;
    float creditsY;
    float gradPulse;     // U: additive gradient when above 0
    float gradDarken;    // the accumulator as drawn: darkening gradient when above 0
    float flashStrip;    // H: alpha of the flash strip when above 0
    float flashStripY;
    float grain;         // N: film grain alpha when above 0
    bool quit;           // the show is over: ask the main loop to stop
};

// The frame's values, scene calls and overlays. Advances gradAccumulator as
// the frame does (up while the first table is loud, down by one frame step).
// No GL, no allocation.
void planShowFrame(const FrameInputs& in, FramePlan* plan);

// The main scene call of the frame at pattern time t, as planShowFrame
// makes it (for the storyboard and the time overlay).
SceneCall mainSceneAt(float t);

// The last frame a capture produces: the end of the range, the first frame
// at or past the end of the stream, or the first at the show's end.
int lastCaptureFrame();
// The same for the whole show with a stream of `streamMs` milliseconds at
// `tempo` (before the stream is loaded, to refuse an empty range).
int lastShowFrame(double streamMs, float tempo);

// One frame of the show into the window's back buffer (the stack holds only
// the window before and after). In capture mode the frame is also written.
void runShowFrame();
