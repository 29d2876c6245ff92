// The soundtrack player: exact decoded samples after seeks, the end
// notification, looping, the smooth clock and the silent fallback.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "music_fixture.h"

using PlayerTest = MusicTest;

// One second of silence, then a 1 kHz tone for half a second.
static const std::string& toneAfterOneSecond() {
    static const std::string path = writeTestMp3("tone_after_1s.mp3", {{1.0, 0.0, 0.0}, {0.5, 1000.0, 0.8}});
    return path;
}

static const std::string& shortTone() {
    static const std::string path = writeTestMp3("tone_300ms.mp3", {{0.3, 440.0, 0.5}});
    return path;
}

TEST_F(PlayerTest, SeekThenPlayGivesTheDecodedFramesFromThatPoint) {
    startMusic(toneAfterOneSecond().c_str(), 131.0f, 0);
    ASSERT_EQ(lastMessage(), "");
    setAudioPaused(true);
    // Gapless decoding: exactly the encoded length, the tone where it was put.
    ASSERT_EQ(audioStreamFrames(), 66150);

    seekMilliseconds(900);
    ASSERT_EQ(audioCursorFrames(), 39690);
    std::vector<std::int16_t> out(8820 * 2);
    mixAudioFrames(out.data(), 8820);
    EXPECT_EQ(std::memcmp(out.data(), audioStreamSamples() + 39690 * 2, out.size() * 2), 0);
    EXPECT_EQ(audioCursorFrames(), 39690 + 8820);
    int onset = -1;
    for (int i = 0; i < 8820 && onset < 0; i++)
        if (std::abs(out[2 * i]) > 13000) onset = i;
    EXPECT_NEAR(onset, 44100 - 39690, 40);  // the tone starts at 1000 ms
}

TEST_F(PlayerTest, VolumeAndMuteChangeWhatIsHeardAndNothingElse) {
    startMusic(toneAfterOneSecond().c_str(), 131.0f, 0);
    setAudioPaused(true);
    std::vector<std::int16_t> out(441 * 2);
    const std::int16_t* decoded = audioStreamSamples() + 44100 * 2 + 4410 * 2;  // inside the tone
    struct Case {
        const char* keys;  // m mutes or unmutes, - and + step the volume
        int volume;
        bool muted;
        float gain;
    } cases[] = {
        {"", 100, false, 1.0f}, {"-", 90, false, 0.9f}, {"---", 60, false, 0.6f}, {"m", 60, true, 0.0f},
        {"m", 60, false, 0.6f}, {"------------", 0, false, 0.0f}, {"+++++++++++++", 100, false, 1.0f},
    };
    for (const Case& c : cases) {
        for (const char* k = c.keys; *k; ++k) {
            if (*k == 'm') toggleMusicMute();
            if (*k == '-' || *k == '+') changeMusicVolume(*k == '+' ? 1 : -1);
        }
        EXPECT_EQ(musicVolume, c.volume) << c.keys;
        EXPECT_EQ(musicMuted, c.muted) << c.keys;
        seekMilliseconds(1100);
        float clock = showClock();
        mixAudioFrames(out.data(), 441);
        for (int i = 0; i < 441 * 2; i += 37)
            EXPECT_NEAR(out[i], decoded[i] * c.gain, 0.51) << c.keys << " sample " << i;
        if (c.gain == 1.0f) {
            EXPECT_EQ(std::memcmp(out.data(), decoded, out.size() * 2), 0) << "full volume is the stream";
        }
        EXPECT_EQ(audioCursorFrames(), 48510 + 441) << "the stream moves as ever";
        EXPECT_EQ(clock, patternsFromMilliseconds(1100)) << "the clock does not change";
        float spectrum[spectrumBins];
        readAudioSpectrumAt(48510, spectrum);
        EXPECT_GT(spectrum[23], 0.3f) << "the pictures follow the music, not the volume";
    }
}

