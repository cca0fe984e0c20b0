#pragma once
// Keyboard keys the game and its tools can name. Escape doubles as the phone's back key.
#include <cstddef>
#include <optional>
#include <string_view>

namespace ew {

enum class Key {
    Escape,
    Return,
    Space,
    Tab,
    Backspace,
    Left,
    Right,
    Up,
    Down,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count  // not a key: the number of keys
};

inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

// Lower-case names as input files write them: "escape", "return" (or "enter"), "space", "tab",
// "backspace", "left", "right", "up", "down", "left_shift", "right_shift", "left_ctrl",
// "right_ctrl", "a".."z", "0".."9", "f1".."f12". Case does not matter.
std::optional<Key> keyFromName(std::string_view name);
// The canonical name of a key; empty for Key::Count.
std::string_view keyName(Key key);

}  // namespace ew
