#pragma once
// Reading data files in binary mode. A file that cannot be opened is fatal:
// "error opening file: <path>", with a second line naming the folders
// looked in.
//
// Where a data file is read from: a path under "data/" reads from the
// working directory's data folder when the working directory has one, and
// otherwise from the data folder beside the executable, so the program runs
// from any folder. Other paths (absolute ones, or not under "data/") are read
// as given. Every reader of data files goes through resolveDataPath.
#include <cstdio>

// Writes the path to open for `path` into out (outSize bytes) and returns out.
const char* resolveDataPath(const char* path, char* out, int outSize);

// Opens the resolved file for binary reading. Null, reporting nothing, when
// it is missing, unreadable or a folder.
std::FILE* findDataFile(const char* path);

// The second line of a missing-file message: the folder looked in, or the
// two folders when the working directory has no data folder, and whether a
// folder stood where the file should be.
void describeDataSearch(const char* path, char* out, int outSize);

// The whole file in a new buffer (the caller frees it with std::free); its
// size goes to *size when size is not null. Null after a failed open (only
// reached with the error override).
unsigned char* readWholeFile(const char* path, int* size = nullptr);

// Size in bytes; 0 after a failed open (only with the error override).
int fileSize(const char* path);

// A stream opened for binary reading; the caller closes it. Null after a
// failed open (only with the error override).
std::FILE* openDataFile(const char* path);

// What tells one version of a file from the next: its modification time,
// size and inode (an editor that saves by renaming a new file into place
// changes the inode). A missing file has found false and zeros.
struct FileStamp {
    long long seconds, nanoseconds;
    long long size;
    unsigned long long inode;
    bool found;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the file a data path resolves to.
FileStamp dataFileStamp(const char* path);
