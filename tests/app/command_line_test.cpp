// The command line: the capture switch, the options, the dialog presets on a
// fixture mode list, and every command line of the README.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/settings_dialog.h"
#include "core/run_state.h"
#include "program_run.h"
#include "show/bench_floor.h"
#include "test_support.h"

namespace {

// Each test here hands a list of words to the command line parser and checks either the fields it
// fills or the reason it gives for refusing. The parse helper turns the words into an argument
// vector and returns verdict, fields and message together; preset takes such a result one step
// further and applies it to a settings dialog. Most tests are tables of cases, where a refused row
// names a piece of the expected message, so rewording a message can break rows in several tests.
// The dialogs are fixtures built by hand, except in the README test, which opens a GL context
// first and asks the program for its own mode list. The cases share no state: each parse starts
// from a new result, and preset works on its own copy of the dialog.
struct Parsed {
    bool ok;
    CommandLine line;
    std::string error;
};

Parsed parse(std::vector<std::string> args) {
    // The program name takes place 0, as in a real argument vector, so the first word of a test is
    // the one that counts as given first. It has to go in before the pointers are taken below,
    // because inserting moves the strings.
    args.insert(args.begin(), "qiv");
    std::vector<char*> argv;
    // The parser gets writable pointers into the strings of args, which is why args is taken by
    // value. No null pointer closes the vector; the count passed along is its only bound.
    for (std::string& a : args) argv.push_back(a.data());
    Parsed p{};
    // Starts empty, so the message of an accepted line can be streamed into a failure text even if
    // the parser writes nothing.
    char error[1024] = "";
    p.ok = parseCommandLine(static_cast<int>(argv.size()), argv.data(), &p.line, error, sizeof error);
    p.error = error;
    return p;
}

// Makes the arguments readable in a failure message. The quotes show what would otherwise be lost,
// such as the trailing blank of 'dw ' or an empty value, which prints as ''. An empty list prints
// as (none).
std::string joined(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += "'" + a + "' ";
    return s.empty() ? "(none)" : s;
}

TEST(CommandLine, CaptureIsExactlyDwGivenFirstAndNearMissesAreRefused) {
    // A refused command line ends the program with status 2 before anything
    // opens; a mistyped capture switch must not start a normal show.
    struct Case {
        // The words after the program name; parse adds that itself.
        std::vector<std::string> args;
        bool accepted;
        // Compared for accepted rows only, so the 0 in the refused rows is just a filler.
        int capture;
        const char* says;  // part of the reason when refused
    } cases[] = {
        {{"dw"}, true, 1, ""},
        {{}, true, 0, ""},
        {{"dw", "--run", "--windowed"}, true, 1, ""},
        {{"--run"}, true, 0, ""},
        {{"DW"}, false, 0, "capture mode is exactly dw"},
        {{"dw "}, false, 0, "capture mode is exactly dw"},
        {{"-dw"}, false, 0, "capture mode is exactly dw"},
        {{"dwx"}, false, 0, "unknown option 'dwx'"},
        {{"--run", "dw"}, false, 0, "dw must come first"},
        {{"dw", "dw"}, false, 0, "dw must come first"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_EQ(p.ok, c.accepted) << joined(c.args) << p.error;
        // The fields are checked only when a line should be accepted, the message only when it
        // should be refused. The row {"--run", "dw"} must fail with "dw must come first", so a
        // refusal for some other reason does not pass.
        if (c.accepted) {
            EXPECT_EQ(p.line.captureMode, c.capture) << joined(c.args);
        } else {
            EXPECT_NE(p.error.find(c.says), std::string::npos) << joined(c.args) << p.error;
        }
    }
}

// Sets every preset to a value that can be told from the others: 16:10 is index 1, between 4:3 at
// 0 and 16:9 at 2. --mode is absent because it is refused together with --size.
TEST(CommandLine, ReadsEveryPreset) {
    Parsed p = parse({"--size", "1280x720", "--aspect", "16:10", "--windowed", "--loop", "--aa", "--run"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.line.width, 1280);
    EXPECT_EQ(p.line.height, 720);
    EXPECT_EQ(p.line.aspectIndex, 1);
    EXPECT_EQ(p.line.fullscreen, 0);
    EXPECT_EQ(p.line.loop, 1);
    EXPECT_EQ(p.line.antiAlias, 1);
    EXPECT_EQ(p.line.run, 1);
    EXPECT_EQ(p.line.captureMode, 0);
    // These lines check just the one field and not the verdict. The last one shows that help is
    // also recognised after dw.
    EXPECT_EQ(parse({"--list-modes"}).line.listModes, 1);
    EXPECT_EQ(parse({"--help"}).line.help, 1);
    EXPECT_EQ(parse({"-h"}).line.help, 1);
    EXPECT_EQ(parse({"dw", "-h"}).line.help, 1);
}

// The rows cover an unknown option, a missing value, a size without its second half or its width,
// a letter inside a number (12a0x720), a negative mode, an aspect that is not offered, and two
// options that exclude each other. All are refused, so the table has no column for the verdict.
TEST(CommandLine, RefusesBadOptionsNamingThem) {
    struct Case {
        std::vector<std::string> args;
        const char* named;
    } cases[] = {
        {{"--bogus"}, "--bogus"},       {{"--size"}, "--size"},         {{"--size", "1280"}, "--size"},
        {{"--size", "x720"}, "--size"}, {{"--size", "12a0x720"}, "--size"}, {{"--mode", "-1"}, "--mode"},
        {{"--aspect", "5:4"}, "--aspect"}, {{"--size", "640x360", "--mode", "0"}, "--size and --mode"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok) << joined(c.args);
        // Only the option's name is looked for, so the rest of these messages can be reworded
        // freely. The last row needs both names, joined as "--size and --mode".
        EXPECT_NE(p.error.find(c.named), std::string::npos) << p.error;
    }
}

// Both ends of the range, 0.25 and 1, are taken, while 0.2 and 1.5 fall outside. The nan row
// matters because every ordered comparison with a NaN is false: a check that only asks whether the
// value is below 0.25 or above 1 would let it through.
TEST(CommandLine, TheRenderScaleAndTheShaderWatch) {
    struct Case {
        std::vector<std::string> args;
        bool accepted;
        float scale;        // -1 not given, 0 auto
        int watch;
        const char* says;   // part of the reason when refused
    } cases[] = {
        {{}, true, -1.0f, 0, ""},
        {{"--scale", "auto"}, true, 0.0f, 0, ""},
        {{"--scale", "0.5", "--watch"}, true, 0.5f, 1, ""},
        {{"--scale", "1"}, true, 1.0f, 0, ""},
        {{"--scale", "0.25"}, true, 0.25f, 0, ""},
        {{"dw", "--scale", "0.5"}, true, 0.5f, 0, ""},  // a capture takes it and draws at full size
        {{"--scale", "0.2"}, false, 0, 0, "--scale needs a factor from 0.25 to 1, or auto"},
        {{"--scale", "1.5"}, false, 0, 0, "--scale needs"},
        {{"--scale", "half"}, false, 0, 0, "--scale needs"},
        {{"--scale", "nan"}, false, 0, 0, "--scale needs"},
        {{"--scale"}, false, 0, 0, "--scale needs"},
        {{"dw", "--watch"}, false, 0, 0, "--watch is for the live show"},
        {{"--storyboard", "b.png", "--watch"}, false, 0, 0, "--watch is for the live show"},
        {{"--scale-log", "s.log"}, true, -1.0f, 0, ""},
        {{"dw", "--scale-log", "s.log"}, false, 0, 0, "--scale-log is for the live show"},
        {{"--scale-log"}, false, 0, 0, "--scale-log needs a file name"},
        {{"--storyboard", "b.png", "--soak-log", "s.log"}, false, 0, 0, "--soak-log is for the live show"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_EQ(p.ok, c.accepted) << joined(c.args) << p.error;
        if (c.accepted) {
            // Exact comparison of floats works here because -1, 0, 0.25, 0.5 and 1 all have exact
            // binary forms. A new row with a factor such as 0.3 would need its expected value
            // written as a float, 0.3f.
            EXPECT_EQ(p.line.scale, c.scale) << joined(c.args);
            EXPECT_EQ(p.line.watch, c.watch) << joined(c.args);
        } else {
            EXPECT_NE(p.error.find(c.says), std::string::npos) << joined(c.args) << p.error;
        }
    }
}

// The rows pair options with runs that take them and runs that do not, and try the edges of the
// values: --crf takes 0 and 51 and refuses -1 and 52. A storyboard name needs something before its
// ending, so ".png" alone is refused, and the ending may be in capitals.
TEST(CommandLine, VideoStoryboardAndBenchmarkOptionsBelongToTheirModes) {
    struct Case {
        std::vector<std::string> args;
        const char* says;  // part of the reason when refused; null when accepted
    } cases[] = {
        {{"dw", "--video", "show.mp4"}, nullptr},
        {{"dw", "--video", "show.mp4", "--crf", "0", "--no-audio"}, nullptr},
        {{"dw", "--video", "show.mp4", "--crf", "51"}, nullptr},
        {{"--storyboard", "board.png", "--size", "1280x720", "--quiet"}, nullptr},
        {{"--video", "show.mp4"}, "--video is for a video (qiv dw --video), not for the live show"},
        {{"dw", "--crf", "18"}, "--crf is for a video (qiv dw --video), not for a capture to frame files"},
        {{"dw", "--no-audio"}, "--no-audio is for a video"},
        {{"dw", "--video", "show.mp4", "--crf", "52"}, "--crf needs a quality from 0 (lossless) to 51"},
        {{"dw", "--video", "show.mp4", "--crf", "-1"}, "--crf needs a quality"},
        {{"dw", "--video", "show.mp4", "--discard"},
         "--discard is for a capture to frame files (qiv dw) or a capture of listed frames (qiv dw --frames), not for "
         "a video"},
        {{"dw", "--video"}, "--video needs a file name"},
        {{"dw", "--video", ""}, "--video needs a file name"},
        {{"--storyboard"}, "--storyboard needs a file name"},
        {{"--storyboard", "board.jpg"}, "--storyboard needs a file name ending in .png (it writes a PNG picture)"},
        {{"--storyboard", ".png"}, "--storyboard needs a file name ending in .png"},
        {{"--storyboard", "BOARD.PNG"}, nullptr},
        {{"dw", "--storyboard", "board.png"}, "--storyboard is for a storyboard (qiv --storyboard), not for a capture"},
        {{"--storyboard", "board.png", "--from", "3"},
         "--from is for a capture to frame files (qiv dw) or a video (qiv dw --video), not for a storyboard"},
        {{"--storyboard", "board.png", "--at", "3"}, "--at is for the live show, not for a storyboard"},
        {{"dw", "--bench-floor", "alternate", "--frame-log", "f.log"}, nullptr},
        {{"dw", "--bench-floor", "all"}, nullptr},
        {{"dw", "--bench-floor", "flat-relief"}, nullptr},
        {{"--run", "--bench-floor", "all"}, "--bench-floor is for a capture (qiv dw), not for the live show"},
        {{"--frame-log", "f.log"}, "--frame-log is for a capture (qiv dw)"},
        {{"--storyboard", "board.png", "--bench-floor", "alternate"},
         "is for a capture (qiv dw), not for a storyboard"},
        {{"dw", "--bench-floor", "1"}, "--bench-floor needs all, alternate or flat-relief"},
        {{"dw", "--bench-floor", ""}, "--bench-floor needs all, alternate or flat-relief"},
        {{"dw", "--frame-log", ""}, "--frame-log needs a file name"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        // The one column says serves as the verdict too: null expects acceptance, text expects a
        // refusal containing it. An empty string would therefore mean refused, not accepted.
        EXPECT_EQ(p.ok, c.says == nullptr) << joined(c.args) << p.error;
        if (c.says) {
            EXPECT_NE(p.error.find(c.says), std::string::npos) << joined(c.args) << p.error;
        }
    }
    // The table above proves only that these lines are accepted; from here on the values they
    // leave in the fields are checked.
    Parsed video = parse({"dw", "--video", "show.mp4", "--crf", "0", "--no-audio"});
    EXPECT_STREQ(video.line.videoPath, "show.mp4");
    EXPECT_EQ(video.line.crf, 0);
    EXPECT_EQ(video.line.noAudio, 1);
    // Not given has to be -1, since 0 is a quality of its own (lossless).
    EXPECT_EQ(parse({"dw", "--video", "show.mp4"}).line.crf, -1);  // the default quality is the encoder's
    Parsed bench = parse({"dw", "--bench-floor", "alternate", "--frame-log", "f.log"});
    EXPECT_EQ(bench.line.benchFloor, BENCH_FLOOR_ALTERNATE);
    EXPECT_STREQ(bench.line.frameLogPath, "f.log");
    EXPECT_EQ(parse({"dw", "--bench-floor", "all"}).line.benchFloor, BENCH_FLOOR_ALL);
    EXPECT_EQ(parse({"dw"}).line.benchFloor, BENCH_FLOOR_NONE);
}

// Every option of the table, in a command line of every kind of run: taken
// where its runs say, refused elsewhere with a reason naming the option, its
// runs and the run made. The options that make a run (dw, --frames,
// --video, --storyboard) are those of the run's own command line.
TEST(CommandLine, EachOptionBelongsToTheRunsTheTableNames) {
    // The shortest command line that makes each kind of run. The option under test is appended to
    // it, so these must be accepted as they stand.
    struct Run {
        RunKind kind;
        std::vector<std::string> args;
    } runs[] = {
        {RUN_LIVE, {}},
        {RUN_FRAMES, {"dw"}},
        {RUN_LISTED, {"dw", "--frames", "7"}},
        {RUN_VIDEO, {"dw", "--video", "show.mp4"}},
        {RUN_STORYBOARD, {"--storyboard", "board.png"}},
    };
    // One acceptable value for every option that takes one. It has to be valid in itself, or the
    // parser could refuse the line for the value and hide whether the option belongs to the run.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"--size", "640x360"},    {"--mode", "0"},     {"--aspect", "4:3"},       {"--at", "1"},
        {"--scale", "0.5"},       {"--from", "1"},     {"--to", "2"},             {"--crf", "18"},
        {"--bench-floor", "all"}, {"--frame-log", "f"}, {"--scale-log", "s"},     {"--soak-log", "k"},
    };
    // Walks the program's own table, so a new option is tested against all five runs without a
    // change here, unless it takes a value and needs an entry above.
    for (const CommandLineOption& o : commandLineOptions) {
        const std::string name = o.name;
        // These words choose the run themselves. Appending --video to a plain capture, for
        // example, would change the kind of run being tested.
        if (name == "dw" || name == "--frames" || name == "--video" || name == "--storyboard") continue;
        std::vector<std::string> option = {name};
        if (o.value) {
            auto v = std::find_if(values.begin(), values.end(), [&](const auto& e) { return e.first == name; });
            // Stops the test when an option with a value has no entry in values; going on would
            // dereference the end iterator on the next line.
            ASSERT_NE(v, values.end()) << "a value for " << name;
            option.push_back(v->second);
        }
        for (const Run& r : runs) {
            std::vector<std::string> args = r.args;
            // The option goes after the run's own words because dw is accepted only in first
            // place.
            args.insert(args.end(), option.begin(), option.end());
            Parsed p = parse(args);
            // The kind is checked before the verdict and for refused lines too, so the parser must
            // have filled in enough of the line to tell the run even when it refuses it. It also
            // shows that the added option did not turn the run into another.
            ASSERT_EQ(runKindOf(p.line), r.kind) << joined(args);
            // The runs of an option are a bit mask of RunKind values, so a kind belongs when its
            // bit is set.
            if (o.runs & r.kind) {
                EXPECT_TRUE(p.ok) << joined(args) << p.error;
            } else {
                EXPECT_FALSE(p.ok) << joined(args);
                // Here the whole message is compared, not a part. A storyboard given --at must
                // answer exactly "qiv: --at is for the live show, not for a storyboard", with both
                // run names taken from runsNamed.
                EXPECT_EQ(p.error, "qiv: " + name + " is for " + runsNamed(o.runs) + ", not for " + runsNamed(r.kind))
                    << joined(args);
            }
        }
    }
}

TEST(CommandLine, FrameListIsACaptureOfItsOwn) {
    std::string sixtyFive;
    // Builds "0,1,2" and so on up to 64, which is 65 numbers, one more than a list may hold. The
    // comma is left out before the first number, as a leading one would make an empty entry and
    // the line could be refused for that instead.
    for (int k = 0; k < 65; ++k) sixtyFive += (k ? "," : "") + std::to_string(k);
    struct Case {
        std::vector<std::string> args;
        const char* says;  // part of the reason when refused; null when accepted
    } cases[] = {
        {{"dw", "--frames", "3005,110,1200"}, nullptr},
        {{"dw", "--frames", "7", "--discard", "--aspect", "4:3"}, nullptr},
        {{"--frames", "7"}, "--frames is for a capture of listed frames (qiv dw --frames), not for the live show"},
        {{"dw", "--frames", "7", "--from", "3"}, "--from is for a capture to frame files (qiv dw) or a video"},
        {{"dw", "--frames", "7", "--video", "show.mp4"},
         "--frames is for a capture of listed frames (qiv dw --frames), not for a video"},
        {{"dw", "--frames"}, "--frames needs at most 64 frame numbers"},
        // A bad entry is named.
        {{"dw", "--frames", ""}, "--frames needs at most 64 frame numbers, for example 110,1200,3005: entry 1 is empty"},
        {{"dw", "--frames", "5,,6"}, ": entry 2 is empty"},
        {{"dw", "--frames", "1,2,"}, ": entry 3 is empty"},
        {{"dw", "--frames", "-1,5"}, ": '-1' is not a frame number"},
        {{"dw", "--frames", "abc"}, ": 'abc' is not a frame number"},
        {{"dw", "--frames", "7,5.5"}, ": '5.5' is not a frame number"},
        {{"dw", "--frames", "123456"}, ": '123456' is not a frame number"},
        {{"dw", "--frames", sixtyFive}, "--frames needs at most 64 frame numbers, for example 110,1200,3005: the list has more"},
    };
    // Entries are counted from 1 in the messages: "5,,6" has its gap at entry 2, and the closing
    // comma of "1,2," opens an empty entry 3.
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_EQ(p.ok, c.says == nullptr) << joined(c.args) << p.error;
        if (c.says) {
            EXPECT_NE(p.error.find(c.says), std::string::npos) << joined(c.args) << p.error;
        }
    }
    Parsed p = parse({"dw", "--frames", "3005,110,1200"});
    // Stops here if the count is wrong, before three frames are read from the line. The next check
    // expects the numbers in the order given, 3005 first, not sorted.
    ASSERT_EQ(p.line.frameCount, 3);
    EXPECT_EQ(std::vector<int>(p.line.frames, p.line.frames + 3), (std::vector<int>{3005, 110, 1200}));
    // Cutting at the last comma drops the 64 and leaves 0 to 63, exactly 64 numbers: the longest
    // list that is taken.
    EXPECT_EQ(parse({"dw", "--frames", sixtyFive.substr(0, sixtyFive.rfind(','))}).line.frameCount, 64);
}

// Show times (and the render scale) are plain decimals: "0x10" is no 16,
// "1e1" no 10. An option with a value is given once: which of two would
// count is no guess to leave to the reader. A switch twice means it once.
TEST(CommandLine, TimesArePlainDecimalsAndAValueIsGivenOnce) {
    // Several refused rows are forms that the C library's strtof would read: 0x10, 1e1, inf and a
    // leading blank. The --scale row 0x0.8 is hexadecimal for 0.5, a factor within the range, so
    // only its notation can be the reason to refuse it.
    struct Case {
        std::vector<std::string> args;
        const char* says;  // part of the reason when refused; null when accepted
        // Compared for accepted rows only, and exactly, which the chosen times allow because each
        // has an exact binary form. The help row, which gives no --from, expects 0.
        float from;
    } cases[] = {
        {{"dw", "--from", "5"}, nullptr, 5.0f},
        {{"dw", "--from", "-0.25"}, nullptr, -0.25f},
        {{"dw", "--from", "+3"}, nullptr, 3.0f},
        {{"dw", "--from", ".5"}, nullptr, 0.5f},
        {{"dw", "--from", "12."}, nullptr, 12.0f},
        {{"dw", "--from", "0x10"}, "--from needs a show time in patterns", 0},
        {{"dw", "--from", "1e1"}, "--from needs a show time", 0},
        {{"dw", "--from", "inf"}, "--from needs a show time", 0},
        {{"dw", "--from", " 5"}, "--from needs a show time", 0},
        {{"dw", "--from", "1.2.3"}, "--from needs a show time", 0},
        {{"dw", "--from", "-"}, "--from needs a show time", 0},
        {{"dw", "--from", "."}, "--from needs a show time", 0},
        {{"--at", "0x1"}, "--at needs a show time", 0},
        {{"--scale", "0x0.8"}, "--scale needs a factor", 0},
        {{"dw", "--from", "5", "--from", "6"}, "qiv: --from is given twice", 0},
        {{"dw", "--to", "5", "--to", "6"}, "qiv: --to is given twice", 0},
        {{"dw", "--video", "a.mp4", "--video", "b.mp4"}, "qiv: --video is given twice", 0},
        {{"--size", "640x360", "--size", "1280x720"}, "qiv: --size is given twice", 0},
        {{"dw", "--quiet", "--from", "5", "--quiet", "--windowed", "--windowed"}, nullptr, 5.0f},
        {{"-h", "--help"}, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_EQ(p.ok, c.says == nullptr) << joined(c.args) << p.error;
        if (c.says) {
            EXPECT_NE(p.error.find(c.says), std::string::npos) << joined(c.args) << p.error;
        } else {
            EXPECT_EQ(p.line.fromTime, c.from) << joined(c.args);
        }
    }
}

// The storyboard option alone switches run on and full screen off and sets the size, without --run
// or --windowed being given.
TEST(CommandLine, StoryboardRunsUnattendedInAWindowOf640x360UnlessTold) {
    Parsed p = parse({"--storyboard", "board.png"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_STREQ(p.line.storyboardPath, "board.png");
    EXPECT_EQ(p.line.captureMode, 0);
    EXPECT_EQ(p.line.run, 1);
    EXPECT_EQ(p.line.fullscreen, 0);
    EXPECT_EQ(p.line.width, 640);
    EXPECT_EQ(p.line.height, 360);
    Parsed sized = parse({"--storyboard", "board.png", "--mode", "2", "--fullscreen"});
    ASSERT_TRUE(sized.ok) << sized.error;
    // With --mode the default 640x360 must give way: the width stays 0, so the mode alone decides
    // the size. An explicit --fullscreen likewise wins over the window default.
    EXPECT_EQ(sized.line.width, 0);
    EXPECT_EQ(sized.line.modeIndex, 2);
    EXPECT_EQ(sized.line.fullscreen, 1);
}

// A display with two modes of its own (one listed twice) and the added
// sizes for windowed runs.
SettingsDialog dialogWithModes() {
    SettingsDialog d{};
    struct Line {
        int width, height;
        bool windowedOnly;
    } lines[] = {{1920, 1080, false}, {1280, 720, false}, {1280, 720, false}, {640, 360, true}, {800, 600, true}};
    // The first number of a line runs from 10 to 14 while its place runs from 0 to 4. The tests
    // expect places, so a selection that returned this number instead would be noticed.
    for (int k = 0; k < 5; ++k)
        d.modes[k] = DialogModeLine{10 + k, lines[k].width, lines[k].height, "x", lines[k].windowedOnly};
    d.modeCount = 5;
    // The state before any preset: first line chosen, 4:3, full screen. A command line without
    // --windowed is therefore judged as a full-screen run.
    d.selectedMode = 0;
    d.selectedAspect = 0;
    d.fullscreenChecked = 1;
    return d;
}

// What preset found. The selected mode is a place in the dialog's list and is compared only when
// the presets were accepted; the order of the fields must match the braces in preset.
struct PresetResult {
    bool ok;
    int selected;
    std::string error;
    int aspect;
};

// The dialog is taken by value, and the default is built anew for each call, so the presets of one
// case cannot reach the next.
PresetResult preset(std::vector<std::string> args, SettingsDialog d = dialogWithModes()) {
    Parsed p = parse(args);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one. Refusals by the parser itself belong in the other
    // tests; here only the presets may refuse.
    EXPECT_TRUE(p.ok) << p.error;
    char error[1024] = "";
    bool ok = applyCommandLinePresets(&p.line, &d, error, sizeof error);
    return PresetResult{ok, d.selectedMode, error, d.selectedAspect};
}

// 1280x720 is listed at places 1 and 2: --size picks the first, and --mode 2 still reaches the
// second. In the lists of sizes within the messages it appears once. Mode 5 is the first number
// past a list of five.
TEST(CommandLine, PresetsChooseAmongTheLinesShownForTheirWindowChoice) {
    struct Case {
        std::vector<std::string> args;
        int selected;  // -1: refused
        const char* says;
    } cases[] = {
        {{"--size", "1280x720"}, 1, ""},
        {{"--size", "1280x720", "--windowed"}, 1, ""},
        {{"--size", "640x360", "--windowed"}, 3, ""},
        {{"--mode", "2"}, 2, ""},
        {{"--mode", "4", "--windowed"}, 4, ""},
        {{"--windowed"}, 0, ""},
        // The added sizes are for windows only: full screen there is refused.
        {{"--size", "640x360"}, -1, "no listed display mode is 640x360 for full screen"},
        {{"--size", "640x360", "--fullscreen"}, -1, "with --windowed also: 640x360, 800x600"},
        {{"--mode", "3"}, -1, "display mode 3 is for windowed runs only"},
        {{"--mode", "5", "--windowed"}, -1, "no display mode 5 (the list has 5, numbered from 0)"},
        // A size no line has lists the sizes there are.
        {{"--size", "99x99", "--windowed"}, -1, "sizes listed: 1920x1080, 1280x720, 640x360, 800x600"},
        {{"--size", "99x99"}, -1, "full-screen sizes: 1920x1080, 1280x720"},
    };
    for (const Case& c : cases) {
        PresetResult r = preset(c.args);
        // A place of 0 or more expects acceptance and -1 a refusal, so 0 is a real selection here
        // and not a sign of failure.
        EXPECT_EQ(r.ok, c.selected >= 0) << joined(c.args) << r.error;
        if (c.selected >= 0) {
            EXPECT_EQ(r.selected, c.selected) << joined(c.args);
        } else {
            EXPECT_NE(r.error.find(c.says), std::string::npos) << joined(c.args) << r.error;
        }
    }
}

TEST(CommandLine, AspectFollowsTheChosenSizeUnlessGiven) {
    // A 16:10 desktop; a 4:3 window size among the added ones.
    SettingsDialog d = dialogWithModes();
    // 1680 / 1050 is 1.6, which is 16:10 or index 1. It differs from the shapes of 1280x720 (16:9,
    // index 2) and 800x600 (4:3, index 0), so each expected index tells which source the aspect
    // came from.
    d.desktopWidth = 1680;
    d.desktopHeight = 1050;
    struct Case {
        std::vector<std::string> args;
        int aspect;
    } cases[] = {
        {{"--run", "--windowed", "--size", "1280x720"}, 2},
        {{"--run", "--windowed", "--size", "800x600"}, 0},
        {{"--run", "--size", "1280x720"}, 1},  // full screen: the monitor's shape
        {{"--run", "--windowed", "--size", "800x600", "--aspect", "16:9"}, 2},
        {{"--run", "--size", "1280x720", "--aspect", "4:3"}, 0},
    };
    for (const Case& c : cases) {
        // The same dialog serves every case, as preset changes only its copy.
        PresetResult r = preset(c.args, d);
        ASSERT_TRUE(r.ok) << joined(c.args) << r.error;
        EXPECT_EQ(r.aspect, c.aspect) << joined(c.args);
    }
}

TEST(CommandLine, RunningFullScreenWithoutAFullScreenModeIsRefused) {
    // Without a real display every line is for windowed runs only.
    SettingsDialog d{};
    // The only line is for windows, so nothing can be selected for full screen and the dialog
    // starts with -1 and full screen checked.
    d.modes[0] = DialogModeLine{0, 640, 360, "a", true};
    d.modeCount = 1;
    d.selectedMode = -1;
    d.fullscreenChecked = 1;
    PresetResult r = preset({"dw", "--run"}, d);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("add --windowed"), std::string::npos) << r.error;
    // The same dialog, still unchanged, now works: --windowed alone makes the line eligible, and
    // the selection moves from -1 to 0 without --size or --mode.
    r = preset({"dw", "--run", "--windowed"}, d);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.selected, 0);
}

// Every command line of the README that runs the program, as written: it
// parses, and where it presets a mode that mode is listed here without a
// display (the README's commands are the ones a new user tries first).
TEST(CommandLine, EveryCommandOfTheReadmeRunsAsWritten) {
    ASSERT_TRUE(openTestGl());
    SettingsDialog listed{};
    // The mode list is read once, after the GL context is open, and copied for each command below,
    // because applying presets changes the dialog.
    initSettingsDialog(&listed);
    std::vector<ReadmeCommand> commands = readmeCommands();
    for (const ReadmeCommand& command : commands) {
        Parsed p = parse(command.args);
        // Ends the test at the first command refused, since its fields would mean nothing to the
        // presets that follow.
        ASSERT_TRUE(p.ok) << command.line << "\n" << p.error;
        SettingsDialog d = listed;
        char error[1024] = "";
        EXPECT_TRUE(applyCommandLinePresets(&p.line, &d, error, sizeof error)) << command.line << "\n" << error;
    }
    // Without this the test would pass when no command was found, as the loop would then check
    // nothing.
    EXPECT_GE(commands.size(), 3u) << "the README's commands were not found";
}

}  // namespace
