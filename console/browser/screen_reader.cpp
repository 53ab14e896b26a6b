// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/screen_reader.hpp"

#include <emscripten.h>

#include "console/browser/screen_text.hpp"

// clang-format off
EM_JS(void, noughts_page_show_text, (const char* text, const char* announced), {
  noughtsPage.showText(UTF8ToString(text), UTF8ToString(announced));
});
// clang-format on

namespace noughts {

void ScreenReaderText::Update() {
    // shownRevision_ starts without a value, which equals no revision, so the first call after
    // Follow hands the screen over whatever its revision is.
    if (screen_ == nullptr || shownRevision_ == screen_->Revision()) {
        return;
    }
    shownRevision_ = screen_->Revision();
    // The temporary strings last until the call returns, and UTF8ToString has decoded both by
    // then.
    noughts_page_show_text(ScreenText(*screen_).c_str(),
                           JoinSentences(announcer_.Next(*screen_)).c_str());
}

}  // namespace noughts
