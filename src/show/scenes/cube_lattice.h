#pragma once
// The parts of the cube lattice scene (drawCubeLatticeScene in scenes.h) that
// the benchmark times apart.
#include "render/camera.h"

// The frame's reset, camera, background, overlay and fog; returns the camera
// it applied.
Camera beginCubeLattice(float t, int pass);
// The main picture's lights and relief program, the 27 cubes, and the
// clean-up of the program, texture units and lights.
void drawCubeLatticeReliefPass(float t, const Camera& camera);
