// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdio>
#include <string>

namespace noughts {

// Where curses writes: a file in memory, which never blocks and never fills. curses writes to
// its descriptor directly and retries for ever on a full or interrupted write, so it must
// never be given the terminal itself; the platform takes what curses wrote after each update
// and sends it on through its own writer.
class CursesOutput {
public:
    // Throws std::runtime_error when no memory file can be made.
    CursesOutput();
    ~CursesOutput();
    CursesOutput(const CursesOutput&) = delete;
    CursesOutput& operator=(const CursesOutput&) = delete;

    // The stream to give newterm.
    FILE* Stream() const { return stream_; }
    // The bytes written since the last call, and the file emptied.
    std::string Take();

private:
    FILE* stream_ = nullptr;
};

}  // namespace noughts
