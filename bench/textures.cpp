// Start-up texture costs: the windowed-sinc mipmap chain of a procedural
// texture (filter and uploads of every level).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "resources/texture.h"
#include "test_support.h"

namespace {

void BM_UploadFilteredMipmaps(benchmark::State& state) {
    if (!openTestGl()) {
        state.SkipWithError("no GL context");
        return;
    }
    const int size = static_cast<int>(state.range(0));
    std::vector<unsigned char> source(static_cast<std::size_t>(size) * size * 4);
    std::uint32_t seed = 1;
    for (unsigned char& b : source) {
        seed = seed * 69069u + 1u;
        b = static_cast<unsigned char>(seed >> 24);
    }
    std::vector<unsigned char> pixels(source.size());
    GLuint name;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    for (auto _ : state) {
        state.PauseTiming();
        pixels = source;  // the filter overwrites its buffer
        state.ResumeTiming();
        uploadFilteredMipmaps(size, size, pixels.data());
        glFinish();
    }
    glDeleteTextures(1, &name);
}
BENCHMARK(BM_UploadFilteredMipmaps)->Arg(512)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
