#pragma once
// The benchmark's floor (qiv dw --bench-floor, scripts/bench-show): frames
// drawn with the same draws as the show's and the cheapest shading, for the
// show's frames to be timed against. Everything the floor changes is put in
// here, through the stand-ins the drawing modules offer, and taken out again:
//   - programs: every program of the catalogue is a one-fetch stand-in (the
//     texel of unit 0 at the first texture coordinate);
//   - texture recipes: bindTwoTextures and bindSpriteTextures bind their first
//     texture alone, as bindTexture does (no combine, no cross-fade);
//   - particles: every particle on its whole quad (PF_FIT_REACH left out);
//   - post-processing: the chain's own plan of passes (show/postprocess.h),
//     each term of a pass drawn as one bare quad into the pass's target, with
//     the pass's program where it is one of the catalogue's (so its
//     stand-in), fixed function otherwise: a pass that mixes two pictures in
//     one draw is two quads, the zoom blur's twenty copies are twenty quads
//     scaled as the copies are, the echo is a quad of its own, and the blur's
//     first half writes the whole scratch target (the chain writes its
//     half-size level). No clears, no state brackets, weights and placement
//     left out.
// The flat-relief floor changes one thing only: the three relief programs are
// built without their search (plain normal mapping).

// The kinds of run the command line chooses (--bench-floor KIND).
enum BenchFloorKind : int {
    BENCH_FLOOR_NONE,         // the show as it is
    BENCH_FLOOR_ALL,          // every frame is the floor's ("all")
    BENCH_FLOOR_ALTERNATE,    // odd frames are the floor's ("alternate")
    BENCH_FLOOR_FLAT_RELIEF,  // odd frames are the flat-relief floor's ("flat-relief")
};

// After the content build (the programs exist): builds this run's stand-ins.
void startBenchFloor(BenchFloorKind kind);
// Before each captured frame: whether frame `frame` (in the captured range
// or not) is the floor's, with the floor's stand-ins put in for it or taken
// out. Always false without a floor.
bool beginBenchFloorFrame(int frame, bool inRange);
// The floor's stand-ins in (true) or out, whatever the frame (benchmarks,
// tests). startBenchFloor must have built them.
void useBenchFloor(bool floor);
