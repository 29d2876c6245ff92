#pragma once
// Checks the GL extension string and fetches the extension entry points in
// three groups: the window group checked on the bootstrap context, every
// entry point fetched on the show window's context (the window and
// framebuffer groups when it is current, the shader group before the
// programs are built).

// True when name is one of the blank-separated tokens of GL_EXTENSIONS
// (case-sensitive, whole tokens only).
bool hasExtension(const char* name);
// The same walk over a given extension string (null gives false).
bool extensionListHas(const char* extensions, const char* name);

// What the programs need beyond the four fixed-function units: image units
// for their samplers (the relief programs sample five maps) and coordinate
// sets (the relief meshes bring their tangent as set 7).
constexpr int requiredImageUnits = 5;
constexpr int requiredCoordinateSets = 8;

// Checks the window group on the bootstrap context (every refusal is a
// fatal error), switching anti-aliasing off where multisampling is missing.
// The same checks cover the shader side the programs rely on:
// GL_ARB_shader_texture_lod, the image units and the coordinate sets.
void checkWindowExtensions();
// Fetches the window group's entry points on the context that will use
// them: the show window's, once it is current (the bootstrap context's
// pointers may not outlive it).
void fetchWindowEntryPoints();
// Fetches the framebuffer group and makes the window entry 0 of the
// render-target stack.
void loadFramebufferEntryPoints();
void loadShaderEntryPoints();