TEST_F(PlayerTest, TheEndIsReportedOnceAfterTheLastFrameWasHandedOver) {
    startMusic(toneAfterOneSecond().c_str(), 131.0f, 0);
    setAudioPaused(true);
    std::int64_t total = audioStreamFrames();
    std::vector<std::int16_t> out(512 * 2, 99);
    seekMilliseconds(1499);  // 1499 ms = 66106 frames: 44 before the end
    mixAudioFrames(out.data(), 512);
    EXPECT_EQ(std::memcmp(out.data(), audioStreamSamples() + (total - 44) * 2, 44 * 4), 0);
    for (int i = 44 * 2; i < 512 * 2; i++) ASSERT_EQ(out[i], 0) << i;
    EXPECT_EQ(audioCursorFrames(), total);
    EXPECT_EQ(quitRequests.load(), 0);
    mixAudioFrames(out.data(), 512);
    EXPECT_EQ(quitRequests.load(), 1);
    mixAudioFrames(out.data(), 512);
    EXPECT_EQ(quitRequests.load(), 1);
    EXPECT_EQ(audioPositionFrames(), total);
}

TEST_F(PlayerTest, LoopingWrapsToTheStartWithoutReportingAnEnd) {
    startMusic(toneAfterOneSecond().c_str(), 131.0f, 1);
    setAudioPaused(true);
    std::int64_t total = audioStreamFrames();
    std::vector<std::int16_t> out(512 * 2);
    seekMilliseconds(1499);
    for (int round = 0; round < 3; round++) {
        mixAudioFrames(out.data(), 512);
        std::int64_t start = total - 44;
        for (int i = 0; i < 512; i++) {
            std::int64_t f = (start + i) % total;
            ASSERT_EQ(out[2 * i], audioStreamSamples()[2 * f]) << i;
        }
        seekMilliseconds(1499);
    }
    EXPECT_EQ(quitRequests.load(), 0);
}

TEST_F(PlayerTest, PlayingToTheEndRequestsOneQuit) {
    startMusic(shortTone().c_str(), 131.0f, 0);
    ASSERT_TRUE(waitFor([] { return quitRequests.load() > 0; }, 5000));
    sleepMilliseconds(200);
    EXPECT_EQ(quitRequests.load(), 1);
    EXPECT_EQ(audioPositionFrames(), audioStreamFrames());
    EXPECT_EQ(showClock(), patternsFromMilliseconds(300));
}

TEST_F(PlayerTest, ALoopingStreamNeverEnds) {
    startMusic(shortTone().c_str(), 131.0f, 1);
    std::int64_t previous = 0;
    int wraps = 0;
    waitFor(
        [&] {
            std::int64_t p = audioPositionFrames();
            EXPECT_LT(p, audioStreamFrames());
            if (p < previous) wraps++;
            previous = p;
            return false;
        },
        1500);
    EXPECT_GE(wraps, 2);
    EXPECT_EQ(quitRequests.load(), 0);
}

TEST_F(PlayerTest, TheClockAdvancesSmoothlyAndReadsTheFrameBeingHeard) {
    startMusic(silentSoundtrack().c_str(), 131.0f, 0);
    ASSERT_TRUE(waitFor([] { return audioPositionFrames() > 0; }, 2000));
    EXPECT_GT(audioDeviceHeldFrames(), 0);
    std::uint64_t startTicks = platformTicksMicroseconds();
    float startClock = showClock();
    float previous = startClock;
    int readings = 60, advanced = 0;
    for (int i = 0; i < readings; i++) {
        sleepMilliseconds(16);
        std::int64_t position = audioPositionFrames();
        std::int64_t cursor = audioCursorFrames();
        // The position is the frame being heard: behind the frames handed
        // over by at least the buffer the device still holds.
        EXPECT_GE(cursor - position, audioDeviceHeldFrames());
        EXPECT_LE(cursor - position, audioDeviceHeldFrames() + audioDeviceFrames);
        float clock = showClock();
        EXPECT_GE(clock, previous) << i;
        if (clock > previous) advanced++;
        previous = clock;
    }
    // Interpolated between callbacks: at 60 readings a second nearly every
    // reading moves on (a loaded machine may delay a callback now and then).
    EXPECT_GE(advanced, readings * 8 / 10);
    double wallMs = (platformTicksMicroseconds() - startTicks) / 1000.0;
    double clockMs = (previous - startClock) * 60000.0 * 16.0 / 131.0;
    EXPECT_NEAR(clockMs, wallMs, wallMs * 0.3);
}

