// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace noughts {

// Where the 720 x 400 picture stands in an output of another size: scaled by the largest
// whole number that fits (at least 1), centred, the rest of the output in the border colour.
// Whole multiples with nearest-neighbour pixels keep every pixel of the text mode square and
// sharp. An output smaller than the picture shows its middle.
struct FrameFit {
    int scale = 1;
    int left = 0;  // may be negative when the output is smaller than the picture
    int top = 0;
    int width = 0;  // the picture's size in the output: scale x 720 by scale x 400
    int height = 0;
    friend constexpr bool operator==(const FrameFit&, const FrameFit&) = default;
};

FrameFit FitFrame(int outputWidth, int outputHeight);

}  // namespace noughts
