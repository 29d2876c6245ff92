// Comparing pictures within a tolerance, and the sheets that show a reviewer
// what changed.
#include "picture_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

// ---- comparing ------------------------------------------------------------------

PictureDifference comparePictures(const RgbPicture& expected, const RgbPicture& actual) {
    // The result for pictures of different size or byte count holds the worst value in each field,
    // so a check that reads only the numbers fails too.
    PictureDifference d{false, false, 1.0, 0.0, 255};
    // The byte counts are compared as well as the sides, because the loop below indexes both
    // vectors with a count taken from `expected`.
    if (expected.width != actual.width || expected.height != actual.height ||
        expected.pixels.size() != actual.pixels.size())
        return d;
    d.sameSize = true;
    d.identical = expected.pixels == actual.pixels;
    d.largest = 0;
    std::size_t count = expected.pixels.size() / 3, off = 0;
    double squares = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        // The threshold is tested once per pixel, on its worst channel, while `squares` gathers
        // all three channels. A pixel wrong in red, green and blue therefore counts once in `off`.
        int largest = 0;
        for (int c = 0; c < 3; ++c) {
            int difference = std::abs(expected.pixels[i * 3 + c] - actual.pixels[i * 3 + c]);
            squares += static_cast<double>(difference) * difference;
            largest = std::max(largest, difference);
        }
        // Adds 0 or 1. The test is strict: a difference of 8 levels is still within the threshold,
        // 9 is off.
        off += largest > PICTURE_LEVEL_THRESHOLD;
        d.largest = std::max(d.largest, largest);
    }
    // Two empty pictures would divide by zero here. They get a share of 0 and an infinite PSNR,
    // and so pass as equal.
    d.offShare = count ? static_cast<double>(off) / static_cast<double>(count) : 0.0;
    double meanSquare = count ? squares / static_cast<double>(count * 3) : 0.0;
    // Every channel off by 1 gives a mean square of 1 and 48.13 dB. Every channel off by 8 gives
    // 64 and 30.07 dB, which fails the default 40 dB although no pixel is over the threshold. A
    // mean square of 0 has no finite PSNR, and infinity passes any finite minimum.
    d.psnr = meanSquare > 0.0 ? 10.0 * std::log10(255.0 * 255.0 / meanSquare) : std::numeric_limits<double>::infinity();
    return d;
}

bool withinPictureBound(const PictureDifference& d, const PictureBound& bound) {
    // Both limits are inclusive and both must hold. With 0.4 % of the pixels turned from black to
    // white the share passes the default 0.5 %, but the PSNR of about 24 dB fails.
    return d.sameSize && d.offShare <= bound.maxOffShare && d.psnr >= bound.minPsnr;
}

bool withinPictureTolerance(const PictureDifference& d) { return withinPictureBound(d, pictureTolerance); }

std::string describePictureDifference(const PictureDifference& d) {
    // These two cases come first: for different sizes the numbers were never measured, and for
    // identical pictures the PSNR is infinite.
    if (!d.sameSize) return "a different size";
    if (d.identical) return "identical";
    char text[128];
    std::snprintf(text, sizeof text, "%.3f %% of pixels over %d levels, PSNR %.2f dB (largest difference %d)",
                  100.0 * d.offShare, PICTURE_LEVEL_THRESHOLD, d.psnr, d.largest);
    return text;
}

// ---- files and pictures ------------------------------------------------------------

bool readPicture(const std::string& path, RgbPicture* out) {
    int w = 0, h = 0, channels = 0;
    // The final 3 makes stb convert grey or alpha images to RGB. `channels` receives the file's
    // own count and plays no part in the layout. On failure `*out` keeps its old content.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
    if (!data) return false;
    out->width = w;
    out->height = h;
    // The cast comes first so that the product is computed in size_t, not int. The pixels are
    // copied because stb owns its buffer, which has to be released below.
    out->pixels.assign(data, data + static_cast<std::size_t>(w) * h * 3);
    stbi_image_free(data);
    return true;
}

bool writePngPicture(const std::string& path, const RgbPicture& picture) {
    if (picture.width <= 0 || picture.height <= 0) return false;
    // The last argument is the distance between rows in bytes: rows follow each other without
    // padding.
    return stbi_write_png(path.c_str(), picture.width, picture.height, 3, picture.pixels.data(),
                          picture.width * 3) != 0;
}

RgbPicture halvePicture(const RgbPicture& p) {
    RgbPicture out;
    // Sides round down but never below 1: a width of 5 gives 2 and reads columns 0 to 3.
    out.width = std::max(p.width / 2, 1);
    out.height = std::max(p.height / 2, 1);
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    auto at = [&](int x, int y, int c) {
        // Clamping matters for a side of 1, where the second sample of the pair would lie outside;
        // the single row or column is then read twice.
        return p.pixels[(static_cast<std::size_t>(std::min(y, p.height - 1)) * p.width + std::min(x, p.width - 1)) * 3 + c];
    };
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                          at(2 * x + 1, 2 * y + 1, c);
                // Adding 2 before the division rounds to nearest, halves up: a sum of 6 gives 2, a
                // sum of 5 gives 1. Four times 255 still gives 255, so the cast loses nothing.
                out.pixels[(static_cast<std::size_t>(y) * out.width + x) * 3 + c] = static_cast<unsigned char>((sum + 2) / 4);
            }
    return out;
}