TEST_F(PlayerTest, WithoutAUsableDeviceTheShowPlaysSilently) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    std::string previousDriver = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", "no_such_audio_driver", 1);
    testing::internal::CaptureStderr();
    startMusic(shortTone().c_str(), 131.0f, 0);
    std::string err = testing::internal::GetCapturedStderr();
    if (saved)
        setenv("SDL_AUDIODRIVER", previousDriver.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(lastMessage(), "");
    EXPECT_TRUE(audioOutputSilent());
    EXPECT_NE(err.find("the show plays without sound"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // The silent output keeps the clock and reports the end like a device.
    EXPECT_TRUE(waitFor([] { return quitRequests.load() > 0; }, 5000));
}

// The device going away, through the calls its SDL events make: the clock
// runs on from what was heard, with no stall and no jump (within one frame
// of 40 ms against wall time), and picks the sound up again on a device
// that comes back.
TEST_F(PlayerTest, TheClockRunsOnWhenTheDeviceGoesAwayAndTheSoundComesBack) {
    constexpr double frameMs = 40.0;
    auto ms = [](std::int64_t frames) { return frames * 1000.0 / audioRate; };
    auto wallMs = [] { return platformTicksMicroseconds() / 1000.0; };
    startMusic(silentSoundtrack().c_str(), 131.0f, 0);
    ASSERT_TRUE(waitFor([] { return audioPositionFrames() > 0; }, 2000));
    sleepMilliseconds(200);
    ASSERT_NE(audioOutputDevice(), 0u);

    handleAudioDeviceRemoved(audioOutputDevice() + 100);  // another device: nothing changes
    EXPECT_FALSE(audioOutputLost());

    // Each switch: the position just after it is where the clock was just
    // before, plus the wall time in between; and it runs on at wall-time
    // speed. A device that comes back starts from the position as after a
    // seek: the clock holds there until the device plays past it, at most
    // one buffer more.
    auto expectContinuous = [&](void (*change)(), double startMs) {
        double before = ms(audioPositionFrames()), wallBefore = wallMs();
        change();
        double after = ms(audioPositionFrames()), wallAfter = wallMs();
        EXPECT_NEAR(after - before, wallAfter - wallBefore, frameMs);
        sleepMilliseconds(300);
        double later = ms(audioPositionFrames()), wallLater = wallMs();
        EXPECT_NEAR(later - after, wallLater - wallAfter, frameMs + startMs);
    };
    testing::internal::CaptureStderr();
    expectContinuous([] { handleAudioDeviceRemoved(audioOutputDevice()); }, 0.0);
    std::string removed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(audioOutputLost());
    EXPECT_EQ(audioOutputDevice(), 0u);
    EXPECT_EQ(removed, "qiv: the audio device went away; the show goes on without sound\n");

    testing::internal::CaptureStderr();
    expectContinuous(handleAudioDeviceAdded, ms(audioDeviceFrames));
    std::string back = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(audioOutputLost());
    EXPECT_NE(audioOutputDevice(), 0u);
    EXPECT_EQ(back, "qiv: an audio device is back; the sound resumes\n");
    // The new device takes the frames from the clock's position on.
    std::int64_t cursor = audioCursorFrames();
    EXPECT_TRUE(waitFor([&] { return audioCursorFrames() > cursor; }, 2000));
    EXPECT_EQ(quitRequests.load(), 0);
}

TEST_F(PlayerTest, WithoutItsDeviceTheStreamStillEndsTheShow) {
    startMusic(shortTone().c_str(), 131.0f, 0);
    handleAudioDeviceRemoved(audioOutputDevice());
    ASSERT_TRUE(audioOutputLost());
    // The show reads its clock every frame; so does this.
    ASSERT_TRUE(waitFor([] { return showClock() >= 0.0f && quitRequests.load() > 0; }, 5000));
    sleepMilliseconds(100);
    EXPECT_EQ(quitRequests.load(), 1);
    EXPECT_EQ(audioPositionFrames(), audioStreamFrames());
}
