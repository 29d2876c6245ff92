#pragma once
// The start-up loading bar: one step per texture, mesh, render target and
// picture slice created, drawn on black and presented at once.

constexpr float loadingBarFullSteps = 104.0f;

void loadingBarStep();
int loadingBarSteps();  // steps drawn so far
