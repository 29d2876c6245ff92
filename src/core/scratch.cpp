// The scratch pool: constant-time allocation and release by mark, no
// per-block headers, nothing freed piecemeal.
#include "core/scratch.h"

#include <cstdint>

#include "core/error.h"

// ---- module state ---------------------------------------------------------
alignas(16) static unsigned char scratchRegion[scratchPoolSize];
static unsigned char* scratchTop = scratchRegion;

void* tempmalloc(std::uint32_t size) {
    std::uintptr_t aligned = (reinterpret_cast<std::uintptr_t>(scratchTop) + 15) & ~std::uintptr_t(15);
    scratchTop = reinterpret_cast<unsigned char*>(aligned);
    unsigned char* end = scratchRegion + scratchPoolSize;
    if (scratchTop > end || static_cast<std::uintptr_t>(end - scratchTop) < size) {
        fatalError("out of tempmalloc");
        return nullptr;
    }
    unsigned char* block = scratchTop;
    scratchTop += size;
    return block;
}

void tmpfree(void* mark) {
    unsigned char* m = static_cast<unsigned char*>(mark);
    if (m > scratchTop) {
        fatalError("tmpfree error");
        return;  // only reached with the error override: keep the pool as it is
    }
    scratchTop = m;
}

const unsigned char* scratchPoolStart() { return scratchRegion; }
const unsigned char* scratchPoolEnd() { return scratchRegion + scratchPoolSize; }
const unsigned char* scratchPoolTop() { return scratchTop; }
