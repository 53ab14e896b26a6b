// SPDX-License-Identifier: GPL-2.0-or-later

// The boundaries that ARCHITECTURE.md draws, read from the tables of its Boundaries section and
// checked against every source file of the program. The tables are allow-lists: every include is
// resolved the way the compiler finds it, to a file of the tree or to a system header, and a
// folder may include only the folders its row names; a library, the clocks, the local time, the
// files, the kernel's waits and the ways to end the process are reached only where their row
// says, whatever spelling a file uses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace noughts {
namespace {

namespace fs = std::filesystem;

const fs::path sourceDir{NOUGHTS_SOURCE_DIR};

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

std::string Trimmed(std::string_view cell) {
    const std::size_t first = cell.find_first_not_of(' ');
    return first == std::string_view::npos
               ? std::string{}
               : std::string(cell.substr(first, cell.find_last_not_of(' ') - first + 1));
}

// A row of a table that says where something may be used: a library's headers, the clocks.
// A use written `<name>` is that system header, `<name` every system header whose name begins
// so, `name(` a call of that function, and `name` that name anywhere in the code.
struct Reach {
    std::string what;
    std::vector<std::string> uses;
    std::vector<std::string> places;  // folders ending in "/" (their own files) and files
};

struct Map {
    std::map<std::string, std::set<std::string>> arrows;  // folder or top file -> folders
    std::vector<Reach> reaches;
};

// The tables of the Boundaries section: the one whose first column is "folder" gives the
// arrows, every other one where its uses may stand.
Map ReadMap(const std::string& architecture) {
    Map map;
    std::istringstream lines(architecture);
    std::string line;
    bool inSection = false;
    bool arrows = false;
    bool header = false;
    while (std::getline(lines, line)) {
        if (line.starts_with("## ")) {
            inSection = line == "## Boundaries";
            continue;
        }
        if (!inSection || !line.starts_with("|")) {
            header = true;
            continue;
        }
        const auto cells = Cells(line);
        if (header) {
            arrows = !cells.empty() && cells[0].find("folder") != std::string_view::npos;
            header = false;
            continue;
        }
        if (line.starts_with("|-") || line.starts_with("|:")) {
            continue;
        }
        if (arrows && cells.size() == 2) {
            for (const std::string& from : Quoted(cells[0])) {
                auto& to = map.arrows[from];
                for (const std::string& folder : Quoted(cells[1])) {
                    to.insert(folder);
                }
            }
        } else if (!arrows && cells.size() == 3) {
            map.reaches.push_back({Trimmed(cells[0]), Quoted(cells[1]), Quoted(cells[2])});
        }
    }
    return map;
}

// The row that a file answers to: its folder, or its own name at the top of the tree.
std::string PlaceOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? file : file.substr(0, slash + 1);
}

bool Within(const std::string& file, const std::vector<std::string>& places) {
    return std::any_of(places.begin(), places.end(), [&file](const std::string& place) {
        return place.ends_with('/') ? PlaceOf(file) == place : file == place;
    });
}

// The code of a source file apart from its comments, and the same with the contents of its
// string and character literals blanked, so that neither a comment nor a message counts as a use.
struct Code {
    std::string withStrings;
    std::string withoutStrings;
};

bool IdentifierCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

Code Lex(std::string_view text) {
    Code code;
    auto keep = [&code](char c, bool inLiteral) {
        code.withStrings.push_back(c);
        code.withoutStrings.push_back(inLiteral && c != '\n' ? ' ' : c);
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (text.substr(i, 2) == "//") {
            i = std::min(text.find('\n', i), text.size()) - 1;
        } else if (text.substr(i, 2) == "/*") {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 1;
            keep(' ', false);
        } else if (c == 'R' && text.substr(i + 1, 1) == "\"" &&
                   (i == 0 || !IdentifierCharacter(text[i - 1]))) {
            const std::size_t open = text.find('(', i);
            const std::string close = ")" + std::string(text.substr(i + 2, open - i - 2)) + "\"";
            const std::size_t end = std::min(text.find(close, open), text.size());
            keep('R', false);
            keep('"', false);
            for (std::size_t j = i + 2; j < end; ++j) {
                keep(text[j], true);
            }
            keep('"', false);
            i = std::min(end + close.size(), text.size()) - 1;
        } else if (c == '"' || (c == '\'' && (i == 0 || !IdentifierCharacter(text[i - 1])))) {
            // A quote after a letter or digit is a digit separator or a prefix's (u8'a').
            keep(c, false);
            std::size_t j = i + 1;
            for (; j < text.size() && text[j] != c && text[j] != '\n'; ++j) {
                if (text[j] == '\\' && j + 1 < text.size()) {
                    keep(text[j++], true);
                }
                keep(text[j], true);
            }
            if (j < text.size()) {
                keep(text[j], false);
            }
            i = j;
        } else {
            keep(c, false);
        }
    }
    return code;
}

