#pragma once
// Reading data files in binary mode. A file that cannot be opened is fatal:
// "error opening file: <path>", with a second line naming the folders
// looked in.
//
// Where a data file is read from: a path under "data/" reads from the first
// of these folders that holds the show's data (its soundtrack.mp3), which
// then serves every data file (a file missing there is an error, never
// looked for in the next folder). A data/ holding only some of the files
// without the soundtrack, like the source tree's shaders, is passed over:
//   1. data/ in the working directory,
//   2. data/ beside the executable (the build tree),
//   3. ../share/qiv/data from the executable's folder (an installed tree,
//      wherever it was moved or unpacked),
//   4. the data folder of the install prefix, compiled in.
// Other paths (absolute ones, or not under "data/") are read as given.
// Every reader of data files goes through resolveDataPath.
#include <cstdio>

// ---- module state ---------------------------------------------------------
// The program's folder for the search (null: the executable's own folder)
// and the install prefix's data folder (null: none). Tests point them at
// folders of their own.
extern const char* dataSearchProgramFolder;
extern const char* dataSearchInstalledFolder;

// Writes the path to open for `path` into out (outSize bytes) and returns out.
const char* resolveDataPath(const char* path, char* out, int outSize);

// Opens the resolved file for binary reading. Null, reporting nothing, when
// it is missing, unreadable or not a regular file (a folder, a FIFO, a
// device: it is opened without blocking, so none of them can hang the run).
std::FILE* findDataFile(const char* path);

// The second line of a missing-file message: the folder looked in, whether a
// folder (or another kind of file) stood where the file should be, and why the data folders tried
// before it were passed over: missing, or holding no soundtrack.mp3 (all of
// them when none is the data folder).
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
