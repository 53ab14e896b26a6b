// SPDX-License-Identifier: GPL-2.0-or-later

// What the README, the pages under docs/ and ARCHITECTURE.md name must be there: every path of
// the tree between backquotes, every link to a file, every command of a code block, the
// game's options and the build's presets, so that a file moved or renamed takes its mentions
// along.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace noughts {
namespace {

namespace fs = std::filesystem;

const fs::path sourceDir{NOUGHTS_SOURCE_DIR};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Documents() {
    std::vector<std::string> documents = {"README.md", "ARCHITECTURE.md"};
    for (const auto& entry : fs::directory_iterator(sourceDir / "docs")) {
        if (entry.path().extension() == ".md") {
            documents.push_back("docs/" + entry.path().filename().string());
        }
    }
    return documents;
}

// The first folders and files of the tree, where a path that a document names begins; what the
// build and the tools leave there is not the tree's.
bool TopOfTheTree(const std::string& name) {
    return !name.empty() && name != "build" && !name.starts_with('.') && name != "node_modules" &&
           fs::exists(sourceDir / name);
}

// Whether `word` names a file or folder of the tree; a source named without its extension
// (`console/audio/tone_synth`) counts as its .cpp or .hpp.
bool InTheTree(const std::string& word) {
    const fs::path path = sourceDir / word;
    return fs::exists(path) || fs::exists(path.string() + ".cpp") ||
           fs::exists(path.string() + ".hpp");
}

// The words of `text` that name a path of the tree: the first part before a slash is a top
// folder or file of the tree. Placeholders (`<target>`, `$NAME`, `{a,b}`) name no one path.
std::vector<std::string> TreePaths(const std::string& text) {
    std::vector<std::string> paths;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        while (!word.empty() && std::string(",.;:)\"'").find(word.back()) != std::string::npos) {
            word.pop_back();
        }
        while (!word.empty() && std::string("(\"'").find(word.front()) != std::string::npos) {
            word.erase(0, 1);
        }
        const bool dotted = word.starts_with("./");
        if (dotted) {
            word.erase(0, 2);
        }
        if (word.find_first_of("<>$*{}=") != std::string::npos || word.find('/') == 0) {
            continue;
        }
        const std::size_t slash = word.find('/');
        if ((slash != std::string::npos && TopOfTheTree(word.substr(0, slash))) ||
            (dotted && slash == std::string::npos)) {
            paths.push_back(word);
        }
    }
    return paths;
}

struct Document {
    std::string name;
    std::vector<std::string> spans;     // the texts between backquotes
    std::vector<std::string> links;     // the targets of links, relative to the document
    std::vector<std::string> commands;  // the lines of code blocks
};

// The document `name` whose text is `text`.
Document Parse(const std::string& name, const std::string& text) {
    Document document{name, {}, {}, {}};
    std::istringstream lines(text);
    std::string line;
    bool fenced = false;
    static const std::regex link(R"(\]\(([^)#\s]+)\))");
    while (std::getline(lines, line)) {
        if (line.starts_with("```")) {
            fenced = !fenced;
            continue;
        }
        if (fenced || line.starts_with("    ")) {
            const std::size_t start = line.find_first_not_of(' ');
            if (start != std::string::npos) {
                document.commands.push_back(line.substr(start));
            }
            continue;
        }
        for (std::size_t at = line.find('`'); at != std::string::npos;) {
            const std::size_t end = line.find('`', at + 1);
            if (end == std::string::npos) {
                break;
            }
            document.spans.push_back(line.substr(at + 1, end - at - 1));
            at = line.find('`', end + 1);
        }
        for (std::sregex_iterator it(line.begin(), line.end(), link), last; it != last; ++it) {
            const std::string target = (*it)[1].str();
            if (!target.starts_with("http:") && !target.starts_with("https:")) {
                document.links.push_back(target);
            }
        }
    }
    return document;
}

