// Claims on a capture's output (flock-held lock files in the output
// folder) and the run's temporary files beside them.
#include "capture/capture_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// ---- module state ---------------------------------------------------------
static char runName[96];             // ".qiv-capture-<pid>-<host>-<random>"
static char hostName[40];            // this host's name as the run name holds it
static int folderFd = -1;            // the output folder, kept open for the run
static int claimFd = -1;             // our lock file, held with LOCK_EX until exit
static std::string claimedName;      // a file claim's name in the folder
static bool releaseAtExit = false;   // the atexit hook is registered

static constexpr const char* runPrefix = ".qiv-capture-";
static constexpr const char* temporaryKinds[] = {"frame", "video", "sound", "png"};

// What a lock file holds: one line, "frames FIRST LAST" or "file DEV:INODE
// NAME" (0:0 while the file does not exist yet).
struct CaptureClaim {
    bool frames;
    int first, last;
    unsigned long long device, inode;
    std::string file;
};

// ---- the run's name -----------------------------------------------------------

// The host's name with anything but letters, digits, dots and dashes made
// an underscore (it becomes part of file names).
static void readHostName() {
    char name[256] = "";
    if (gethostname(name, sizeof name - 1) != 0 || !name[0]) std::snprintf(name, sizeof name, "host");
    size_t k = 0;
    for (; name[k] && k < sizeof hostName - 1; ++k) {
        char c = name[k];
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        hostName[k] = plain ? c : '_';
    }
    hostName[k] = 0;
}

// A new name for the run (a planted file may hold the one it had).
static void nameRun() {
    readHostName();
    unsigned long long random = 0;
    if (getrandom(&random, sizeof random, 0) != sizeof random) {
        // No entropy source: the clock and our address still differ from run to run.
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        random = static_cast<unsigned long long>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^
                 static_cast<unsigned long long>(now.tv_sec) ^ reinterpret_cast<unsigned long long>(&now);
    }
    std::snprintf(runName, sizeof runName, "%s%ld-%s-%016llx", runPrefix, static_cast<long>(getpid()), hostName,
                  random);
}

const char* captureRunName() {
    if (!runName[0]) nameRun();
    return runName;
}

static std::string fileOfRun(const std::string& run, const char* kind) { return run + "." + kind; }

// A lock file's run name and its pid and host: ".qiv-capture-<pid>" (an
// older run) or ".qiv-capture-<pid>-<host>-<random>", then ".lock".
static bool parseLockName(const char* entry, std::string* run, long* pid, std::string* host) {
    size_t length = std::strlen(entry), prefix = std::strlen(runPrefix);
    if (length <= prefix + 5 || std::strncmp(entry, runPrefix, prefix) != 0 || std::strcmp(entry + length - 5, ".lock") != 0)
        return false;
    *run = std::string(entry, length - 5);
    std::string rest = run->substr(prefix);
    char* end = nullptr;
    *pid = std::strtol(rest.c_str(), &end, 10);
    if (end == rest.c_str()) return false;
    std::string tail = end;  // "" or "-<host>-<random>"
    size_t last = tail.rfind('-');
    *host = tail.size() > 1 && last != std::string::npos && last > 0 ? tail.substr(1, last - 1) : "";
    return true;
}

// ---- claims ---------------------------------------------------------------------

static bool parseClaim(const std::string& text, CaptureClaim* claim) {
    *claim = CaptureClaim{text.rfind("frames ", 0) == 0, 0, 0, 0, 0, {}};
    if (claim->frames) return std::sscanf(text.c_str(), "frames %d %d", &claim->first, &claim->last) == 2;
    if (text.rfind("file ", 0) != 0) return false;
    std::string rest = text.substr(5);
    int used = 0;
    if (std::sscanf(rest.c_str(), "%llu:%llu %n", &claim->device, &claim->inode, &used) == 2 && used > 0)
        rest = rest.substr(static_cast<size_t>(used));
    while (!rest.empty() && rest.back() == '\n') rest.pop_back();
    claim->file = rest;
    return !rest.empty();
}

