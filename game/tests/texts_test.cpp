// SPDX-License-Identifier: GPL-2.0-or-later

#include "game/texts.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/strength_prompt.hpp"

namespace noughts {
namespace {

// The title rows keep their lengths and leading blanks whatever their wording, so that they
// line up with the rest of the title screen.
TEST(TitleTexts, KeepTheirLayout) {
    EXPECT_EQ(texts::presenterLine.substr(0, 8), "       n");
    EXPECT_TRUE(texts::presenterLine.ends_with(" presents:"));
    EXPECT_EQ(texts::titleLine.size(), 59u);
    EXPECT_EQ(texts::creditLine.size(), 24u);
    EXPECT_EQ(texts::firstNotice.size(), 72u);
    EXPECT_EQ(texts::secondNotice.size(), 68u);
    for (TextView notice : {texts::firstNotice, texts::secondNotice}) {
        EXPECT_EQ(notice.substr(0, 3), "   ");
        EXPECT_NE(notice[3], ' ');
    }
}

TEST(PromptTexts, EndInTheirCodePage437Characters) {
    // Written from the table of strengths, it reads exactly as the prompt must.
    EXPECT_EQ(texts::levelPrompt, test::strengthPrompt);
    EXPECT_EQ(texts::levelPrompt.size(), 45u);
    EXPECT_EQ(texts::levelPrompt.back(), '\xAF');
    EXPECT_EQ(texts::movePrompt.size(), 40u);
    EXPECT_EQ(texts::movePrompt.back(), '\xAF');
    EXPECT_EQ(texts::starterPrompt.size(), 30u);
    EXPECT_EQ(texts::betweenGamesPrompt.size(), 68u);
}

TEST(BoxTexts, AreTwentyTwoColumnsWithTheirCorners) {
    EXPECT_EQ(std::string(texts::boxTop), "\xDA" + std::string(20, '\xC4') + "\xBF");
    EXPECT_EQ(std::string(texts::boxBottom), "\xC0" + std::string(20, '\xC4') + "\xD9");
    EXPECT_EQ(texts::gridDivider, "\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC5\xC4\xC4\xC4");
    EXPECT_EQ(texts::gridCellRow, "   \xB3   \xB3   ");
}

}  // namespace
}  // namespace noughts
