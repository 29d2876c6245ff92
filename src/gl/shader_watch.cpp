// Polling the program catalogue's files for --watch, and F5's rebuild.
#include "gl/shader_watch.h"

#include <cstring>
#include <initializer_list>

#include "core/file.h"
#include "gl/shader.h"

// ---- module state ---------------------------------------------------------
struct WatchedFile {
    const char* path;
    FileStamp stamp;  // as last seen
    bool settling;    // changed at the last look: rebuild once it stays
};
// Paths past this limit are left out of the polling; reloadAllShaders goes by catalogue index and
// still rebuilds their programs.
static constexpr int maxWatchedFiles = 16;
static WatchedFile watched[maxWatchedFiles];
static int watchedCount = 0;
// 0 stands for no look yet, so the first poll after startShaderWatch skips the interval test and
// looks at once.
static std::uint64_t lastLookUs = 0;

static constexpr std::uint64_t lookIntervalUs = 250000;

void startShaderWatch() {
    watchedCount = 0;
    for (const ShaderCatalogueEntry& entry : shaderCatalogue) {
        for (const char* path : {entry.vertexPath, entry.fragmentPath}) {
            // An empty path is an absent stage and counts as known, so it is never watched; a file
            // that several programs share gets one entry.
            bool known = !path[0];
            for (int i = 0; i < watchedCount && !known; ++i) known = std::strcmp(watched[i].path, path) == 0;
            if (known || watchedCount == maxWatchedFiles) continue;
            watched[watchedCount++] = WatchedFile{path, dataFileStamp(path), false};
        }
    }
    for (const char* path : sharedShaderFiles)
        if (watchedCount < maxWatchedFiles) watched[watchedCount++] = WatchedFile{path, dataFileStamp(path), false};
    lastLookUs = 0;
}

// A false return counts as failed, and reloadShowProgram also returns false while benchmarking.
static void rebuild(int index, ShaderWatchResult* result) {
    if (reloadShowProgram(index))
        result->rebuilt += 1;
    else
        result->failed += 1;
}

ShaderWatchResult pollShaderWatch(std::uint64_t nowUs) {
    ShaderWatchResult result = {0, 0};
    if (lastLookUs != 0 && nowUs - lastLookUs < lookIntervalUs) return result;
    lastLookUs = nowUs;
    bool due[8] = {};
    for (int i = 0; i < watchedCount; ++i) {
        WatchedFile& file = watched[i];
        FileStamp now = dataFileStamp(file.path);
        bool changed = !(now == file.stamp);
        // The newest stamp is kept at every look, so each further write restarts the wait: a file
        // that changes at looks 1 and 2 and is unchanged at look 3 triggers its rebuild at look 3.
        file.stamp = now;
        if (changed) {
            file.settling = true;
            continue;
        }
        if (!file.settling) continue;
        file.settling = false;
        // Collecting flags first means a program whose two files settle together is rebuilt once.
        for (int p = 0; p < 8; ++p) due[p] = due[p] || programUsesFile(p, file.path);
    }
    // A program waits while any file of it is still settling.
    for (int i = 0; i < watchedCount; ++i)
        for (int p = 0; p < 8; ++p)
            if (watched[i].settling && programUsesFile(p, watched[i].path)) due[p] = false;
    // A program held back above is not forgotten: the file still settling marks it due again once
    // its stamp holds.
    for (int p = 0; p < 8; ++p)
        if (due[p]) rebuild(p, &result);
    return result;
}

// Stamps and settling flags stay untouched, so a change the poll has yet to act on still causes
// its own rebuild later.
ShaderWatchResult reloadAllShaders() {
    ShaderWatchResult result = {0, 0};
    for (int p = 0; p < 8; ++p) rebuild(p, &result);
    return result;
}
