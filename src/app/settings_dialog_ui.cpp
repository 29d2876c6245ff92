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
#include "gl/gl_api.h"

// ---- layout (pixels) ------------------------------------------------------
static constexpr int dialogWidth = 440;
static constexpr int dialogHeight = 250;
static constexpr float pictureX = 2.0f, pictureY = 2.0f;

static GLuint uploadTitlePicture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, titlePictureWidth, titlePictureHeight, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 titlePicture);
    return name;
}

// One frame of the dialog. Returns 1 for Run, 0 for Exit, -1 to stay open.
static int drawDialog(SettingsDialog* dialog, GLuint picture) {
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
            ImGui::PushID(k);
            if (ImGui::Selectable(dialog->modes[k].text, dialog->selectedMode == k)) dialog->selectedMode = k;
            ImGui::PopID();
        }
        ImGui::EndListBox();
    }
    ImGui::SameLine();
    if (ImGui::BeginListBox("##aspect", ImVec2(-1, listHeight))) {
        for (int k = 0; k < 3; ++k)
            if (ImGui::Selectable(aspectLineTexts[k], dialog->selectedAspect == k)) dialog->selectedAspect = k;
        ImGui::EndListBox();
    }

    bool full = dialog->fullscreenChecked, loop = dialog->loopChecked, aa = dialog->antiAliasChecked;
    ImGui::Checkbox("Fullscreen", &full);
    ImGui::SameLine();
    ImGui::Checkbox("Loop", &loop);
    ImGui::SameLine();
    ImGui::Checkbox("Anti-alias", &aa);
    dialog->fullscreenChecked = full;
    dialog->loopChecked = loop;
    dialog->antiAliasChecked = aa;

    int result = -1;
    ImGui::SameLine(dialogWidth - 110.0f);
    if (ImGui::Button("Exit", ImVec2(48, 0))) result = 0;
    ImGui::SameLine();
    if (ImGui::Button("Run", ImVec2(48, 0))) result = 1;
    // Enter runs (the default button); Esc is ignored.
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)))
        result = 1;
    ImGui::End();
    return result;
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

    int result = -1;
    while (result < 0) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            ImGui_ImplSDL2_ProcessEvent(&event);
            bool closed = event.type == SDL_QUIT ||
                          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
            if (closed) result = 0;
        }
        ImGui_ImplOpenGL2_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        int pressed = drawDialog(dialog, picture);
        if (result < 0) result = pressed;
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

int runSettingsDialog() {
    int result = commandLine.run ? 1 : showDialogWindow(&settingsDialog);
    if (result != 1) return result;
    return pressRunButton(&settingsDialog);
}
