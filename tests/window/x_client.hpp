// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

namespace noughts::window_test {

// What a window showed at one moment, each pixel 0xRRGGBB.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Geometry&, const Geometry&) = default;
};

// The tests' own connection to the X server: finds the game's window, reads its pixels back
// from the server, and does to it what a window manager or the user would.
class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    using Window = unsigned long;

    // The top-level window of process `pid` (by its _NET_WM_PID), once it is mapped.
    std::optional<Window> WaitForWindowOf(pid_t pid, std::chrono::milliseconds limit);
    // The children of the root window, bottom first.
    std::vector<Window> TopLevelWindows();
    // Puts the pointer at (x, y) of the screen.
    void MovePointer(int x, int y);
    // Whether `window` still exists and is mapped.
    bool Mapped(Window window);
    std::optional<Geometry> GeometryOf(Window window);
    // Waits until the window has `geometry`; returns whether it came within `limit`.
    bool WaitForGeometry(Window window, const Geometry& geometry, std::chrono::milliseconds limit);
    // From now on, notes every change of `window`'s pixels (through XDamage), in place of the
    // window watched before.
    void WatchContents(Window window);
    // Waits until the watched window's pixels have changed since it was first watched or since
    // the last change this returned for; false when none came within `limit`. A capture taken
    // after this returns shows at least that change.
    bool WaitForChange(std::chrono::milliseconds limit);
    // How many times the watched window was drawn whole, every pixel of it at once.
    int WholeDraws() const { return wholeDraws_; }
    // How many requests for a change of a window's full-screen state (EWMH _NET_WM_STATE
    // messages to the root window) any client has sent since this connection was made.
    int FullScreenRequests() const { return fullScreenRequests_; }
    // From now on, counts the key presses that reach `window`, the X server's repeats too.
    void CountKeyPresses(Window window);
    int KeyPresses() const { return keyPresses_; }
    // Takes the server's events as they come, until `done` holds; false when it does not
    // within `limit`.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
    // The window's pixels as the server holds them; nullopt when it cannot be read (not
    // mapped, or partly off the screen).
    std::optional<Capture> Grab(Window window);
    void MoveResize(Window window, const Geometry& geometry);
    // The 32-bit CARDINAL values of `property` on `window`, each below 2^32; empty when it has
    // none.
    std::vector<unsigned long> Cardinals(Window window, const char* property);
    // Gives the window the keyboard, as a click on it would.
    void Focus(Window window);
    // What a window manager sends when the window's close button is pressed: the
    // WM_DELETE_WINDOW message of the WM_PROTOCOLS the window takes part in.
    void RequestClose(Window window);

private:
    // Takes the next event, waiting for it until `end`; false when none came. Counts it.
    bool NextEvent(std::chrono::steady_clock::time_point end);
    // Asks for the structure changes of `window` (and its key presses, where counted).
    void Select(Window window, long mask);

    _XDisplay* display_ = nullptr;
    int damageEventBase_ = -1;
    unsigned long damage_ = 0;  // the XDamage object of the watched window, or 0
    Window watched_ = 0;
    bool changed_ = false;  // the watched window changed since WaitForChange last returned
    int wholeDraws_ = 0;
    unsigned long stateAtom_ = 0;
    unsigned long fullScreenAtom_ = 0;
    int fullScreenRequests_ = 0;
    int keyPresses_ = 0;
    std::vector<std::pair<Window, long>> masks_{};  // what this connection asked for, by window
};

}  // namespace noughts::window_test
