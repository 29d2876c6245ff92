// Claims on a capture's output: flock-held lock files in the output folder.
#include "capture/capture_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// ---- module state ---------------------------------------------------------
static int claimFd = -1;             // our lock file, held with LOCK_EX until exit
static std::string claimLockPath;    // its absolute path
static std::string claimFramePath;   // the temporary frame beside it
static bool releaseAtExit = false;   // the atexit hook is registered
static char temporaryFrameName[48];  // ".qiv-capture-<pid>.frame"

// What a lock file holds: one line, "frames FIRST LAST" or "file NAME".
struct CaptureClaim {
    bool frames;
    int first, last;
    std::string file;
};

static std::string lockFileName(long pid) { return ".qiv-capture-" + std::to_string(pid) + ".lock"; }
static std::string frameFileName(long pid) { return ".qiv-capture-" + std::to_string(pid) + ".frame"; }

const char* captureTemporaryFrameName() {
    if (!temporaryFrameName[0])
        std::snprintf(temporaryFrameName, sizeof temporaryFrameName, "%s", frameFileName(getpid()).c_str());
    return temporaryFrameName;
}

static bool parseClaim(const std::string& text, CaptureClaim* claim) {
    claim->frames = text.rfind("frames ", 0) == 0;
    if (claim->frames) return std::sscanf(text.c_str(), "frames %d %d", &claim->first, &claim->last) == 2;
    if (text.rfind("file ", 0) != 0) return false;
    claim->file = text.substr(5);
    while (!claim->file.empty() && claim->file.back() == '\n') claim->file.pop_back();
    return true;
}

static bool claimsCollide(const CaptureClaim& a, const CaptureClaim& b) {
    if (a.frames != b.frames) return false;
    if (a.frames) return a.first <= b.last && b.first <= a.last;
    return a.file == b.file;
}

static void describeClaim(const CaptureClaim& c, long pid, char* reason, int reasonSize) {
    if (c.frames)
        std::snprintf(reason, reasonSize, "another capture is writing frames %d to %d here (pid %ld)", c.first, c.last,
                      pid);
    else
        std::snprintf(reason, reasonSize, "another capture is writing %s here (pid %ld)", c.file.c_str(), pid);
}

// Looks at every lock file of the folder (whose flock the caller holds):
// one that nobody holds is left by a run that died, and goes with its
// temporary frame; a held one that collides with `mine` refuses the claim.
static bool checkFolderClaims(int dirFd, const CaptureClaim& mine, char* reason, int reasonSize) {
    int scanFd = dup(dirFd);
    DIR* dir = scanFd >= 0 ? fdopendir(scanFd) : nullptr;
    if (!dir) {
        if (scanFd >= 0) close(scanFd);
        return true;
    }
    bool clear = true;
    while (dirent* entry = readdir(dir)) {
        long pid = 0;
        int end = 0;
        if (std::sscanf(entry->d_name, ".qiv-capture-%ld.lock%n", &pid, &end) != 1 || entry->d_name[end] != 0) continue;
        int fd = openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
            unlinkat(dirFd, entry->d_name, 0);
            unlinkat(dirFd, frameFileName(pid).c_str(), 0);
            close(fd);
            continue;
        }
        char text[PATH_MAX + 16];
        ssize_t n = read(fd, text, sizeof text - 1);
        close(fd);
        CaptureClaim theirs;
        if (n <= 0 || !parseClaim(std::string(text, static_cast<size_t>(n)), &theirs)) continue;
        if (claimsCollide(mine, theirs)) {
            describeClaim(theirs, pid, reason, reasonSize);
            clear = false;
            break;
        }
    }
    closedir(dir);
    return clear;
}

static void releaseAtExitHook() { releaseCaptureClaim(); }

// Takes the folder's flock for the look and the write (so two runs starting
// together see each other), then makes and holds our lock file.
static bool claimInFolder(const char* folder, const CaptureClaim& mine, char* reason, int reasonSize) {
    releaseCaptureClaim();
    int dirFd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return true;
    while (flock(dirFd, LOCK_EX) != 0 && errno == EINTR) {
    }
    bool clear = checkFolderClaims(dirFd, mine, reason, reasonSize);
    if (clear) {
        std::string name = lockFileName(getpid());
        int fd = openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::string line = mine.frames ? "frames " + std::to_string(mine.first) + " " + std::to_string(mine.last) + "\n"
                                       : "file " + mine.file + "\n";
        if (fd >= 0 && (flock(fd, LOCK_EX | LOCK_NB) != 0 ||
                        write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))) {
            unlinkat(dirFd, name.c_str(), 0);
            close(fd);
            fd = -1;
        }
        if (fd >= 0) {
            char* absolute = realpath(folder, nullptr);
            std::string base = absolute ? absolute : folder;
            std::free(absolute);
            claimFd = fd;
            claimLockPath = base + "/" + name;
            claimFramePath = base + "/" + frameFileName(getpid());
            if (!releaseAtExit) std::atexit(releaseAtExitHook);
            releaseAtExit = true;
        }
    }
    flock(dirFd, LOCK_UN);
    close(dirFd);
    return clear;
}

bool claimCaptureFrames(const char* folder, int first, int last, char* reason, int reasonSize) {
    return claimInFolder(folder, CaptureClaim{true, first, last, {}}, reason, reasonSize);
}

bool claimCaptureFile(const char* path, char* reason, int reasonSize) {
    std::string p = path;
    size_t slash = p.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    return claimInFolder(folder.c_str(), CaptureClaim{false, 0, 0, name}, reason, reasonSize);
}

void releaseCaptureClaim() {
    if (claimFd < 0) return;
    // Unlinked while still held, so no other run takes the name for a dead one's.
    unlink(claimFramePath.c_str());
    unlink(claimLockPath.c_str());
    close(claimFd);
    claimFd = -1;
}
