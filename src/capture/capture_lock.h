#pragma once
// Claims on a capture's output, so that two runs never write the same files,
// and the run's own temporary files beside them.
//
// Every run has a name no other run can predict: ".qiv-capture-<pid>-<host>-
// <random>", with 64 random bits, so runs in containers or PID namespaces
// that share a folder (and may share a pid) keep apart, and nobody can plant
// a file under a name the run will create. A run that writes frame files, a
// video or a storyboard records what it writes in its lock file "<name>.lock"
// in the output folder and holds it with flock for as long as it lives; a
// run killed outright leaves a lock nobody holds, which the next claim in
// that folder removes together with the dead run's temporary files. Every
// file a run creates there is opened relative to the folder's descriptor
// with O_CREAT|O_EXCL|O_NOFOLLOW under the run's name, and renamed into
// place when whole, so no reader ever sees half a file and no planted link
// is followed.
#include <cstddef>
#include <string>

// The run's name, ".qiv-capture-<pid>-<host>-<random>".
const char* captureRunName();

// Claims frames [first, last] of `folder` for this run. When a running
// capture writes any of them there, refuses with "another capture is
// writing frames N to M here (pid P)" (its range and pid, and "on HOST" for
// another host's run) in `reason`. Ranges that do not overlap are claimed
// side by side. A folder where no lock file can be made (read-only) is not
// claimed (writing the frames reports it); a folder whose locks fail
// (flock errors, as on some network file systems) is refused with the
// reason, as captures there could not see each other.
bool claimCaptureFrames(const char* folder, int first, int last, char* reason, int reasonSize);

// Claims the file at `path` (a video or a storyboard) the same way. Its
// symbolic links are followed to the entry they name, whose folder gets
// the lock; two claims collide when they name the same entry of one folder
// or the same existing file (device and inode), whatever names lead there:
// "another capture is writing NAME here (pid P)".
bool claimCaptureFile(const char* path, char* reason, int reasonSize);

// The claimed file's own name in its folder (after links), for the rename
// into place; "" before a file claim.
const char* claimedFileName();

// Removes this run's lock file and its temporary files; also done at exit.
void releaseCaptureClaim();

// Follows the symbolic links of an output path to the folder (absolute,
// without links) and the name in it that writing the path would reach.
// 0, or the errno of the failure (a missing folder, a loop of links).
int resolveOutputPath(const char* path, std::string* folder, std::string* name);

// ---- temporary files -----------------------------------------------------
// "<run name>.<kind>" in the output folder (the claimed one, else the
// working directory); kinds "frame", "video", "sound" (the video with its
// sound cut again), "png".

// Creates it anew (O_CREAT|O_EXCL|O_NOFOLLOW, relative to the folder's
// descriptor). A descriptor open for reading and writing, or -errno.
int createCaptureTemporary(const char* kind);
// Renames the temporary of `fd` onto `name` in the output folder: always
// with `replace`, otherwise only where no file of that name is. Returns 0,
// or the errno of the failure (EEXIST: a file is there and replace is
// false); the temporary is gone either way, and so is fd.
int commitCaptureTemporary(int fd, const char* kind, const char* name, bool replace);
// Closes fd and removes the temporary, if it is still the file of fd.
void discardCaptureTemporary(int fd, const char* kind);
// Writes all of `bytes` to fd, going on after interruptions. 0 or the errno.
int writeWholeBytes(int fd, const void* bytes, std::size_t size);
// Writes all of `bytes` under the temporary of `kind`, then renames it onto
// `name` as commitCaptureTemporary does (with `replace`, or only where no
// file of that name is): a run stopped at any moment (a kill, a full disk)
// leaves only whole files. 0, or the errno of the failure (EEXIST: a file is
// there and replace is false); the temporary is gone either way.
int writeCaptureFile(const char* kind, const char* name, const void* bytes, std::size_t size, bool replace);

// ---- output files --------------------------------------------------------
// Whether a file can be written at `path` (its links followed): a new one
// in a folder that takes files, or a regular file we may overwrite (it is
// replaced by rename, never written in place). Tried for real: an existing
// file opened for writing (unchanged), a new one created and removed. False
// with "cannot write PATH: reason" (a folder, a device, a missing folder, a
// read-only file system) in `reason`.
bool checkOutputFile(const char* path, char* reason, int reasonSize);
