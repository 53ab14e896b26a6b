// SPDX-License-Identifier: GPL-2.0-or-later

// The picture in windows of other sizes: the largest whole multiple of 720 x 400 that fits,
// centred, the rest in the border colour, every picture pixel a sharp square.
#include <gtest/gtest.h>

#include "tests/window/window_session.hpp"

namespace noughts::window_test {
namespace {

using namespace std::chrono_literals;

TEST(WindowSize, TheFirstWindowIsTwiceThePictureWhereTheScreenHasRoom) {
    WindowSession session;
    ASSERT_TRUE(session.ExpectShown());
    const auto geometry = session.X().GeometryOf(session.Window());
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, 1440);
    EXPECT_EQ(geometry->height, 800);
}

TEST(WindowSize, OnAScreenTooSmallForTwiceTheFirstWindowIsThePicturesOwnSize) {
    WindowSession::Options options;
    options.screenWidth = 1024;
    options.screenHeight = 768;
    WindowSession session{options};
    ASSERT_TRUE(session.ExpectShown());
    const auto geometry = session.X().GeometryOf(session.Window());
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, 720);
    EXPECT_EQ(geometry->height, 400);
}

TEST(WindowSize, ResizedTheWindowScalesByTheLargestWholeNumberThatFits) {
    WindowSession session;
    ASSERT_TRUE(session.ExpectShown());
    // The occupied-square message waits for a key with nothing blinking and no cursor, so that
    // only the resize itself can draw the picture again.
    for (const std::string_view answer : {"1", "1", "5", "5"}) {
        session.Type({Characters(answer)[0], Enter()});
        ASSERT_TRUE(session.ExpectShown());
    }
    const auto screen = session.ExpectShown();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(Shows(*screen, "Impossible move")) << ScreenText(*screen);
    // 3 x 720 x 400 fits 2200 x 1250, with 20 and 25 pixels of border on each side; then
    // smaller, so that no part of the window is exposed anew: 1000 x 700 holds the picture
    // once, with an uneven surround; 2160 x 1200 is exactly three times the picture.
    for (const Geometry size : {Geometry{0, 0, 2200, 1250}, Geometry{0, 0, 1000, 700},
                                Geometry{0, 0, 2160, 1200}, Geometry{0, 0, 1441, 801}}) {
        session.X().MoveResize(session.Window(), size);
        EXPECT_TRUE(session.ExpectShown()) << size.width << " x " << size.height;
    }
}

TEST(WindowSize, F11AndAltEnterToggleFullScreenOnTheDesktopsResolution) {
    WindowSession::Options options;
    options.windowManager = true;
    WindowSession session{options};
    ASSERT_TRUE(session.ExpectShown());
    const auto windowed = session.X().GeometryOf(session.Window());
    ASSERT_TRUE(windowed);
    const Geometry fullScreen{0, 0, options.screenWidth, options.screenHeight};

    // F11 and Alt+Enter are the window's own keys: the console gets no key from them.
    const std::vector<TypedKey> toggles = {{"F11", std::nullopt}, {"alt+Return", std::nullopt}};
    for (const TypedKey& toggle : toggles) {
        session.Type({toggle});
        EXPECT_TRUE(session.X().WaitForGeometry(session.Window(), fullScreen, 5s)) << toggle.keysym;
        EXPECT_TRUE(session.ExpectShown()) << toggle.keysym << " into full screen";
        session.Type({toggle});
        EXPECT_TRUE(session.X().WaitForGeometry(session.Window(), *windowed, 5s)) << toggle.keysym;
        EXPECT_TRUE(session.ExpectShown()) << toggle.keysym << " back";
    }
}

TEST(WindowSize, WithoutAWindowManagerF11LeavesThePictureLaidOutForTheWindowsRealSize) {
    WindowSession session;  // no window manager grants full screen
    ASSERT_TRUE(session.ExpectShown());
    for (int toggle = 1; toggle <= 3; ++toggle) {
        const int draws = session.X().WholeDraws();
        session.Type({{"F11", std::nullopt}});
        // SDL asks for full screen, waits a little for a window manager's answer that nobody
        // gives, then takes the new size for granted, and the program draws the window whole,
        // laid out anew. Whatever size the window has now, the picture must fit it.
        EXPECT_TRUE(session.X().WaitUntil(
            [&] {
                return session.X().FullScreenRequests() >= toggle &&
                       session.X().WholeDraws() > draws;
            },
            5s))
            << "F11 number " << toggle << " was not answered by a whole draw";
        EXPECT_TRUE(session.ExpectShown()) << "after F11 number " << toggle;
    }
}

// Types F11 twice at once, five times over; each time the window must end as it was.
void ExpectEachPairLeavesTheWindow(WindowSession& session, const Geometry& windowed) {
    for (int pair = 1; pair <= 5; ++pair) {
        session.Type({{"F11", std::nullopt}, {"F11", std::nullopt}}, 0ms);
        // Both requests answered, in the order they came.
        EXPECT_TRUE(session.WindowManager()->WaitForFullScreenRequests(2 * pair, 5s))
            << "pair " << pair;
        EXPECT_TRUE(session.X().WaitForGeometry(session.Window(), windowed, 5s))
            << "pair " << pair << "; the program wrote: " << session.Game().Output();
        EXPECT_TRUE(session.ExpectShown()) << "pair " << pair;
    }
}

TEST(WindowSize, TwoF11PressesAtOnceLeaveTheWindowAsItWas) {
    // Also with a window manager slow to answer: the program waits for its answer to the first
    // press before it takes the second from the display.
    for (const auto delay : {0ms, 80ms}) {
        SCOPED_TRACE(std::to_string(delay.count()) + " ms to answer");
        WindowSession::Options options;
        options.windowManager = true;
        options.windowManagerDelay = delay;
        WindowSession session{options};
        ASSERT_TRUE(session.ExpectShown());
        const auto windowed = session.X().GeometryOf(session.Window());
        ASSERT_TRUE(windowed);
        ExpectEachPairLeavesTheWindow(session, *windowed);
    }
}

TEST(WindowSize, F11HeldDownTogglesOnce) {
    WindowSession::Options options;
    options.windowManager = true;
    WindowSession session{options};
    ASSERT_TRUE(session.ExpectShown());
    const Geometry fullScreen{0, 0, options.screenWidth, options.screenHeight};
    session.X().CountKeyPresses(session.Window());
    session.KeyDown("F11");
    EXPECT_TRUE(session.X().WaitForGeometry(session.Window(), fullScreen, 5s));
    // Past the X server's auto-repeat delay, while it repeats the key many times, the window
    // stays in full screen: looked at after each of 20 repeats.
    for (int repeat = 1; repeat <= 20; ++repeat) {
        ASSERT_TRUE(session.X().WaitUntil([&] { return session.X().KeyPresses() > repeat; }, 5s))
            << "the X server repeated the key " << session.X().KeyPresses() - 1 << " times";
        EXPECT_EQ(session.X().GeometryOf(session.Window()), fullScreen) << "repeat " << repeat;
    }
    session.KeyUp("F11");
    EXPECT_TRUE(session.ExpectShown());
}

}  // namespace
}  // namespace noughts::window_test
