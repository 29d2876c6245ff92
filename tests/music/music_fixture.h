#pragma once
// A fixture for tests that start the soundtrack player: fatal errors are
// recorded instead of ending the process, and every test leaves the player
// closed, the clock unfrozen and the quit counter at 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/run_state.h"
#include "mp3_fixture.h"
#include "music/music.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "test_support.h"

struct MusicTest : ::testing::Test {
    void SetUp() override {
        captureMessages();
        quitRequests = 0;
        frozenTime = 0.0f;
        bpm = 131.0f;
    }
    void TearDown() override {
        setClockLoop(0.0f, 0.0f);
        setPlaybackSpeed(1.0f);
        stopMusic();
        frozenTime = 0.0f;
        quitRequests = 0;
    }
};

// Polls `done` every 5 ms for at most timeoutMs; returns its last value.
template <typename Predicate>
bool waitFor(Predicate done, int timeoutMs) {
    std::uint64_t end = platformTicksMicroseconds() + static_cast<std::uint64_t>(timeoutMs) * 1000u;
    while (!done()) {
        if (platformTicksMicroseconds() > end) return false;
        sleepMilliseconds(5);
    }
    return true;
}

// 20 s of silence, encoded once per test program.
inline const std::string& silentSoundtrack() {
    static const std::string path = writeTestMp3("silence_20s.mp3", {{20.0, 0.0, 0.0}});
    return path;
}

// The first frame a seek to ms lands on: the first frame at or after ms.
constexpr std::int64_t frameAtOrAfter(std::int64_t ms) { return (ms * 441 + 9) / 10; }
