#pragma once
// Reading data files in binary mode. A file that cannot be opened is fatal:
// "error opening file: <path>".
#include <cstdio>

// The whole file in a new buffer (the caller frees it with std::free); its
// size goes to *size when size is not null. Null after a failed open (only
// reached with the error override).
unsigned char* readWholeFile(const char* path, int* size = nullptr);

// Size in bytes; 0 after a failed open (only with the error override).
int fileSize(const char* path);

// A stream opened for binary reading; the caller closes it. Null after a
// failed open (only with the error override).
std::FILE* openDataFile(const char* path);
