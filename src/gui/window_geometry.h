#pragma once
// The suite's windows are drawn in twips, 15 to a pixel, and open centred on the screen.

class QWidget;

namespace mbc {

inline constexpr int kTwipsPerPixel = 15;

// Fixes `window`'s size to the twips given and centres it on the primary screen:
// left = (screen width - window width) / 2, top likewise.
void place_window(QWidget& window, int width_twips, int height_twips);

}  // namespace mbc
