// SPDX-License-Identifier: GPL-2.0-or-later

#include "game/title.hpp"

#include "game/colours.hpp"
#include "game/entry_check.hpp"
#include "game/texts.hpp"
#include "player/strength_table.hpp"

namespace noughts {

namespace {

// DrawTitle ends on row 17, so the prompt is placed explicitly, leaving two empty rows above it.
constexpr int promptRow = 19;
// ReadLine adds nothing to the prompt: the answer is typed right after it.
constexpr int answerColumn = static_cast<int>(texts::levelPrompt.size()) + 1;

}  // namespace

// Writes from wherever the cursor stands and in the current colour, so the caller has to clear the
// screen and choose the colour first.
void DrawTitle(Console& console) {
    console.WriteText(texts::presenterLine, true);
    console.WriteText("", true);
    console.WriteText(texts::titleLine, true);
    console.WriteText("", true);
    console.WriteText(texts::creditLine, true);
    console.WriteText("", true);
    console.WriteText("", true);
    // Each turn takes two rows, 8, 10 and 12 with a blank one below. The crosses do not end their
    // row, so the noughts follow on it.
    for (int i = 0; i < 3; ++i) {
        console.SetColour(colour::lightCyan);
        console.WriteText(texts::titleCrosses, false);
        console.SetColour(colour::yellow);
        console.WriteText(texts::titleNoughts, true);
        console.WriteText("", true);
    }
    console.SetColour(colour::lightGreen);
    console.WriteText("", true);
    console.WriteText(texts::firstNotice, true);
    console.WriteText(texts::secondNotice, true);
}

Stage SelectLevel(GameContext& context) {
    Console& console = context.console;
    GameState& state = context.state;

    console.SetUpScreen();
    // Comes before the clearing, which fills the screen with the colours then in force.
    console.SetColour(colour::lightGreen, colour::brown, colour::brown);
    console.ClearScreen();
    DrawTitle(console);
    console.SetColour(colour::lightGreen);

    for (;;) {
        console.MoveCursor(promptRow, 1);
        const std::optional<Text> answer = console.ReadLine(texts::levelPrompt);
        // No answer at all ends the program; an empty line is an answer and is refused below.
        if (!answer) {
            return Stage::End;
        }
        const auto digit = TakeDigitAnswer(state, console, *answer, promptRow, answerColumn);
        if (!digit) {
            continue;
        }
        if (const std::optional<Strength> strength = StrengthOfDigit(*digit)) {
            state.level = *strength;
            return Stage::StartGame;
        }
        // Reached by a digit such as 7 that has no strength. The level is still unchanged.
        BlankRefusedDigit(console, promptRow, answerColumn);
    }
}

}  // namespace noughts
