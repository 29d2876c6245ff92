// The loading bar drawn while the content is built.
#include "show/loading_bar.h"

#include "core/run_state.h"
#include "gl/gl_api.h"
#include "gl/render_target.h"

// ---- module state ---------------------------------------------------------
static int loadingStepCounter = 0;

int loadingBarSteps() { return loadingStepCounter; }

void loadingBarStep() {
    // Once loading has finished, later calls neither draw nor count.
    if (loadingFinished) return;
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    applyTargetViewport();
    glColor4f(1, 1, 1, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(-1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // These states are not restored afterwards, so later drawing must set what it needs.
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);  // the bar is wound clockwise

    // Maps 0..104 steps to x from -1 to 1: 52 gives 0. The counter rises only after presenting, so
    // the first call shows an empty bar.
    float x = (static_cast<float>(loadingStepCounter) / loadingBarFullSteps) * 2.0f - 1.0f;
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, 0.05f);
    glVertex2f(x, 0.05f);
    glVertex2f(x, -0.05f);
    glVertex2f(-1.0f, -0.05f);
    glEnd();

    presentFrame();
    ++loadingStepCounter;
}