RgbPicture amplifiedDifference(const RgbPicture& expected, const RgbPicture& actual) {
    RgbPicture out;
    // Pictures of different size are compared over their common top left area. Each is indexed
    // with its own width below, since their rows differ in length.
    out.width = std::min(expected.width, actual.width);
    out.height = std::min(expected.height, actual.height);
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * 3, 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const unsigned char* a = &expected.pixels[(static_cast<std::size_t>(y) * expected.width + x) * 3];
            const unsigned char* b = &actual.pixels[(static_cast<std::size_t>(y) * actual.width + x) * 3];
            int d = std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
            unsigned char* o = &out.pixels[(static_cast<std::size_t>(y) * out.width + x) * 3];
            if (d <= PICTURE_LEVEL_THRESHOLD) {
                // One byte value for all three channels makes grey. At the threshold of 8 it is
                // 128, well inside a byte.
                std::memset(o, 16 * d, 3);
            } else {
                o[0] = 255;
                // Green starts at 82 for a difference of 9 and reaches its limit of 255 from 96
                // on, where the pixel is full yellow.
                o[1] = static_cast<unsigned char>(std::min(255, 64 + 2 * d));
                o[2] = 0;
            }
        }
    return out;
}

// ---- review sheets -------------------------------------------------------------------

static constexpr int sheetGap = 6;
static constexpr int captionHeight = 16;
static constexpr unsigned char sheetGrey = 22;

static void drawCaption(RgbPicture* sheet, const std::string& text, int x, int y) {
    // Static because 256 KiB is a lot for the stack. All calls share it, so captions must be drawn
    // by one thread at a time.
    static float quads[4096 * 16];  // 4 vertices of x, y, z, colour per quad
    char buffer[256];
    // stb takes a writable char pointer, hence the copy; text beyond 255 characters is cut.
    std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
    int count = stb_easy_font_print(0.0f, 0.0f, buffer, nullptr, quads, sizeof quads);
    for (int q = 0; q < count; ++q) {
        const float* v = quads + q * 16;
        // Glyphs come as axis-aligned rectangles, so the extremes of the four corners describe
        // each one whatever the corner order. The right and bottom edges are exclusive when
        // filling.
        int x0 = x + static_cast<int>(std::min({v[0], v[4], v[8], v[12]}));
        int x1 = x + static_cast<int>(std::max({v[0], v[4], v[8], v[12]}));
        int y0 = y + static_cast<int>(std::min({v[1], v[5], v[9], v[13]}));
        int y1 = y + static_cast<int>(std::max({v[1], v[5], v[9], v[13]}));
        for (int py = std::max(y0, 0); py < std::min(y1, sheet->height); ++py)
            for (int px = std::max(x0, 0); px < std::min(x1, sheet->width); ++px)
                std::memset(&sheet->pixels[(static_cast<std::size_t>(py) * sheet->width + px) * 3], 230, 3);
    }
}

// Copies row by row and clips at the right and bottom edges only; `x` and `y` must not be
// negative.
static void placePicture(RgbPicture* sheet, const RgbPicture& p, int x, int y) {
    for (int row = 0; row < p.height && y + row < sheet->height; ++row) {
        int width = std::min(p.width, sheet->width - x);
        if (width <= 0) return;
        std::memcpy(&sheet->pixels[(static_cast<std::size_t>(y + row) * sheet->width + x) * 3],
                    &p.pixels[static_cast<std::size_t>(row) * p.width * 3], static_cast<std::size_t>(width) * 3);
    }
}

RgbPicture differenceSheet(const std::vector<SheetRow>& rows, const std::string (&columnTitles)[3]) {
    // The first pass finds the common column width and the total height, the second one draws.
    // Both must add the same heights per row, or the last rows would be clipped or leave a gap.
    // One pair of 100 x 50 pictures gives a sheet of 324 x 94.
    int cell = 0, height = sheetGap + captionHeight;
    for (const SheetRow& r : rows) {
        cell = std::max({cell, r.expected.width, r.actual.width});
        height += captionHeight + std::max({r.expected.height, r.actual.height, 1}) + sheetGap;
    }
    RgbPicture sheet;
    sheet.width = sheetGap + 3 * (std::max(cell, 1) + sheetGap);
    sheet.height = height;
    sheet.pixels.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 3, sheetGrey);
    int y = sheetGap;
    for (int k = 0; k < 3; ++k) drawCaption(&sheet, columnTitles[k], sheetGap + k * (cell + sheetGap), y + 4);
    y += captionHeight;
    for (const SheetRow& r : rows) {
        drawCaption(&sheet, r.caption, sheetGap, y + 4);
        y += captionHeight;
        placePicture(&sheet, r.expected, sheetGap, y);
        placePicture(&sheet, r.actual, sheetGap + cell + sheetGap, y);
        // With one picture missing there is nothing to subtract, and the third column keeps the
        // background too.
        if (r.expected.width && r.actual.width)
            placePicture(&sheet, amplifiedDifference(r.expected, r.actual), sheetGap + 2 * (cell + sheetGap), y);
        y += std::max({r.expected.height, r.actual.height, 1}) + sheetGap;
    }
    return sheet;
}
