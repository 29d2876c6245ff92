// Band energies from the player's spectrum, and envelope-table sampling.
#include <array>
#include <cmath>
#include <limits>

#include "music/band_energies.h"
#include "music_fixture.h"

TEST(SpectrumBands, SumsEachRangeInFloatInAscendingOrder) {
    std::array<float, 512> spectrum;
    spectrum.fill(1.0f);
    float bands[4];
    sumSpectrumBands(spectrum, bands);
    EXPECT_EQ(bands[0], 16.0f);
    EXPECT_EQ(bands[1], 48.0f);
    EXPECT_EQ(bands[2], 64.0f);
    EXPECT_EQ(bands[3], 384.0f);
    // Rounded to float after every addition: small bins after a large first
    // one vanish one by one, though their exact sum would show.
    spectrum.fill(0.0f);
    spectrum[0] = 1.0f;
    for (int i = 1; i < 16; i++) spectrum[i] = 5e-8f;
    for (int i = 16; i < 32; i++) spectrum[i] = 5e-8f;
    spectrum[32] = 1.0f;
    sumSpectrumBands(spectrum, bands);
    EXPECT_EQ(bands[0], 1.0f);
    EXPECT_EQ(bands[1], 1.0f + 16 * 5e-8f);  // the small bins came first and add up
}

using SpectrumTest = MusicTest;

TEST_F(SpectrumTest, SilenceAndNoStreamGiveZeroBands) {
    for (float& b : bandEnergies) b = 3.0f;
    analyseSpectrum();  // no stream
    for (float b : bandEnergies) EXPECT_EQ(b, 0.0f);
    startMusic(silentSoundtrack().c_str(), 131.0f, 0);
    setAudioPaused(true);
    seekMilliseconds(5000);
    analyseSpectrum();
    for (float b : bandEnergies) EXPECT_EQ(b, 0.0f);
}

TEST_F(SpectrumTest, ASineLandsInItsBandAndPeaksAtItsAmplitude) {
    constexpr int bins[4] = {8, 40, 96, 300};  // one inside each band
    static const std::string path = writeTestMp3("four_bands.mp3", {{0.5, binFrequency(bins[0]), 0.5},
                                                                    {0.5, binFrequency(bins[1]), 0.5},
                                                                    {0.5, binFrequency(bins[2]), 0.5},
                                                                    {0.5, binFrequency(bins[3]), 0.5}});
    startMusic(path.c_str(), 131.0f, 0);
    ASSERT_EQ(lastMessage(), "");
    setAudioPaused(true);
    for (int b = 0; b < 4; b++) {
        seekMilliseconds(500 * b + 300);
        analyseSpectrum();
        for (int other = 0; other < 4; other++)
            if (other != b) {
                EXPECT_LT(bandEnergies[other], bandEnergies[b] * 0.05f) << b << " " << other;
            }
        float spectrum[spectrumBins];
        readAudioSpectrum(spectrum);
        int peak = 0;
        for (int i = 1; i < spectrumBins; i++)
            if (spectrum[i] > spectrum[peak]) peak = i;
        EXPECT_EQ(peak, bins[b]);
        EXPECT_NEAR(spectrum[peak], 0.5f, 0.05f) << b;
    }
    // Past the end nothing plays.
    seekMilliseconds(2000);
    analyseSpectrum();
    for (float e : bandEnergies) EXPECT_EQ(e, 0.0f);
}

// A table of our own: row r, column c holds r * 4 + c.
static const EnvelopeTable& rampTable() {
    static EnvelopeTable table;
    for (int r = 0; r < envelopeRowCount; r++)
        for (int c = 0; c < 4; c++) table[r][c] = static_cast<float>(r * 4 + c);
    return table;
}

// Pattern time of song step x (40 ms steps) at `bpm`.
static float patternsOfStep(double x) { return static_cast<float>(x * 40.0 / 60000.0 * bpm / 16.0); }

TEST(EnvelopeSampling, InterpolatesBetweenRowsAndClampsOutsideTheSong) {
    const EnvelopeTable& table = rampTable();
    bpm = 131.0f;
    struct Case {
        double step;
        float expected;  // column 0
    };
    const Case cases[] = {
        {100.0, 400.0f}, {100.5, 402.0f}, {100.25, 401.0f}, {-3.0, 0.0f}, {-0.5, 0.0f},
        {6138.5, 24554.0f}, {6139.5, 24556.0f}, {7000.0, 24556.0f},
    };
    for (const Case& c : cases)
        for (int column = 0; column < 4; column++) {
            EXPECT_NEAR(sampleEnvelope(table, patternsOfStep(c.step), column), c.expected + column, 0.02f)
                << c.step << " column " << column;
        }
}

TEST(EnvelopeSampling, ExactStepsAndNonFiniteTimes) {
    const EnvelopeTable& table = rampTable();
    bpm = 16.0f;  // one pattern = 1500 steps, so these times are exact
    EXPECT_EQ(sampleEnvelope(table, 0.5f, 2), 750.0f * 4 + 2);
    EXPECT_EQ(sampleEnvelope(table, 0.0625f, 1), 0.25f * (93 * 4 + 1) + 0.75f * (94 * 4 + 1));
    EXPECT_EQ(sampleEnvelope(table, 1.0e30f, 3), 6139.0f * 4 + 3);
    EXPECT_EQ(sampleEnvelope(table, -1.0e30f, 3), 3.0f);
    EXPECT_EQ(sampleEnvelope(table, std::numeric_limits<float>::infinity(), 0), 6139.0f * 4);
    EXPECT_EQ(sampleEnvelope(table, std::numeric_limits<float>::quiet_NaN(), 1), 1.0f);
    bpm = 131.0f;
    // One pattern is about 183.2 steps.
    EXPECT_NEAR(sampleEnvelope(table, 1.0f, 0), 183.206f * 4, 0.02f);
}
