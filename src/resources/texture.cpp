// Textures from JPEG files, noise and solid colours, and the engine's own
// windowed-sinc mipmap filter for the procedural ones.
#include "resources/texture.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include <jerror.h>
#include <jpeglib.h>

#include "core/error.h"
#include "core/file.h"
#include "core/run_state.h"
#include "core/scratch.h"
#include "render/camera.h"

static_assert(JPEG_LIB_VERSION == 62, "the decoder is written for the libjpeg 6b interface");

// ---- module state ---------------------------------------------------------
Texture* whiteTexture = nullptr;

// Only these bits of the caller's flags belong to a texture.
static constexpr RenderFlags textureFlagMask = 0x08000020;
static constexpr int mipmapTaps = 16;

// ---- JPEG decoding ----------------------------------------------------------

// libjpeg's default error_exit prints and calls exit(), which would skip our
// shutdown (display mode, window). Ours jumps back into loadJpeg instead.
struct JpegErrorManager {
    jpeg_error_mgr standard;
    std::jmp_buf recover;
};

[[noreturn]] static void jumpOnJpegError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->recover, 1);
}

// libjpeg's warnings (a file cut short, corrupt data it skips) are errors
// here: it would go on and fill the rest of the picture with grey. Its own
// handler would print them naming no file; the error path names it.
static void failOnJpegWarning(j_common_ptr cinfo, int level) {
    if (level < 0) jumpOnJpegError(cinfo);  // the warning's text is the message formatted there
}

// Decodes into a buffer of width x height x 3 bytes (R, G, B), top row first.
// On a decoding error (a decoder warning too) reports "error decoding file <path>: <libjpeg's text>";
// when the error override lets that return, the result is null with a size
// of 0 x 0 (as for a file that cannot be opened).
unsigned char* loadJpeg(const char* path, int* width, int* height) {
    *width = 0;
    *height = 0;
    std::FILE* file = openDataFile(path);
    if (!file) return nullptr;

    // Everything the error path releases lives in this record so that no
    // local changes between setjmp and longjmp.
    struct Decode {
        jpeg_decompress_struct cinfo;
        JpegErrorManager errors;
        unsigned char* pixels;
        bool created;
    };
    Decode* d = static_cast<Decode*>(std::calloc(1, sizeof(Decode)));
    d->cinfo.err = jpeg_std_error(&d->errors.standard);
    d->errors.standard.error_exit = jumpOnJpegError;
    d->errors.standard.emit_message = failOnJpegWarning;

    if (setjmp(d->errors.recover)) {
        char text[JMSG_LENGTH_MAX];
        (*d->cinfo.err->format_message)(reinterpret_cast<j_common_ptr>(&d->cinfo), text);
        if (d->created) jpeg_destroy_decompress(&d->cinfo);
        std::fclose(file);
        std::free(d->pixels);
        std::free(d);
        fatalErrorf("error decoding file %s: %s", path, text);
        return nullptr;
    }

    jpeg_CreateDecompress(&d->cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    d->created = true;
    jpeg_stdio_src(&d->cinfo, file);
    jpeg_read_header(&d->cinfo, TRUE);
    // Refused before any buffer is sized from the header's claim.
    if (d->cinfo.image_width > maxPictureSide || d->cinfo.image_height > maxPictureSide)
        ERREXIT1(&d->cinfo, JERR_IMAGE_TOO_BIG, maxPictureSide);
    // Grey pictures are expanded so that every row holds three samples per
    // pixel, which is what the copy below takes.
    d->cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d->cinfo);

    std::size_t rowBytes = static_cast<std::size_t>(d->cinfo.output_width) * 3;
    JSAMPARRAY row = (*d->cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d->cinfo), JPOOL_IMAGE,
                                                   d->cinfo.output_width * d->cinfo.output_components, 1);
    d->pixels = static_cast<unsigned char*>(std::malloc(rowBytes * d->cinfo.output_height));
    if (!d->pixels) ERREXIT1(&d->cinfo, JERR_OUT_OF_MEMORY, 0);
    while (d->cinfo.output_scanline < d->cinfo.output_height) {
        std::size_t y = d->cinfo.output_scanline;
        jpeg_read_scanlines(&d->cinfo, row, 1);
        std::memcpy(d->pixels + y * rowBytes, row[0], rowBytes);
    }

    // The end of the file may still be corrupt: the size is set only after it.
    jpeg_finish_decompress(&d->cinfo);
    unsigned char* pixels = d->pixels;
    *width = static_cast<int>(d->cinfo.output_width);
    *height = static_cast<int>(d->cinfo.output_height);
    jpeg_destroy_decompress(&d->cinfo);
    std::fclose(file);
    std::free(d);
    return pixels;
}

// ---- texture creation -------------------------------------------------------

static Texture* newTextureRecord(int width, int height, float scaleS, float scaleT, RenderFlags flags) {
    Texture* t = static_cast<Texture*>(std::malloc(sizeof(Texture)));
    glGenTextures(1, &t->glName);
    t->scaleS = scaleS;
    t->scaleT = scaleT;
    t->scaleR = 1.0f;
    t->width = width;
    t->height = height;
    t->flags = flags & textureFlagMask;
    glBindTexture(GL_TEXTURE_2D, t->glName);
    return t;
}

