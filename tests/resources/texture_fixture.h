#pragma once
// Small JPEG files written by the tests themselves with libjpeg's compressor.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <unistd.h>

// Each test process writes into its own folder under the build folder (ctest
// runs tests in parallel), removed again when the process ends.
struct TestTextureFolder {
    std::string path = "test_textures/" + std::to_string(getpid());
    TestTextureFolder() { std::filesystem::create_directories(path); }
    ~TestTextureFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

inline const std::string& testTextureFolder() {
    static TestTextureFolder folder;
    return folder.path;
}

// Writes a width x height JPEG whose pixel (x, y) (top row first) is
// colorAt(x, y) as {r, g, b} (or {grey} with one component), at quality 100;
// returns the path relative to the working directory (the build folder).
template <typename ColorAt>
inline std::string writeTestJpeg(const std::string& name, int width, int height, ColorAt colorAt,
                                 int components = 3) {
    std::string path = testTextureFolder() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * components);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto c = colorAt(x, y);
            for (int k = 0; k < components; ++k) row[static_cast<std::size_t>(x) * components + k] = c[k];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
    return path;
}

// Writes raw bytes (for corrupt files).
inline std::string writeTestFile(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::string path = testTextureFolder() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

inline std::vector<unsigned char> readTestFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(file);
    return bytes;
}
