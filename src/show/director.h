#pragma once
// The show director: turns the music position into the frame. Once per frame
// it reads the clock, works out the frame values from fixed time windows,
// the band energies and the envelope tables, draws the scheduled scenes and
// overlays into the director's targets and hands the result to the
// post-processing chain. The arithmetic is apart from the drawing
// (planShowFrame), so the whole timeline can be checked without GL.
#include "gl/render_flags.h"
#include "show/content.h"
#include "show/postprocess.h"

// ---- persistent director state (reset by the content build) -------------
extern float previousPatternTime;  // t of the previous frame
extern float frameStep;            // t minus the previous frame's t; drives the simulations
extern float gradAccumulator;      // integrator of the first envelope table

constexpr int cutTimeCount = 17;
extern const float cutTimes[cutTimeCount];  // the picture blinks to black at each

// The scenes of the schedule; the director's scene table gives each its
// name and drawing, one row per kind in this order.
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

// One 2-D draw over the picture, with the arguments it is drawn with: a
// textured quad (drawTexturedQuad), a flare (drawFlare, no offset) or the
// film grain, whose position is drawn from the shared generator when it is
// drawn (after the scenes, which draw from it too).
enum OverlayKind : int { OVERLAY_QUAD, OVERLAY_FLARE, OVERLAY_GRAIN };
struct OverlayDraw {
    OverlayKind kind;
    Texture* ShowContent::*texture;  // the content's picture
    float level;                     // colour and alpha (the grain: alpha)
    float scale[3];
    float offset[3];                 // quads only
    RenderFlags flags;
};
// The most overlays one frame can take: both strips, both flares, the
// credits pair, both gradients and the grain.
constexpr int maxOverlayDraws = 12;
constexpr int maxFinishingDraws = 2;  // the credits pair once more

// Everything the frame draws, worked out before any drawing.
struct FramePlan {
    FrameValues values;
    SceneCall background;  // SCENE_NONE: no background pass
    SceneCall main;
    OverlayDraw overlays[maxOverlayDraws];  // over the main scene, in drawing order
    int overlayCount;
    OverlayDraw finishing[maxFinishingDraws];  // over the finished picture, after post-processing
    int finishingCount;
    bool quit;  // the show is over: ask the main loop to stop
};

// The frame's values, scene calls and overlay draws. Advances gradAccumulator as
// the frame does (up while the first table is loud, down by one frame step).
// No GL, no allocation.
void planShowFrame(const FrameInputs& in, FramePlan* plan);

// The main scene call of the frame at pattern time t, as planShowFrame
// makes it (for the storyboard and the time overlay).
SceneCall mainSceneAt(float t);

// ---- one frame ----------------------------------------------------------------
// The inputs of a frame at pattern time t and table time tableTime with the
// band energies as last analysed; the frame step is t minus the previous
// frame's t, and t becomes the previous frame's t.
FrameInputs frameInputsAt(float t, float tableTime);
// The next frame starts cold: its frame step is 0, not a jump from the
// previous frame's time (a live show started at --at T would otherwise step
// the simulations once by T and move gradAccumulator by up to 3T).
void startColdFrame();

// The start of a run: markShowStart, at the end of the content build, notes
// the shared generator's state; restartShowHistory puts everything a run
// carries from frame to frame (the scenes' simulations, the particles'
// rotation tables, the generator, the director's own values) back as the
// build left it, so that the frames that follow run exactly as a capture's
// frames 0, 1, ... do.
void markShowStart();
void restartShowHistory();

// A frame is drawn in full, or (the frames before a capture range) run
// without drawing: no GL at all, only what the frame carries into later
// ones (the scenes' advances, scenes.h, and the grain's draws from the
// shared generator), so the simulations and the shared random sequence
// reach the range exactly as in a whole run.
enum FrameDrawing { FRAME_DRAWN, FRAME_RUN_ONLY };

// The phases of a frame, for the capture run's timing log: the director
// calls framePhaseHook (when set) at the end of the scenes and of the post-
// processing; the read-back is the capture run's own.
enum FramePhase : int { FRAME_PHASE_SCENES, FRAME_PHASE_POST, FRAME_PHASE_READBACK, FRAME_PHASE_COUNT };
extern void (*framePhaseHook)(FramePhase phase);

// One frame of the show from its inputs: the plan, the background scene into
// compositeTarget, the main scene and its overlays into mainTarget,
// post-processing into the window, the credits once more over the finished
// picture, and a quit request at the end of the show. The stack holds only
// the window before and after; the plan is left in `plan`.
void runShowFrame(const FrameInputs& in, FrameDrawing drawing, FramePlan* plan);

// The live show's frame: the inputs from the show clock and the playing
// spectrum (the clock runs 0.25 patterns ahead of the show's time).
void runShowFrame();
