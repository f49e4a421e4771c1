/*
 * Checks a distribution's parameters, writes it as text, and computes the cumulative probability F
 * and its inverse for a distribution cut to a range. The TruncatedDistribution constructor
 * validates first, then stores F and 1 - F at both ends of the range; quantile and cdf build on
 * those four numbers, and no method changes the object afterwards. Both work through F below 0.5
 * and through 1 - F from there up. Boost.Math supplies the untruncated functions.
 */
#include "model/distributions.h"

#include <algorithm>
#include <cmath>

#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/triangular.hpp>
#include <boost/math/distributions/uniform.hpp>

#include "model/csv.h"
#include "model/model.h"

namespace gainwise {
namespace {

// Doubles stay doubles: Boost would otherwise compute in long double, slower and no more use
// to draws that end as doubles.
using Policy = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
using Normal = boost::math::normal_distribution<double, Policy>;
using Triangular = boost::math::triangular_distribution<double, Policy>;
using Uniform = boost::math::uniform_distribution<double, Policy>;

}  // namespace

double Distribution::average() const {
    switch (shape) {
    case DistributionShape::Triangular: return (a + b + c) / 3;
    case DistributionShape::Uniform: return (a + b) / 2;
    case DistributionShape::Normal: break;
    }
    return a;
}

// Moves the parameters that are positions and leaves an unused c alone, since operator== compares
// c too. An offset of 5 turns uniform:70:90 into uniform:75:95 and normal:75:5 into normal:80:5.
Distribution Distribution::shifted(double offset) const {
    Distribution moved = *this;
    moved.a += offset;
    if (shape != DistributionShape::Normal) moved.b += offset;  // a normal's b is its spread
    if (shape == DistributionShape::Triangular) moved.c += offset;
    return moved;
}

std::string_view shapeName(DistributionShape shape) {
    switch (shape) {
    case DistributionShape::Triangular: return "triangular";
    case DistributionShape::Uniform: return "uniform";
    case DistributionShape::Normal: break;
    }
    return "normal";
}

std::string distributionText(const Distribution& d) {
    std::string text = std::string(shapeName(d.shape)) + ":" + shortestNumber(d.a) + ":" + shortestNumber(d.b);
    if (d.shape == DistributionShape::Triangular) text += ":" + shortestNumber(d.c);
    return text;
}

void checkDistribution(const Distribution& d) {
    // c counts for a triangle only: a normal or uniform passes whatever its c holds.
    const bool usesC = d.shape == DistributionShape::Triangular;
    if (!std::isfinite(d.a) || !std::isfinite(d.b) || (usesC && !std::isfinite(d.c)))
        throw Error(std::string(shapeName(d.shape)) + " needs finite numbers");
    switch (d.shape) {
    case DistributionShape::Triangular:
        // The most likely value may equal either end, so 1:1:2 passes; 2:2:2 passes this test and
        // is stopped by the next.
        if (!(d.a <= d.b && d.b <= d.c)) throw Error("triangular needs min ≤ most likely ≤ max");
        if (!(d.a < d.c)) throw Error("triangular needs min < max");
        return;
    case DistributionShape::Uniform:
        if (!(d.a < d.b)) throw Error("uniform needs min < max");
        return;
    case DistributionShape::Normal:
        if (!(d.b > 0)) throw Error("normal needs a standard deviation above 0");
        return;
    }
}

TruncatedDistribution::TruncatedDistribution(const Distribution& distribution, double lowest, double highest)
    : distribution_(distribution), lowest_(lowest), highest_(highest) {
    // Must come before the F values, which hand these parameters to Boost: bad ones end here, in
    // an Error that names the reason.
    checkDistribution(distribution);
    lowCdf_ = untruncatedCdf(lowest, false);
    highCdf_ = untruncatedCdf(highest, false);
    lowSurvival_ = untruncatedCdf(lowest, true);
    highSurvival_ = untruncatedCdf(highest, true);
    // The range is refused only when neither difference is positive. For normal:0:1 between 10 and
    // 11, F rounds to 1 at both ends, yet 1 - F is about 8e-24 and 2e-28, so the range is
    // accepted.
    if (!(highCdf_ > lowCdf_) && !(lowSurvival_ > highSurvival_))
        throw Error(distributionText(distribution) + " has no probability between " + shortestNumber(lowest) + " and " +
                    shortestNumber(highest));
}

double TruncatedDistribution::untruncatedCdf(double x, bool complement) const {
    const Distribution& d = distribution_;
    switch (d.shape) {
    case DistributionShape::Triangular: {
        // The range may reach past the triangle; an x outside takes the probability of the nearest
        // end, 0 or 1.
        const double at = std::clamp(x, d.a, d.c);
        const Triangular t(d.a, d.b, d.c);
        return complement ? boost::math::cdf(boost::math::complement(t, at)) : boost::math::cdf(t, at);
    }
    case DistributionShape::Uniform: {
        const double at = std::clamp(x, d.a, d.b);
        const Uniform u(d.a, d.b);
        return complement ? boost::math::cdf(boost::math::complement(u, at)) : boost::math::cdf(u, at);
    }
    case DistributionShape::Normal: break;
    }
    const Normal n(d.a, d.b);
    return complement ? boost::math::cdf(boost::math::complement(n, x)) : boost::math::cdf(n, x);
}

double TruncatedDistribution::untruncatedQuantile(double p) const {
    const Distribution& d = distribution_;
    switch (d.shape) {
    case DistributionShape::Triangular: return boost::math::quantile(Triangular(d.a, d.b, d.c), p);
    case DistributionShape::Uniform: return boost::math::quantile(Uniform(d.a, d.b), p);
    case DistributionShape::Normal: break;
    }
    if (p <= 0) return lowest_;  // the range's own end: a normal's quantile of 0 is -infinity
    return boost::math::quantile(Normal(d.a, d.b), p);
}

double TruncatedDistribution::untruncatedQuantileAbove(double q) const {
    const Distribution& d = distribution_;
    switch (d.shape) {
    case DistributionShape::Triangular:
        return boost::math::quantile(boost::math::complement(Triangular(d.a, d.b, d.c), q));
    case DistributionShape::Uniform: return boost::math::quantile(boost::math::complement(Uniform(d.a, d.b), q));
    case DistributionShape::Normal: break;
    }
    // q is 0 when u is 1 and 1 - F(highest) has underflowed, as it does 40 standard deviations
    // above the mean.
    if (q <= 0) return highest_;
    return boost::math::quantile(boost::math::complement(Normal(d.a, d.b), q));
}

// For uniform:70:90 cut to 75..85, F runs from 0.25 to 0.75. u = 0.1 gives p = 0.3 and so 76; u =
// 0.9 gives p = 0.7, so the upper branch takes q = 0.25 + 0.1 * 0.5 = 0.3 and returns 84.
double TruncatedDistribution::quantile(double u) const {
    // Below the middle through F, above it through 1 - F: each keeps its own tail's digits.
    const double p = lowCdf_ + u * (highCdf_ - lowCdf_);
    const double x = p < 0.5 ? untruncatedQuantile(p)
                             : untruncatedQuantileAbove(highSurvival_ + (1 - u) * (lowSurvival_ - highSurvival_));
    // Rounding in the inverse could put a draw just outside the range.
    return std::clamp(x, lowest_, highest_);
}

// The inverse of quantile, split at the same 0.5: in the example there, x = 84 has 1 - F = 0.3 and
// gives (0.75 - 0.3) / 0.5 = 0.9.
double TruncatedDistribution::cdf(double x) const {
    if (x <= lowest_) return 0;
    if (x >= highest_) return 1;
    const double p = untruncatedCdf(x, false);
    if (p < 0.5) return (p - lowCdf_) / (highCdf_ - lowCdf_);
    return (lowSurvival_ - untruncatedCdf(x, true)) / (lowSurvival_ - highSurvival_);
}

}  // namespace gainwise