static void uploadLevelZero(int width, int height, const unsigned char* rgba) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

Texture* createTexture(const char* colorPath, const char* alphaPath, RenderFlags flags) {
    if (!colorPath && !alphaPath) {
        fatalError("stoopid");
        return nullptr;
    }

    int pictureWidth = 0, pictureHeight = 0;
    int alphaWidth = 0, alphaHeight = 0;
    unsigned char* alpha = nullptr;
    unsigned char* color = nullptr;
    if (alphaPath) {
        alpha = loadJpeg(alphaPath, &alphaWidth, &alphaHeight);
        pictureWidth = alphaWidth;
        pictureHeight = alphaHeight;
    }
    // One file as both colour and alpha is decoded once.
    bool samePicture = alpha && colorPath && std::strcmp(colorPath, alphaPath) == 0;
    if (colorPath && !samePicture) {
        int w = 0, h = 0;
        color = loadJpeg(colorPath, &w, &h);
        if (color) {
            pictureWidth = w;
            pictureHeight = h;
        }
    }
    if (samePicture) color = alpha;
    // A picture that could not be read (only reachable with the error
    // override) leaves a 1 x 1 white texture rather than a broken one.
    if (pictureWidth < 1 || pictureHeight < 1) pictureWidth = pictureHeight = 1;
    // The alpha picture is read only where it exists: a smaller one must not
    // be read past its end.
    if (alpha && (alphaWidth != pictureWidth || alphaHeight != pictureHeight))
        fatalErrorf("alpha picture %s is %ix%i, colour picture %s is %ix%i", alphaPath, alphaWidth, alphaHeight,
                    colorPath, pictureWidth, pictureHeight);

    int width = nextPowerOfTwo(pictureWidth);
    int height = nextPowerOfTwo(pictureHeight);
    std::size_t rowStride = static_cast<std::size_t>(width) * 4;
    unsigned char* rgba = static_cast<unsigned char*>(std::malloc(rowStride * height));
    std::memset(rgba, 255, rowStride * height);
    for (int y = 0; y < pictureHeight; ++y) {
        unsigned char* out = rgba + y * rowStride;
        for (int x = 0; x < pictureWidth; ++x, out += 4) {
            std::size_t p = (static_cast<std::size_t>(y) * pictureWidth + x) * 3;
            if (color) {
                out[0] = color[p];
                out[1] = color[p + 1];
                out[2] = color[p + 2];
            }
            if (alpha && x < alphaWidth && y < alphaHeight)
                out[3] = alpha[(static_cast<std::size_t>(y) * alphaWidth + x) * 3];
        }
    }

    Texture* t = newTextureRecord(width, height, static_cast<float>(pictureWidth) / static_cast<float>(width),
                                  static_cast<float>(pictureHeight) / static_cast<float>(height), flags);
    if (t->flags & RF_NO_MIPMAP) {
        uploadLevelZero(width, height, rgba);
    } else {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    std::free(rgba);
    if (color != alpha) std::free(color);
    std::free(alpha);
    noteCreationStep();
    return t;
}

Texture* copyTexture(const Texture* source) {
    // Every level as it is, read back from the source: the copy is what a
    // second load of the same file would give, without decoding it again.
    GLint w = source->width, h = source->height;
    std::size_t size = static_cast<std::size_t>(w) * h * 4;
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(size));
    Texture* copy = static_cast<Texture*>(std::malloc(sizeof(Texture)));
    *copy = *source;
    glGenTextures(1, &copy->glName);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (int level = 0;; ++level) {
        glBindTexture(GL_TEXTURE_2D, source->glName);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        if (w == 0 || h == 0) break;
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glBindTexture(GL_TEXTURE_2D, copy->glName);
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        if (w == 1 && h == 1) break;
    }
    std::free(pixels);
    noteCreationStep();
    return copy;
}

// Uploads a procedural texture (level 0 only with RF_NO_MIPMAP, else the
// filtered chain), frees the buffer and takes the loading-bar step.
static Texture* finishProceduralTexture(int width, int height, unsigned char* rgba, RenderFlags flags) {
    Texture* t = newTextureRecord(width, height, 1.0f, 1.0f, flags);
    if (t->flags & RF_NO_MIPMAP)
        uploadLevelZero(width, height, rgba);
    else
        uploadFilteredMipmaps(width, height, rgba);
    std::free(rgba);
    noteCreationStep();
    return t;
}

static unsigned char* newPixelBuffer(int width, int height) {
    return static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(width) * height * 4));
}

Texture* createNoiseTexture(int width, int height, RenderFlags flags) {
    unsigned char* rgba = newPixelBuffer(width, height);
    std::size_t texels = static_cast<std::size_t>(width) * height;
    for (std::size_t i = 0; i < texels; ++i) {
        unsigned char grey = static_cast<unsigned char>(randomInt() & 0xFF);
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = grey;
        rgba[i * 4 + 3] = static_cast<unsigned char>(static_cast<int>(randomFloat() * 255.0) & 0xFF);
    }
    return finishProceduralTexture(width, height, rgba, flags);
}

