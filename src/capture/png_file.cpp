// Encoding PNG pictures.
#include "capture/png_file.h"

#include <stb/stb_image_write.h>

// Callback for stb; context is the caller's vector, and appending keeps earlier bytes if data
// comes in pieces.
static void appendPngBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::vector<unsigned char> encodePng(const unsigned char* rgb, int width, int height, int rowBytes) {
    std::vector<unsigned char> png;
    // Clearing on failure keeps partial output from passing as a picture.
    if (!stbi_write_png_to_func(appendPngBytes, &png, width, height, 3, rgb, rowBytes)) png.clear();
    return png;
}
