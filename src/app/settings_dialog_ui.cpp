// Drawing the settings dialog: a small SDL window with Dear ImGui over the
// dialog's model.
#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>

#include "app/command_line.h"
#include "app/settings_dialog.h"
#include "app/title_picture.h"
#include "core/error.h"
#include "core/run_state.h"
#include "gl/gl_api.h"

// ---- layout (pixels) ------------------------------------------------------
static constexpr int dialogWidth = 440;
static constexpr int dialogHeight = 250;
static constexpr float pictureX = 2.0f, pictureY = 2.0f;
static constexpr int settleFrames = 3;    // frames drawn after each event
static constexpr int idleWakeMs = 250;    // the longest sleep between looks at the queue and the stop signals

// Needs a current GL context; the caller owns the texture and deletes it before that context goes.
static GLuint uploadTitlePicture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The default minifying filter wants mipmaps, and only level 0 is uploaded; without this line
    // the texture would be incomplete and the picture would not show.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Rows of three-byte pixels need not end on a multiple of four bytes, which GL assumes by
    // default; the picture would come out sheared for such widths.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, titlePictureWidth, titlePictureHeight, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 titlePicture);
    return name;
}

// A frame around the control the keys act on, drawn over the last item.
static void markFocus(const SettingsDialog* dialog, int control) {
    if (dialog->focused != control) return;
    ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddRect(ImVec2(min.x - 2, min.y - 2), ImVec2(max.x + 2, max.y + 2),
                                        ImGui::GetColorU32(ImGuiCol_NavHighlight), 0.0f, 0, 1.5f);
}

// ImGui toggles a local copy, and the model is changed afterwards. "Fullscreen" goes through
// setDialogFullscreen, which stores the tick itself and also moves a selection that became hidden;
// writing the flag directly would leave that selection in place.
static bool checkBox(SettingsDialog* dialog, const char* label, int* checked, int control) {
    bool value = *checked != 0;
    bool clicked = ImGui::Checkbox(label, &value);
    if (clicked) dialog->focused = control;
    markFocus(dialog, control);
    if (clicked && control == CONTROL_FULLSCREEN)
        setDialogFullscreen(dialog, value);
    else if (clicked)
        *checked = value;
    return clicked;
}

// One line of a list. Like a list box of the system, only the selected line
// is highlighted: never the line under the mouse (or the one ImGui's own
// navigation marks, which it reports as hovered).
static bool listLine(const char* text, bool selected) {
    // ImGui picks the hovered or active colour over the selected one, so both are replaced: by the
    // normal highlight for the selected line, by full transparency for the others. The two pushes
    // are matched by PopStyleColor(2).
    ImVec4 hovered = selected ? ImGui::GetStyle().Colors[ImGuiCol_Header] : ImVec4(0, 0, 0, 0);
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, hovered);
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, hovered);
    bool clicked = ImGui::Selectable(text, selected);
    ImGui::PopStyleColor(2);
    return clicked;
}

// One frame of the dialog. Returns 1 for Run, 0 for Exit, -1 to stay open.
// scrollToSelection brings the selected lines into view (after a key moved
// them).
static int drawDialog(SettingsDialog* dialog, GLuint picture, bool scrollToSelection) {
    // The ImGui window covers the whole SDL window and cannot be moved, so the two look like one.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(dialogWidth), static_cast<float>(dialogHeight)));
    ImGui::Begin("KOLV", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoScrollbar);
    ImGui::SetCursorPos(ImVec2(pictureX, pictureY));
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(picture)),
                 ImVec2(static_cast<float>(titlePictureWidth), static_cast<float>(titlePictureHeight)));

    float listHeight = 110.0f;
    ImGui::SetCursorPos(ImVec2(pictureX, pictureY + titlePictureHeight + 6));
    if (ImGui::BeginListBox("##modes", ImVec2(350, listHeight))) {
        for (int k = 0; k < dialog->modeCount; ++k) {
            if (!modeLineShown(dialog, k)) continue;
            // Two modes can have the same text, and ImGui tells items apart by their label; the
            // line number keeps their identities distinct.
            ImGui::PushID(k);
            // Read before the click is handled, so a newly clicked line is highlighted from the
            // next frame on. It also means that a click does not scroll the list.
            bool selected = dialog->selectedMode == k;
            if (listLine(dialog->modes[k].text, selected)) {
                dialog->selectedMode = k;
                dialog->focused = CONTROL_MODES;
                followDialogAspect(dialog);
            }
            if (selected && scrollToSelection) ImGui::SetScrollHereY();
            ImGui::PopID();
        }
        ImGui::EndListBox();
    }
    // After EndListBox the last item is the list as a whole, so the frame goes around the list and
    // not around one line.
    markFocus(dialog, CONTROL_MODES);
    ImGui::SameLine();
    if (ImGui::BeginListBox("##aspect", ImVec2(-1, listHeight))) {
        for (int k = 0; k < 3; ++k)
            if (listLine(aspectLineTexts[k], dialog->selectedAspect == k)) {
                dialog->selectedAspect = k;
                // From here on followDialogAspect returns early, and clicking another mode leaves
                // this aspect alone.
                dialog->aspectChosen = 1;
                dialog->focused = CONTROL_ASPECT;
            }
        ImGui::EndListBox();
    }
    markFocus(dialog, CONTROL_ASPECT);

    checkBox(dialog, "Fullscreen", &dialog->fullscreenChecked, CONTROL_FULLSCREEN);
    ImGui::SameLine();
    checkBox(dialog, "Loop", &dialog->loopChecked, CONTROL_LOOP);
    ImGui::SameLine();
    checkBox(dialog, "Anti-alias", &dialog->antiAliasChecked, CONTROL_ANTI_ALIAS);

    int result = -1;
    // Places Exit at x = 440 - 110 = 330, which leaves room for two buttons 48 pixels wide at the
    // right edge.
    ImGui::SameLine(dialogWidth - 110.0f);
    if (ImGui::Button("Exit", ImVec2(48, 0))) result = 0;
    markFocus(dialog, CONTROL_EXIT);
    ImGui::SameLine();
    if (ImGui::Button("Run", ImVec2(48, 0))) result = 1;
    markFocus(dialog, CONTROL_RUN);
    ImGui::End();
    return result;
}

