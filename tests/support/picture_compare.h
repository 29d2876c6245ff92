#pragma once
// Comparing pictures within a tolerance, for the golden frames and any test
// that holds a rendered picture against a reference one. A rendered picture
// may differ from its reference by rasteriser rounding; a drawing mistake
// changes many pixels by many levels. Two numbers tell them apart:
//   - the share of pixels whose largest channel difference is over 8 levels;
//   - the PSNR over all channels, in dB (infinite for identical pictures).
// Pictures are 8-bit RGB, rows top first, PNG files read and written with stb.
#include <string>
#include <vector>

struct RgbPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;  // width * height * 3 bytes, rows top first
};

// ---- the tolerance ---------------------------------------------------------------
// Calibrated on the golden frames: a camera moved by one pixel fails, a
// single-threaded rasteriser passes (byte for byte here), and so does a
// cheaper relief search wherever it keeps the PSNR at 48 dB or more (its
// changes gather in specks along the relief's ridges, up to 0.43 % of the
// pixels over 8 levels).
constexpr int PICTURE_LEVEL_THRESHOLD = 8;       // a pixel counts as off above this many levels
constexpr double PICTURE_MAX_OFF_SHARE = 0.005;  // at most 0.5 % of the pixels off
constexpr double PICTURE_MIN_PSNR = 40.0;        // and a PSNR of at least 40 dB

struct PictureDifference {
    bool sameSize;
    bool identical;       // every byte equal
    double offShare;      // share (0..1) of pixels with a channel difference over the threshold
    double psnr;          // dB; +infinity when identical, 0 when the sizes differ
    int largest;          // the largest channel difference anywhere
};

// Compares `actual` with `expected`. Pictures of different sizes are never
// within tolerance.
PictureDifference comparePictures(const RgbPicture& expected, const RgbPicture& actual);
bool withinPictureTolerance(const PictureDifference& d);
// The same test against other limits: at most maxOffShare (0..1) of the
// pixels over the threshold and a PSNR of at least minPsnr.
struct PictureBound {
    double maxOffShare;
    double minPsnr;
};
constexpr PictureBound pictureTolerance = {PICTURE_MAX_OFF_SHARE, PICTURE_MIN_PSNR};
bool withinPictureBound(const PictureDifference& d, const PictureBound& bound);
// "0.012 % of pixels over 8 levels, PSNR 52.31 dB" (or "identical", or the sizes).
std::string describePictureDifference(const PictureDifference& d);

// ---- files and pictures --------------------------------------------------------------
// Reads a PNG or BMP file (anything stb reads) as RGB. False when it cannot.
bool readPicture(const std::string& path, RgbPicture* out);
// Writes a PNG file. False when it cannot.
bool writePngPicture(const std::string& path, const RgbPicture& picture);
// Each pixel the rounded mean of 2 x 2 (the last row or column repeated for
// an odd size).
RgbPicture halvePicture(const RgbPicture& picture);

// The difference amplified, one pixel per pixel: the largest channel
// difference d as grey 16 * d up to the threshold, pixels over it in red to
// yellow as d grows; equal pixels black.
RgbPicture amplifiedDifference(const RgbPicture& expected, const RgbPicture& actual);

// A review sheet: one row per pair, `expected | actual | difference
// amplified`, each row under a caption line, the three columns under the
// titles given (for example "old", "new", "difference x16"). Text is plain
// ASCII. Pictures of one sheet may differ in size; a missing picture (width
// 0) leaves its place dark.
struct SheetRow {
    std::string caption;
    RgbPicture expected, actual;
};
RgbPicture differenceSheet(const std::vector<SheetRow>& rows, const std::string (&columnTitles)[3]);
