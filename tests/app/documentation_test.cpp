// --help, the manual page and the bash completion all come from the list of
// options: each names every option, the completion offers what the parser
// takes, and --version says what was built.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/command_line.h"
#include "app/version.h"
#include "program_run.h"

namespace {

// A path that can't be opened gives an empty string, not an error, so a caller that needs the text
// has to check for that itself.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The reference both documents are compared with. As sets, the comparisons ignore order and
// repeats, but a name missing from a document fails as surely as one the list doesn't have.
std::set<std::string> listedNames() {
    std::set<std::string> names;
    for (const CommandLineOption& o : commandLineOptions) {
        names.insert(o.name);
        // An option without a second name has a null alias, which must not reach the std::string
        // constructor.
        if (o.alias) names.insert(o.alias);
    }
    return names;
}

// The option words of the lines of --help that start an entry ("  -h, --help").
std::set<std::string> helpNames(const std::string& help) {
    std::set<std::string> names;
    // Starts at the first blank line after "usage:", so the usage lines themselves are not read as
    // entries. If no such line exists, substr throws and the test fails.
    std::istringstream lines(help.substr(help.find("\n\n", help.find("usage:"))));
    for (std::string line; std::getline(lines, line);) {
        // Exactly two leading spaces mark an entry; text indented deeper continues the one above
        // and is passed over.
        if (line.rfind("  ", 0) != 0 || line[2] == ' ') continue;
        std::istringstream words(line);
        for (std::string w; words >> w;) {
            if (!w.empty() && w.back() == ',') w.pop_back();
            // The first word that is no option ends the names: "  -h, --help  Show" gives -h and
            // --help, then stops at Show. "dw" is let through because it has no dash.
            if (w[0] != '-' && w != "dw") break;
            names.insert(w);
        }
    }
    return names;
}

// The bold words of the entries of the manual's OPTIONS section, dashes
// unescaped.
std::set<std::string> manualNames(const std::string& manual) {
    std::set<std::string> names;
    // Searching from one past the heading finds the next section rather than this one again. When
    // OPTIONS is the last section, `to` is npos and the length is cut at the end of the text.
    size_t from = manual.find(".SH OPTIONS"), to = manual.find(".SH", from + 1);
    std::istringstream lines(manual.substr(from, to - from));
    bool entry = false;
    for (std::string line; std::getline(lines, line);) {
        if (entry)
            for (size_t at = line.find("\\fB"); at != std::string::npos; at = line.find("\\fB", at + 1)) {
                // Takes what lies between \fB and \fR: `\fB\-\-help\fR` gives `\-\-help`, and the
                // loop below drops each backslash that precedes a dash, leaving --help.
                std::string word = line.substr(at + 3, line.find("\\fR", at) - at - 3), plain;
                for (size_t k = 0; k < word.size(); ++k)
                    if (!(word[k] == '\\' && k + 1 < word.size() && word[k + 1] == '-')) plain += word[k];
                names.insert(plain);
            }
        // Set after the line has been handled, so it holds for just the line that follows .TP;
        // bold words in the description below are not collected.
        entry = line == ".TP";
    }
    return names;
}

TEST(Documentation, HelpAndTheManualListEveryOptionOfTheList) {
    const std::string help = helpText();
    EXPECT_EQ(help.rfind(std::string(versionLine()) + ": a real-time audiovisual show\n", 0), 0u) << help;
    EXPECT_EQ(helpNames(help), listedNames()) << help;
    const std::string manual = readText(std::string(QIV_BUILD_DIR) + "/dist/qiv.6");
    ASSERT_FALSE(manual.empty());
    EXPECT_EQ(manualNames(manual), listedNames());
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "FILES", "ENVIRONMENT",
                                "EXIT STATUS", "EXAMPLES"})
        EXPECT_NE(manual.find(std::string(".SH ") + section + "\n"), std::string::npos) << section;
    EXPECT_EQ(manual.find('@'), std::string::npos) << "a mark of the template was left";
    // Every key of --help is in the manual too.
    for (const ShowKey& k : showKeys) {
        EXPECT_NE(help.find(std::string("  ") + k.keys), std::string::npos) << k.keys;
        EXPECT_NE(manual.find(std::string(".B ") + k.keys + "\n"), std::string::npos) << k.keys;
    }
    // Lines fit a terminal, and the page's source lines 80 bytes (as
    // mandoc -Tlint asks).
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    std::istringstream manualLines(manual);
    for (std::string line; std::getline(manualLines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(Documentation, EveryValueTheCompletionOffersIsTaken) {
    for (const CommandLineOption& o : commandLineOptions) {
        if (!o.completion || o.completion[0] == '<') continue;
        std::istringstream words(o.completion);
        for (std::string w; words >> w;) {
            // Taken in the option's own mode: the live show's, or a capture's (after dw).
            std::string args[] = {"qiv", o.name, w}, captureArgs[] = {"qiv", "dw", o.name, w};
            char* argv[] = {args[0].data(), args[1].data(), args[2].data()};
            char* captureArgv[] = {captureArgs[0].data(), captureArgs[1].data(), captureArgs[2].data(),
                                   captureArgs[3].data()};
            CommandLine line;
            char error[256] = "", captureError[256] = "";
            bool taken = parseCommandLine(3, argv, &line, error, sizeof error) ||
                         parseCommandLine(4, captureArgv, &line, captureError, sizeof captureError);
            EXPECT_TRUE(taken) << o.name << " " << w << ": " << error << " / with dw: " << captureError;
        }
    }
}

// What bash offers after `line` (the last word is being completed), with
// the completion as installed; "" when bash-completion is not installed.
std::string complete(const std::string& line) {
    const char* library = "/usr/share/bash-completion/bash_completion";
    std::string script = std::string(QIV_BUILD_DIR) + "/dist/qiv.bash";
    // The single quotes keep popen's shell from expanding the $ expressions, so neither `line` nor
    // the paths may contain one. `read` drops a trailing blank, hence the empty word added for a
    // line that ends in a space. COMP_CWORD is the last index: "qiv dw --vi" has three words, so
    // 2.
    std::string command = "bash -c 'source " + std::string(library) + " && source " + script +
                          " && COMP_LINE=\"" + line + "\" && COMP_POINT=${#COMP_LINE} && "
                          "read -ra COMP_WORDS <<< \"$COMP_LINE\" && "
                          "[[ $COMP_LINE == *\" \" ]] && COMP_WORDS+=(\"\"); "
                          "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _qiv && echo \"${COMPREPLY[*]}\"' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    if (pipe) pclose(pipe);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST(Documentation, BashCompletesOptionsAndTheirValues) {
    if (!std::filesystem::exists("/usr/share/bash-completion/bash_completion"))
        GTEST_SKIP() << "bash-completion is not installed (apt-get install bash-completion)";
    std::string folder = freshTestFolder("qiv_completion_");
    // One file of each kind in the same folder shows that --video and --storyboard each leave out
    // the other's.
    std::ofstream(folder + "/a.mp4").put('x');
    std::ofstream(folder + "/b.png").put('x');
    struct Case {
        std::string line;
        std::string offered;
    } cases[] = {
        {"qiv --asp", "--aspect"},
        {"qiv --aspect 16", "16:10 16:9"},
        {"qiv d", "dw"},
        {"qiv dw d", ""},  // dw only as the first word
        {"qiv dw --vi", "--video"},
        {"qiv dw --video " + folder + "/", folder + "/a.mp4"},
        {"qiv --storyboard " + folder + "/", folder + "/b.png"},
        {"qiv --from 1", ""},  // a time: nothing to offer
        {"qiv --ver", "--version"},
    };
    for (const Case& c : cases) EXPECT_EQ(complete(c.line), c.offered) << c.line;
    std::filesystem::remove_all(folder);
}

TEST(Documentation, VersionNamesTheCommitOfACheckout) {
    ProgramRun run = runProgram({"--version"}, headlessEnvironment, QIV_BUILD_DIR, 0);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), versionLine());
    std::string line = versionLine();
    // regex_match needs the whole string to fit: 1.2.3 passes, 1.2 and 1.2.3-rc do not.
    EXPECT_TRUE(std::regex_match(qivVersion, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << qivVersion;
    EXPECT_EQ(line.rfind(std::string("qiv ") + qivVersion, 0), 0u) << line;
    // Built from a git checkout, the line names the commit.
    bool checkout = std::filesystem::exists(std::string(QIV_SOURCE_DIR) + "/.git");
    // Checked both ways: a source folder without .git must give a line with no commit.
    EXPECT_EQ(line.find(" (git ") != std::string::npos, checkout) << line;
}

}  // namespace
