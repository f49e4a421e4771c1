// The three distributions an uncertain input can take, in the units of its box, truncated to
// its bar's range. Draws are made by inverse CDF from a uniform number, so that the same
// uniform numbers give the same draws on every machine. No Qt here.
#pragma once

#include <string>

namespace gainwise {

enum class DistributionShape { Triangular, Normal, Uniform };

// triangular: a = min, b = most likely, c = max; normal: a = mean, b = standard deviation;
// uniform: a = min, b = max.
struct Distribution {
    DistributionShape shape = DistributionShape::Normal;
    double a = 0, b = 0, c = 0;

    friend bool operator==(const Distribution&, const Distribution&) = default;

    // The average of the distribution as given, before any truncation: the mean, the middle of
    // a uniform, (min + most likely + max) / 3 of a triangle.
    double average() const;
    // The same distribution moved by `offset` as a whole.
    Distribution shifted(double offset) const;
};

// "normal:75:5", "triangular:1.5:1.75:2", "uniform:70:90": the command line's form, numbers as
// the shortest text that reads back as the same double.
std::string distributionText(const Distribution& distribution);
std::string_view shapeName(DistributionShape shape);

// Throws gainwise::Error naming the reason ("triangular needs min ≤ most likely ≤ max") when
// the parameters make no distribution.
void checkDistribution(const Distribution& distribution);

// A distribution restricted to [lowest, highest] (an input's bar range in box units): the
// quantile of u is the untruncated quantile of F(lowest) + u (F(highest) - F(lowest)).
class TruncatedDistribution {
public:
    // Throws gainwise::Error when the distribution is bad or has no probability in the range.
    TruncatedDistribution(const Distribution& distribution, double lowest, double highest);

    double quantile(double u) const;  // 0 < u < 1, or 0 and 1 for the ends of the range
    double cdf(double x) const;       // of the truncated distribution
    const Distribution& distribution() const { return distribution_; }
    double lowest() const { return lowest_; }
    double highest() const { return highest_; }

private:
    double untruncatedQuantile(double p) const;       // p = F(x), used where p < 0.5
    double untruncatedQuantileAbove(double q) const;  // q = 1 - F(x), used where q <= 0.5
    double untruncatedCdf(double x, bool complement) const;

    Distribution distribution_;
    double lowest_, highest_;
    // F and 1 - F at both ends, each computed directly so that neither tail loses its digits.
    double lowCdf_, highCdf_, lowSurvival_, highSurvival_;
};

}  // namespace gainwise
