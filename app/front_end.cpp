// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/front_end.hpp"

namespace noughts {

FrontEnd ChooseFrontEnd(FrontEndRequest request, bool inTerminal, bool displayThere) {
    switch (request) {
        case FrontEndRequest::terminal:
            return FrontEnd::terminal;
        case FrontEndRequest::window:
            return FrontEnd::window;
        case FrontEndRequest::either:
            break;
    }
    // The terminal wins over a display: with both flags true this still gives the terminal, and
    // only a false `inTerminal` with a true `displayThere` opens the window.
    return !inTerminal && displayThere ? FrontEnd::window : FrontEnd::terminal;
}

bool DisplayThere(const char* waylandDisplay, const char* display) {
    // The null test has to come first, because an unset variable's null pointer must not be
    // dereferenced.
    const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
    return set(waylandDisplay) || set(display);
}

}  // namespace noughts
