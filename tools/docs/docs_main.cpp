// qiv_docs: writes the manual page and the bash completion from the
// program's own list of options, forms and keys, so neither can drift from
// what the parser takes and --help prints.
//
//   qiv_docs man <template> <qiv.6> <data folder>
//       the manual page: the template with its @VERSION@, @DATADIR@ (the
//       installed data folder), @SYNOPSIS@, @OPTIONS@ and @KEYS@ filled in
//   qiv_docs completion <file>        the bash completion
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/command_line.h"
#include "app/version.h"

[[noreturn]] static void fail(const std::string& text) {
    std::fprintf(stderr, "qiv_docs: %s\n", text.c_str());
    std::exit(1);
}

static std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(std::string("cannot read ") + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

static void writeFile(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) fail(std::string("cannot write ") + path);
}

// ---- the manual page ----------------------------------------------------------
// Text for roff: backslashes escaped, and the dashes of a word that starts
// with one (an option) written as minus signs, so they copy as typed.
static std::string roff(const char* text) {
    std::string out;
    bool optionWord = false;
    for (const char* c = text; *c; ++c) {
        if (c == text || c[-1] == ' ' || c[-1] == '(') optionWord = *c == '-';
        if (*c == '\\')
            out += "\\e";
        else if (*c == '-' && optionWord)
            out += "\\-";
        else
            out += *c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// Roff text broken into lines of at most `width` bytes between words (the
// page is filled when shown, so the breaks only keep the source readable);
// a line that would start with a control character is escaped.
static std::string wrapped(const std::string& text, size_t width = 78) {
    std::string out, line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        if (line.empty() && (word[0] == '.' || word[0] == '\'')) word.insert(0, "\\&");
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}

// A help paragraph as a sentence: capital first letter, full stop at the end.
static std::string sentence(const char* help) {
    std::string text = roff(help);
    if (!text.empty() && std::islower(static_cast<unsigned char>(text[0])))
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (!text.empty() && text.back() != '.') text += '.';
    return wrapped(text);
}

static std::string manSynopsis() {
    std::string out;
    // One line each, in the template's no-fill block.
    for (const CommandForm& f : commandForms) out += "\\fBqiv\\fR " + roff(f.synopsis) + "\n";
    return out;
}

static std::string manOptions() {
    std::string out;
    for (int section = 0; section < SECTION_COUNT; ++section) {
        bool headed = false;
        for (const CommandLineOption& o : commandLineOptions) {
            if (o.section != section) continue;
            if (!headed) out += std::string(".SS \"") + optionSectionHeadings[section] + "\"\n";
            headed = true;
            out += ".TP\n";
            if (o.alias) out += "\\fB" + roff(o.alias) + "\\fR, ";
            out += "\\fB" + roff(o.name) + "\\fR";
            if (o.value) out += " \\fI" + roff(o.value) + "\\fR";
            out += "\n" + sentence(o.help) + "\n";
        }
    }
    return out;
}

static std::string manKeys() {
    std::string out;
    for (const ShowKey& k : showKeys) out += ".TP\n.B " + roff(k.keys) + "\n" + sentence(k.effect) + "\n";
    return out;
}

static void replaceAll(std::string& text, const std::string& mark, const std::string& with) {
    bool found = false;
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size())) {
        text.replace(at, mark.size(), with);
        found = true;
    }
    if (!found) fail("the template has no " + mark);
}

static void writeManual(const char* templatePath, const char* outPath, const char* dataFolder) {
    std::string text = readFile(templatePath);
    replaceAll(text, "@VERSION@", qivVersion);
    replaceAll(text, "@DATADIR@", roff(dataFolder));
    // Each of these stands on a line of its own.
    replaceAll(text, "@SYNOPSIS@\n", manSynopsis());
    replaceAll(text, "@OPTIONS@\n", manOptions());
    replaceAll(text, "@KEYS@\n", manKeys());
    writeFile(outPath, text);
}

// ---- the bash completion ------------------------------------------------------------
static void writeCompletion(const char* outPath) {
    std::string out =
        "# bash completion for qiv, written from its list of options by qiv_docs\n"
        "_qiv()\n"
        "{\n"
        "    local cur prev words cword\n"
        "    _init_completion -n : || return\n"
        "\n"
        "    case $prev in\n";
    std::string silent;  // options whose value has nothing to offer
    for (const CommandLineOption& o : commandLineOptions) {
        if (!o.value) continue;
        std::string names = o.name + (o.alias ? std::string(" | ") + o.alias : "");
        if (!o.completion) {
            silent += (silent.empty() ? "" : " | ") + names;
            continue;
        }
        out += "        " + names + ")\n";
        if (std::strncmp(o.completion, "<file", 5) == 0) {
            const char* extension = std::strchr(o.completion, ':');
            std::string glob = extension ? std::string(extension + 1, std::strlen(extension + 1) - 1) : "";
            out += "            _filedir" + (glob.empty() ? "" : " " + glob) + "\n";
        } else {
            out += std::string("            COMPREPLY=($(compgen -W '") + o.completion + "' -- \"$cur\"))\n";
            out += "            __ltrim_colon_completions \"$cur\"\n";
        }
        out += "            return\n            ;;\n";
    }
    if (!silent.empty()) out += "        " + silent + ")\n            return\n            ;;\n";
    std::string anywhere, first;
    for (const CommandLineOption& o : commandLineOptions) {
        std::string& list = (o.flags & OPT_FIRST_ONLY) ? first : anywhere;
        list += (list.empty() ? "" : " ") + std::string(o.name) + (o.alias ? std::string(" ") + o.alias : "");
    }
    out += "    esac\n"
           "\n"
           "    local options='" + anywhere + "'\n"
           "    ((cword == 1)) && options=\"" + first + " $options\"\n"
           "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
           "} &&\n"
           "    complete -F _qiv qiv\n";
    writeFile(outPath, out);
}

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "man" && argc == 5) {
        writeManual(argv[2], argv[3], argv[4]);
    } else if (command == "completion" && argc == 3) {
        writeCompletion(argv[2]);
    } else {
        std::fprintf(stderr,
                     "usage: qiv_docs man <template> <qiv.6> <data folder>\n"
                     "       qiv_docs completion <file>\n");
        return 2;
    }
    return 0;
}