static std::string claimLine(const CaptureClaim& c) {
    if (c.frames) return "frames " + std::to_string(c.first) + " " + std::to_string(c.last) + "\n";
    return "file " + std::to_string(c.device) + ":" + std::to_string(c.inode) + " " + c.file + "\n";
}

static bool claimsCollide(const CaptureClaim& a, const CaptureClaim& b) {
    if (a.frames != b.frames) return false;
    if (a.frames) return a.first <= b.last && b.first <= a.last;
    return a.file == b.file || (a.inode != 0 && a.device == b.device && a.inode == b.inode);
}

static void describeClaim(const CaptureClaim& c, long pid, const std::string& host, char* reason, int reasonSize) {
    std::string where = host.empty() || host == hostName ? "" : " on " + host;
    if (c.frames)
        std::snprintf(reason, static_cast<size_t>(reasonSize), "another capture is writing frames %d to %d here (pid %ld%s)",
                      c.first, c.last, pid, where.c_str());
    else
        std::snprintf(reason, static_cast<size_t>(reasonSize), "another capture is writing %s here (pid %ld%s)",
                      c.file.c_str(), pid, where.c_str());
}

static void describeLockFailure(const char* folder, int error, char* reason, int reasonSize) {
    std::snprintf(reason, static_cast<size_t>(reasonSize),
                  "cannot lock files in %s (flock: %s), so captures there could not see each other", folder,
                  std::strerror(error));
}

// Removes what a dead run left: its lock and its temporary files.
static void removeDeadRun(int dirFd, const char* lockName, const std::string& run) {
    unlinkat(dirFd, lockName, 0);
    for (const char* kind : temporaryKinds) unlinkat(dirFd, fileOfRun(run, kind).c_str(), 0);
}

// Looks at every lock file of the folder (whose flock the caller holds):
// one that nobody holds is left by a run that died and goes with its
// temporary files; a held one that collides with `mine` refuses the claim,
// and so does one whose lock cannot be tested.
static bool checkFolderClaims(int dirFd, const char* folder, const CaptureClaim& mine, char* reason, int reasonSize) {
    int scanFd = dup(dirFd);
    DIR* dir = scanFd >= 0 ? fdopendir(scanFd) : nullptr;
    if (!dir) {
        if (scanFd >= 0) close(scanFd);
        return true;
    }
    bool clear = true;
    while (dirent* entry = readdir(dir)) {
        std::string run, host;
        long pid = 0;
        if (!parseLockName(entry->d_name, &run, &pid, &host) || run == captureRunName()) continue;
        int fd = openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        struct stat st;
        if (fd < 0) continue;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            continue;
        }
        int locked = flock(fd, LOCK_SH | LOCK_NB) == 0 ? 0 : errno;
        if (locked == 0) {
            removeDeadRun(dirFd, entry->d_name, run);
            close(fd);
            continue;
        }
        if (locked != EWOULDBLOCK) {
            close(fd);
            describeLockFailure(folder, locked, reason, reasonSize);
            clear = false;
            break;
        }
        char text[PATH_MAX + 64];
        ssize_t n = read(fd, text, sizeof text - 1);
        close(fd);
        CaptureClaim theirs;
        if (n <= 0 || !parseClaim(std::string(text, static_cast<size_t>(n)), &theirs)) continue;
        if (claimsCollide(mine, theirs)) {
            describeClaim(theirs, pid, host, reason, reasonSize);
            clear = false;
            break;
        }
    }
    closedir(dir);
    return clear;
}

static void releaseAtExitHook() { releaseCaptureClaim(); }

// Makes and holds our lock file, under the folder's flock. Returns 0, or
// the errno of a lock that failed (a lock file that cannot be made or
// written leaves the run unclaimed: writing its files reports why).
static int holdLockFile(int dirFd, const CaptureClaim& mine) {
    std::string name = fileOfRun(captureRunName(), "lock");
    int fd = -1;
    for (int tries = 0; tries < 4; ++tries) {
        fd = openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) break;
        nameRun();  // someone made a file of our name: we take another
        name = fileOfRun(captureRunName(), "lock");
    }
    if (fd < 0) return 0;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        unlinkat(dirFd, name.c_str(), 0);
        close(fd);
        return error;
    }
    std::string line = claimLine(mine);
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        unlinkat(dirFd, name.c_str(), 0);
        close(fd);
        return 0;
    }
    claimFd = fd;
    return 0;
}

