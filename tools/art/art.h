#pragma once
// Shared declarations of the content generator (qiv_art): deterministic
// maths, tileable noise, float pictures and their writers.
//
// Every output must be the same bytes on every x86-64 machine. The C
// library's sin, exp and pow may take CPU-dependent code paths, so the
// generator uses the det* functions below, built only from +, -, *, /,
// floor, sqrt, frexp and ldexp (which IEEE arithmetic rounds the same way
// everywhere); the tool is compiled with -ffp-contract=off.
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// ---- deterministic maths (art_math.cpp) --------------------------------------------

constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 6.28318530717958647692;

double detSin(double x);
double detCos(double x);
double detExp(double x);
double detLog(double x);
double detPow(double x, double y);
double detAtan2(double y, double x);

inline double clamp01(double x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }
inline double clampTo(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }
inline double mix(double a, double b, double t) { return a + (b - a) * t; }
inline double fract(double x) { return x - std::floor(x); }
inline double smoothStep(double e0, double e1, double x) {
    double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}
// Distance from x to the nearest multiple of 1, wrapping: 0 .. 0.5.
inline double wrapDistance(double x) { return std::fabs(x - std::floor(x + 0.5)); }

struct Vec3 {
    double x, y, z;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalize(Vec3 a) {
    double l = length(a);
    return l > 0.0 ? a * (1.0 / l) : Vec3{0.0, 0.0, 0.0};
}

// ---- noise (art_noise.cpp) -------------------------------------------------------------
// Coordinates u, v are in tile units: every 2-D function with a period
// argument repeats exactly when u or v grows by 1.

std::uint32_t hashInts(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t seed);
// Uniform in [0, 1).
double hashUnit(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t seed);

// Gradient noise on a grid of period x period cells over the tile; about -1..1.
double tileNoise(double u, double v, int period, std::uint32_t seed);
// The same with separate periods along u and v (streaks, brushed patterns).
double tileNoise2(double u, double v, int periodU, int periodV, std::uint32_t seed);
// Fractal sum of tileNoise octaves starting at `period` cells, normalised to about -1..1.
double tileFbm(double u, double v, int period, int octaves, double gain, std::uint32_t seed);
double tileFbm2(double u, double v, int periodU, int periodV, int octaves, double gain, std::uint32_t seed);
// 1 - |noise| summed over octaves, squared per octave: sharp crests, 0..1.
double tileRidged(double u, double v, int period, int octaves, double gain, std::uint32_t seed);

struct CellSample {
    double f1, f2;        // distances (tile units) to the nearest and second-nearest feature point
    double centerU, centerV; // nearest feature point, unwrapped near (u, v)
    std::uint32_t id;     // hash of the nearest point's cell, for per-cell randomness
};
// Cellular noise with one feature point per cell of a period x period grid.
CellSample tileCells(double u, double v, int period, double jitter, std::uint32_t seed);

// Plain 3-D gradient noise (not tileable), about -1..1, and its fractal sum.
double noise3(double x, double y, double z, std::uint32_t seed);
double fbm3(double x, double y, double z, int octaves, double gain, std::uint32_t seed);

// ---- pictures (art_image.cpp) --------------------------------------------------------

struct Rgb {
    double r, g, b;
};
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, double s) { return {a.r * s, a.g * s, a.b * s}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb mixRgb(Rgb a, Rgb b, double t) { return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)}; }
inline Rgb greyRgb(double v) { return {v, v, v}; }
// Screen blend: 1 - (1 - a)(1 - b), per channel.
inline Rgb screenRgb(Rgb a, Rgb b) {
    return {1.0 - (1.0 - a.r) * (1.0 - b.r), 1.0 - (1.0 - a.g) * (1.0 - b.g), 1.0 - (1.0 - a.b) * (1.0 - b.b)};
}
// Colour from "#rrggbb"-style packed 0xRRGGBB.
constexpr Rgb hexRgb(std::uint32_t c) {
    return {((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0};
}

struct ColorStop {
    double at;
    Rgb color;
};
// Piecewise-linear colour ramp; stops sorted by `at`, clamped at both ends.
Rgb rampColor(std::span<const ColorStop> stops, double t);

// Float RGB picture, 3 values per pixel, row 0 = top (the first JPEG row).
struct Image {
    int width = 0, height = 0;
    std::vector<float> pixels;
};
// One float per pixel (heights, masks, coverage).
struct Plane {
    int width = 0, height = 0;
    std::vector<float> values;
};

Image makeImage(int width, int height);
Plane makePlane(int width, int height);
inline void setPixel(Image& image, int x, int y, Rgb c) {
    float* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3];
    p[0] = static_cast<float>(c.r);
    p[1] = static_cast<float>(c.g);
    p[2] = static_cast<float>(c.b);
}
inline Rgb getPixel(const Image& image, int x, int y) {
    const float* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3];
    return {p[0], p[1], p[2]};
}
inline float& planeAt(Plane& plane, int x, int y) {
    return plane.values[static_cast<std::size_t>(y) * plane.width + x];
}
inline float planeAt(const Plane& plane, int x, int y) {
    return plane.values[static_cast<std::size_t>(y) * plane.width + x];
}
// Wrapped (tileable) lookup.
float planeWrapped(const Plane& plane, int x, int y);
// Bilinear lookup in tile units, wrapping.
double planeSample(const Plane& plane, double u, double v);

