// SPDX-License-Identifier: GPL-2.0-or-later

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/tests/game_fixture.hpp"

namespace noughts::test {
namespace {

const std::string squares32(32, '\xFE');

class ResultsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        state.level = Strength::Weak;
        ShowGameScreen();
    }

    // Plays from `first` with the player's moves and the computer's squares, up to the
    // key wait between games.
    void Play(Stage first, const char* playerMoves, const std::vector<int>& computerSquares) {
        platform.Type(playerMoves);
        picker.queued.assign(computerSquares.begin(), computerSquares.end());
        ASSERT_TRUE(Run(first).scriptEnded);
        ASSERT_TRUE(picker.queued.empty());
    }

    // Only the squares of `blinking` blink, each in its mark's colour.
    void ExpectBlinking(const std::vector<int>& blinking) {
        for (int square = 1; square <= 9; ++square) {
            const int row = state.cellRow[square];
            const int column = state.cellCol[square];
            const Attribute shown = Colours(row, column);
            const bool expected =
                std::find(blinking.begin(), blinking.end(), square) != blinking.end();
            EXPECT_EQ(shown.blink, expected) << "square " << square;
            const std::uint8_t code = Shown().At(row, column).code;
            const int foreground = code == 'x' ? 11 : code == 'o' ? 14 : 10;
            EXPECT_EQ(shown, Colour(foreground, 6, expected)) << "square " << square;
        }
    }

    // The 64 tones of the sweep, after `before` tones of the computer's moves.
    void ExpectSweep(std::size_t before) {
        const auto& tones = platform.Tones();
        ASSERT_EQ(tones.size(), before + 64);
        for (int i = 1; i <= 32; ++i) {
            const auto& rising = tones[before + 2 * static_cast<std::size_t>(i) - 2];
            const auto& falling = tones[before + 2 * static_cast<std::size_t>(i) - 1];
            EXPECT_EQ(rising.divisor, 1193180 / (5 * i + 37)) << "step " << i;
            EXPECT_EQ(falling.divisor, 1193180 / (197 - 5 * i)) << "step " << i;
            EXPECT_EQ(rising.length, 16 * playerPeriod);
            EXPECT_EQ(falling.length, 16 * playerPeriod);
            EXPECT_EQ(falling.start, rising.End());
        }
        EXPECT_EQ(tones.back().divisor, 1193180 / 37);
        // Back to back: 64 half ticks, about 1.76 s.
        EXPECT_EQ(tones.back().End() - tones[before].start, 32 * clockTick);
    }
};

struct WinCase {
    const char* name = "";
    Stage first = Stage::PlayerTurn;  // who starts
    const char* playerMoves = "";
    std::vector<int> computerSquares{};
    std::vector<int> winningLine{};  // the squares that blink
    std::size_t computerTones = 0;   // the computer's two tones per move, before the sweep
    std::string bannerRow{};         // row 14 after the sweep
    int leftTextEnd = 0;             // the banner's colours cover columns 3 to this, and 41 to 75
    Attribute bannerColours{};
    float playerPoints = 0.0f;
    float computerPoints = 0.0f;
};

void PrintTo(const WinCase& c, std::ostream* out) {
    *out << c.name;
}

class WinTest : public ResultsTest, public testing::WithParamInterface<WinCase> {};

TEST_P(WinTest, BlinksItsLineAndSweepsTheBanner) {
    const WinCase& c = GetParam();
    Play(c.first, c.playerMoves, c.computerSquares);

    ExpectBlinking(c.winningLine);
    ExpectSweep(c.computerTones);
    EXPECT_EQ(Row(14), c.bannerRow);
    for (int column = 1; column <= 80; ++column) {
        const bool banner =
            (column >= 3 && column <= c.leftTextEnd) || (column >= 41 && column <= 75);
        EXPECT_EQ(Colours(14, column), banner ? c.bannerColours : Colour(10, 6))
            << "column " << column;
    }
    EXPECT_EQ(state.playerPoints, c.playerPoints);
    EXPECT_EQ(state.computerPoints, c.computerPoints);
}

