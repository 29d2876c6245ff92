#pragma once
// The opening scene's arithmetic apart from its drawing: the background
// colour with its two flashes, and the camera sliding in.
#include "gl/render_flags.h"
#include "render/camera.h"

// The background fill and fog colour at pattern time t (alpha 0).
Color openingBackground(float t);

// The camera at pattern time t, shaken by the bands b0, b1, b2.
Camera openingCamera(float t, float b0, float b1, float b2);
