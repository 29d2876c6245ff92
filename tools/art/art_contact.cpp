// The contact sheet: every picture of the data folder as a labelled
// thumbnail, the title picture, and a small software rendering of each
// embedded mesh (back faces culled, texture repeats shown as a checker), in
// one PNG written with zlib.
#include <algorithm>
#include <cstdio>

#include <jpeglib.h>
#include <zlib.h>

#include "art_mesh_build.h"

// Decodes every picture named by pictureFiles() back from the data folder, so those files must be
// written before writeContactSheet runs. Each decoded image and the title picture is shrunk into
// an eight-column grid, and below that renderMeshPreview rasterises the seven meshes into larger
// cells. Captions collect in a separate coverage plane and are blended in last, then writePng
// packs the sheet. A picture that cannot be opened or a failed compression ends in failGeneration.
constexpr int thumbBox = 200, cellWidth = 210, cellHeight = 228, sheetColumns = 8;

static Image readJpeg(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) failGeneration("cannot open " + path);
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // The standard error manager ends the process on a fatal decoding error, so no error path is
    // needed after the calls below.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Has to sit between reading the header, which sets the default output format, and starting
    // the decompressor, which fixes it. Grey files then also arrive as three bytes per pixel, as
    // the row buffer expects.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    Image image = makeImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    std::vector<unsigned char> row(static_cast<std::size_t>(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < image.width; ++x)
            setPixel(image, x, y, {row[x * 3] / 255.0, row[x * 3 + 1] / 255.0, row[x * 3 + 2] / 255.0});
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return image;
}

// Box-filtered copy of `image` fitted into the thumbnail box at (left, top).
static void placeThumbnail(Image& sheet, const Image& image, int left, int top) {
    // The smaller ratio keeps the aspect and fits both sides. A 256x1024 strip gets 200/1024,
    // becomes 50x200 and is centred 75 pixels in from the left of its box.
    const double scale = std::min(static_cast<double>(thumbBox) / image.width, static_cast<double>(thumbBox) / image.height);
    const int w = std::max(1, static_cast<int>(image.width * scale)), h = std::max(1, static_cast<int>(image.height * scale));
    const int x0 = left + (thumbBox - w) / 2, y0 = top + (thumbBox - h) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer bounds of the source columns that fall on this thumbnail column: at 512 to
            // 200, column 0 averages 0..1 and column 1 averages 2..4. The minimum of one column
            // keeps the average defined when a small picture is enlarged.
            const int sx0 = x * image.width / w, sx1 = std::max(sx0 + 1, (x + 1) * image.width / w);
            const int sy0 = y * image.height / h, sy1 = std::max(sy0 + 1, (y + 1) * image.height / h);
            Rgb sum{0.0, 0.0, 0.0};
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx) sum = sum + getPixel(image, sx, sy);
            setPixel(sheet, x0 + x, y0 + y, sum * (1.0 / ((sx1 - sx0) * (sy1 - sy0))));
        }
}

// Camera for one mesh preview. The table below is indexed by the same number as buildArtMesh, so
// the two orders must agree.
struct PreviewView {
    Vec3 eye, target;
    int copies;  // tunnel segments are shown three in a row along z
};

static constexpr PreviewView previewViews[7] = {
    {{0.05, 0.75, -3.2}, {0.0, 0.55, 2.5}, 3}, {{0.05, 0.75, -3.2}, {0.0, 0.55, 2.5}, 3}, {{0.9, 0.5, 1.2}, {0, 0, 0}, 1},
    {{0.0, 0.75, 0.85}, {0.0, -0.12, 0.0}, 1}, {{1.5, -2.6, 3.8}, {0, -0.2, 0}, 1},     {{40, 70, 85}, {40, 0, 0}, 1},
    {{1.3, 0.55, 0.9}, {0, 0, 0}, 1}};

