// SPDX-License-Identifier: GPL-2.0-or-later

#include <emscripten.h>

#include "console/browser/page_layout.hpp"

// clang-format off
EM_JS(void, noughts_page_place, (double left, double top, double width, double height, int whole, int prescale, double padLeft, double padTop, double padWidth, double padHeight), {
    noughtsPage.place({left, top, width, height, wholeMultiple: whole !== 0, prescale},
                      {left: padLeft, top: padTop, width: padWidth, height: padHeight});
});
// clang-format on

namespace noughts {

// Computes both rectangles afresh from the arguments and keeps nothing between calls, so each
// change of viewport, ratio or pad needs a new call.
void PlacePage(const CssRect& area, double devicePixelRatio, bool padShown, bool touchScreen) {
    const PageLayout layout = LayOutPage(area, devicePixelRatio, padShown, touchScreen);
    const CanvasLayout& canvas = layout.canvas;
    // The arguments go by position, mostly as doubles, so a swapped pair would still compile: keep
    // the order of the EM_JS parameter list. A hidden pad arrives as four zeros.
    noughts_page_place(canvas.left, canvas.top, canvas.width, canvas.height,
                       canvas.wholeMultiple ? 1 : 0, canvas.prescale, layout.pad.left,
                       layout.pad.top, layout.pad.width, layout.pad.height);
}

}  // namespace noughts
