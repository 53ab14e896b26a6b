// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <optional>

#include "console/text.hpp"

namespace noughts {

// The one field of an INPUT answer: leading blanks skipped; either the text between double
// quotes (the closing one may be missing) or the text up to a comma with trailing blanks
// removed. Gives nothing when more follows the field (a comma, or anything but blanks after
// the closing quote): BASIC then asks to "Redo from start".
std::optional<Text> ParseField(TextView entry);

}  // namespace noughts
