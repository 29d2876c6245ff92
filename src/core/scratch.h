#pragma once
// The scratch pool: one fixed 32 MiB region handed out with a bump pointer.
// Take a mark with tempmalloc(0), allocate, and release with tmpfree(mark)
// before returning; everything allocated after the mark goes at once.
#include <cstdint>

constexpr std::uint32_t scratchPoolSize = 33554432;

void* tempmalloc(std::uint32_t size);  // 16-byte aligned; "out of tempmalloc" when full
void tmpfree(void* mark);              // "tmpfree error" for a mark above the top

// For tests and diagnostics: the region's bounds and the current top.
const unsigned char* scratchPoolStart();
const unsigned char* scratchPoolEnd();
const unsigned char* scratchPoolTop();