// The keys the dialog acts on; false for the rest.
static bool dialogKeyOf(const SDL_KeyboardEvent& key, DialogKey* out) {
    switch (key.keysym.sym) {
        case SDLK_TAB: *out = (key.keysym.mod & KMOD_SHIFT) ? DIALOG_KEY_BACKTAB : DIALOG_KEY_TAB; return true;
        case SDLK_UP: *out = DIALOG_KEY_UP; return true;
        case SDLK_DOWN: *out = DIALOG_KEY_DOWN; return true;
        case SDLK_SPACE: *out = DIALOG_KEY_SPACE; return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: *out = DIALOG_KEY_ENTER; return true;
        case SDLK_ESCAPE: *out = DIALOG_KEY_ESCAPE; return true;
        default: return false;
    }
}

static int showDialogWindow(SettingsDialog* dialog) {
    SDL_GL_ResetAttributes();
    SDL_Window* window =
        SDL_CreateWindow("KOLV", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, dialogWidth, dialogHeight,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        // No GL for the dialog: take the preselected choices, as Enter would.
        if (window) SDL_DestroyWindow(window);
        warningf("The settings dialog cannot be shown (%s); running with the preselected settings.",
                 SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(1);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    ImGui_ImplOpenGL2_Init();
    GLuint picture = uploadTitlePicture();

    // The dialog sleeps until something happens, then draws a few frames so
    // that the interface settles (a click takes effect one frame later).
    int result = -1;
    int framesToDraw = settleFrames;
    bool scrollToSelection = true;
    while (result < 0) {
        // SIGINT, SIGTERM or SIGHUP while the dialog waits: Exit.
        if (quitRequests.load() != 0) {
            result = 0;
            break;
        }
        SDL_Event event;
        bool got = framesToDraw > 0 ? SDL_PollEvent(&event) : SDL_WaitEventTimeout(&event, idleWakeMs);
        for (; got && result < 0; got = SDL_PollEvent(&event)) {
            framesToDraw = settleFrames;
            ImGui_ImplSDL2_ProcessEvent(&event);
            bool closed = event.type == SDL_QUIT ||
                          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
            if (closed) result = 0;
            DialogKey key;
            if (event.type == SDL_KEYDOWN && dialogKeyOf(event.key, &key)) {
                result = pressDialogKey(dialog, key);
                scrollToSelection = true;
            }
        }
        if (result >= 0 || framesToDraw == 0) continue;
        --framesToDraw;
        ImGui_ImplOpenGL2_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        result = drawDialog(dialog, picture, scrollToSelection);
        scrollToSelection = false;
        ImGui::Render();
        glViewport(0, 0, dialogWidth, dialogHeight);
        glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
        SDL_GL_SwapWindow(window);
    }

    glDeleteTextures(1, &picture);
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    return result;
}

// Expects a model already filled by initSettingsDialog. Both ways to Run end in pressRunButton, so
// --run makes the same checks as a click; Exit or closing the window returns 0 with no setting
// written.
int runSettingsDialog() {
    int result = commandLine.run ? 1 : showDialogWindow(&settingsDialog);
    if (result != 1) return result;
    return pressRunButton(&settingsDialog);
}
