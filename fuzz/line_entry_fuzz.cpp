// SPDX-License-Identifier: GPL-2.0-or-later

// Drives the line entry and its screen view with arbitrary keys: one byte per key, the bytes
// from 0xF0 on standing for the editing keys without a character. Enter starts a new entry on
// the next row, as a prompt asked again would. After every key the entry keeps its limits and
// the cells from its start cell show it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "console/entry_view.hpp"
#include "console/line_entry.hpp"
#include "console/screen_model.hpp"

namespace {

using noughts::EntryView;
using noughts::Key;
using noughts::LineEntry;
using noughts::ScreenModel;

constexpr std::array<std::uint8_t, 8> editingScans = {
    noughts::scancode::left, noughts::scancode::right, noughts::scancode::home,
    noughts::scancode::end,  noughts::scancode::del,   noughts::scancode::insert,
    noughts::scancode::up,   noughts::scancode::f1};

Key KeyOf(std::uint8_t byte) {
    if (byte >= 0xF0) {
        return Key::Extended(editingScans[byte % editingScans.size()]);
    }
    if (byte == noughts::keycode::ctrlC) {
        return Key::Character('c');
    }
    return Key::Character(byte);
}

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

void CheckShown(const ScreenModel& screen, const EntryView& view, const LineEntry& entry) {
    Check(entry.Contents().size() <= LineEntry::maxLength);
    Check(entry.Position() <= entry.Contents().size());
    const int start = (view.StartRow() - 1) * ScreenModel::columns + view.StartColumn() - 1;
    for (std::size_t i = 0; i < entry.Contents().size(); ++i) {
        const int cell = start + static_cast<int>(i);
        Check(cell / ScreenModel::columns < ScreenModel::textRows);
        const auto code =
            screen.At(cell / ScreenModel::columns + 1, cell % ScreenModel::columns + 1).code;
        Check(code == static_cast<std::uint8_t>(entry.Contents()[i]));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ScreenModel screen;
    if (size > 0) {
        screen.MoveCursor(data[0] % ScreenModel::textRows + 1, data[0] % ScreenModel::columns + 1);
    }
    std::optional<LineEntry> entry{std::in_place};
    std::optional<EntryView> view{std::in_place, screen};
    for (std::size_t i = 1; i < size; ++i) {
        if (entry->Feed(KeyOf(data[i])) == LineEntry::Outcome::finished) {
            view->PlaceCursor(entry->Position(), entry->Contents().size());
            screen.LineEnd();
            entry.emplace();
            view.emplace(screen);
            continue;
        }
        view->Show(*entry);
        CheckShown(screen, *view, *entry);
    }
    return 0;
}
