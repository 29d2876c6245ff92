// The show clock: conversions, the freeze, seeks on the decoded stream and
// the keys that act on the running soundtrack.
#include <climits>
#include <cmath>
#include <limits>

#include "app/window_proc.h"
#include "music_fixture.h"

TEST(MusicConversion, MillisecondsToPatternsAtTheSongTempo) {
    bpm = 131.0f;
    EXPECT_EQ(patternsFromMilliseconds(0), 0.0f);
    EXPECT_LT(patternsFromMilliseconds(7328), 1.0f);
    EXPECT_GT(patternsFromMilliseconds(7329), 1.0f);
    EXPECT_FLOAT_EQ(patternsFromMilliseconds(7328 * 10), 9.999668f);
    // Evaluated in double and rounded once at the end.
    EXPECT_EQ(patternsFromMilliseconds(123457), static_cast<float>(123457 / 60000.0 * 131.0 * 0.0625));
}

TEST(MusicConversion, PatternsToMillisecondsTruncates) {
    bpm = 131.0f;
    struct Case {
        float patterns;
        int ms;
    };
    const Case cases[] = {
        {0.0f, 0},        {1.0f, 7328},     {2.5f, 18320},  {-1.0f, -7328},
        {38.0f, 278473},  {1.0e9f, INT_MAX}, {-1.0e9f, INT_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(millisecondsFromPatterns(c.patterns), c.ms) << c.patterns;
}

TEST(MusicConversion, SoundErrorTexts) {
    EXPECT_STREQ(soundErrorText(0), "No errors");
    EXPECT_STREQ(soundErrorText(3), "Error initializing output device.");
    EXPECT_STREQ(soundErrorText(12), "Not enough memory ");
    EXPECT_STREQ(soundErrorText(18), "Required Mediaplayer codec is not installed");
    EXPECT_STREQ(soundErrorText(19), "Unknown error");
    EXPECT_STREQ(soundErrorText(-1), "Unknown error");
}

TEST(MusicConversion, OnlyTheEndCallOfTheStreamCallbackRequestsAQuit) {
    quitRequests = 0;
    int sync = 7;
    EXPECT_EQ(streamCallback(nullptr, &sync, 4, nullptr), 1);
    EXPECT_EQ(quitRequests.load(), 0);
    EXPECT_EQ(streamCallback(nullptr, nullptr, 0, nullptr), 1);
    EXPECT_EQ(quitRequests.load(), 1);
    quitRequests = 0;
}

using ShowClockTest = MusicTest;

TEST_F(ShowClockTest, FreezeHoldsTheStreamAtTheFrozenMoment) {
    startMusic(silentSoundtrack().c_str(), 131.0f, 0);
    ASSERT_EQ(lastMessage(), "");
    setAudioPaused(true);
    frozenTime = 2.5f;
    for (int reading = 0; reading < 2; reading++) {
        std::uint64_t before = platformTicksMicroseconds();
        EXPECT_EQ(showClock(), 2.5f);
        EXPECT_GE(platformTicksMicroseconds() - before, 99000u);  // the 100 ms sleep
        EXPECT_EQ(audioPositionMilliseconds(), 18320);
        EXPECT_EQ(audioCursorFrames(), frameAtOrAfter(18320));
        seekMilliseconds(1000);  // moved away: the next reading moves it back
    }
    frozenTime = 0.0f;
    seekMilliseconds(1000);
    EXPECT_EQ(showClock(), patternsFromMilliseconds(1000));
}

TEST_F(ShowClockTest, SeeksLandOnTheFirstFrameAtOrAfterTheTime) {
    startMusic(silentSoundtrack().c_str(), 131.0f, 0);
    setAudioPaused(true);
    std::int64_t total = audioStreamFrames();
    ASSERT_EQ(total, 20 * 44100);
    struct Case {
        int ms;
        std::int64_t frame;
        int readBack;
    };
    const Case cases[] = {
        {0, 0, 0},          {1, 45, 1},       {1000, 44100, 1000}, {1234, 54420, 1234},
        {7328, 323165, 7328}, {-50, 0, 0},      {INT_MIN, 0, 0},      {19999, 881956, 19999},
        {20000, total, 20000}, {25000, total, 20000}, {INT_MAX, total, 20000},
    };
    for (const Case& c : cases) {
        seekMilliseconds(c.ms);
        EXPECT_EQ(audioCursorFrames(), c.frame) << c.ms;
        EXPECT_EQ(audioPositionFrames(), c.frame) << c.ms;
        EXPECT_EQ(audioPositionMilliseconds(), c.readBack) << c.ms;
    }
    // A pattern seek lands on the millisecond at or below it (7328.24 ms);
    // the clock reads the pattern itself until the stream moves on.
    seekPattern(1.0f);
    EXPECT_EQ(audioPositionMilliseconds(), 7328);
    EXPECT_EQ(showClock(), 1.0f);
    seekMilliseconds(7328);
    EXPECT_FLOAT_EQ(showClock(), patternsFromMilliseconds(7328));
}

TEST_F(ShowClockTest, TheClockMovesOnOnceTheStreamLeavesTheSeekTarget) {
    // The stream is paused and played on by hand, a few frames at a time.
    startMusic(silentSoundtrack().c_str(), 131.0f, 0);
    setAudioPaused(true);
    std::int16_t out[2 * 441];
    for (float target : {1.0f, 2.5f, 0.75f}) {  // forward, and back
        SCOPED_TRACE(testing::Message() << "seek to pattern " << target);
        seekPattern(target);
        EXPECT_EQ(showClock(), target);
        mixAudioFrames(out, 10);  // still within the target's millisecond
        ASSERT_EQ(audioPositionMilliseconds(), millisecondsFromPatterns(target));
        EXPECT_EQ(showClock(), target);
        for (int played = 0; played < 3; ++played) {  // then 10 ms at a time: the clock follows the stream
            mixAudioFrames(out, 441);
            int ms = audioPositionMilliseconds();
            EXPECT_GT(ms, millisecondsFromPatterns(target));
            EXPECT_EQ(showClock(), patternsFromMilliseconds(ms)) << "at " << ms << " ms";
        }
    }
}

TEST_F(ShowClockTest, SeeksPastTheEndWrapWhenLooping) {
    startMusic(silentSoundtrack().c_str(), 131.0f, 1);
    setAudioPaused(true);
    std::int64_t total = audioStreamFrames();
    seekMilliseconds(20000);
    EXPECT_EQ(audioCursorFrames(), 0);
    seekMilliseconds(21234);
    EXPECT_EQ(audioCursorFrames(), frameAtOrAfter(21234) - total);
    seekMilliseconds(-5);
    EXPECT_EQ(audioCursorFrames(), 0);
}

TEST_F(ShowClockTest, KeysActOnTheRunningSoundtrack) {
    startMusic(silentSoundtrack().c_str(), 131.0f, 0);
    setAudioPaused(true);
    auto press = [](PlatformKey key) { showWindowProc(PlatformEvent{EVENT_KEY_DOWN, key}); };

    seekMilliseconds(8000);  // pattern 1.09
    press(KEY_PAGE_DOWN);
    EXPECT_EQ(audioPositionMilliseconds(), millisecondsFromPatterns(2.0f));
    seekMilliseconds(16000);  // pattern 2.18
    press(KEY_PAGE_UP);
    EXPECT_EQ(audioPositionMilliseconds(), millisecondsFromPatterns(1.0f));
    seekMilliseconds(3000);
    press(KEY_PAGE_UP);  // pattern -1 lands at the start
    EXPECT_EQ(audioPositionMilliseconds(), 0);
    seekMilliseconds(12000);
    press(KEY_HOME);
    EXPECT_EQ(audioPositionMilliseconds(), 0);

    // Pause freezes on the current reading; Page Down then steps a quarter
    // row and the next reading holds the stream there.
    seekMilliseconds(18320);
    press(KEY_PAUSE);
    EXPECT_FLOAT_EQ(frozenTime, patternsFromMilliseconds(18320));
    press(KEY_PAGE_DOWN);
    float stepped = patternsFromMilliseconds(18320) + 0.00390625f;
    EXPECT_FLOAT_EQ(frozenTime, stepped);
    seekMilliseconds(0);
    EXPECT_EQ(showClock(), stepped);
    EXPECT_EQ(audioPositionMilliseconds(), millisecondsFromPatterns(stepped));
    press(KEY_PAUSE);
    EXPECT_EQ(frozenTime, 0.0f);
    EXPECT_EQ(quitRequests.load(), 0);
}

TEST_F(ShowClockTest, HeldPageDownAdvancesOnePatternPerRepeat) {
    // While the soundtrack plays, a held key repeats about every 33 ms, well
    // inside the device's buffer: each repeat reads the clock back at the
    // pattern the previous one sought, never below it, and moves on by one.
    static const std::string path = writeTestMp3("silence_60s.mp3", {{60.0, 0.0, 0.0}});
    startMusic(path.c_str(), 131.0f, 0);
    ASSERT_EQ(lastMessage(), "");
    ASSERT_TRUE(waitFor([] { return audioPositionFrames() > 0; }, 2000));
    for (int repeat = 1; repeat <= 6; ++repeat) {
        showWindowProc(PlatformEvent{EVENT_KEY_DOWN, KEY_PAGE_DOWN});
        for (int reading = 0; reading < 3; ++reading) {
            float clock = showClock();
            EXPECT_GE(clock, static_cast<float>(repeat) - 0.0001f) << "repeat " << repeat;
            EXPECT_LT(clock, static_cast<float>(repeat) + 0.05f) << "repeat " << repeat;
            sleepMilliseconds(11);
        }
    }
    // Once the key is let go the clock moves on from the last pattern sought.
    EXPECT_TRUE(waitFor([] { return showClock() > 6.01f; }, 2000)) << "the clock stays at " << showClock();
}
