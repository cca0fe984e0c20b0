#include "combat/Stats.h"

#include <cmath>

namespace game {

void Stats::AdjustStats(int /*level*/) {}

int WrappingProduct(int a, int b) {
    // Wraps like the 32-bit product it stands for; unsigned arithmetic keeps that defined.
    return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b));
}

int TruncateToInt(float value) {
    // Cut toward zero; values past the int range (only from absurd scene numbers) saturate.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

int ScaledStat(int value, int level, float multiplier) {
    const int grown = TruncateToInt(static_cast<float>(WrappingProduct(value, level)) * multiplier);
    return static_cast<int>(static_cast<unsigned>(value) + static_cast<unsigned>(grown));
}

}  // namespace game