// Renders embedded mesh `index` with a z-buffer, culling back faces.
static Image renderMeshPreview(int index, int size) {
    const MeshBuild mesh = buildArtMesh(index);
    const PreviewView& view = previewViews[index];
    Image image = makeImage(size, size);
    // Starts farther away than any real depth, so the first triangle to cover a pixel wins.
    std::vector<double> depth(static_cast<std::size_t>(size) * size, 1e30);
    // The view axis must not be parallel to the world's y axis, or the cross product vanishes and
    // no right vector exists.
    const Vec3 forward = normalize(view.target - view.eye), right = normalize(cross(forward, {0.0, 1.0, 0.0}));
    const Vec3 up = cross(right, forward), light = normalize({-0.4, 0.7, 0.6});
    const double focal = 0.5 * size / 0.577;  // 60 degree field of view
    for (int copy = 0; copy < view.copies; ++copy) {
        const Vec3 shift{0.0, 0.0, 2.5 * copy};
        for (const auto& tri : mesh.triangles) {
            double sx[3], sy[3], sz[3];
            bool behind = false;
            for (int k = 0; k < 3; ++k) {
                const Vec3 d = mesh.positions[tri[k]] + shift - view.eye;
                sz[k] = dot(d, forward);
                // One vertex behind or almost at the eye drops the whole triangle, as there is no
                // near-plane clipping. The projection below still divides by such a depth, but its
                // result is discarded before use.
                behind |= sz[k] < 0.01;
                sx[k] = 0.5 * size + focal * dot(d, right) / sz[k];
                sy[k] = 0.5 * size - focal * dot(d, up) / sz[k];
            }
            if (behind) continue;
            // Twice the signed screen area. Corners (0,0), (0,10), (10,0) give -100 and are drawn;
            // the reverse order gives +100 and is culled. Zero area is rejected too, which keeps
            // the divisions by area below valid.
            const double area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
            if (area >= 0.0) continue;  // screen y points down: counter-clockwise fronts have negative area here
            const Vec3 a = mesh.positions[tri[0]], b = mesh.positions[tri[1]], c = mesh.positions[tri[2]];
            const double shade = 0.25 + 0.75 * std::max(0.0, dot(normalize(cross(b - a, c - a)), light));
            // The bounding box is clamped to the image, so a triangle wholly off screen leaves an
            // empty loop.
            const int x0 = std::max(0, static_cast<int>(std::min({sx[0], sx[1], sx[2]})));
            const int x1 = std::min(size - 1, static_cast<int>(std::max({sx[0], sx[1], sx[2]})));
            const int y0 = std::max(0, static_cast<int>(std::min({sy[0], sy[1], sy[2]})));
            const int y1 = std::min(size - 1, static_cast<int>(std::max({sy[0], sy[1], sy[2]})));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const double px = x + 0.5, py = y + 0.5;
                    // Barycentric weights: numerators and area are both negative inside, so the
                    // quotients are positive there. For the -100 triangle above, pixel centre
                    // (2.5,2.5) gives 0.5, 0.25 and 0.25.
                    const double w0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
                    const double w1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
                    const double w2 = 1.0 - w0 - w1;
                    if (w0 < 0.0 || w1 < 0.0 || w2 < 0.0) continue;
                    const double z = w0 * sz[0] + w1 * sz[1] + w2 * sz[2];
                    double& stored = depth[static_cast<std::size_t>(y) * size + x];
                    if (z >= stored) continue;
                    stored = z;
                    const double u = w0 * mesh.us[tri[0]] + w1 * mesh.us[tri[1]] + w2 * mesh.us[tri[2]];
                    const double v = w0 * mesh.vs[tri[0]] + w1 * mesh.vs[tri[1]] + w2 * mesh.vs[tri[2]];
                    // Two checker squares per texture repeat in each direction: u 0.6, v 0.2 gives
                    // 1 + 0, an odd square. Using floor keeps the pattern even across negative
                    // coordinates, where a plain cast would double the square at zero.
                    const bool odd = (static_cast<int>(std::floor(u * 2.0)) + static_cast<int>(std::floor(v * 2.0))) & 1;
                    const Rgb tone = odd ? Rgb{0.95, 0.75, 0.45} : Rgb{0.45, 0.6, 0.85};
                    // Fades with depth, reaching the 0.3 floor at z = 8. Mesh 5 is viewed from
                    // about a hundred units away, so its distance is scaled down or it would be
                    // uniformly dark.
                    const double fog = clamp01(1.0 - z / 8.0 * (index == 5 ? 0.01 : 1.0));
                    setPixel(image, x, y, tone * (shade * (0.3 + 0.7 * fog)));
                }
        }
    }
    return image;
}

