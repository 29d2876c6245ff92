// Finding and reading data files for the loaders.
#include "core/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/error.h"

// The installed data folder, relative to the program's folder and as
// installed; CMake passes both from its install directories.
#ifndef QIV_RELATIVE_DATA_DIR
#define QIV_RELATIVE_DATA_DIR "../share/qiv/data"
#endif
#ifndef QIV_INSTALLED_DATA_DIR
#define QIV_INSTALLED_DATA_DIR "/usr/local/share/qiv/data"
#endif

// ---- module state -----------------------------------------------------------
const char* dataSearchProgramFolder = nullptr;
const char* dataSearchInstalledFolder = QIV_INSTALLED_DATA_DIR;

// ---- where data files are -----------------------------------------------------
static constexpr char dataPrefix[] = "data/";

static bool isFolder(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

static bool underData(const char* path) { return std::strncmp(path, dataPrefix, sizeof dataPrefix - 1) == 0; }

// A folder is the show's data folder only when it holds the soundtrack (or
// something in its place, which the read then reports): a data/ with other
// files alone, such as the source tree's shaders, is not one.
static constexpr char dataMarker[] = "soundtrack.mp3";

static bool isDataFolder(const std::string& folder) {
    struct stat info;
    return stat((folder + "/" + dataMarker).c_str(), &info) == 0;
}

// The folder holding the executable, without a trailing slash; "" when it
// cannot be found.
static std::string programFolder() {
    if (dataSearchProgramFolder) return dataSearchProgramFolder;
    char exe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) return "";
    exe[length] = 0;
    char* slash = std::strrchr(exe, '/');
    if (!slash) return "";
    *slash = 0;
    return exe[0] ? exe : "/";
}

// The data folders in the order they are tried, and the first that holds
// the show's data.
struct DataFolders {
    std::string folders[4];  // "" for one that cannot be named or repeats an earlier one
    const char* labels[4];   // how the message names each
    int found;               // index of the one that serves every data file; -1 when none does
};

static DataFolders searchDataFolders() {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) std::snprintf(cwd, sizeof cwd, ".");
    std::string program = programFolder();
    DataFolders d{{std::string(cwd) + "/data"},
                  {"", "beside the program", "installed with the program", "the installed data"},
                  -1};
    if (!program.empty()) {
        d.folders[1] = program + "/data";
        d.folders[2] = std::filesystem::path(program + "/" + QIV_RELATIVE_DATA_DIR).lexically_normal().string();
    }
    d.folders[3] = dataSearchInstalledFolder ? dataSearchInstalledFolder : "";
    for (int k = 1; k < 4; ++k)
        for (int j = 0; j < k; ++j)
            if (d.folders[k] == d.folders[j]) d.folders[k].clear();
    // The working directory's folder as a relative path, as the reads use it.
    if (isDataFolder("data")) d.found = 0;
    for (int k = 1; k < 4 && d.found < 0; ++k)
        if (!d.folders[k].empty() && isDataFolder(d.folders[k])) d.found = k;
    return d;
}

const char* resolveDataPath(const char* path, char* out, int outSize) {
    std::string resolved = path;
    if (underData(path)) {
        DataFolders d = searchDataFolders();
        if (d.found > 0) resolved = d.folders[d.found] + "/" + (path + sizeof dataPrefix - 1);
    }
    // A path too long for out is cut; opening it then fails and is reported.
    std::snprintf(out, static_cast<size_t>(outSize), "%s", resolved.c_str());
    return out;
}

std::FILE* findDataFile(const char* path) {
    char resolved[PATH_MAX];
    resolveDataPath(path, resolved, sizeof resolved);
    // Opened without blocking: a FIFO (or a device) in the data folder would
    // otherwise hang the run in open() or read(). Only a regular file is
    // data; a folder opens for reading on Linux but reads nothing.
    int fd = open(resolved, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    std::FILE* f = nullptr;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && fcntl(fd, F_SETFL, 0) == 0) f = fdopen(fd, "rb");
    if (!f) close(fd);
    return f;
}

// "a", "a or b", "a, b or c" (with `last` " and ": "a, b and c").
static std::string listOr(const std::string* items, int count, const char* last = " or ") {
    std::string text;
    for (int k = 0, listed = 0; k < count; ++k) {
        if (items[k].empty()) continue;
        int left = 0;
        for (int j = k + 1; j < count; ++j) left += !items[j].empty();
        text += (listed == 0 ? "" : left == 0 ? last : ", ") + items[k];
        ++listed;
    }
    return text;
}

// Why the first `count` folders were passed over: "A holds no
// soundtrack.mp3 and there is no B or C".
static std::string passedOver(const DataFolders& d, int count) {
    std::string without[4], missing[4];
    int withoutCount = 0, missingCount = 0;
    for (int k = 0; k < count; ++k) {
        if (d.folders[k].empty()) continue;
        if (isFolder(k == 0 ? "data" : d.folders[k].c_str()))
            without[withoutCount++] = d.folders[k];
        else
            missing[missingCount++] = d.folders[k];
    }
    std::string text;
    if (withoutCount > 0)
        text = listOr(without, withoutCount, " and ") + (withoutCount == 1 ? " holds no " : " hold no ") + dataMarker;
    if (withoutCount > 0 && missingCount > 0) text += " and ";
    if (missingCount > 0) text += "there is no " + listOr(missing, missingCount);
    return text;
}

void describeDataSearch(const char* path, char* out, int outSize) {
    char cwd[PATH_MAX], resolved[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) std::snprintf(cwd, sizeof cwd, ".");
    resolveDataPath(path, resolved, sizeof resolved);
    std::string file = resolved[0] == '/' ? resolved : std::string(cwd) + "/" + resolved;
    size_t slash = file.rfind('/');
    std::string folder = slash == 0 ? "/" : file.substr(0, slash);
    struct stat info;
    bool other = stat(resolved, &info) == 0 && !S_ISREG(info.st_mode);
    std::string note = !other ? ""
                       : isFolder(resolved) ? " (" + file.substr(slash + 1) + " there is a folder)"
                                            : " (" + file.substr(slash + 1) + " there is not a regular file)";
    std::string text = "looked in " + folder + note;
    if (underData(path)) {
        DataFolders d = searchDataFolders();
        if (d.found < 0)
            text = std::string("no data folder (a folder holding ") + dataMarker + "): " + passedOver(d, 4);
        else if (d.found > 0)
            text += std::string(", ") + d.labels[d.found] + ", as " + passedOver(d, d.found);
    }
    std::snprintf(out, static_cast<size_t>(outSize), "%s", text.c_str());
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
