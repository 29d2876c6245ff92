#pragma once
// Test helper: decodes a JPEG of the data folder with libjpeg, reporting a
// broken file as a failed read instead of letting libjpeg end the process.
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

struct DecodedJpeg {
    bool ok = false;
    int width = 0, height = 0, components = 0;
    bool progressive = false;
    std::vector<unsigned char> pixels;  // width x height x components, row 0 first
};

struct JpegTestErrors {
    jpeg_error_mgr standard;
    std::jmp_buf escape;
};

inline void leaveJpegTest(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegTestErrors*>(info->err)->escape, 1); }

// Decodes from an open file into `out`; false when libjpeg reports an error.
inline bool decodeOpenJpeg(std::FILE* file, DecodedJpeg& out) {
    jpeg_decompress_struct info;
    JpegTestErrors errors;
    info.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = leaveJpegTest;
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    out.components = info.num_components;
    out.progressive = info.progressive_mode;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    const int stride = out.width * info.output_components;
    out.pixels.resize(static_cast<std::size_t>(stride) * out.height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.pixels.data() + static_cast<std::size_t>(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

inline DecodedJpeg decodeTestJpeg(const std::string& path) {
    DecodedJpeg out;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return out;
    out.ok = decodeOpenJpeg(file, out);
    std::fclose(file);
    return out;
}

inline int jpegSample(const DecodedJpeg& image, int x, int y, int channel) {
    return image.pixels[(static_cast<std::size_t>(y) * image.width + x) * image.components + channel];
}