// Most significant byte first, the order PNG requires.
static void putU32(std::string& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 255u);
}

// The length counts the data alone, while the checksum covers type and data together. The type
// must be exactly four characters.
static void putChunk(std::string& out, const char* type, const std::string& data) {
    putU32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    putU32(out, static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

void writePng(const std::string& path, const Image& image) {
    std::string raw;
    for (int y = 0; y < image.height; ++y) {
        raw += '\0';  // filter type none
        for (int x = 0; x < image.width; ++x) {
            const Rgb c = getPixel(image, x, y);
            for (double channel : {c.r, c.g, c.b}) raw += static_cast<char>(static_cast<int>(clamp01(channel) * 255.0 + 0.5));
        }
    }
    // On entry packedSize is the buffer's capacity, here the worst case; compress2 replaces it
    // with the bytes actually used, and the resize below cuts off the rest.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 6) != Z_OK)
        failGeneration("cannot compress the contact sheet");
    packed.resize(packedSize);
    std::string header;
    putU32(header, static_cast<std::uint32_t>(image.width));
    putU32(header, static_cast<std::uint32_t>(image.height));
    // The explicit length is needed because the bytes include zeros, at which a plain literal
    // would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, deflate, no interlace
    std::string out = "\x89PNG\r\n\x1a\n";
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", "");
    writeTextFile(path, out);
}

void writeContactSheet(const std::string& dataDir, const std::string& path) {
    std::vector<std::pair<std::string, Image>> entries;
    for (const char* file : pictureFiles()) entries.emplace_back(file, readJpeg(dataDir + "/" + file));
    entries.emplace_back("title picture", renderTitlePicture());
    // The meshes get a section of their own with bigger cells, four to a row.
    constexpr int meshSize = 2 * cellWidth - 10, meshColumns = sheetColumns / 2;
    // Rounded up so a partly filled last row still gets space: 65 files plus the title picture
    // make 66 entries, hence 9 rows.
    const int rows = static_cast<int>((entries.size() + sheetColumns - 1) / sheetColumns);
    const int meshRows = (7 + meshColumns - 1) / meshColumns;
    Image sheet = makeImage(sheetColumns * cellWidth, rows * cellHeight + meshRows * (meshSize + 28));
    for (float& p : sheet.pixels) p = 0.13f;
    // Coverage of all captions, kept apart from the sheet so that text is blended once, after
    // every picture is in place.
    Plane labels = makePlane(sheet.width, sheet.height);
    FontFace* font = openFont(fontSans);
    auto label = [&](const std::string& text, const Image& image, int left, int baseline) {
        drawText(labels, font, text + "  " + std::to_string(image.width) + "x" + std::to_string(image.height), left,
                 baseline, 11.0);
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entry 10 lands in column 2, row 1, at left 425 and top 233. The 5 pixel inset centres
        // the 200 pixel box in its 210 pixel cell.
        const int left = static_cast<int>(i % sheetColumns) * cellWidth + 5, top = static_cast<int>(i / sheetColumns) * cellHeight + 5;
        placeThumbnail(sheet, entries[i].second, left, top);
        label(entries[i].first, entries[i].second, left, top + thumbBox + 15);
    }
    // The count must match previewViews and the 7 in meshRows. Captions count from 1, the meshes
    // from 0.
    for (int m = 0; m < 7; ++m) {
        const Image preview = renderMeshPreview(m, meshSize);
        const int left = (m % meshColumns) * 2 * cellWidth + 5, top = rows * cellHeight + (m / meshColumns) * (meshSize + 28) + 5;
        for (int y = 0; y < meshSize; ++y)
            for (int x = 0; x < meshSize; ++x) setPixel(sheet, left + x, top + y, getPixel(preview, x, y));
        label("mesh " + std::to_string(m + 1), preview, left, top + meshSize + 15);
    }
    // The glyphs are already in the coverage plane, so the font is no longer needed for the blend.
    closeFont(font);
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x)
            if (planeAt(labels, x, y) > 0.0f)
                setPixel(sheet, x, y, mixRgb(getPixel(sheet, x, y), greyRgb(0.92), planeAt(labels, x, y)));
    writePng(path, sheet);
}
