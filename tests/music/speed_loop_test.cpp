// The playback speed and the A-B loop of the player: the stream resampled
// (every frame as decoded at 1, every other one at 2), the clock running at
// the speed, and the loop coming round for the sound and the clock alike.
#include <cmath>
#include <cstring>
#include <vector>

#include "music_fixture.h"

using SpeedLoopTest = MusicTest;

// A 1 kHz tone of a second: every frame differs from its neighbours.
static const std::string& oneSecondTone() {
    static const std::string path = writeTestMp3("tone_1s.mp3", {{1.0, 1000.0, 0.6}});
    return path;
}

TEST_F(SpeedLoopTest, TheStreamIsResampledAtTheSpeedAndPlaysAsDecodedAtOne) {
    startMusic(oneSecondTone().c_str(), 131.0f, 0);
    setAudioPaused(true);
    const std::int16_t* decoded = audioStreamSamples();
    std::vector<std::int16_t> out(2000 * 2);
    struct Case {
        float speed;
        std::int64_t advance;  // stream frames per 2000 output frames
    } cases[] = {{2.0f, 4000}, {0.5f, 1000}, {4.0f, 8000}, {1.0f, 2000}};
    for (const Case& c : cases) {
        seekMilliseconds(100);
        setPlaybackSpeed(c.speed);
        const std::int64_t from = audioCursorFrames();
        mixAudioFrames(out.data(), 2000);
        EXPECT_EQ(audioCursorFrames() - from, c.advance) << c.speed;
        if (c.speed == 2.0f) {  // whole steps: every other frame exactly
            for (int i = 0; i < 2000; ++i) ASSERT_EQ(out[2 * i], decoded[2 * (from + 2 * i)]) << i;
        } else if (c.speed == 0.5f) {  // a frame, then halfway to the next
            for (int i = 0; i + 1 < 2000; i += 2) {
                ASSERT_EQ(out[2 * i], decoded[2 * (from + i / 2)]) << i;
                double half = 0.5 * (decoded[2 * (from + i / 2)] + decoded[2 * (from + i / 2 + 1)]);
                ASSERT_LE(std::fabs(out[2 * (i + 1)] - half), 0.5) << i;
            }
        } else if (c.speed == 1.0f) {
            EXPECT_EQ(std::memcmp(out.data(), decoded + 2 * from, out.size() * 2), 0);
        }
    }
}

TEST_F(SpeedLoopTest, TheSpeedStaysWithinAQuarterAndFour) {
    struct Case {
        float asked, got;
    } cases[] = {{0.1f, 0.25f}, {8.0f, 4.0f}, {1.5f, 1.5f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        setPlaybackSpeed(c.asked);
        EXPECT_EQ(playbackSpeed, c.got);
        EXPECT_EQ(audioSpeed(), static_cast<double>(c.got));
    }
}

TEST_F(SpeedLoopTest, TheLoopComesRoundForTheSoundAndTheClock) {
    startMusic(oneSecondTone().c_str(), 131.0f, 0);
    setAudioPaused(true);
    const std::int16_t* decoded = audioStreamSamples();
    const float a = patternsFromMilliseconds(200), b = patternsFromMilliseconds(300);
    setClockLoop(a, b);
    // Set around a position outside it, the loop starts at its start.
    const std::int64_t start = audioCursorFrames();
    EXPECT_EQ(start, 8820);
    std::vector<std::int16_t> out(6000 * 2);
    mixAudioFrames(out.data(), 6000);
    EXPECT_EQ(std::memcmp(out.data(), decoded + 2 * start, 4410 * 4), 0);
    EXPECT_EQ(std::memcmp(out.data() + 2 * 4410, decoded + 2 * start, (6000 - 4410) * 4), 0) << "round from A";
    EXPECT_EQ(audioCursorFrames(), start + 6000 - 4410);
    // Seeked past its end, the stream plays on; cleared, it plays through.
    seekMilliseconds(500);
    mixAudioFrames(out.data(), 6000);
    EXPECT_EQ(audioCursorFrames(), 22050 + 6000);
    seekMilliseconds(250);
    setClockLoop(0.0f, 0.0f);
    mixAudioFrames(out.data(), 6000);
    EXPECT_EQ(audioCursorFrames(), 11025 + 6000);
}

// Playing on the silent output: the clock runs at twice the wall time at
// 2x, and round the loop while it is set.
TEST_F(SpeedLoopTest, TheClockRunsAtTheSpeedAndRoundTheLoop) {
    startMusic(silentSoundtrack().c_str(), 131.0f, 0);
    ASSERT_TRUE(waitFor([] { return audioPositionFrames() > 0; }, 2000));
    setPlaybackSpeed(2.0f);
    ASSERT_TRUE(waitFor([] { return audioPositionFrames() > audioCursorFrames() - 3 * audioDeviceFrames; }, 2000));
    std::uint64_t startTicks = platformTicksMicroseconds();
    float startClock = showClock();
    sleepMilliseconds(600);
    double wallMs = (platformTicksMicroseconds() - startTicks) / 1000.0;
    double clockMs = (showClock() - startClock) * 60000.0 * 16.0 / 131.0;
    EXPECT_NEAR(clockMs, 2.0 * wallMs, wallMs * 0.5);

    setPlaybackSpeed(1.0f);
    float now = showClock();
    const float a = now + 0.01f, b = now + 0.05f;  // about 70 ms to 370 ms ahead
    setClockLoop(a, b);
    float lowest = 1e9f, highest = 0.0f;
    for (int i = 0; i < 100; ++i) {
        sleepMilliseconds(10);
        float clock = showClock();
        lowest = std::min(lowest, clock);
        highest = std::max(highest, clock);
    }
    // A second of reading: round the 300 ms loop several times, never past it.
    EXPECT_GE(lowest, patternsFromMilliseconds(millisecondsFromPatterns(a)) - 0.0001f);
    EXPECT_LT(highest, b);
    EXPECT_GT(highest - lowest, 0.03f);
}
