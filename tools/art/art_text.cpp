// Text for the credits strip, the title picture and the contact sheet:
// FreeType glyph coverage drawn into a float plane.
#include <ft2build.h>
#include FT_FREETYPE_H

#include "art.h"

struct FontFace {
    FT_Library library;
    FT_Face face;
};

// The caller owns the result and releases it with closeFont. Index 0 selects the first face in the
// file.
FontFace* openFont(const char* path) {
    FontFace* font = new FontFace{};
    if (FT_Init_FreeType(&font->library) != 0) failGeneration("cannot start FreeType");
    if (FT_New_Face(font->library, path, 0, &font->face) != 0) failGeneration(std::string("cannot open font ") + path);
    return font;
}

void closeFont(FontFace* font) {
    // The face goes first, because closing the library also destroys the faces still open in it.
    FT_Done_Face(font->face);
    FT_Done_FreeType(font->library);
    delete font;
}

// Sets the size and the horizontal stretch; glyphs are loaded unhinted so
// the stretched outlines keep their shapes.
static void setScale(FontFace* font, double pixelSize, double stretchX) {
    FT_Set_Pixel_Sizes(font->face, 0, static_cast<FT_UInt>(pixelSize + 0.5));
    // FreeType takes 16.16 fixed point, so a stretch of 1.25 becomes 81920. The transform stays on
    // the face and also scales the advances, so measuring and drawing each set it anew.
    FT_Matrix matrix{static_cast<FT_Fixed>(stretchX * 65536.0 + 0.5), 0, 0, 0x10000};
    FT_Set_Transform(font->face, &matrix, nullptr);
}

double textWidth(FontFace* font, const std::string& text, double pixelSize, double stretchX) {
    setScale(font, pixelSize, stretchX);
    double pen = 0.0;
    for (unsigned char ch : text) {
        if (FT_Load_Char(font->face, ch, FT_LOAD_NO_HINTING) != 0) continue;
        // Advances are in 1/64 pixel: 800 adds 12.5. A glyph that fails to load adds nothing, here
        // and in drawText, so both agree on the width.
        pen += font->face->glyph->advance.x / 64.0;
    }
    return pen;
}

void drawText(Plane& target, FontFace* font, const std::string& text, double x, double baseline, double pixelSize,
              double stretchX) {
    setScale(font, pixelSize, stretchX);
    double pen = x;
    for (unsigned char ch : text) {
        if (FT_Load_Char(font->face, ch, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) continue;
        const FT_GlyphSlot glyph = font->face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        // Only the glyph's position is rounded; pen keeps its fraction, so rounding errors do not
        // build up along the line.
        const int left = static_cast<int>(std::floor(pen + 0.5)) + glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline while rows run down: baseline 40 and top 12
        // start at row 28.
        const int top = static_cast<int>(std::floor(baseline + 0.5)) - glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const int px = left + static_cast<int>(column), py = top + static_cast<int>(row);
                if (px < 0 || py < 0 || px >= target.width || py >= target.height) continue;
                const float coverage = bitmap.buffer[row * bitmap.pitch + column] / 255.0f;
                float& cell = planeAt(target, px, py);
                // Taking the maximum keeps overlapping glyph edges from adding up past full
                // coverage.
                cell = std::max(cell, coverage);
            }
        pen += glyph->advance.x / 64.0;
    }
}