// Whether `code` uses the name or call `use`: as a whole name, and for a call not as a member
// (`device.open(`, `Device::open` are no calls of open()).
bool UsesName(const std::string& code, const std::string& use) {
    const bool call = use.ends_with('(');
    const std::string name = call ? use.substr(0, use.size() - 1) : use;
    for (std::size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
        const std::size_t after = at + name.size();
        if ((at > 0 && IdentifierCharacter(code[at - 1])) ||
            (after < code.size() && IdentifierCharacter(code[after]))) {
            continue;
        }
        if (!call) {
            return true;
        }
        const bool member = at > 0 && (code[at - 1] == '.' || code[at - 1] == '>');
        std::size_t next = after;
        while (next < code.size() && (code[next] == ' ' || code[next] == '\t')) {
            ++next;
        }
        if (!member && next < code.size() && code[next] == '(') {
            return true;
        }
    }
    return false;
}

bool UsesHeader(const std::string& header, const std::string& use) {
    if (use.ends_with('>')) {
        return header == use.substr(1, use.size() - 2);
    }
    return header.starts_with(use.substr(1));
}

struct Include {
    char opening;  // '"' or '<'
    std::string name;
};

std::vector<Include> Includes(const std::string& code) {
    static const std::regex directive(R"(^[ \t]*#[ \t]*include[ \t]*([<"])([^>"\n]*)[>"])");
    std::vector<Include> out;
    std::istringstream lines(code);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, match, directive)) {
            out.push_back({match[1].str()[0], match[2].str()});
        }
    }
    return out;
}

// The file of the tree that an include names, as the compiler finds it: a quoted name beside
// the including file first, then from the top of the tree, the include path of every target;
// an angled name from the top of the tree. Nothing when it names no file of the tree.
std::optional<std::string> Resolve(const std::string& file, const Include& include) {
    std::vector<fs::path> candidates;
    if (include.opening == '"') {
        candidates.push_back(fs::path(file).parent_path() / include.name);
    }
    candidates.push_back(fs::path(include.name));
    for (const fs::path& candidate : candidates) {
        const std::string relative = candidate.lexically_normal().generic_string();
        if (!relative.starts_with("..") && fs::is_regular_file(sourceDir / relative)) {
            return relative;
        }
    }
    return std::nullopt;
}

// The top folders of the tree, which a system header's name never begins with.
bool NamesTheTree(const std::string& name) {
    const std::string normal = fs::path(name).lexically_normal().generic_string();
    const std::size_t slash = normal.find('/');
    return normal.starts_with("..") ||
           (slash != std::string::npos && fs::is_directory(sourceDir / normal.substr(0, slash)));
}

std::string List(const std::set<std::string>& folders) {
    std::string text;
    for (const std::string& folder : folders) {
        text += (text.empty() ? "" : " ") + folder;
    }
    return text.empty() ? "nothing" : text;
}