// Takes the folder's flock for the look and the write (so two runs starting
// together see each other), then makes and holds our lock file. The folder
// stays open: every file of the run is made relative to it.
static bool claimInFolder(const char* folderPath, const CaptureClaim& mine, char* reason, int reasonSize) {
    releaseCaptureClaim();
    if (!releaseAtExit) std::atexit(releaseAtExitHook);
    releaseAtExit = true;
    char* absolute = realpath(folderPath, nullptr);  // for the messages
    std::string folderName = absolute ? absolute : folderPath;
    std::free(absolute);
    const char* folder = folderName.c_str();
    int dirFd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        std::snprintf(reason, static_cast<size_t>(reasonSize), "cannot write in %s: %s", folder, std::strerror(errno));
        return false;
    }
    folderFd = dirFd;
    int locked;
    while ((locked = flock(dirFd, LOCK_EX) == 0 ? 0 : errno) == EINTR) {
    }
    if (locked) {
        describeLockFailure(folder, locked, reason, reasonSize);
        return false;
    }
    bool clear = checkFolderClaims(dirFd, folder, mine, reason, reasonSize);
    if (clear) {
        if (int error = holdLockFile(dirFd, mine)) {
            describeLockFailure(folder, error, reason, reasonSize);
            clear = false;
        }
    }
    flock(dirFd, LOCK_UN);
    return clear;
}

bool claimCaptureFrames(const char* folder, int first, int last, char* reason, int reasonSize) {
    return claimInFolder(folder, CaptureClaim{true, first, last, 0, 0, {}}, reason, reasonSize);
}

int resolveOutputPath(const char* path, std::string* folder, std::string* name) {
    std::string p = path;
    for (int links = 0; links < 40; ++links) {
        size_t slash = p.rfind('/');
        std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
        std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
        if (base.empty() || base == "." || base == "..") return EISDIR;
        char* real = realpath(dir.c_str(), nullptr);
        if (!real) return errno;
        std::string absolute = real;
        std::free(real);
        std::string entry = (absolute == "/" ? "" : absolute) + "/" + base;
        struct stat st;
        if (lstat(entry.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *folder = absolute;
            *name = base;
            return 0;
        }
        char target[PATH_MAX];
        ssize_t n = readlink(entry.c_str(), target, sizeof target - 1);
        if (n <= 0) return n < 0 ? errno : ENOENT;
        target[n] = 0;
        p = target[0] == '/' ? std::string(target) : absolute + "/" + target;
    }
    return ELOOP;
}

bool claimCaptureFile(const char* path, char* reason, int reasonSize) {
    std::string folder, name;
    if (int error = resolveOutputPath(path, &folder, &name)) {
        std::snprintf(reason, static_cast<size_t>(reasonSize), "cannot write %s: %s", path, std::strerror(error));
        return false;
    }
    CaptureClaim mine{false, 0, 0, 0, 0, name};
    struct stat st;
    if (stat((folder + "/" + name).c_str(), &st) == 0) {
        mine.device = static_cast<unsigned long long>(st.st_dev);
        mine.inode = static_cast<unsigned long long>(st.st_ino);
    }
    bool claimed = claimInFolder(folder.c_str(), mine, reason, reasonSize);
    claimedName = name;
    return claimed;
}

const char* claimedFileName() { return claimedName.c_str(); }

void releaseCaptureClaim() {
    if (folderFd >= 0) {
        // Unlinked while still held, so no other run takes our lock for a dead one's.
        for (const char* kind : temporaryKinds) unlinkat(folderFd, fileOfRun(captureRunName(), kind).c_str(), 0);
        if (claimFd >= 0) unlinkat(folderFd, fileOfRun(captureRunName(), "lock").c_str(), 0);
        close(folderFd);
    }
    if (claimFd >= 0) close(claimFd);
    folderFd = claimFd = -1;
}

// ---- temporary files --------------------------------------------------------------

static int outputFolder() {
    if (folderFd < 0) {
        folderFd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd >= 0 && !releaseAtExit) std::atexit(releaseAtExitHook);
        releaseAtExit = releaseAtExit || folderFd >= 0;
    }
    return folderFd;
}