// The sound output gets the whole sweep at once, with the first text of the banner, while the
// banner's steps keep the tones' pace: the program waits for the start of every tone still to
// come, as it would if it played them in turn.
TEST_P(WinTest, HandsTheWholeSweepOverAtOnceAndPacesTheBannerByItsTones) {
    const WinCase& c = GetParam();
    Play(c.first, c.playerMoves, c.computerSquares);

    const auto& tones = platform.Tones();
    const auto& handovers = platform.ToneHandovers();
    ASSERT_EQ(handovers.size(), c.computerTones + 64);
    const PitDuration handedOver = handovers[c.computerTones];
    EXPECT_LE(handedOver, tones[c.computerTones].start);
    for (std::size_t k = c.computerTones; k < tones.size(); ++k) {
        EXPECT_EQ(handovers[k], handedOver) << "tone " << k - c.computerTones;
    }
    std::vector<PitDuration> waitedFor;
    for (const auto& wait : platform.TimedWaits()) {
        if (wait.from >= handedOver && wait.until <= tones.back().start) {
            waitedFor.push_back(wait.until);
        }
    }
    std::vector<PitDuration> toneStarts;
    for (std::size_t k = c.computerTones; k < tones.size(); ++k) {
        if (tones[k].start > handedOver) {
            toneStarts.push_back(tones[k].start);
        }
    }
    EXPECT_GE(toneStarts.size(), 63U);
    EXPECT_EQ(waitedFor, toneStarts);
}

INSTANTIATE_TEST_SUITE_P(
    Winners, WinTest,
    testing::Values(WinCase{.name = "PlayerWin",
                            .first = Stage::PlayerTurn,
                            .playerMoves = "1\r4\r7\r",
                            .computerSquares = {2, 3},
                            .winningLine = {1, 4, 7},
                            .computerTones = 4,
                            .bannerRow = "  " + squares32 + "YOU   WIN" + std::string(32, '!') +
                                         "     ",
                            .leftTextEnd = 37,
                            .bannerColours = Colour(4, 2),
                            .playerPoints = 1.0f,
                            .computerPoints = 0.0f},
                    WinCase{.name = "ComputerWin",
                            .first = Stage::ComputerTurn,
                            .playerMoves = "5\r9\r",
                            .computerSquares = {1, 2, 3},
                            .winningLine = {1, 2, 3},
                            .computerTones = 6,
                            .bannerRow = "  " + squares32 + "I     WIN" + squares32 + "     ",
                            .leftTextEnd = 35,
                            .bannerColours = Colour(2, 4),
                            .playerPoints = 0.0f,
                            .computerPoints = 1.0f}),
    [](const testing::TestParamInfo<WinCase>& param) { return param.param.name; });

// The headless platform, with what was on the screen when each tone was handed over, and
// an end (a termination signal) asked for as soon as the win's banner shows text.
class WatchedPlatform final : public Platform, public Speaker {
public:
    explicit WatchedPlatform(HeadlessPlatform& shown) : shown_(shown) {}
    void EndWhenTheBannerShows() { endAtBanner_ = true; }
    const std::vector<ScreenModel>& ScreensAtHandover() const { return screens_; }

    PitDuration Now() override { return shown_.Now(); }
    TimeOfDay LocalTime() override { return shown_.LocalTime(); }
    void CollectInput(KeyQueue& keys) override { shown_.CollectInput(keys); }
    std::optional<PitDuration> NextWake() override { return shown_.NextWake(); }
    void Sleep(std::optional<Wake> wake) override { shown_.Sleep(wake); }
    void DiscardPendingKeys() override { shown_.DiscardPendingKeys(); }
    std::optional<ProgramEnd> EndRequest() override {
        return endAtBanner_ && !TrimmedRowText(shown_.Screen(), 14).empty()
                   ? std::optional{ProgramEnd::BySignal(15)}
                   : shown_.EndRequest();
    }
    void EnterTextMode() override { shown_.EnterTextMode(); }
    void Present(const ScreenModel& screen) override { shown_.Present(screen); }
    Speaker& Sound() override { return *this; }

