#pragma once

namespace quorvane::platform {

// Key positions of the stored shortcut form that the application names.
namespace KeyCode {
constexpr int space = 49;
constexpr int r = 15;
constexpr int q = 12;
constexpr int f = 3;
constexpr int d = 2;
constexpr int t = 17;
constexpr int l = 37;
constexpr int z = 6;
constexpr int escape = 53;
constexpr int returnKey = 36;
constexpr int tab = 48;
constexpr int backspace = 51;
constexpr int forwardDelete = 117;
constexpr int leftArrow = 123;
constexpr int rightArrow = 124;
constexpr int downArrow = 125;
constexpr int upArrow = 126;
} // namespace KeyCode

} // namespace quorvane::platform