int createCaptureTemporary(const char* kind) {
    int dirFd = outputFolder();
    if (dirFd < 0) return -errno;
    int fd = openat(dirFd, fileOfRun(captureRunName(), kind).c_str(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    return fd >= 0 ? fd : -errno;
}

// Whether the temporary of that kind is still the file of fd.
static bool temporaryIsOurs(int fd, const std::string& temporary) {
    struct stat ours, there;
    return fstat(fd, &ours) == 0 && fstatat(folderFd, temporary.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
           ours.st_dev == there.st_dev && ours.st_ino == there.st_ino;
}

void discardCaptureTemporary(int fd, const char* kind) {
    std::string temporary = fileOfRun(captureRunName(), kind);
    if (folderFd >= 0 && temporaryIsOurs(fd, temporary)) unlinkat(folderFd, temporary.c_str(), 0);
    close(fd);
}

int commitCaptureTemporary(int fd, const char* kind, const char* name, bool replace) {
    std::string temporary = fileOfRun(captureRunName(), kind);
    if (folderFd < 0 || !temporaryIsOurs(fd, temporary)) {
        close(fd);
        return ENOENT;
    }
    int error = 0;
    if (replace) {
        error = renameat(folderFd, temporary.c_str(), folderFd, name) == 0 ? 0 : errno;
    } else {
        error = renameat2(folderFd, temporary.c_str(), folderFd, name, RENAME_NOREPLACE) == 0 ? 0 : errno;
        if (error == EINVAL || error == ENOSYS) {
            // A file system without the flag: a second link fails just the same where a file is.
            error = linkat(folderFd, temporary.c_str(), folderFd, name, 0) == 0 ? 0 : errno;
            if (!error) unlinkat(folderFd, temporary.c_str(), 0);
        }
    }
    if (error) unlinkat(folderFd, temporary.c_str(), 0);
    close(fd);
    return error;
}

int writeWholeBytes(int fd, const void* bytes, std::size_t size) {
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        ssize_t n = write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// ---- output files ---------------------------------------------------------------

int writeCaptureFile(const char* kind, const char* name, const void* bytes, std::size_t size, bool replace) {
    int fd = createCaptureTemporary(kind);
    if (fd < 0) return -fd;
    if (int error = writeWholeBytes(fd, bytes, size)) {
        discardCaptureTemporary(fd, kind);
        return error;
    }
    return commitCaptureTemporary(fd, kind, name, replace);
}

// Tried for real rather than with access(), which lets root write anywhere
// (/proc included) and knows nothing of read-only file systems: an existing
// file is opened for writing without being changed, a new one created (with
// O_EXCL, so it is ours) and removed again.
bool checkOutputFile(const char* path, char* reason, int reasonSize) {
    std::string folder, name;
    int error = resolveOutputPath(path, &folder, &name);
    const char* why = nullptr;
    if (!error) {
        std::string entry = folder + "/" + name;
        struct stat st;
        if (stat(entry.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                error = EISDIR;
            } else if (!S_ISREG(st.st_mode)) {
                why = "not a regular file";
            } else {
                int fd = open(entry.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
                if (fd < 0) error = errno;
                else close(fd);
            }
        } else if (errno != ENOENT) {
            error = errno;
        } else {
            int fd = open(entry.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0) {
                error = errno;
            } else {
                close(fd);
                unlink(entry.c_str());
            }
        }
    }
    if (!error && !why) return true;
    std::snprintf(reason, static_cast<size_t>(reasonSize), "cannot write %s: %s", path,
                  why ? why : std::strerror(error));
    return false;
}