Texture* createSolidTexture(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                            unsigned char a, RenderFlags flags) {
    unsigned char* rgba = newPixelBuffer(width, height);
    std::size_t texels = static_cast<std::size_t>(width) * height;
    for (std::size_t i = 0; i < texels; ++i) {
        rgba[i * 4] = r;
        rgba[i * 4 + 1] = g;
        rgba[i * 4 + 2] = b;
        rgba[i * 4 + 3] = a;
    }
    return finishProceduralTexture(width, height, rgba, flags);
}

// ---- mipmap filter ------------------------------------------------------------

// Each level halves both sizes (a size of 1 stays) with a 16-tap windowed
// sinc in linear light: output sample r is position 2r + 8 of the full
// convolution, centred between sources 2r and 2r + 1; samples outside the
// image contribute nothing.
void uploadFilteredMipmaps(int width, int height, unsigned char* pixels) {
    void* mark = tempmalloc(0);

    // Only x is taken in single precision (with the factor pi / 2.2 as a
    // single-precision constant); the sine, the window and the normalisation
    // are worked out in double and the weights stored as floats.
    double taps[mipmapTaps];
    double sum = 0.0;
    constexpr float tapScale = static_cast<float>(std::numbers::pi / 2.2);
    for (int i = 0; i < mipmapTaps; ++i) {
        float u = static_cast<float>(i) - 7.5f;
        float x = std::fabs(u * tapScale);
        double s = x < 0.0001f ? 1.0 : std::sin(static_cast<double>(x)) / x;
        double window = std::cos(u * std::numbers::pi / 16.0);
        taps[i] = window * window * s;
        sum += taps[i];
    }
    float weights[mipmapTaps];
    for (int i = 0; i < mipmapTaps; ++i) weights[i] = static_cast<float>(taps[i] / sum);

    std::size_t planeSize = static_cast<std::size_t>(width) * height;
    std::size_t workSize = static_cast<std::size_t>(width + 16) * (height + 16);
    float* plane = static_cast<float*>(tempmalloc(static_cast<std::uint32_t>(planeSize * sizeof(float))));
    float* work = static_cast<float*>(tempmalloc(static_cast<std::uint32_t>(workSize * sizeof(float))));

    uploadLevelZero(width, height, pixels);
    int level = 1;
    while (width > 1 || height > 1) {
        int newWidth = width >= 2 ? width / 2 : width;
        int newHeight = height >= 2 ? height / 2 : height;
        for (int c = 0; c < 4; ++c) {
            bool linearLight = c < 3;
            for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
                float v = pixels[i * 4 + c] / 255.0f;
                plane[i] = linearLight ? v * v : v;
            }

            // Vertical: rows are added whole, weight[j] x row k into work row j + k.
            if (height >= 2) {
                std::memset(work, 0, static_cast<std::size_t>(width) * (height + 16) * sizeof(float));
                for (int j = 0; j < mipmapTaps; ++j) {
                    for (int k = 0; k < height; ++k) {
                        const float* src = plane + static_cast<std::size_t>(k) * width;
                        float* dst = work + static_cast<std::size_t>(j + k) * width;
                        float w = weights[j];
                        for (int x = 0; x < width; ++x) dst[x] += w * src[x];
                    }
                }
                for (int r = 0; r < newHeight; ++r)
                    std::memcpy(plane + static_cast<std::size_t>(r) * width,
                                work + static_cast<std::size_t>(2 * r + 8) * width, width * sizeof(float));
            }

            // Horizontal: along each row, packed afterwards with the new width.
            if (width >= 2) {
                for (int y = 0; y < newHeight; ++y) {
                    const float* src = plane + static_cast<std::size_t>(y) * width;
                    std::memset(work, 0, (width + 16) * sizeof(float));
                    for (int j = 0; j < mipmapTaps; ++j) {
                        float w = weights[j];
                        for (int k = 0; k < width; ++k) work[j + k] += w * src[k];
                    }
                    float* dst = plane + static_cast<std::size_t>(y) * newWidth;
                    for (int x = 0; x < newWidth; ++x) dst[x] = work[2 * x + 8];
                }
            }

            // Each channel has its own byte lane, so repacking channel c in
            // place leaves the later channels' bytes of the old layout intact.
            for (std::size_t i = 0; i < static_cast<std::size_t>(newWidth) * newHeight; ++i) {
                float v = linearLight ? std::sqrt(std::fmax(plane[i], 0.0f)) : plane[i];
                int byte = static_cast<int>(v * 255.9f);
                pixels[i * 4 + c] = static_cast<unsigned char>(byte < 0 ? 0 : byte > 255 ? 255 : byte);
            }
        }
        width = newWidth;
        height = newHeight;
        glTexImage2D(GL_TEXTURE_2D, level++, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    tmpfree(mark);
}
