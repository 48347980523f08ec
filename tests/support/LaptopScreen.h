#pragma once

#include <QRect>

namespace quorvane::test {

// The screen of a small laptop: 1366×768, a bar of the desktop along its top and a panel along its
// bottom, so that the area windows may use is smaller than the screen.
inline constexpr QRect laptopScreen{0, 0, 1366, 768};
inline constexpr QRect laptopArea{0, 32, 1366, 768 - 32 - 40};

// Makes the application's primary screen that laptop's, as the window system says when the screen
// changes and when the desktop's panels take their place (call it once the application exists);
// panels of other sizes leave `area` instead. True when the screen then says so.
bool useLaptopScreen(const QRect& area = laptopArea);

} // namespace quorvane::test
