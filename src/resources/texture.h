#pragma once
// Textures: JPEG pictures (optionally with a second JPEG for alpha) placed in
// power-of-two GL textures, noise and solid procedural textures.
#include <cstdint>

#include "gl/gl_api.h"
#include "render/render_state.h"

struct Texture {
    GLuint glName;
    float scaleS;  // picture width / texture width
    float scaleT;  // picture height / texture height
    float scaleR;  // always 1
    std::int32_t width;
    std::int32_t height;
    RenderFlags flags;  // only RF_NO_MIPMAP and RF_REFLECTION_MAP survive creation
};

extern Texture* whiteTexture;  // 1 x 1 white, RF_NO_MIPMAP, made at start-up

// The largest picture side the reader takes: four times the show's largest
// picture (1024 x 512), and a texture every GL driver of the last decades
// takes. A JPEG header can claim up to 65500 x 65500 pixels in a few bytes;
// a larger picture is a decoding error, refused before any decoding, as is
// a failed allocation of the decoded picture. So is every warning of the
// decoder (a file cut short, corrupt data), with the file's name.
constexpr int maxPictureSide = 4096;

unsigned char* loadJpeg(const char* path, int* width, int* height);
Texture* createTexture(const char* colorPath, const char* alphaPath, RenderFlags flags);
Texture* createNoiseTexture(int width, int height, RenderFlags flags);
// A second texture with the same picture, levels and flags (one creation
// step): a file the show uses twice is decoded once.
Texture* copyTexture(const Texture* source);
Texture* createSolidTexture(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                            unsigned char a, RenderFlags flags);
void uploadFilteredMipmaps(int width, int height, unsigned char* pixels);
