#pragma once
// Checks the GL extension string and fetches the extension entry points in
// three groups: the window group on the bootstrap context, the framebuffer
// group on the show window's context, the shader group before the programs
// are built.

// True when name is one of the blank-separated tokens of GL_EXTENSIONS
// (case-sensitive, whole tokens only).
bool hasExtension(const char* name);
// The same walk over a given extension string (null gives false).
bool extensionListHas(const char* extensions, const char* name);

// Checks the window group and fetches its entry points (every refusal is a
// fatal error), switching anti-aliasing off where multisampling is missing.
void checkWindowExtensions();
// Fetches the framebuffer group and makes the window entry 0 of the
// render-target stack.
void loadFramebufferEntryPoints();
void loadShaderEntryPoints();
