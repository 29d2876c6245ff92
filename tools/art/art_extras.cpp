// Overlay pictures of the director (the gradient pulse and the credits
// strip) and the three pictures the show loads but never draws (brushed
// metal, stony ground and a lens flare), which still get real content.
#include "art.h"

// ---- grad: vertical gradient, bright at the top row to black at the bottom -----------------

void makeGradient(const std::string& dataDir) {
    constexpr int width = 64, height = 256;
    Image color = makeImage(width, height);
    forEachPixel(width, height, [&](int x, int y, double, double v) {
        // The first and last two percent of the height stay flat, so both ends hold full
        // brightness and black for a few rows.
        const double t = clamp01((v - 0.02) / 0.96);
        // A smoothstep eases both ends, and squaring it below darkens the middle: at v = 0.5 the
        // level is 0.5 and the pixel gets 0.25.
        const double level = 1.0 - t * t * (3.0 - 2.0 * t);
        setPixel(color, x, y, Rgb{1.0, 0.95, 0.88} * (level * level));
    });
    writeJpeg(dataDir + "/grad.jpg", color, 95, true);
}

// ---- credits: white text on black, a 1 : 4 strip ------------------------------------------
// The director stretches the strip to a quad of about 1 : 4.5 on a 16:9
// screen, so the glyphs are drawn 1.125 times wider to look right there.

struct CreditLine {
    const char* text;
    // Indexes the sizes, faces, levels and text planes in makeCredits, so a new style needs an
    // entry in each of them.
    int style;  // 0 title, 1 heading, 2 entry, 3 note
    // Pixels from the previous baseline to this one; for the first line, from the top of the
    // strip.
    double gapBefore;
};

// Drawn top to bottom. The gaps add up to 936, and makeCredits accepts a last baseline of at most
// 984, so 48 pixels remain for additions.
static constexpr CreditLine creditLines[] = {
    {"qiv", 0, 100.0},          {"a real-time show", 3, 34.0}, {"code", 1, 92.0},
    {"C++20 engine", 2, 30.0}, {"music", 1, 50.0},            {"synthesised score", 2, 30.0},
    {"graphics", 1, 50.0},     {"procedural art", 2, 30.0},   {"built with", 1, 92.0},
    {"SDL2", 2, 36.0},         {"Mesa", 2, 34.0},             {"libjpeg-turbo", 2, 34.0},
    {"mpg123", 2, 34.0},       {"KissFFT", 2, 34.0},          {"Dear ImGui", 2, 34.0},
    {"LAME", 2, 34.0},         {"FreeType", 2, 34.0},         {"DejaVu fonts", 2, 34.0},
    {"thank you", 3, 96.0},    {"for watching", 3, 24.0},
};

