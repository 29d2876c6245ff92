#pragma once
// Frame steps in the live show (`,` and `.`): capture frame n drawn exactly
// as a capture draws it. The history the show carries from frame to frame
// (the swarms, the sparks, the strands, the shared generator) is brought to
// where a capture has it: from the start of the show, or from the frame
// stepped to before, the frames between run without drawing. The frame is
// drawn at the window's full size whatever the render scale, kept as a
// picture and shown again until the show goes on, so that F12 saves what
// `qiv dw --frames n` at the window's size writes.

// ---- module state ---------------------------------------------------------
extern int steppedFrame;  // the capture frame on screen after a step; -1: none

// Draws capture frame n (within the show, the last frame before its end
// at most) and freezes the clock there.
void stepToFrame(int frame);
// The stepped picture gives way to frames drawn live (the frozen moment
// stays where it is).
void leaveFrameStep();
// A live frame was drawn: the history is the live run's again.
void noteLiveFrame();
// One turn of the main loop while a stepped frame is shown: the stream held
// at its moment, the kept picture, a picture saved when F12 asked, the
// overlay. A window of another size leaves the step.
void runFrameStepTurn();
// F12 on a stepped frame: its picture saved at once (keys pressed while a
// step was being run each act on the frame stepped to before them).
void saveSteppedFrame();
