// Captured frames as files: the two headers, rows bottom to top in blue,
// green, red order padded to four bytes, the letterbox bars, numbering.
// The window is 1366 wide so that every row carries two padding bytes; one
// capture is 1363 wide, for three.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture/bmp_file.h"
#include "capture/capture.h"
#include "core/settings.h"
#include "gl/gl_api.h"
#include "gl/render_target.h"
#include "render/quads.h"
#include "render/render_state.h"
#include "test_support.h"

namespace {

constexpr int width = 1366, height = 768;

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t le32(const std::vector<unsigned char>& b, int at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
int le16(const std::vector<unsigned char>& b, int at) { return b[at] | b[at + 1] << 8; }

class Capture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openTestGl(width, height));
        folder = testing::TempDir() + "qiv_capture_" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        captureSession.fileCounter = 0;
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
        setMonitorAspect(2);
    }
    std::string folder;
    std::filesystem::path previous;
};

TEST(BmpLayout, RowsArePaddedToFourBytes) {
    // Widths with no padding byte and with one, two and three.
    const struct {
        int width, rowBytes;
    } cases[] = {
        {1, 4},      {2, 8},      {3, 12},     {4, 12},     {5, 16},     {1023, 3072},
        {1024, 3072}, {1365, 4096}, {1366, 4100}, {1367, 4104}, {1920, 5760},
    };
    for (const auto& c : cases) EXPECT_EQ(bmpRowBytes(c.width), c.rowBytes) << "width " << c.width;
}

// The read-back takes rows as GL packs them at an alignment of 4: a buffer
// of bmpRowBytes(w) x h bytes is filled to its last pixel and nothing past
// it is written, at every padding.
TEST_F(Capture, TheReadBackFillsItsRowsAndWritesNothingPast) {
    createWindowTarget();
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    constexpr unsigned char guard = 0xA5;
    constexpr int guardBytes = 64, rows = 5;
    for (int w : {1, 2, 3, 4, 5, 6, 7, 1363, 1364, 1365, 1366}) {
        const std::size_t size = static_cast<std::size_t>(bmpRowBytes(w)) * rows;
        std::vector<unsigned char> buffer(size + guardBytes, guard);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, w, rows, GL_BGR, GL_UNSIGNED_BYTE, buffer.data());
        EXPECT_EQ(buffer[size - bmpRowBytes(w) + 3 * w - 1], 255) << "the last pixel of width " << w;
        for (std::size_t i = size; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], guard) << "width " << w << ": written " << i - size << " bytes past the rows";
    }
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

