/*
 * Maps keys to names and back through one table whose positions are the enum values. keyName()
 * indexes it directly, while keyFromName() searches it and ignores case.
 */
#include "platform/input/Key.h"

#include <array>

namespace ew {

namespace {

// Indexed by Key; the order must follow the enum.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "escape", "return",     "space",       "tab",       "backspace",  "left", "right", "up",
    "down",   "left_shift", "right_shift", "left_ctrl", "right_ctrl", "a",    "b",     "c",
    "d",      "e",          "f",           "g",         "h",          "i",    "j",     "k",
    "l",      "m",          "n",           "o",         "p",          "q",    "r",     "s",
    "t",      "u",          "v",           "w",         "x",          "y",    "z",     "0",
    "1",      "2",          "3",           "4",         "5",          "6",    "7",     "8",
    "9",      "f1",         "f2",          "f3",        "f4",         "f5",   "f6",    "f7",
    "f8",     "f9",         "f10",         "f11",       "f12",
};
// A missing name leaves the last slot empty and fails here; a surplus one does not compile. Two
// names swapped before the end go unnoticed, so check the order by hand.
static_assert(kNames[kKeyCount - 1] == "f12", "kNames must list every Key in enum order");

// Changes ASCII letters only and does not depend on the locale.
constexpr char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
    // An alias outside the table: it reads as Key::Return, whose name is written back as "return".
    if (equalsIgnoreCase(name, "enter"))
        return Key::Return;
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (equalsIgnoreCase(name, kNames[i]))
            return static_cast<Key>(i);
    }
    return std::nullopt;
}

std::string_view keyName(Key key) {
    const auto i = static_cast<std::size_t>(key);
    // The bound covers Key::Count, which equals the table size.
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

}  // namespace ew