void makeCredits(const std::string& dataDir) {
    constexpr int width = 256, height = 1024;
    constexpr double stretch = 1.125;
    FontFace* fonts[3] = {openFont(fontSansBold), openFont(fontSans), openFont(fontSansLight)};
    static constexpr double sizes[4] = {76.0, 14.0, 22.0, 17.0};
    // Maps a style to a font: titles are bold, headings and entries share the regular face, notes
    // use the light one.
    static constexpr int faces[4] = {0, 1, 1, 2};
    static constexpr double levels[4] = {1.0, 0.62, 1.0, 0.8};
    // One coverage plane per style, so each can be dimmed by its own level when they are merged.
    Plane text[4] = {makePlane(width, height), makePlane(width, height), makePlane(width, height), makePlane(width, height)};
    double baseline = 0.0;
    for (const CreditLine& line : creditLines) {
        baseline += line.gapBefore;
        FontFace* font = fonts[faces[line.style]];
        const double size = sizes[line.style];
        std::string shown = line.text;
        if (line.style == 1) {  // headings are letter-spaced
            shown.clear();
            for (const char* c = line.text; *c; ++c) {
                shown += *c;
                // No space after the last letter, as it would count in the measured width and push
                // the heading off centre: "code" becomes "c o d e".
                if (c[1]) shown += ' ';
            }
        }
        // Measured with the same size and stretch as the drawing, otherwise centring fails. A
        // width of 100 starts at x = 78.
        const double w = textWidth(font, shown, size, stretch);
        drawText(text[line.style], font, shown, 0.5 * (width - w), baseline, size, stretch);
    }
    for (FontFace* font : fonts) closeFont(font);
    if (baseline > height - 40) failGeneration("credits do not fit the strip");

    Plane all = makePlane(width, height);
    for (std::size_t i = 0; i < all.values.size(); ++i)
        for (int s = 0; s < 4; ++s) all.values[i] = std::max(all.values[i], static_cast<float>(text[s].values[i] * levels[s]));
    const Plane halo = blurPlane(all, 6.0, false);
    Image color = makeImage(width, height);
    forEachPixel(width, height, [&](int x, int y, double, double) {
        // The blurred text gives a bluish halo. It is weighted by 1 - ink below, so fully inked
        // pixels stay neutral white.
        const double glow = 0.45 * planeAt(halo, x, y);
        const double ink = planeAt(all, x, y);
        setPixel(color, x, y, Rgb{0.55, 0.75, 1.0} * glow * (1.0 - ink) + greyRgb(ink));
    });
    writeJpeg(dataDir + "/credits.jpg", color, 92);
}

// ---- metal: brushed steel -------------------------------------------------------------------

void makeMetal(const std::string& dataDir) {
    constexpr int size = 512;
    Image color = makeImage(size, size);
    forEachPixel(size, size, [&](int x, int y, double u, double v) {
        // The very different frequencies, 2 against 160, draw the noise out into long fine grain
        // along u.
        const double brushed = tileFbm2(u, v, 2, 160, 4, 0.6, 151u);
        const double blotch = tileFbm(u, v, 3, 5, 0.5, 152u);
        // Only the crests of the ridged noise pass the high threshold, leaving thin lines; adding
        // 0.3 v to u slants them.
        const double scratch = smoothStep(0.975, 1.0, tileRidged(u + 0.3 * v, v, 6, 1, 0.5, 153u));
        const double level = 0.52 + 0.08 * brushed + 0.06 * blotch + 0.25 * scratch;
        setPixel(color, x, y, Rgb{0.93, 0.97, 1.0} * level);
    });
    writeJpeg(dataDir + "/metal.jpg", color);
}

// ---- ground: stones in dry earth, lit from the top left -------------------------------------

void makeGround(const std::string& dataDir) {
    constexpr int size = 512;
    Plane height = makePlane(size, size);
    Image albedo = makeImage(size, size);
    forEachPixel(size, size, [&](int x, int y, double u, double v) {
        // Shifts the lookup point by noise so stone outlines become irregular. Separate seeds keep
        // the two shifts independent.
        const double wu = u + 0.02 * tileFbm(u, v, 4, 3, 0.5, 161u), wv = v + 0.02 * tileFbm(u, v, 4, 3, 0.5, 162u);
        const CellSample stone = tileCells(wu, wv, 12, 0.9, 163u);
        // The distances to the nearest two cell points are equal on a cell border, so this is 0 in
        // the gaps between stones and reaches 1 a little way inside.
        const double inside = smoothStep(0.004, 0.02, stone.f2 - stone.f1);
        const double dirt = tileFbm(u, v, 10, 5, 0.55, 164u);
        // Each stone gets its own height from its id and falls off with distance from its cell
        // point, which rounds it. A hash of 0.4 at distance 0.05 gives 0.55 + 0.1 - 0.3 = 0.35
        // before the dirt is added.
        const double h = inside * (0.55 + 0.25 * hashUnit(stone.id, 1u, 0u, 165u) - 6.0 * stone.f1) + 0.15 * dirt;
        planeAt(height, x, y) = static_cast<float>(h);
        const Rgb rock = mixRgb(hexRgb(0x6e6458), hexRgb(0x9a8e7c), hashUnit(stone.id, 2u, 0u, 165u));
        setPixel(albedo, x, y, mixRgb(hexRgb(0x4a3a2a) * (0.8 + 0.3 * dirt), rock * (0.85 + 0.2 * dirt), inside));
    });
    Image color = makeImage(size, size);
    // A separate pass, because shading reads diagonal neighbours on both sides and so needs the
    // finished height plane.
    forEachPixel(size, size, [&](int x, int y, double, double) {
        const double slope = 6.0 * (planeWrapped(height, x - 1, y - 1) - planeWrapped(height, x + 1, y + 1));
        setPixel(color, x, y, getPixel(albedo, x, y) * clampTo(1.0 + slope, 0.5, 1.4));
    });
    writeJpeg(dataDir + "/ground.jpg", color);
}