// A width of 3 modulo 4: each row of 4089 pixel bytes takes three padding
// bytes. The lower half of the window is red, the upper half green, so a
// row at the wrong length shows in the pixels as well as in the size.
TEST_F(Capture, WritesRowsThatNeedThreePaddingBytes) {
    constexpr int narrow = 1363, row = 4092;
    ASSERT_TRUE(openTestGl(narrow, height));
    createWindowTarget();
    glEnable(GL_SCISSOR_TEST);
    for (int half = 0; half < 2; ++half) {
        glScissor(0, half * height / 2, narrow, height / 2);
        glClearColor(half == 0 ? 1.0f : 0.0f, half == 0 ? 0.0f : 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    captureFrame();

    std::vector<unsigned char> file = readFile("vrx00000.bmp");
    ASSERT_EQ(file.size(), 54u + row * height);
    EXPECT_EQ(le32(file, 2), 54u + row * height);
    EXPECT_EQ(le32(file, 18), static_cast<std::uint32_t>(narrow));
    EXPECT_EQ(le32(file, 34), static_cast<std::uint32_t>(row * height));
    for (int y = 0; y < height; ++y) {
        const unsigned char* r = &file[54 + static_cast<std::size_t>(y) * row];
        const unsigned char blue = 0, green = y < height / 2 ? 0 : 255, red = y < height / 2 ? 255 : 0;
        for (int x : {0, narrow - 1}) {
            ASSERT_EQ(r[3 * x], blue) << "row " << y << ", pixel " << x;
            ASSERT_EQ(r[3 * x + 1], green) << "row " << y << ", pixel " << x;
            ASSERT_EQ(r[3 * x + 2], red) << "row " << y << ", pixel " << x;
        }
        for (int pad = 3 * narrow; pad < row; ++pad) ASSERT_EQ(r[pad], 0) << "row " << y << ", padding byte " << pad;
    }
}

TEST_F(Capture, WritesNumberedBottomUpBgrFilesWithLetterboxBars) {
    // 4:3 monitor: the 16:9 picture fills the middle 0.75 of the height.
    setMonitorAspect(0);
    createWindowTarget();
    resetFrameState(&defaultClearColor);
    drawColorQuad(Color{1.0f, 0.5f, 0.0f, 1.0f}, 0);
    captureFrame();
    captureFrame();

    ASSERT_TRUE(std::filesystem::exists("vrx00000.bmp"));
    ASSERT_TRUE(std::filesystem::exists("vrx00001.bmp"));
    EXPECT_EQ(captureSession.fileCounter, 2);
    std::vector<unsigned char> file = readFile("vrx00000.bmp");
    const int row = 4100;
    ASSERT_EQ(file.size(), 54u + row * height);

    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(le32(file, 2), 54u + row * height);
    EXPECT_EQ(le32(file, 6), 0u);
    EXPECT_EQ(le32(file, 10), 54u);
    EXPECT_EQ(le32(file, 14), 40u);
    EXPECT_EQ(le32(file, 18), static_cast<std::uint32_t>(width));
    EXPECT_EQ(le32(file, 22), static_cast<std::uint32_t>(height));
    EXPECT_EQ(le16(file, 26), 1);
    EXPECT_EQ(le16(file, 28), 24);
    EXPECT_EQ(le32(file, 30), 0u);
    EXPECT_EQ(le32(file, 34), static_cast<std::uint32_t>(row * height));
    for (int at = 38; at < 54; at += 4) EXPECT_EQ(le32(file, at), 0u);

    auto pixel = [&](int x, int y) {  // y counted from the bottom row, as stored
        const unsigned char* p = &file[54 + static_cast<std::size_t>(y) * row + x * 3];
        return Pixel{p[2], p[1], p[0], 0};
    };
    // Bars: 96 black rows at the bottom and at the top; the picture between.
    for (int y : {0, 95, height - 96, height - 1}) {
        EXPECT_EQ(pixel(683, y).r, 0) << "row " << y;
        EXPECT_EQ(pixel(683, y).g, 0) << "row " << y;
    }
    for (int y : {96, height / 2, height - 97}) {
        Pixel p = pixel(683, y);
        EXPECT_EQ(p.r, 255) << "row " << y;
        EXPECT_NEAR(p.g, 128, 1) << "row " << y;
        EXPECT_EQ(p.b, 0) << "row " << y;
    }
    // The two padding bytes of every row are zero.
    for (int y : {0, height / 2, height - 1}) {
        EXPECT_EQ(file[54 + y * row + 4098], 0);
        EXPECT_EQ(file[54 + y * row + 4099], 0);
    }
    EXPECT_EQ(readFile("vrx00001.bmp"), file);
}

TEST_F(Capture, RowsRunFromTheBottomUp) {
    setMonitorAspect(2);
    createWindowTarget();
    resetFrameState(&defaultClearColor);
    // Only the lower half of the picture is lit.
    pushRenderState();
    beginOverlay(0);
    disableTextureUnits();
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 0);
    glVertex2f(-1, 0);
    glEnd();
    popRenderState();
    captureFrame();
    std::vector<unsigned char> file = readFile("vrx00000.bmp");
    ASSERT_EQ(file.size(), 54u + 4100u * height);
    EXPECT_EQ(file[54 + 10 * 4100], 255);                   // a row near the bottom of the picture
    EXPECT_EQ(file[54 + (height - 10) * 4100], 0);          // a row near the top
}

}  // namespace