// The crossings of the map in the file at `file` (relative to the top of the tree), whose text
// is `text`; `taken` collects the arrows it takes.
std::vector<std::string> Crossings(const Map& map, const std::string& file, std::string_view text,
                                   std::set<std::pair<std::string, std::string>>* taken = nullptr) {
    std::vector<std::string> found;
    const std::string place = PlaceOf(file);
    const auto row = map.arrows.find(place);
    if (row == map.arrows.end()) {
        found.push_back(file + ": " + place + " has no row in the table of arrows");
    }
    const Code code = Lex(text);
    std::vector<std::string> headers;
    for (const Include& include : Includes(code.withStrings)) {
        const std::string spelled =
            include.opening + include.name + (include.opening == '<' ? '>' : '"');
        if (const auto target = Resolve(file, include)) {
            const std::string to = PlaceOf(*target);
            if (target->find("tests/") != std::string::npos || target->starts_with("bench/") ||
                target->starts_with("fuzz/")) {
                found.push_back(file + " includes " + spelled + ": the program includes no test");
            } else if (to != place && row != map.arrows.end() && !row->second.contains(to)) {
                found.push_back(file + " includes " + spelled + " (" + *target + "): " + place +
                                " may include " + List(row->second));
            } else if (to != place && taken != nullptr) {
                taken->insert({place, to});
            }
        } else if (NamesTheTree(include.name)) {
            found.push_back(file + " includes " + spelled + ", which names no file of the tree");
        } else {
            headers.push_back(include.name);
        }
    }
    for (const Reach& reach : map.reaches) {
        if (Within(file, reach.places)) {
            continue;
        }
        for (const std::string& use : reach.uses) {
            const bool used =
                use.starts_with('<')
                    ? std::any_of(headers.begin(), headers.end(),
                                  [&use](const std::string& h) { return UsesHeader(h, use); })
                    : UsesName(code.withoutStrings, use);
            if (used) {
                found.push_back(file + " uses " + use + ": " + reach.what);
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
             name == "tests" || (it.depth() == 0 && (name == "bench" || name == "fuzz")) ||
             // A build folder of any name, as the package's build makes inside the tree.
             fs::exists(it->path() / "CMakeCache.txt"))) {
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

const Map& TheMap() {
    static const Map map = ReadMap(ReadFile(sourceDir / "ARCHITECTURE.md"));
    return map;
}

TEST(Boundaries, TheTablesOfArchitectureMdNameWhatIsThere) {
    const Map& map = TheMap();
    ASSERT_GE(map.arrows.size(), 10u) << "the table of arrows of ARCHITECTURE.md was not read";
    ASSERT_GE(map.reaches.size(), 8u) << "the tables of what is reached where were not read";
    for (const auto& [from, to] : map.arrows) {
        EXPECT_TRUE(fs::exists(sourceDir / from)) << from;
        for (const std::string& folder : to) {
            EXPECT_TRUE(map.arrows.contains(folder)) << from << " may include " << folder;
        }
    }
    for (const Reach& reach : map.reaches) {
        EXPECT_FALSE(reach.uses.empty()) << reach.what;
        for (const std::string& place : reach.places) {
            EXPECT_TRUE(fs::exists(sourceDir / place)) << reach.what << ": " << place;
        }
    }
}

// Every source file keeps to the map, and every arrow of the map is one that a file takes, so
// that the table says how the folders depend on each other today, not how they once did.
TEST(Boundaries, NoSourceFileCrossesThemAndEveryArrowIsTaken) {
    const Map& map = TheMap();
    const std::vector<std::string> files = SourceFiles();
    ASSERT_GT(files.size(), 100u);
    std::set<std::pair<std::string, std::string>> taken;
    for (const std::string& file : files) {
        for (const std::string& crossing :
             Crossings(map, file, ReadFile(sourceDir / file), &taken)) {
            ADD_FAILURE() << crossing;
        }
    }
    for (const auto& [from, to] : map.arrows) {
        for (const std::string& folder : to) {
            EXPECT_TRUE(taken.contains({from, folder}))
                << from << " may include " << folder << ", but no file of " << from << " does";
        }
    }
}

TEST(Boundaries, EachKindOfCrossingIsFound) {
    const Map& map = TheMap();
    struct Case {
        const char* file;
        const char* text;
        bool crosses;
    };
    const Case cases[] = {
        // Arrows, whatever the spelling of the include.
        {"game/turns.cpp", "#include \"console/terminal/renderer.hpp\"\n", true},
        {"game/turns.cpp", "#include <console/terminal/renderer.hpp>\n", true},
        {"game/turns.cpp", "#include \"../console/terminal/renderer.hpp\"\n", true},
        {"game/turns.cpp", "  #  include \"console/./terminal/renderer.hpp\"\n", true},
        {"game/turns.cpp", "#include \"console/console.hpp\"\n", false},
        {"game/turns.cpp", "#include \"turns.hpp\"\n", false},
        {"game/turns.cpp", "// #include \"console/terminal/renderer.hpp\"\n", false},
        {"console/terminal/renderer.cpp", "#include \"game/texts.hpp\"\n", true},
        {"console/audio/tone_synth.cpp", "#include \"game/stage_loop.hpp\"\n", true},
        {"app/front_end.cpp", "#include \"game/start_program.hpp\"\n", true},
        {"main.cpp", "#include \"game/start_program.hpp\"\n", false},
        {"console/terminal/renderer.cpp", "#include \"console/window/window_platform.hpp\"\n",
         true},
        {"console/native/native_host.cpp", "#include \"console/terminal/terminal_platform.hpp\"\n",
         true},
        {"console/textmode/pixel_renderer.cpp", "#include \"console/native/local_time.hpp\"\n",
         true},
        {"console/text/typed_text.cpp", "#include \"console/textmode/palette.hpp\"\n", true},
        {"model/tables.cpp", "#include \"player/position_book.hpp\"\n", true},
        {"console/console.cpp", "#include \"console/tests/console_fixture.hpp\"\n", true},
        {"console/console.cpp", "#include \"console/no_such_file.hpp\"\n", true},
        {"console/console.cpp", "#include \"../../outside.hpp\"\n", true},
        {"console/newpart/part.cpp", "", true},
        // A library's headers in its own folders only.
        {"console/console.cpp", "#include <ncursesw/ncurses.h>\n", true},
        {"console/window/key_map.cpp", "#include <curses.h>\n", true},
        {"console/browser/page.cpp", "#include <term.h>\n", true},
        {"console/terminal/renderer.cpp", "#include <ncursesw/curses.h>\n", false},
        {"console/audio/tone_synth.cpp", "#include \"SDL.h\"\n", true},
        {"model/tables.cpp", "#include <SDL2/SDL.h>\n", true},
        {"console/window/window_platform.cpp", "#include \"SDL.h\"\n", false},
        {"console/window/window_platform.cpp", "#include <SDL2/SDL_video.h>\n", false},
        {"console/audio/sdl_speaker.cpp", "#include <pulse/pulseaudio.h>\n", true},
        {"console/audio/pulse_speaker.cpp", "#include <pulse/simple.h>\n", false},
        {"game/results.cpp", "EM_JS(void, f, (), {});\n", true},
        {"game/results.cpp", "#include <emscripten/html5.h>\n", true},
        {"console/browser/page.cpp", "#include <emscripten.h>\n", false},
        {"console/terminal/renderer.cpp", "#include <X11/Xlib.h>\n", true},
        // Clocks, the local time and files.
        {"game/turns.cpp", "auto t = std::chrono::high_resolution_clock::now();\n", true},
        {"game/turns.cpp", "const auto t = std::time(nullptr);\n", true},
        {"console/console.cpp", "auto t = std::chrono::steady_clock::now();\n", true},
        {"console/console.cpp", "// steady_clock is not read here\n", false},
        {"console/console.cpp", "const char* s = \"steady_clock\";\n", false},
        {"console/textmode/blink_clock.cpp", "#include <ctime>\n", true},
        {"console/terminal/renderer.cpp", "localtime_r(&now, &local);\n", true},
        {"console/native/local_time.cpp", "localtime_r(&now, &local);\n", false},
        {"console/console.cpp", "FILE* f = std::fopen(\"x\", \"r\");\n", true},
        {"console/console.cpp", "std::ifstream in(path);\n", true},
        {"console/terminal/renderer.cpp", "const int fd = open(path, O_RDONLY);\n", true},
        {"console/window/console_font.cpp", "const int fd = open(path, O_RDONLY);\n", false},
        {"console/console.cpp", "if (device == Device::open) {}\n", false},
        // Waits and ends.
        {"console/console.cpp", "std::this_thread::sleep_for(1ms);\n", true},
        {"console/terminal/terminal_platform.cpp", "usleep(1000);\n", true},
        {"game/turns.cpp", "poll(&fds, 1, -1);\n", true},
        {"game/turns.cpp", "std::exit(0);\n", true},
        {"console/console.cpp", "std::abort();\n", true},
        {"console/window/xlib_errors.cpp", "std::_Exit(1);\n", false},
    };
    for (const Case& c : cases) {
        const auto found = Crossings(map, c.file, c.text);
        EXPECT_EQ(!found.empty(), c.crosses)
            << c.file << ": " << c.text << (found.empty() ? "" : found.front());
    }
}

}  // namespace
}  // namespace noughts
