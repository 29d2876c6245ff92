#pragma once
// Binding textures and render-target images on the fixed-function texture
// units with the engine's combiner recipes, and the 2-D quads drawn in the
// overlay projection.
#include "gl/render_target.h"
#include "render/render_state.h"
#include "resources/texture.h"

void bindTexture(const Texture* tex, RenderFlags flags);
// A stand-in for the two multi-texture recipes, null when none: while set,
// bindTwoTextures and bindSpriteTextures call it with their first texture
// and its flags instead (the benchmark's floor binds that one alone).
extern void (*textureRecipeStandIn)(const Texture* first, RenderFlags flags);
void bindTwoTextures(const Texture* a, RenderFlags flagsA, const Texture* b, RenderFlags flagsB, RenderFlags combine);
void bindSpriteTextures(const Texture* tex, RenderFlags flags);
void bindTargetTexture(const RenderTarget* target, GLenum unit, RenderFlags flags);
void drawTargetOverlay(const RenderTarget* target, float a, RenderFlags flags);
void drawColorQuad(const Color& color, RenderFlags flags);
void drawFlare(const Texture* tex, float b, float sx, float sy, float sz, RenderFlags flags);
void drawTexturedQuad(const Texture* tex, float b, float sx, float sy, float sz, float tx, float ty, float tz,
                      RenderFlags flags);
