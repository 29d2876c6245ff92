// Whole-file reading for the loaders.
#include "core/file.h"

#include <cstdlib>

#include "core/error.h"

static std::FILE* openOrReport(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) fatalErrorf("error opening file: %s", path);
    return f;
}

unsigned char* readWholeFile(const char* path, int* size) {
    if (size) *size = 0;
    std::FILE* f = openOrReport(path);
    if (!f) return nullptr;
    std::fseek(f, 0, SEEK_END);
    long length = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (length < 0) length = 0;
    // One spare byte so an empty file still yields a real, freeable buffer.
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length) + 1));
    size_t got = std::fread(buffer, 1, static_cast<size_t>(length), f);
    std::fclose(f);
    if (size) *size = static_cast<int>(got);
    return buffer;
}

int fileSize(const char* path) {
    std::FILE* f = openOrReport(path);
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    long length = std::ftell(f);
    std::fclose(f);
    return length < 0 ? 0 : static_cast<int>(length);
}

std::FILE* openDataFile(const char* path) { return openOrReport(path); }
