// Finding and reading data files for the loaders.
#include "core/file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/error.h"

// ---- where data files are -----------------------------------------------------
static constexpr char dataPrefix[] = "data/";

static bool isFolder(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

static bool underData(const char* path) { return std::strncmp(path, dataPrefix, sizeof dataPrefix - 1) == 0; }

// The folder holding the executable, without a trailing slash; false when
// it cannot be found.
static bool executableFolder(char* out, int outSize) {
    char exe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) return false;
    exe[length] = 0;
    char* slash = std::strrchr(exe, '/');
    if (!slash) return false;
    *slash = 0;
    std::snprintf(out, static_cast<size_t>(outSize), "%s", exe[0] ? exe : "/");
    return true;
}

// True when a data path falls back to the folder beside the executable.
static bool usesExecutableData(const char* path, char* folder, int folderSize) {
    return underData(path) && !isFolder("data") && executableFolder(folder, folderSize);
}

const char* resolveDataPath(const char* path, char* out, int outSize) {
    char folder[PATH_MAX];
    std::string resolved = usesExecutableData(path, folder, sizeof folder) ? std::string(folder) + "/" + path : path;
    // A path too long for out is cut; opening it then fails and is reported.
    std::snprintf(out, static_cast<size_t>(outSize), "%s", resolved.c_str());
    return out;
}

std::FILE* findDataFile(const char* path) {
    char resolved[PATH_MAX];
    resolveDataPath(path, resolved, sizeof resolved);
    std::FILE* f = std::fopen(resolved, "rb");
    if (!f) return nullptr;
    // A folder opens for reading on Linux but reads nothing.
    struct stat info;
    if (fstat(fileno(f), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

void describeDataSearch(const char* path, char* out, int outSize) {
    char cwd[PATH_MAX], resolved[PATH_MAX], folder[PATH_MAX * 2];
    if (!getcwd(cwd, sizeof cwd)) std::snprintf(cwd, sizeof cwd, ".");
    resolveDataPath(path, resolved, sizeof resolved);
    if (resolved[0] == '/')
        std::snprintf(folder, sizeof folder, "%s", resolved);
    else
        std::snprintf(folder, sizeof folder, "%s/%s", cwd, resolved);
    char* slash = std::strrchr(folder, '/');
    *slash = 0;  // folder now names the folder, slash + 1 the file
    char note[PATH_MAX + 40] = "";
    if (isFolder(resolved)) std::snprintf(note, sizeof note, " (%s there is a folder)", slash + 1);
    char beside[PATH_MAX];
    if (usesExecutableData(path, beside, sizeof beside))
        std::snprintf(out, static_cast<size_t>(outSize),
                      "looked in %s%s, beside the program, as the working directory %s has no data folder",
                      folder[0] ? folder : "/", note, cwd);
    else
        std::snprintf(out, static_cast<size_t>(outSize), "looked in %s%s", folder[0] ? folder : "/", note);
}

// ---- reading ---------------------------------------------------------------------
static std::FILE* openOrReport(const char* path) {
    std::FILE* f = findDataFile(path);
    if (!f) {
        char where[PATH_MAX * 3];
        describeDataSearch(path, where, sizeof where);
        fatalErrorf("error opening file: %s\n%s", path, where);
    }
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

FileStamp dataFileStamp(const char* path) {
    char resolved[PATH_MAX];
    resolveDataPath(path, resolved, sizeof resolved);
    struct stat info;
    if (stat(resolved, &info) != 0 || S_ISDIR(info.st_mode)) return FileStamp{0, 0, 0, 0, false};
    return FileStamp{static_cast<long long>(info.st_mtim.tv_sec), static_cast<long long>(info.st_mtim.tv_nsec),
                     static_cast<long long>(info.st_size), static_cast<unsigned long long>(info.st_ino), true};
}
