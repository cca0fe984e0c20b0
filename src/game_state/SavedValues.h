#pragma once
// Saved values as the game uses them. A file edited by hand or damaged on disk can hold any
// number; the game clamps where it uses a value and saturates its sums, so a balance never
// wraps to a negative one.
#include <algorithm>
#include <climits>

namespace game {

struct SavedValues {
    static constexpr int kLevelCount = 5;

    static constexpr int add(int a, int b) {
        const long long sum = static_cast<long long>(a) + b;
        return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
    }
    // "coins": a balance is never below 0.
    static constexpr int coins(int stored) { return std::max(stored, 0); }
    // "unlockedlevels": level 1 is always open; one past the last level once all are done.
    static constexpr int unlockedLevels(int stored) {
        return std::clamp(stored, 1, kLevelCount + 1);
    }
};

}  // namespace game
