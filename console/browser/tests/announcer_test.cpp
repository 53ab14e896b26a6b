// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/announcer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game/texts.hpp"
#include "model/tables.hpp"
#include "web/game_cues.hpp"

namespace noughts {
namespace {

// The game's screens drawn from its own texts and cell positions, as its stages draw them.
class GameScreen {
public:
    GameScreen() { screen.Clear(); }

    // The cursor is left behind the text, which is where a following Type goes on. A Write between
    // Ask and Type would therefore move the answer away from its prompt.
    void Write(int row, int column, TextView text) {
        screen.MoveCursor(row, column);
        screen.WriteText(text.data(), static_cast<int>(text.size()), false);
    }
    // Clears the whole screen first, score boxes and prompts included, so a step that wants those
    // draws them afterwards.
    void Board() {
        screen.Clear();
        Write(6, 35, texts::gridCellRow);
        Write(7, 35, texts::gridDivider);
        Write(8, 35, texts::gridCellRow);
        Write(9, 35, texts::gridDivider);
        Write(10, 35, texts::gridCellRow);
        for (int square = 1; square <= 9; ++square) {
            // The label starts one column left of the cell's own column, so square 5 reads " 5 "
            // with its digit exactly where Mark puts a mark later.
            Write(builtin::cellRow[square - 1], builtin::cellCol[square - 1] - 1,
                  " " + std::to_string(square) + " ");
        }
    }
    // `mine` goes behind yourPoints at column 1 and `yours` behind myPoints at column 58, so
    // Score(" 1", " 0") is expected to be read as "Your points 1, my points 0."
    void Score(TextView mine, TextView yours) {
        Write(1, 1, texts::boxTop);
        Write(2, 1, std::string(texts::yourPoints) + std::string(mine) + "   ");
        Write(2, 22, texts::boxWall);
        Write(3, 1, texts::boxBottom);
        Write(1, 58, texts::boxTop);
        Write(2, 58, std::string(texts::myPoints) + std::string(yours) + "   ");
        Write(2, 79, texts::boxWall);
        Write(3, 58, texts::boxBottom);
    }
    void Mark(int square, TextView mark) {
        Write(builtin::cellRow[square - 1], builtin::cellCol[square - 1], mark);
    }
    // The game reads an answer after `prompt` on `row`: the cursor shows where it goes.
    void Ask(int row, TextView prompt) {
        Write(row, 1, prompt);
        screen.SetCursorVisible(true);
    }
    void Type(TextView typed) {
        screen.WriteText(typed.data(), static_cast<int>(typed.size()), false);
    }
    void Answered() { screen.SetCursorVisible(false); }
    // Step `step` (1 to 32) of the sweep: the banner's texts, one column nearer each other.
    void Sweep(int step, TextView left, TextView right) {
        // Step 1 writes at columns 3 and 72, step 32 at columns 34 and 41.
        Write(14, 3 + step - 1, left);
        Write(14, 72 - (step - 1), right);
    }