// The crossings of what `document` names against the tree.
std::vector<std::string> Missing(const Document& document) {
    std::vector<std::string> missing;
    const fs::path folder = fs::path(document.name).parent_path();
    for (const std::string& target : document.links) {
        if (!fs::exists(sourceDir / folder / target)) {
            missing.push_back(document.name + " links to " + target + ", which is not there");
        }
    }
    for (const std::string& span : document.spans) {
        for (const std::string& path : TreePaths(span)) {
            if (!InTheTree(path)) {
                missing.push_back(document.name + " names " + path + ", which is not there");
            }
        }
    }
    const std::string options = ReadFile(sourceDir / "app/command_line.cpp");
    const std::string presets = ReadFile(sourceDir / "CMakePresets.json");
    static const std::regex preset(R"(--preset[ =]([A-Za-z0-9_-]+))");
    for (const std::string& command : document.commands) {
        std::istringstream words(command);
        std::string program;
        words >> program;
        // A program of the tree is named by its path: `./play`, `scripts/build-package`.
        const std::vector<std::string> paths =
            program.starts_with("./") || program.find('/') != std::string::npos
                ? TreePaths(program)
                : std::vector<std::string>{};
        const bool aFolder = program.ends_with('/');
        if (!aFolder && !paths.empty() && !fs::is_regular_file(sourceDir / paths.front())) {
            missing.push_back(document.name + " runs " + program + ", which is not there");
        } else if (!aFolder && !paths.empty() &&
                   (fs::status(sourceDir / paths.front()).permissions() & fs::perms::owner_exec) ==
                       fs::perms::none) {
            missing.push_back(document.name + " runs " + program + ", which is no program");
        }
        if (program == "noughts") {
            for (std::string word; words >> word && word != "#";) {
                const bool known =
                    word.starts_with("--")
                        ? options.find("{\"" + word.substr(2) + "\",") != std::string::npos
                    : word.starts_with("-") && word.size() == 2
                        ? options.find(std::string{'\'', word[1], '\''}) != std::string::npos
                        : true;
                if (!known) {
                    missing.push_back(document.name + ": noughts has no option " + word);
                }
            }
        }
        for (std::sregex_iterator it(command.begin(), command.end(), preset), last; it != last;
             ++it) {
            if (presets.find("\"name\": \"" + (*it)[1].str() + "\"") == std::string::npos) {
                missing.push_back(document.name + ": no preset " + (*it)[1].str());
            }
        }
    }
    return missing;
}

TEST(Documentation, EveryPathCommandAndOptionItNamesIsThere) {
    const std::vector<std::string> documents = Documents();
    ASSERT_GE(documents.size(), 4u) << "the pages under docs/ were not found";
    for (const std::string& name : documents) {
        const Document document = Parse(name, ReadFile(sourceDir / name));
        EXPECT_FALSE(document.spans.empty()) << name;
        for (const std::string& missing : Missing(document)) {
            ADD_FAILURE() << missing;
        }
    }
}

TEST(Documentation, AMissingPathCommandOptionOrPresetIsFound) {
    struct Case {
        const char* text;
        bool missing;
    };
    const Case cases[] = {
        {"The synthesiser is `console/audio/tone_synth`.\n", false},
        {"The synthesiser is `console/audio/tone_cynth`.\n", true},
        {"See `tests/sound/` and `build/release/noughts`.\n", false},
        {"See `tests/no_such_folder/`.\n", true},
        {"See [the sound](docs/sound.md).\n", false},
        {"See [the sound](docs/noise.md).\n", true},
        {"    ./play      # starts the game\n", false},
        {"    ./plays     # starts the game\n", true},
        {"    scripts/build-package\n", false},
        {"    ./ARCHITECTURE.md\n", true},
        {"main.cpp ──► app/\n", false},
        {"    noughts --window --mute\n", false},
        {"    noughts -w\n", false},
        {"    noughts --fullscreen\n", true},
        {"    cmake --preset release && cmake --build --preset release\n", false},
        {"    cmake --preset fast\n", true},
        {"```\nbench/run --quick\n```\n", false},
        {"```\nbench/walk --quick\n```\n", true},
        {"Crashes go to `fuzz/regressions/<target>/`.\n", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!Missing(Parse("README.md", c.text)).empty(), c.missing) << c.text;
    }
}

}  // namespace
}  // namespace noughts
