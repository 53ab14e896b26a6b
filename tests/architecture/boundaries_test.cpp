// SPDX-License-Identifier: GPL-2.0-or-later

// The boundaries that ARCHITECTURE.md draws, read from its table and checked against every
// source file of the tree: which layer may include which, where the libraries of the front ends
// and the system's clock may be used.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace noughts {
namespace {

namespace fs = std::filesystem;

const fs::path sourceDir{NOUGHTS_SOURCE_DIR};

// One row of the table: the files it applies to and what they may not use.
struct Rule {
    std::string name;
    bool allBut = false;              // applies to every file but those under `places`
    std::vector<std::string> places;  // folders ending in "/", "folder/*" for its own files, files
    std::vector<std::string> forbidden;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The texts between backquotes in `cell`.
std::vector<std::string> Quoted(std::string_view cell) {
    std::vector<std::string> out;
    for (std::size_t at = cell.find('`'); at != std::string_view::npos;) {
        const std::size_t end = cell.find('`', at + 1);
        if (end == std::string_view::npos) {
            break;
        }
        out.emplace_back(cell.substr(at + 1, end - at - 1));
        at = cell.find('`', end + 1);
    }
    return out;
}

std::vector<std::string_view> Cells(std::string_view line) {
    std::vector<std::string_view> cells;
    line.remove_prefix(1);
    for (std::size_t bar = line.find('|'); bar != std::string_view::npos; bar = line.find('|')) {
        cells.push_back(line.substr(0, bar));
        line.remove_prefix(bar + 1);
    }
    return cells;
}

// The rules of the Boundaries section's table.
std::vector<Rule> ReadRules(const std::string& architecture) {
    std::vector<Rule> rules;
    std::istringstream lines(architecture);
    std::string line;
    bool inSection = false;
    while (std::getline(lines, line)) {
        if (line.starts_with("## ")) {
            inSection = line == "## Boundaries";
            continue;
        }
        if (!inSection || !line.starts_with("| ") || line.starts_with("| rule ")) {
            continue;
        }
        const auto cells = Cells(line);
        if (cells.size() != 3) {
            continue;
        }
        Rule rule;
        rule.name = std::string(cells[0]);
        rule.allBut = cells[1].find("all but") != std::string_view::npos;
        rule.places = Quoted(cells[1]);
        rule.forbidden = Quoted(cells[2]);
        rules.push_back(std::move(rule));
    }
    return rules;
}

bool Under(const std::string& file, const std::string& place) {
    if (place.ends_with("/*")) {
        const std::string folder = place.substr(0, place.size() - 1);
        return file.starts_with(folder) && file.find('/', folder.size()) == std::string::npos;
    }
    return place.ends_with('/') ? file.starts_with(place) : file == place;
}

bool Applies(const Rule& rule, const std::string& file) {
    const bool named = std::any_of(rule.places.begin(), rule.places.end(),
                                   [&file](const std::string& place) { return Under(file, place); });
    return rule.allBut ? !named : named;
}

// The code of a source file without its comments, so that a comment may name what the code
// may not use.
std::string WithoutComments(std::string_view text) {
    std::string code;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 2) == "//") {
            i = std::min(text.find('\n', i), text.size()) - 1;
        } else if (text.substr(i, 2) == "/*") {
            i = std::min(text.find("*/", i + 2), text.size() - 2) + 1;
        } else {
            code.push_back(text[i]);
        }
    }
    return code;
}

// The crossings of `rules` in the file at `relative`, whose text is `text`.
std::vector<std::string> Crossings(const std::vector<Rule>& rules, const std::string& relative,
                                   std::string_view text) {
    std::vector<std::string> found;
    const std::string code = WithoutComments(text);
    for (const Rule& rule : rules) {
        if (!Applies(rule, relative)) {
            continue;
        }
        for (const std::string& forbidden : rule.forbidden) {
            if (code.find(forbidden) != std::string::npos) {
                found.push_back(relative + " uses " + forbidden + ": " + rule.name);
            }
        }
    }
    return found;
}

// The program's own source files: not the tests, the benchmark or the fuzz targets, which may
// reach into any part they test, nor what the build and the tools leave in the tree.
std::vector<std::string> SourceFiles() {
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(sourceDir);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() &&
            (name == "build" || name.starts_with(".") || name == "node_modules" ||
             name == "tests" || (it.depth() == 0 && (name == "bench" || name == "fuzz")))) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string extension = it->path().extension().string();
        if (it->is_regular_file() && (extension == ".cpp" || extension == ".hpp")) {
            files.push_back(fs::relative(it->path(), sourceDir).generic_string());
        }
    }
    return files;
}

std::vector<Rule> Rules() {
    return ReadRules(ReadFile(sourceDir / "ARCHITECTURE.md"));
}

TEST(Boundaries, TheTableOfArchitectureMdIsThere) {
    const std::vector<Rule> rules = Rules();
    ASSERT_GE(rules.size(), 8u) << "the Boundaries table of ARCHITECTURE.md was not read";
    for (const Rule& rule : rules) {
        EXPECT_FALSE(rule.places.empty()) << rule.name;
        EXPECT_FALSE(rule.forbidden.empty()) << rule.name;
    }
}

TEST(Boundaries, NoSourceFileCrossesThem) {
    const std::vector<Rule> rules = Rules();
    const std::vector<std::string> files = SourceFiles();
    ASSERT_GT(files.size(), 100u);
    for (const std::string& file : files) {
        for (const std::string& crossing : Crossings(rules, file, ReadFile(sourceDir / file))) {
            ADD_FAILURE() << crossing;
        }
    }
}

TEST(Boundaries, EachKindOfCrossingIsFound) {
    const std::vector<Rule> rules = Rules();
    struct Case {
        const char* file;
        const char* text;
        bool crosses;
    };
    const Case cases[] = {
        {"game/turns.cpp", "#include \"console/terminal/renderer.hpp\"\n", true},
        {"game/turns.cpp", "#include \"console/console.hpp\"\n", false},
        {"model/tables.cpp", "#include \"player/choosers.hpp\"\n", true},
        {"player/position_book.cpp", "#include \"game/texts.hpp\"\n", true},
        {"console/console.cpp", "#include \"console/native/local_time.hpp\"\n", true},
        {"console/console.cpp", "auto t = std::chrono::steady_clock::now();\n", true},
        {"console/console.cpp", "// steady_clock is not read here\n", false},
        {"console/textmode/blink_clock.cpp", "#include <ctime>\n", true},
        {"console/window/text_mode_window.cpp", "#include <curses.h>\n", true},
        {"console/terminal/renderer.cpp", "#include <curses.h>\n", false},
        {"console/terminal/renderer.cpp", "#include <SDL.h>\n", true},
        {"console/audio/sdl_speaker.cpp", "#include <SDL.h>\n", false},
        {"console/audio/tone_synth.cpp", "#include <SDL.h>\n", true},
        {"game/results.cpp", "EM_JS(void, f, (), {});\n", true},
        {"console/browser/page.cpp", "#include <emscripten.h>\n", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!Crossings(rules, c.file, c.text).empty(), c.crosses) << c.file << ": " << c.text;
    }
}

}  // namespace
}  // namespace noughts
