// Float pictures of the content generator: colour ramps, blurs, normal maps
// and the JPEG writer.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <jpeglib.h>

#include "art.h"

// Does not return: std::exit ends the process with status 1, so code after a call can rely on the
// condition that was checked. Destructors of the callers' locals do not run, and a partly written
// .tmp file stays on disk.
void failGeneration(const std::string& message) {
    std::fprintf(stderr, "qiv_art: %s\n", message.c_str());
    std::exit(1);
}

// Writes to a sibling .tmp file and renames it over the target only after a complete write, so a
// failed run leaves the previous file at path untouched.
void writeTextFile(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) failGeneration("cannot write " + temporary);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result matters too, because buffered data may only reach the disk here.
    if (std::fclose(file) != 0 || !written) failGeneration("cannot write " + temporary);
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) failGeneration("cannot rename " + temporary);
}

// Expects at least one stop, sorted by ascending position; t beyond either end takes that end's
// colour. With stops at 0.05 and 0.3, t = 0.175 gives f = 0.125 / 0.25 = 0.5, an even mix of the
// two.
Rgb rampColor(std::span<const ColorStop> stops, double t) {
    if (t <= stops.front().at) return stops.front().color;
    for (std::size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].at) {
            // The earlier tests have established that t lies above the previous stop, so the
            // divisor is positive even if two stops share a position.
            const double f = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
            return mixRgb(stops[i - 1].color, stops[i].color, f);
        }
    return stops.back().color;
}

Image makeImage(int width, int height) {
    // The cast comes first so that the whole product is computed in size_t instead of int.
    return {width, height, std::vector<float>(static_cast<std::size_t>(width) * height * 3, 0.0f)};
}

Plane makePlane(int width, int height) {
    return {width, height, std::vector<float>(static_cast<std::size_t>(width) * height, 0.0f)};
}

float planeWrapped(const Plane& plane, int x, int y) {
    x %= plane.width;
    y %= plane.height;
    // The % operator keeps the sign of the dividend: at width 512, x = -1 stays -1 and becomes 511
    // here.
    if (x < 0) x += plane.width;
    if (y < 0) y += plane.height;
    return planeAt(plane, x, y);
}

// Bilinear lookup with pixel centres at half-integer positions, repeating across the edges. At
// width 512, u = 0 gives x = -0.5, so ix = -1 and tx = 0.5: columns 511 and 0 count equally.
// Truncation instead of floor would pick the wrong cell there.
double planeSample(const Plane& plane, double u, double v) {
    const double x = u * plane.width - 0.5, y = v * plane.height - 0.5;
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = x - fx, ty = y - fy;
    const double top = mix(planeWrapped(plane, ix, iy), planeWrapped(plane, ix + 1, iy), tx);
    const double bottom = mix(planeWrapped(plane, ix, iy + 1), planeWrapped(plane, ix + 1, iy + 1), tx);
    return mix(top, bottom, ty);
}

// One box pass of half-width r along rows (step 1) or columns (step width).
static void boxPass(const std::vector<float>& in, std::vector<float>& out, int count, int lines, int r,
                    bool alongRows, int width, bool wrap) {
    const double scale = 1.0 / (2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> float {
            if (wrap) {
                i %= count;
                if (i < 0) i += count;
            } else {
                i = i < 0 ? 0 : (i >= count ? count - 1 : i);
            }
            return alongRows ? in[static_cast<std::size_t>(line) * width + i]
                             : in[static_cast<std::size_t>(i) * width + line];
        };
        // The sum starts as the window around element 0 and then slides, so the cost per pixel
        // does not depend on r. The input and output must be separate buffers, since elements
        // already passed are read again when they leave the window.
        double sum = 0.0;
        for (int i = -r; i <= r; ++i) sum += at(i);
        for (int i = 0; i < count; ++i) {
            const std::size_t o = alongRows ? static_cast<std::size_t>(line) * width + i
                                            : static_cast<std::size_t>(i) * width + line;
            out[o] = static_cast<float>(sum * scale);
            sum += at(i + r + 1) - at(i - r);
        }
    }
}

// The half-width never drops below 1, so even radius 0 blurs. Radii 1.0 and 1.2 both round to r =
// 1, a window of three pixels.
Plane blurPlane(const Plane& plane, double radius, bool wrap) {
    // Three box passes of width w approximate a Gaussian of variance 3(w^2-1)/12.
    const int r = std::max(1, static_cast<int>(radius * 0.577 + 0.5));
    Plane out = plane;
    std::vector<float> scratch(out.values.size());
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(out.values, scratch, plane.width, plane.height, r, true, plane.width, wrap);
        // The column pass writes back into out, so each round ends with its result there, ready
        // for the next.
        boxPass(scratch, out.values, plane.height, plane.width, r, false, plane.width, wrap);
    }
    return out;
}