// ---- flare: a lens flare on black -------------------------------------------------------------

void makeLensFlare(const std::string& dataDir) {
    constexpr int size = 512;
    // Columns are the position along the axis, the radius and the hue.
    static constexpr double ghosts[5][3] = {{0.35, 0.05, 0.10}, {-0.2, 0.09, 0.6}, {-0.55, 0.04, 0.3}, {-0.9, 0.14, 0.8},
                                            {0.65, 0.025, 0.95}};
    Image color = makeImage(size, size);
    // In the same -1 to 1 coordinates as px and py, with the picture's centre at zero.
    const double sx = -0.45, sy = -0.4;  // the light source, upper left
    forEachPixel(size, size, [&](int x, int y, double u, double v) {
        const double px = 2.0 * u - 1.0, py = 2.0 * v - 1.0;
        const double dx = px - sx, dy = py - sy, r2 = dx * dx + dy * dy;
        Rgb c = Rgb{1.0, 0.9, 0.75} * (detExp(-r2 * 120.0) + 0.3 * detExp(-std::sqrt(r2) * 6.0));
        // Falls off fast in y and slowly in x, which makes a thin horizontal streak through the
        // light.
        c = c + Rgb{0.6, 0.7, 1.0} * (0.5 * detExp(-dy * dy * 3000.0) * detExp(-std::fabs(dx) * 2.5));
        for (const auto& g : ghosts) {  // ghosts along the line through the centre
            // A positive factor puts the ghost across the centre from the light, a negative one on
            // the light's side: 0.35 gives (0.315, 0.28), -0.2 gives (-0.18, -0.16).
            const double gx = sx * -g[0] * 2.0, gy = sy * -g[0] * 2.0;
            const double d = std::sqrt((px - gx) * (px - gx) + (py - gy) * (py - gy));
            const Rgb hue{0.5 + 0.5 * detCos(twoPi * g[2]), 0.5 + 0.5 * detCos(twoPi * (g[2] - 0.33)),
                          0.5 + 0.5 * detCos(twoPi * (g[2] - 0.67))};
            // A faint disc plus a thin bright rim at the radius. The disc relies on smoothStep
            // taking its edges in falling order: full within 80 percent of the radius, gone at the
            // radius.
            c = c + hue * (0.22 * smoothStep(g[1], g[1] * 0.8, d) + 0.25 * detExp(-(d - g[1]) * (d - g[1]) * 20000.0));
        }
        const double ring = detExp(-(std::sqrt(r2) - 0.5) * (std::sqrt(r2) - 0.5) * 400.0);
        c = c + Rgb{0.3, 0.25, 0.35} * (0.2 * ring);
        // Uses the larger of the two offsets, so the fade follows the square frame and not a
        // circle.
        const double border = 1.0 - smoothStep(0.85, 1.0, std::max(std::fabs(px), std::fabs(py)));
        // The exponential compresses overlapping lights below full white: a sum of 1 gives 0.63, 3
        // gives 0.95. The border factor comes after it, so the edge still reaches black.
        setPixel(color, x, y, Rgb{1.0 - detExp(-c.r), 1.0 - detExp(-c.g), 1.0 - detExp(-c.b)} * border);
    });
    writeJpeg(dataDir + "/flare.jpg", color);
}
