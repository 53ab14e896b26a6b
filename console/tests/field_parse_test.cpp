// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/field_parse.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace noughts {
namespace {

// Runs ParseField over a table of typed entries, where nullopt stands for a refused entry and
// differs from an accepted empty field.
struct FieldCase {
    const char* entry = "";
    std::optional<std::string> field;
};

class FieldParsing : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldParsing, TakesOneField) {
    EXPECT_EQ(ParseField(GetParam().entry), GetParam().field);
}

// Blanks around a field go, but those inside quotes stay. A comma outside quotes refuses the entry
// even with nothing behind it, and a quote in the middle is an ordinary character.
INSTANTIATE_TEST_SUITE_P(
    Entries, FieldParsing,
    testing::Values(FieldCase{"", ""}, FieldCase{"   ", ""}, FieldCase{"1", "1"},
                    FieldCase{" 1 ", "1"}, FieldCase{"  a b  ", "a b"}, FieldCase{"\"1\"", "1"},
                    FieldCase{" \" 1 \"  ", " 1 "}, FieldCase{"\"open", "open"},
                    FieldCase{"\"\"", ""}, FieldCase{"a\"b", "a\"b"},
                    FieldCase{"1,2", std::nullopt}, FieldCase{"1,", std::nullopt},
                    FieldCase{",", std::nullopt}, FieldCase{"\"1\"2", std::nullopt},
                    FieldCase{"\"1\",", std::nullopt}, FieldCase{"\"1,2\"", "1,2"}));

}  // namespace
}  // namespace noughts