void normalizePlane(Plane& plane) {
    float lo = plane.values[0], hi = plane.values[0];
    for (float v : plane.values) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // A constant plane gets scale 0 and becomes all zeros instead of dividing by zero. The plane
    // must hold at least one value.
    const float scale = hi > lo ? 1.0f / (hi - lo) : 0.0f;
    for (float& v : plane.values) v = (v - lo) * scale;
}

// Slopes come from wrapped neighbours, so the normals continue across the tile's seams. Flat
// ground encodes as (0.5, 0.5, 1).
Image normalMapFromHeight(const Plane& height, double depth) {
    Image out = makeImage(height.width, height.height);
    for (int y = 0; y < height.height; ++y)
        for (int x = 0; x < height.width; ++x) {
            // The neighbours are two pixels apart, hence the 0.5. At depth 8, a difference of 0.25
            // gives ds = 1, a 45 degree tilt with red near 0.146.
            const double ds = 0.5 * depth * (planeWrapped(height, x + 1, y) - planeWrapped(height, x - 1, y));
            const double dt = 0.5 * depth * (planeWrapped(height, x, y + 1) - planeWrapped(height, x, y - 1));
            const Vec3 n = normalize({-ds, -dt, 1.0});
            setPixel(out, x, y, {0.5 + 0.5 * n.x, 0.5 + 0.5 * n.y, 0.5 + 0.5 * n.z});
        }
    return out;
}

Image greyImage(const Plane& plane) {
    Image out = makeImage(plane.width, plane.height);
    for (int y = 0; y < plane.height; ++y)
        for (int x = 0; x < plane.width; ++x) setPixel(out, x, y, greyRgb(planeAt(plane, x, y)));
    return out;
}

// 4 x 4 ordered-dither thresholds, centred on 0, in units of one level.
static constexpr double bayer4[4][4] = {{-0.46875, 0.03125, -0.34375, 0.15625},
                                        {0.28125, -0.21875, 0.40625, -0.09375},
                                        {-0.28125, 0.21875, -0.40625, 0.09375},
                                        {0.46875, -0.03125, 0.34375, -0.15625}};

// Offsets stay within half a level, so exact levels are unchanged by dithering. Level 100.25 rises
// to 101 at the four of sixteen thresholds that are at least 0.25, which preserves the average.
static unsigned char toByte(double v, double offset) {
    const double level = std::floor(clamp01(v) * 255.0 + 0.5 + offset);
    return static_cast<unsigned char>(clampTo(level, 0.0, 255.0));
}

void writeJpeg(const std::string& path, const Image& image, int quality, bool dither) {
    std::vector<unsigned char> row(static_cast<std::size_t>(image.width) * 3);
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) failGeneration("cannot write " + temporary);

    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager must be set before jpeg_create_compress, which may already report errors
    // through it. The standard one exits the process on a fatal error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Reads in_color_space, so that must be set first, and resets the other parameters, so
    // quality, transform and sampling choices must follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.dct_method = JDCT_ISLOW;  // the integer transform gives the same bytes everywhere
    info.optimize_coding = TRUE;
    for (int c = 0; c < 3; ++c) {  // full-resolution chroma: normal maps need it
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The three channels share one offset, so grey pixels stay grey.
            const double offset = dither ? bayer4[y & 3][x & 3] : 0.0;
            const Rgb c = getPixel(image, x, y);
            row[x * 3 + 0] = toByte(c.r, offset);
            row[x * 3 + 1] = toByte(c.g, offset);
            row[x * 3 + 2] = toByte(c.b, offset);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Must precede fclose: with optimized coding, the entropy-coded data is written out here,
    // after the whole image has been seen.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    if (std::fclose(file) != 0) failGeneration("cannot write " + temporary);
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) failGeneration("cannot rename " + temporary);
}

void writeMaterialSet(const std::string& dataDir, const char* colorFile, const char* heightFile, const char* normalFile,
                      const Image& color, const Plane& height, double depth) {
    writeJpeg(dataDir + "/" + colorFile, color);
    writeJpeg(dataDir + "/" + heightFile, greyImage(height));
    // Normals are derived from the float heights, not from the 8-bit picture, so its rounding
    // steps do not show up as ridges.
    writeJpeg(dataDir + "/" + normalFile, normalMapFromHeight(height, depth));
}