    void QueueTone(const Tone& tone) override {
        screens_.push_back(shown_.Screen());
        shown_.Sound().QueueTone(tone);
    }
    void Stop() override { shown_.Sound().Stop(); }
    bool Alert() override { return shown_.Sound().Alert(); }
    void Prepare() override { shown_.Sound().Prepare(); }

private:
    HeadlessPlatform& shown_;
    bool endAtBanner_ = false;
    std::vector<ScreenModel> screens_{};
};

// The player's win display on its own, the marks on squares 1, 4 and 7.
class WinDisplayTest : public testing::Test {
protected:
    void SetUp() override {
        PrepareRun(state, console);
        console.SetUpScreen();
        console.SetColour(10, 6, 6);
        state.winCells = {0, 1, 4, 7};
    }

    HeadlessPlatform headless;
    WatchedPlatform platform{headless};
    Console console{platform};
    GameState state{};
    ScriptedPicker picker;
    GameContext context{console, state, picker};
};

// The sweep goes to the sound output with the banner's first text: that text is on the
// screen when the first tone is handed over, and the second is not yet.
TEST_F(WinDisplayTest, TheSweepIsHandedOverOnceTheBannersFirstTextIsShown) {
    EXPECT_EQ(RunStage(context, Stage::ShowPlayerWin), Stage::BetweenGames);
    ASSERT_EQ(platform.ScreensAtHandover().size(), 64U);
    const ScreenModel& atHandover = platform.ScreensAtHandover().front();
    EXPECT_EQ(TrimmedRowText(atHandover, 14), "  \xFEYOU");
    EXPECT_EQ(AttributeAt(atHandover, 14, 3), Colour(4, 2));
}

// The program ends as the first text is shown, just before the sweep: the display ends there
// at once, and cleanly, with nothing sounded.
TEST_F(WinDisplayTest, AProgramEndedJustBeforeTheSweepEndsTheDisplayThere) {
    platform.EndWhenTheBannerShows();
    EXPECT_EQ(RunStage(context, Stage::ShowPlayerWin), Stage::BetweenGames);
    EXPECT_EQ(console.End(), ProgramEnd::BySignal(15));
    EXPECT_TRUE(headless.Tones().empty());
    EXPECT_EQ(TrimmedRowText(headless.Screen(), 14), "  \xFEYOU");
}

TEST_F(ResultsTest, DrawBlinksAllNineMarksWithoutTones) {
    Play(Stage::PlayerTurn, "1\r3\r8\r4\r9\r", {2, 5, 7, 6});

    ExpectBlinking({1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(platform.Tones().size(), 8u);  // the computer's four moves alone
    EXPECT_EQ(TrimmedRowText(Shown(), 14), std::string(35, ' ') + "D R A W !");
    for (int column = 36; column <= 44; ++column) {
        EXPECT_EQ(Colours(14, column), Colour(12, 4)) << "column " << column;
    }
    EXPECT_EQ(Colours(14, 45), Colour(10, 6));
    EXPECT_EQ(state.playerPoints, 0.5f);
    EXPECT_EQ(state.computerPoints, 0.5f);
}

TEST_F(ResultsTest, DrawReadsTheMarksFromTheScreen) {
    // The marks as shown count, not the board record.
    Play(Stage::PlayerTurn, "1\r3\r8\r4\r9\r", {2, 5, 7, 6});
    state.board.fill(Empty);
    console.SetColour(10, 6);
    console.MoveCursor(6, 36);
    console.WriteText("o", false);
    console.MoveCursor(6, 40);
    console.WriteText("7", false);

    EXPECT_EQ(RunOne(Stage::ShowDraw), Stage::BetweenGames);

    EXPECT_EQ(Colours(6, 36), Colour(14, 6, true));
    EXPECT_EQ(Colours(6, 40), Colour(10, 6));
}

}  // namespace
}  // namespace noughts::test
