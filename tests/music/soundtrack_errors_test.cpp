// A soundtrack that is missing, empty, cut short, damaged or not an mp3 at
// all is a fatal error naming the file; the player stays usable and silent.
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "core/file.h"
#include "music/band_energies.h"
#include "music_fixture.h"

using SoundtrackErrorTest = MusicTest;

// Checks that a failed load left no stream behind. The seek comes before the position and spectrum
// checks on purpose: with a stream loaded the position would move to 1000 ms, so a 0 shows that
// there is nothing to seek in.
static void expectNothingPlays() {
    EXPECT_EQ(showClock(), 0.0f);
    seekMilliseconds(1000);
    EXPECT_EQ(audioPositionMilliseconds(), 0);
    analyseSpectrum();
    for (float b : bandEnergies) EXPECT_EQ(b, 0.0f);
}

TEST_F(SoundtrackErrorTest, AMissingSoundtrackNamesTheFile) {
    // Run in a folder whose data folder is empty, with no data beside the
    // program or installed, so that data/soundtrack.mp3 cannot exist.
    std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::path empty = home / testMusicFolder() / "empty_folder";
    std::filesystem::create_directories(empty / "data");
    // The search settings take bare pointers into these two strings, so both must outlive the
    // startMusic call. Neither folder is created, which is why the message can say there is no
    // data folder beside the program.
    const std::string program = (empty / "bin").string(), installed = (empty / "installed").string();
    const char* savedInstalled = dataSearchInstalledFolder;
    dataSearchProgramFolder = program.c_str();
    dataSearchInstalledFolder = installed.c_str();
    ASSERT_EQ(chdir(empty.c_str()), 0);
    startMusic("data/soundtrack.mp3", 131.0f, 0);
    // The working folder and search settings go back before the checks, because a failing ASSERT
    // returns at once and later tests would inherit them.
    ASSERT_EQ(chdir(home.c_str()), 0);
    dataSearchProgramFolder = nullptr;
    dataSearchInstalledFolder = savedInstalled;
    ASSERT_EQ(capturedMessages().size(), 1u);
    // rfind with position 0 matches only at the start, so this compares a prefix and leaves the
    // text after the last comma open.
    EXPECT_EQ(lastMessage().rfind("error opening file: data/soundtrack.mp3\nno data folder (a folder holding "
                                  "soundtrack.mp3): " + (empty / "data").string() + " holds no soundtrack.mp3 and "
                                  "there is no " + program + "/data, ",
                                  0),
              0u)
        << lastMessage();
    expectNothingPlays();
}

TEST_F(SoundtrackErrorTest, UnplayableFilesAreFatalErrorsNamingTheFile) {
    std::vector<unsigned char> tagged = encodeTestMp3({{2.0, 440.0, 0.5}});
    // Without the Info tag no frame count is stored up front, so the cut below has to be noticed
    // from the incomplete last frame.
    std::vector<unsigned char> untagged = encodeTestMp3({{2.0, 440.0, 0.5}}, {.infoTag = false});
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    cases.push_back({"empty.mp3", {}, "(the file is empty)"});
    cases.push_back({"text.mp3", std::vector<unsigned char>(4000, 'x'), "(no mp3 audio found)"});
    cases.push_back({"zeros.mp3", std::vector<unsigned char>(4000, 0), "(no mp3 audio found)"});
    std::vector<unsigned char> half(tagged.begin(), tagged.begin() + tagged.size() / 2);
    cases.push_back({"cut_in_half.mp3", half, "(the stream is truncated)"});
    std::vector<unsigned char> midFrame(untagged.begin(), untagged.end() - 100);
    cases.push_back({"cut_mid_frame.mp3", midFrame, "(the stream is truncated)"});
    std::vector<unsigned char> damaged = tagged;
    // Repeatable noise from the low eight bits: i = 10000 gives 79190000 >> 3 = 9898750, stored as
    // 254. The encoding must be at least 16000 bytes long.
    for (size_t i = 10000; i < 16000; i++) damaged[i] = static_cast<unsigned char>(i * 7919 >> 3);
    // A null reason checks only the file name prefix, not the wording in the parentheses.
    cases.push_back({"damaged.mp3", damaged, nullptr});
    std::vector<unsigned char> headerOnly(tagged.begin(), tagged.begin() + 4);
    cases.push_back({"header_only.mp3", headerOnly, nullptr});

    for (const Case& c : cases) {
        // Starts a fresh record, so the count of 1 below belongs to this case alone.
        captureMessages();
        std::string path = writeTestFile(c.name, c.bytes);
        startMusic(path.c_str(), 131.0f, 0);
        ASSERT_EQ(capturedMessages().size(), 1u) << c.name;
        std::string prefix = "error decoding file: " + path + " (";
        EXPECT_EQ(lastMessage().rfind(prefix, 0), 0u) << lastMessage();
        if (c.reason) {
            EXPECT_EQ(lastMessage(), "error decoding file: " + path + " " + c.reason);
        }
        expectNothingPlays();
        EXPECT_EQ(quitRequests.load(), 0);
        stopMusic();
    }
}

TEST_F(SoundtrackErrorTest, AnIntactFileStillLoadsAfterFailures) {
    startMusic(writeTestFile("bad.mp3", std::vector<unsigned char>(100, 'x')).c_str(), 131.0f, 0);
    ASSERT_EQ(capturedMessages().size(), 1u);
    captureMessages();
    std::vector<unsigned char> bytes = encodeTestMp3({{0.5, 440.0, 0.5}});
    // Three letters plus 125 zero bytes make the 128 of an ID3v1 tag.
    bytes.insert(bytes.end(), {'T', 'A', 'G'});  // an ID3v1 tag at the end is not damage
    bytes.resize(bytes.size() + 125, 0);
    startMusic(writeTestFile("with_id3v1.mp3", bytes).c_str(), 131.0f, 0);
    EXPECT_EQ(lastMessage(), "");
    // 0.5 s at 44100 Hz: the tag adds no frames.
    EXPECT_EQ(audioStreamFrames(), 22050);
}
