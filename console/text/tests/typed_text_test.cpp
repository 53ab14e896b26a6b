// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/text/typed_text.hpp"

#include <gtest/gtest.h>

namespace noughts {
namespace {

using Keys = std::vector<std::optional<Key>>;

TEST(TypedText, CharactersBecomeTheirCodePage437Keys) {
    EXPECT_EQ(TypedText("5"), Keys{Key::Character('5')});
    EXPECT_EQ(TypedText("C "), (Keys{Key::Character('C'), Key::Character(' ')}));
    EXPECT_EQ(TypedText("\xC3\xA9"), Keys{Key::Character(0x82)});      // é
    EXPECT_EQ(TypedText("\xC2\xBB"), Keys{Key::Character(0xAF)});      // »
    EXPECT_EQ(TypedText("\xE2\x96\xA0"), Keys{Key::Character(0xFE)});  // ■
    EXPECT_EQ(TypedText("\xC2\xA0"), Keys{Key::Character(0xFF)});      // no-break space
}

TEST(TypedText, CharactersWithoutAKeyAreRefusedOneByOne) {
    // €, the picture of code 3 (♥, which is Ctrl+C's code), a control character, broken UTF-8.
    EXPECT_EQ(TypedText("\xE2\x82\xAC"
                        "a\xE2\x99\xA5\x07\xFF"),
              (Keys{std::nullopt, Key::Character('a'), std::nullopt, std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace noughts
