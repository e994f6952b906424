#pragma once
// The suite's windows are drawn in twips, 15 to a pixel, and open centred on the screen.

class QWidget;

namespace mbc {

inline constexpr int kTwipsPerPixel = 15;

// Fixes `window`'s size to the twips given and centres it on the primary screen:
// left = (screen width - window width) / 2, top likewise.
void place_window(QWidget& window, int width_twips, int height_twips);

// Widens a placed window whose caption would be cut in its title bar (the title's
// text, the window's icon and the title bar's buttons): its controls keep their
// places in the middle of it, and it is centred again.
void fit_caption(QWidget& window);

}  // namespace mbc
