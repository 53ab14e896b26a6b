// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/support/x_window.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstddef>
#include <stdexcept>
#include <thread>

namespace noughts::test {

namespace {

// Finds a process's window on an X server and turns images of it into plain colours.
// WaitForWindowOf repeats FindWindowOf, which matches the process id property of each child of the
// root and then checks that the window can be seen. Windows may vanish between two of these
// requests, so the error handler that OpenDisplay installs lets Xlib return a failure where its
// default handler would end the process.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

// The number of the lowest bit set in `mask`, so that a channel can be shifted into place.
int Shift(unsigned long mask) {
    int shift = 0;
    // The test for 0 ends the loop for an empty mask, which has no bit to find. A mask of 0xFF00
    // gives 8.
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

Display* OpenDisplay(const std::string& name) {
    XSetErrorHandler(IgnoreError);
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) {
        throw std::runtime_error("cannot connect to the X server " + name);
    }
    return display;
}

std::optional<long> CardinalProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length 1 asks for a single 32-bit item. With a property of another type the server
    // returns no items, so the count below rejects it.
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) != Success) {
        return std::nullopt;
    }
    std::optional<long> value;
    if (data != nullptr && format == 32 && count == 1) {
        // Xlib hands out items of format 32 as longs, even where a long has 64 bits.
        value = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return value;
}

bool Mapped(Display* display, Window window) {
    XWindowAttributes attributes{};
    // IsViewable also requires every ancestor to be mapped.
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

std::optional<Window> FindWindowOf(Display* display, pid_t pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<Window> found;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            // A window without the property gives nullopt, which equals no pid.
            if (CardinalProperty(display, children[i], pidAtom) == pid &&
                Mapped(display, children[i])) {
                found = children[i];
            }
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    return found;
}

std::optional<Window> WaitForWindowOf(Display* display, pid_t pid, std::chrono::milliseconds limit,
                                      std::chrono::milliseconds step) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The clock is read before each look, so a limit of zero returns nullopt without looking.
    while (std::chrono::steady_clock::now() < end) {
        if (const std::optional<Window> found = FindWindowOf(display, pid)) {
            return found;
        }
        std::this_thread::sleep_for(step);
    }
    return std::nullopt;
}

std::vector<std::uint32_t> RgbPixels(XImage& image) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) *
                                      static_cast<std::size_t>(image.height));
    const int redShift = Shift(image.red_mask);
    const int greenShift = Shift(image.green_mask);
    const int blueShift = Shift(image.blue_mask);
    // The server's own 32-bit pixels are read directly; XGetPixel handles every other layout.
    const bool direct = image.bits_per_pixel == 32 && image.byte_order == LSBFirst;
    for (int y = 0; y < image.height; ++y) {
        // Rows are found by bytes_per_line, since a row may end in padding.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            image.data + static_cast<std::ptrdiff_t>(y) * image.bytes_per_line);
        for (int x = 0; x < image.width; ++x) {
            const unsigned long pixel = direct ? row[x] : XGetPixel(&image, x, y);
            const auto channel = [pixel](unsigned long mask, int shift) {
                // With mask 0xFF0000 and shift 16, pixel 0x123456 gives 0x12.
                return static_cast<std::uint32_t>((pixel & mask) >> shift) & 0xFFu;
            };
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                   static_cast<std::size_t>(x)] = channel(image.red_mask, redShift) << 16 |
                                                  channel(image.green_mask, greenShift) << 8 |
                                                  channel(image.blue_mask, blueShift);
        }
    }
    return pixels;
}

}  // namespace noughts::test
