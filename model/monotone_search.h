// The position whose value comes closest to a target, found by bisection when the value never
// falls (or never rises) as the position rises. Header-only, so that any value function can be
// searched and tested. No Qt here.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace gainwise {

// Among the positions first..last (first <= last), the one whose valueAt(position) comes
// closest to `target`: the smallest |value - target| in double, a tie going to the position
// nearest `from`, then to the lower. The answer equals that of trying every position whenever
// valueAt is monotone in the position (plateaus allowed), in either direction; it takes about
// three bisections, 3 log2(last - first + 1) + 2 calls of valueAt.
template <class ValueAt>
std::int32_t closestOnMonotone(std::int32_t first, std::int32_t last, std::int64_t from, double target,
                               ValueAt&& valueAt) {
    const bool falling = valueAt(first) > valueAt(last);
    // The signed miss, turned so that it never falls as the position rises. Rounding is
    // monotone and negation exact, so the turned miss is monotone too and its magnitude is
    // |value - target| to the last bit.
    const auto miss = [&](std::int64_t position) {
        const double signedMiss = valueAt(static_cast<std::int32_t>(position)) - target;
        return falling ? -signedMiss : signedMiss;
    };
    // The first position of lo..end-1 where `holds` does (it holds from some point on), or end.
    const auto firstWhere = [](std::int64_t lo, std::int64_t end, auto holds) {
        while (lo < end) {
            const std::int64_t middle = lo + (end - lo) / 2;
            if (holds(middle))
                end = middle;
            else
                lo = middle + 1;
        }
        return lo;
    };

    // The closest value lies on one side of the target or the other: at `below`, the last
    // position short of it, or at `above`, the first that reaches it.
    const std::int64_t above = firstWhere(first, std::int64_t{last} + 1, [&](std::int64_t p) { return miss(p) >= 0; });
    const std::int64_t below = above - 1;
    constexpr double kNone = std::numeric_limits<double>::infinity();
    const double missBelow = below >= first ? miss(below) : -kNone;
    const double missAbove = above <= last ? miss(above) : kNone;
    const bool belowWins = below >= first && -missBelow <= missAbove;
    const bool aboveWins = above <= last && missAbove <= -missBelow;

    // Every position as close as the winner lies on the winner's plateau (the positions of the
    // same value), or on both plateaus when the two sides tie: one stretch lowEnd..highEnd. The
    // one nearest `from` is unique in a stretch.
    const std::int64_t lowEnd =
        belowWins ? firstWhere(first, above, [&](std::int64_t p) { return miss(p) >= missBelow; }) : above;
    const std::int64_t highEnd =
        aboveWins ? firstWhere(above, std::int64_t{last} + 1, [&](std::int64_t p) { return miss(p) > missAbove; }) - 1
                  : below;
    return static_cast<std::int32_t>(std::clamp(from, lowEnd, highEnd));
}

}  // namespace gainwise