    ScreenModel screen;
};

// One screen as the announcer gets to see it. `draw` works on what the earlier steps left, and
// `sentences` holds what this change must bring, in order; an empty list demands silence.
struct Step {
    std::function<void(GameScreen&)> draw;
    std::vector<std::string> sentences;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failure would print the raw bytes of the parameter.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// The closing blank belongs to what is drawn, so that the answer goes one column further on, but
// not to the sentence expected.
const std::string starterPrompt = std::string(texts::starterPrompt) + "? ";
// The spoken form, while the screen gets texts::movePrompt. `cases` copies this string and
// betweenGames when it is initialised, and globals of one file are initialised in order of
// declaration, so both must stay above it.
const std::string move = "Give me your move (number from 1 to 9).";
const std::string betweenGames =
    "Press a key or 'C' for changing level or '0' for reinitialize points.";

void AskMove(GameScreen& g) {
    g.Ask(18, texts::movePrompt);
}
// The entry typed and Enter: the entry is blanked and the player's mark goes on.
void PlayerMoves(GameScreen& g, int square) {
    // Prompt, entry and mark all change before the announcer looks again, so a step made of this
    // call expects only the mark to be told, not the question once more.
    AskMove(g);
    g.Type(std::to_string(square));
    g.Answered();
    // The prompt begins at column 1, so its length plus 1 is the column of the typed digit, and
    // one blank wipes it.
    g.Write(18, static_cast<int>(texts::movePrompt.size()) + 1, " ");
    g.Mark(square, texts::playerMark);
}
std::string Took(const char* who, int square) {
    return std::string(who) + " took square " + std::to_string(square) + ".";
}

const Case cases[] = {
    {"APlayerWinFromTheFirstScreenToTheNextPrompt",
     {
         {[](GameScreen& g) {
              g.Board();
              g.Score(" 0", " 0");
              g.Ask(18, starterPrompt);
          },
          {"Your points 0, my points 0.", "Who starts (0=EXIT,1=YOU,2=I) ?"}},
         {[](GameScreen& g) { g.Type("1"); }, {}},
         {[](GameScreen& g) {
              // The prompt written again with its answer, the cursor now hidden, must not be taken
              // for a new question.
              g.Answered();
              g.Write(18, 1, starterPrompt + "1");
          },
          {}},
         {[](GameScreen& g) { AskMove(g); }, {move}},
         {[](GameScreen& g) { g.Type("5"); }, {}},
         {[](GameScreen& g) { PlayerMoves(g, 5); }, {Took("You", 5)}},
         {[](GameScreen& g) {
              // The mark and the next question come on the same screen, and the move is to be told
              // first.
              g.Mark(1, texts::computerMark);
              AskMove(g);
          },
          {Took("I", 1), move}},
         {[](GameScreen& g) { PlayerMoves(g, 3); }, {Took("You", 3)}},
         {[](GameScreen& g) {
              g.Mark(2, texts::computerMark);
              AskMove(g);
          },
          {Took("I", 2), move}},
         {[](GameScreen& g) {
              // Squares 5, 3 and 7 make a diagonal. The last mark and the banner's first step
              // share a screen, so the move must be told before the win.
              PlayerMoves(g, 7);
              g.Sweep(1, texts::playerBannerLeft, texts::playerBannerRight);
          },
          {Took("You", 7), "You win."}},
         {[](GameScreen& g) {
              // The other 31 steps on one screen: the banner has moved, but a win already told is
              // not told again.
              for (int step = 2; step <= 32; ++step) {
                  g.Sweep(step, texts::playerBannerLeft, texts::playerBannerRight);
              }
          },
          {}},
         {[](GameScreen& g) {
              // There is no Ask here: the cursor has been hidden since PlayerMoves, and the prompt
              // must be read all the same.
              g.Score(" 1", " 0");
              g.Write(23, 6, texts::betweenGamesPrompt);
          },
          {"Your points 1, my points 0.", betweenGames}},
         // The next game: the marks give way to the labels, and the score stands.
         {[](GameScreen& g) {
              g.Board();
              g.Score(" 1", " 0");
              g.Ask(18, starterPrompt);
          },
          {"Who starts (0=EXIT,1=YOU,2=I) ?"}},
     }},
    // The answer's keys came before the screen was shown again: the cursor never left the
    // prompt's row. The banner is shown half by half.
    {"KeysTypedAheadAndTheBannerHalfByHalf",
     {
         {[](GameScreen& g) {
              g.Board();
              g.Ask(18, starterPrompt);
          },
          {"Who starts (0=EXIT,1=YOU,2=I) ?"}},
         {[](GameScreen& g) {
              g.Type("1");
              g.Write(18, 1, starterPrompt + "1");
              AskMove(g);
          },
          {move}},
         {[](GameScreen& g) { g.Type("5"); }, {}},
         {[](GameScreen& g) { PlayerMoves(g, 5); }, {Took("You", 5)}},
         {[](GameScreen& g) { g.Write(14, 3, texts::playerBannerLeft); }, {}},
         {[](GameScreen& g) { g.Write(14, 72, texts::playerBannerRight); }, {"You win."}},
     }},
    {"BothMarksOfOneScreenThePlayersFirst",
     {
         {[](GameScreen& g) { g.Board(); }, {}},
         {[](GameScreen& g) {
              // Drawn with the computer's mark first, yet the player's move is expected first.
              g.Mark(9, texts::computerMark);
              g.Mark(1, texts::playerMark);
          },
          {Took("You", 1), Took("I", 9)}},
     }},
    {"AnImpossibleMoveAndTheQuestionAgain",
     {
         {[](GameScreen& g) {
              g.Board();
              g.Mark(5, texts::computerMark);
              AskMove(g);
          },
          {Took("I", 5), move}},
         {[](GameScreen& g) {
              // Square 5 is already taken, so no mark is drawn and only the message is to be told.
              // The prompt stays on row 18 with the cursor hidden.
              g.Type("5");
              g.Answered();
              g.Write(22, 25, texts::impossibleMove);
          },
          {"Impossible move. Press a key."}},
         {[](GameScreen& g) {
              // Once message and entry are blanked, row 18 holds the same prompt as before; with
              // the cursor shown again it must be read a second time.
              g.Write(22, 25, std::string(32, ' '));
              g.Write(18, static_cast<int>(texts::movePrompt.size()) + 1, " ");
              AskMove(g);
          },
          {move}},
     }},
    {"AComputerWinAndADrawWithHalfPoints",
     {
         {[](GameScreen& g) {
              g.Board();
              g.Score(" 0", " 0");
          },
          {"Your points 0, my points 0."}},
         {[](GameScreen& g) {
              // All 32 steps are drawn before the announcer looks, so it sees the banner only
              // where the sweep ends and must still tell the win.
              for (int step = 1; step <= 32; ++step) {
                  g.Sweep(step, texts::computerBannerLeft, texts::computerBannerRight);
              }
          },
          {"I win."}},
         {[](GameScreen& g) {
              // Board clears the score just drawn, so this screen shows no points and only the
              // draw is expected; the next step brings the points back as halves.
              g.Score(" 0", " 1");
              g.Board();
              g.Write(14, 36, texts::drawBanner);
          },
          {"Draw."}},
         {[](GameScreen& g) { g.Score(" .5", " 1.5"); }, {"Your points 0.5, my points 1.5."}},
     }},
    {"TheTitleReadAsWordsWithoutItsPicture",
     {
         {[](GameScreen& g) {
              // Six texts are drawn and four sentences expected: the two on row 8 are the picture
              // and must stay unread.
              g.Write(1, 1, texts::presenterLine);
              g.Write(3, 1, texts::titleLine);
              g.Write(8, 1, texts::titleCrosses);
              g.Write(8, 22, texts::titleNoughts);
              g.Write(15, 1, texts::firstNotice);
              g.Ask(19, texts::levelPrompt);
          },
          {"noughts presents:", "D W E X vestridane (1990).",
           "Type the number of a square, 1 to 9, then Enter. Three in a row wins!",
           "Choose level (1=Weak,2=Medium,3=Unbeatable)."}},
         // Box-drawing, a run of signs and the blanks between words are not read out.
         {[](GameScreen& g) {
              // Two blanks are expected to become one, and five exclamation marks a single one.
              g.Write(21, 1,
                      std::string(texts::boxTop) + " Go  on!!!!! " + std::string(texts::boxWall));
          },
          {"Go on!"}},
     }},
};

class AnnouncerCase : public testing::TestWithParam<Case> {};

// Each case gets its own screen and announcer, and both live through all its steps. Next is called
// once per step, since what counts as new depends on the screens it was given before.
TEST_P(AnnouncerCase, SaysWhatEachScreenShowsAnew) {
    GameScreen game;
    Announcer announcer{GameCues()};
    int number = 0;
    for (const Step& step : GetParam().steps) {
        step.draw(game);
        EXPECT_EQ(announcer.Next(game.screen), step.sentences) << "step " << ++number;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, AnnouncerCase, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& param) {
                             // GoogleTest puts this into the test's name, so a case's name must be
                             // unique and made of letters and digits only.
                             return param.param.name;
                         });

TEST(JoinSentences, OneBlankBetween) {
    EXPECT_EQ(JoinSentences({"You took square 5.", "I took square 1."}),
              "You took square 5. I took square 1.");
    // A screen that changed with nothing to tell gives an empty list, which
    // ScreenReaderText::Update hands to the page as an empty string.
    EXPECT_EQ(JoinSentences({}), "");
}

}  // namespace
}  // namespace noughts