// Approximate Gaussian blur (three box passes) of the given radius in
// pixels; `wrap` treats the plane as a tile, otherwise edges are clamped.
Plane blurPlane(const Plane& plane, double radius, bool wrap);
// Rescales values linearly so that they span 0..1.
void normalizePlane(Plane& plane);
// Tangent-space normal map of a tileable height field (0..1, white high).
// s runs along the columns and t down the rows (as the texture coordinates
// do), so the map stores (-dh/ds, -dh/dt, 1) normalised and mapped to 0..1;
// `depth` is the relief height in pixels for a height difference of 1.
Image normalMapFromHeight(const Plane& height, double depth);
Image greyImage(const Plane& plane);

// Calls fn(x, y, u, v) for every pixel, u and v at the pixel centre in tile units.
template <typename F>
void forEachPixel(int width, int height, F fn) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) fn(x, y, (x + 0.5) / width, (y + 0.5) / height);
}

// Writes a baseline RGB JPEG (4:4:4, quality given). `dither` adds a fixed
// sub-level pattern before rounding, against banding in smooth gradients.
// Stops the program with a message when the file cannot be written.
void writeJpeg(const std::string& path, const Image& image, int quality = 90, bool dither = false);
// A relief material: colour picture, grey height (white high) and the
// normal map derived from that height, under the three given file names.
void writeMaterialSet(const std::string& dataDir, const char* colorFile, const char* heightFile, const char* normalFile,
                      const Image& color, const Plane& height, double depth);

// ---- text (art_text.cpp) ---------------------------------------------------------------

struct FontFace;  // opaque: one FreeType library and face, used by one thread
FontFace* openFont(const char* path);
void closeFont(FontFace* font);
// Pixel size is the em height; stretchX widens the glyphs (1 = as designed).
double textWidth(FontFace* font, const std::string& text, double pixelSize, double stretchX = 1.0);
// Draws anti-aliased coverage into the plane (maximum with what is there).
void drawText(Plane& target, FontFace* font, const std::string& text, double x, double baseline, double pixelSize,
              double stretchX = 1.0);

constexpr const char* fontSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* fontSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* fontSansLight = "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf";

// ---- generators --------------------------------------------------------------------------

// One independent unit of picture work: writes its files into the data folder.
struct PictureJob {
    const char* name;
    void (*make)(const std::string& dataDir);
};
// Every picture job (art_catalogue.cpp), slowest first.
std::span<const PictureJob> pictureJobs();
// Every file the show loads, relative to the data folder, in a fixed order.
std::span<const char* const> pictureFiles();

void writeEmbeddedMeshes(const std::string& path);  // art_meshes.cpp
void writeTitlePicture(const std::string& path);    // art_title.cpp
Image renderTitlePicture();                         // art_title.cpp
// The program's icon: the title's composition on a square of size pixels, as PNG.
void writeIcon(int size, const std::string& path);  // art_title.cpp
void writePng(const std::string& path, const Image& image);  // art_contact.cpp: 8-bit RGB
void writeContactSheet(const std::string& dataDir, const std::string& path);  // art_contact.cpp

// Stops the program with a message on standard error (the build fails).
[[noreturn]] void failGeneration(const std::string& message);
// Writes `text` to `path` through a temporary file, so a broken run never
// leaves a half-written output behind.
void writeTextFile(const std::string& path, const std::string& text);
