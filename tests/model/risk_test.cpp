// The risk engine: draws that are real budgets, probabilities held to closed forms, rank
// correlations, the same figures on any number of threads, the tornado and the risk-rated prices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "model/calculation_values.h"
#include "model/risk.h"
#include "model/risk_prices.h"
#include "model/risk_setup.h"

namespace gainwise {
namespace {

using Shape = DistributionShape;

// The last parameter has no use for a normal or a uniform distribution and stays 0.
Distribution normal(double mean, double sd) { return {Shape::Normal, mean, sd, 0}; }
Distribution uniform(double min, double max) { return {Shape::Uniform, min, max, 0}; }
// The mode goes in the middle: a is the minimum, b the most likely value and c the maximum.
Distribution triangular(double min, double mode, double max) { return {Shape::Triangular, min, mode, max}; }

// The textbook distribution function without any cut to an input's range. The tests hold the
// engine against it, so it must not call the engine's own code.
double closedFormCdf(const Distribution& d, double x) {
    switch (d.shape) {
    case Shape::Normal: return 0.5 * std::erfc(-(x - d.a) / (d.b * std::sqrt(2.0)));
    // Clamping gives 0 below the minimum and 1 above the maximum.
    case Shape::Uniform: return std::clamp((x - d.a) / (d.b - d.a), 0.0, 1.0);
    case Shape::Triangular:
        // Testing the two ends first also keeps the divisions below sound: with the mode at the
        // minimum, as in triangular(0, 0, 2), no x gets as far as dividing by d.b - d.a = 0.
        if (x <= d.a) return 0;
        if (x >= d.c) return 1;
        // For triangular(80, 90, 100) at x = 87.94 this is 7.94 squared / (20 x 10), about 0.315.
        if (x <= d.b) return (x - d.a) * (x - d.a) / ((d.c - d.a) * (d.b - d.a));
        return 1 - (d.c - x) * (d.c - x) / ((d.c - d.a) * (d.c - d.b));
    }
    // None of the three shapes gets here; the return is for control paths that the switch does not
    // cover.
    return 0;
}

// The selling price ($ per cwt) at which the net return of these values is zero, found by
// halving on the budget itself.
double breakEvenSale(CalculationValues values) {
    // Halving needs a loss at the low end, a profit at the high end and a net return that rises
    // with the price between them.
    double low = 0, high = 10;  // $ per lb
    // Far more halvings than a double can resolve, so low and high end as close together as they
    // can get.
    for (int i = 0; i < 200; ++i) {
        // The values are a copy, so the caller's sell price stays as it was.
        values.setValue(Slot::sellPrice, (low + high) / 2);
        (computeBudget(values)[Result::NetReturn] > 0 ? high : low) = (low + high) / 2;
    }
    // The budget works in $ per lb and the caller wants $ per cwt.
    return low * 100;
}

// Base, correlations and result keep RiskSetup's defaults until a test changes them. The fixed
// default seed gives the same draws each time, so statistical checks do not pass and fail by
// turns.
RiskSetup setupOf(std::vector<UncertainInput> inputs, int trials = 10'000, std::uint64_t seed = 20261216) {
    RiskSetup setup;
    setup.inputs = std::move(inputs);
    setup.trials = trials;
    setup.seed = seed;
    return setup;
}

// Trials with a profit and trials without a fault, from a run's figures.
std::pair<long, long> profitsOf(const RiskSetup& setup) {
    const RiskRun run = *runRisk(setup);
    const long n = static_cast<long>(run.netReturns.size());
    // The figure is a quotient of whole numbers. Multiplied back it may fall a hair beside the
    // count, and lround restores it where a plain cast could drop to one less.
    return {std::lround(*run.figures.probabilityOfProfit * static_cast<double>(n)), n};
}
bool reachesLevel(const RiskSetup& setup, double level) {
    const auto [profits, n] = profitsOf(setup);
    // Multiplying out avoids a division whose rounding could decide a tie: 1,500 profits of 3,000
    // at level 50 compare as 150,000 >= 150,000 and count as reached.
    return static_cast<double>(profits) * 100 >= level * static_cast<double>(n);
}

TEST(RiskDraws, a_value_at_a_bar_position_gives_that_positions_budget) {
    // Every position of every input that the budget divides by 10000 (prices and percentages),
    // and a spread of positions of the others, through the box's value.
    for (const InputSpec& input : kInputs) {
        // Integer division gives about a hundred positions for a wide range, for example steps of
        // 10 over a range of 970. For a narrow range it would give 0 and an endless loop, which
        // max prevents.
        const std::int32_t step =
            input.calcDivisor == 100 * input.displayDivisor ? 1 : std::max(1, (input.max - input.min) / 97);
        for (std::int32_t position = input.min; position <= input.max; position += step) {
            Positions positions = startupPositions();
            positions[static_cast<std::size_t>(input.slot)] = position;
            // Starts from the start-up values and changes one input through setValue, the way a
            // draw does, while the other side goes through the bar position.
            CalculationValues drawn(startupPositions());
            // Dividing by the display divisor turns the position into the number shown in the box,
            // which calculationValueOf then converts.
            drawn.setValue(input.slot,
                           calculationValueOf(input.slot, static_cast<double>(position) / input.displayDivisor));
            const BudgetResult expected = computeBudget(positions), got = computeBudget(drawn);
            // ASSERT stops at the first mismatch; with this many positions a single cause could
            // otherwise print a flood of failures. The results must be identical, not just close.
            ASSERT_EQ(got.results, expected.results) << input.stem << " at " << position;
            ASSERT_EQ(got.fault, expected.fault) << input.stem << " at " << position;
        }
    }
}

TEST(RiskDraws, counts_are_rounded_ties_to_even) {
    // Exact halves go to the even neighbour, so 500.5 falls to 500 while 501.5 rises to 502. The
    // rows with 501.49 and 0.51 show that other fractions go to the nearest whole number.
    const struct {
        int slot;
        double value;
        std::int32_t whole;
    } cases[] = {{Slot::purchWt, 500.5, 500}, {Slot::purchWt, 501.5, 502}, {Slot::purchWt, 501.49, 501},
                 {Slot::noAn, 1.5, 2},        {Slot::pasDays, 0.5, 0},     {Slot::pasDays, 0.51, 1},
                 {Slot::penDays, 299.5, 300}, {Slot::penDays, 2.5, 2}};
    for (const auto& c : cases) {
        CalculationValues values(startupPositions());
        // Gives the fractional value to the budget, to be compared with the budget at the
        // whole-number position.
        values.setValue(c.slot, calculationValueOf(c.slot, c.value));
        Positions positions = startupPositions();
        positions[static_cast<std::size_t>(c.slot)] = c.whole;
        EXPECT_EQ(computeBudget(values).results, computeBudget(positions).results)
            << kInputs[static_cast<std::size_t>(c.slot)].stem << " " << c.value;
    }
}

TEST(RiskDraws, truncated_quantiles_stay_in_the_range_and_invert_the_cdf) {
    // The ranges cut the distributions in different ways: hardly at all, at the top, with the mean
    // outside the range, through half of a uniform, with the mode on the minimum, and with a very
    // narrow spread.
    const struct {
        Distribution d;
        double lo, hi;
    } cases[] = {{normal(75, 5), 0, 120},     {normal(118, 10), 0, 120}, {normal(-3, 2), 0, 4},
                 {normal(400, 20), 300, 800}, {uniform(-5, 5), 0, 8},    {triangular(70, 90, 130), 0, 120},
                 {triangular(0, 0, 2), 0, 2}, {normal(0.5, 1e-3), 0, 4}};
    for (const auto& c : cases) {
        const TruncatedDistribution t(c.d, c.lo, c.hi);
        // Starting at the lower end makes the first comparison a check of the range; after that
        // the same line checks that quantiles do not fall as u rises.
        double previous = c.lo;
        // The outermost values lie 1e-12 from 0 and 1, where rounding would most easily push a
        // quantile out of the range.
        for (const double u : {1e-12, 0.001, 0.1, 0.25, 0.5, 0.75, 0.9, 0.999, 1 - 1e-12}) {
            const double x = t.quantile(u);
            EXPECT_GE(x, previous) << distributionText(c.d) << " u " << u;
            EXPECT_LE(x, c.hi) << distributionText(c.d);
            // A round trip through the class's own distribution function; the comparison with the
            // closed form below is what ties both to the right distribution.
            EXPECT_NEAR(t.cdf(x), u, 1e-9) << distributionText(c.d) << " u " << u;
            // The untruncated closed form, renormalised over the range.
            const double low = closedFormCdf(c.d, c.lo), high = closedFormCdf(c.d, c.hi);
            // The check divides by the probability inside the range, so a tiny one would magnify
            // the rounding of the two closed-form values. normal(-3, 2) over 0 to 4 still holds
            // about 0.067.
            if (high - low > 1e-3) {
                EXPECT_NEAR((closedFormCdf(c.d, x) - low) / (high - low), u, 1e-9)
                    << distributionText(c.d) << " u " << u;
            }
            previous = x;
        }
    }
}

TEST(RiskFigures, the_probability_of_a_profit_matches_the_closed_form_within_four_standard_errors) {
    // Only the selling price uncertain: a profit exactly when it is above the break-even.
    const double p0 = breakEvenSale(CalculationValues(startupPositions()));
    // Pins the break-even of the start-up scenario. If the model or the start-up values change,
    // this fails first and explains the failures after it.
    EXPECT_NEAR(p0, 87.943793, 5e-7);
    // The break-even of 87.94 lies inside the spread of each distribution, so the expected
    // probability is neither 0 nor 1 and the standard error below is above zero.
    const Distribution cases[] = {
        normal(88, 5),   normal(85, 6),   normal(92, 4),           normal(80, 10),          uniform(80, 100),
        uniform(85, 90), uniform(60, 95), triangular(80, 90, 100), triangular(70, 95, 110), triangular(85, 86, 89)};
    for (const Distribution& d : cases) {
        const RiskSetup setup = setupOf({{Slot::sellPrice, d}});
        const RiskFigures f = runRisk(setup)->figures;
        // For uniform(80, 100) this is 1 - 7.943793 / 20, about 0.603.
        const double expected = 1 - closedFormCdf(d, p0);
        // The binomial standard error of a share: about 0.0049 for a probability of 0.603 and
        // 10,000 trials, so the tolerance there is close to 0.02.
        const double se = std::sqrt(expected * (1 - expected) / setup.trials);
        EXPECT_NEAR(*f.probabilityOfProfit, expected, 4 * se) << distributionText(d);
        EXPECT_EQ(f.faulted, 0);
        EXPECT_EQ(f.trials, 10'000);
    }
}

TEST(RiskFigures, mean_sd_and_type_7_percentiles_describe_the_chosen_result) {
    RiskSetup setup = setupOf({{Slot::pasGain, triangular(1.2, 1.75, 2.2)}, {Slot::penFeed, uniform(60, 110)}}, 4321);
    // The percentiles, mean and spread must follow this result, while the profit and loss figures
    // below stay with the net return.
    setup.result = Result::CostOfGainPerLb;
    const RiskRun run = *runRisk(setup);
    std::vector<double> sorted = run.results;
    // The full count shows that no trial faulted, which the division by 4321 at the end relies on.
    ASSERT_EQ(sorted.size(), 4321U);
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t k = 0; k < kRiskPercentiles.size(); ++k) {
        // The type 7 position runs from 0 to n - 1: for the 5th percentile of 4,321 values it is
        // 4,320 x 0.05 = 216, counted from zero.
        const double h = (sorted.size() - 1) * kRiskPercentiles[k] / 100.0;
        const std::size_t low = static_cast<std::size_t>(std::floor(h));
        // Interpolates between the two neighbouring values; min keeps the upper index inside the
        // vector should h reach the last element.
        const double expected = sorted[low] + (h - low) * (sorted[std::min(low + 1, sorted.size() - 1)] - sorted[low]);
        EXPECT_DOUBLE_EQ(*run.figures.percentiles[k], expected) << kRiskPercentiles[k];
    }
    // Summed in sorted order, which may differ from the run's order, so mean and spread are
    // compared with a small tolerance and not exactly.
    const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / sorted.size();
    double squares = 0;
    for (const double x : sorted) squares += (x - mean) * (x - mean);
    EXPECT_NEAR(*run.figures.mean, mean, 1e-12);
    // Divides by n - 1, the sample standard deviation.
    EXPECT_NEAR(*run.figures.sd, std::sqrt(squares / (sorted.size() - 1)), 1e-12);
    // Profit and loss always speak of the net return, whatever the chosen result.
    double lossSum = 0;
    int losses = 0, profits = 0;
    for (const double r : run.netReturns) {
        // A return of exactly 0 is neither a loss nor a profit, so the two counts need not add up
        // to the number of trials.
        if (r < 0) lossSum += r, ++losses;
        if (r > 0) ++profits;
    }
    // Without a losing trial the mean loss would be a division by zero here and an empty optional
    // in the run.
    ASSERT_GT(losses, 0);
    EXPECT_DOUBLE_EQ(*run.figures.meanLoss, lossSum / losses);
    EXPECT_DOUBLE_EQ(*run.figures.probabilityOfProfit, static_cast<double>(profits) / 4321);
}

TEST(RiskFigures, faulting_trials_are_counted_and_left_out) {
    // Pen days 0 and pasture days drawn from 0..1: a draw below 0.5 rounds to 0 days in all.
    RiskSetup setup = setupOf({{Slot::pasDays, uniform(0, 1)}}, 3000);
    // With no pen days the pasture days alone decide whether the budget has any days at all.
    setup.base[Slot::penDays] = 0;
    const RiskRun run = *runRisk(setup);
    // Each trial is either counted as faulted or present in the returns, none twice and none lost.
    EXPECT_EQ(run.figures.faulted + static_cast<int>(run.netReturns.size()), 3000);
    // Half of 3,000 is expected, with a binomial standard deviation of about 27. The fixed seed
    // keeps the count the same from run to run.
    EXPECT_NEAR(run.figures.faulted, 1500, 60);
    EXPECT_TRUE(run.figures.mean.has_value());

    // Every trial faults: no figure at all.
    setup.inputs = {{Slot::pasDays, uniform(0, 0.4)}};
    // Draws up to 0.4 always round to 0 days, so no trial is left to take a mean or a percentile
    // of.
    const RiskFigures none = runRisk(setup)->figures;
    EXPECT_EQ(none.faulted, 3000);
    EXPECT_FALSE(none.probabilityOfProfit || none.meanLoss || none.mean || none.sd || none.percentiles[3]);

    // No trial loses: no mean loss.
    RiskSetup rich = setupOf({{Slot::sellPrice, uniform(110, 120)}}, 500);
    // The lowest price drawn, 110, is well above the break-even of about 87.94, so every trial
    // earns a profit and the share is exactly 1.
    EXPECT_EQ(runRisk(rich)->figures.probabilityOfProfit, 1.0);
    EXPECT_FALSE(runRisk(rich)->figures.meanLoss);
}

TEST(RiskCorrelation, sample_spearman_is_within_002_of_rho_at_10000_trials) {
    // Covers both signs, zero and a strong correlation. At 0.9 the matrix is still positive
    // definite with the 0.2 below: 1 - 0.81 - 0.04 = 0.15.
    for (const double rho : {-0.8, -0.3, 0.0, 0.5, 0.9}) {
        RiskSetup setup = setupOf({{Slot::sellPrice, normal(75, 6)},
                                   {Slot::pasGain, triangular(1.2, 1.75, 2.3)},
                                   {Slot::penFeed, uniform(60, 100)}});
        // Both correlations share the pen feed. The pair of sell price and pasture gain is left
        // out, which means a correlation of 0 for it.
        setup.correlations = {{Slot::sellPrice, Slot::penFeed, rho}, {Slot::pasGain, Slot::penFeed, 0.2}};
        RiskRunOptions options;
        // The draws have to be asked for. draws[i] belongs to the i-th input of the setup.
        options.keepDraws = true;
        const RiskRun run = *runRisk(setup, options);
        // Sorts the indices by value and then turns that order round: the element in place i of
        // the order gets rank i, from 0 to n - 1. Equal values would get different ranks in no set
        // order.
        const auto ranks = [](const std::vector<double>& x) {
            std::vector<std::size_t> order(x.size());
            std::iota(order.begin(), order.end(), 0);
            std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
            std::vector<double> rank(x.size());
            for (std::size_t i = 0; i < order.size(); ++i) rank[order[i]] = static_cast<double>(i);
            return rank;
        };
        // Spearman's coefficient is the ordinary correlation of the ranks. Both rank lists hold
        // the same numbers 0 to n - 1, so they have the same mean, 4999.5 for 10,000 trials, and
        // the same spread. That is why sxx alone serves as the divisor.
        const auto spearman = [&](const std::vector<double>& x, const std::vector<double>& y) {
            const std::vector<double> rx = ranks(x), ry = ranks(y);
            const double n = static_cast<double>(x.size()), mean = (n - 1) / 2;
            double sxy = 0, sxx = 0;
            for (std::size_t i = 0; i < x.size(); ++i) {
                sxy += (rx[i] - mean) * (ry[i] - mean);
                sxx += (rx[i] - mean) * (rx[i] - mean);
            }
            return sxy / sxx;
        };
        EXPECT_NEAR(spearman(run.draws[0], run.draws[2]), rho, 0.02) << rho;
        EXPECT_NEAR(spearman(run.draws[1], run.draws[2]), 0.2, 0.02) << rho;
        // The pair without a given correlation must stay near zero although both inputs are tied
        // to the pen feed.
        EXPECT_NEAR(spearman(run.draws[0], run.draws[1]), 0.0, 0.03) << rho;
    }
}

TEST(RiskRuns, the_same_seed_gives_the_same_figures_on_any_number_of_threads) {
    RiskSetup setup = setupOf({{Slot::sellPrice, normal(80, 7)},
                               {Slot::purchWt, triangular(420, 475, 540)},
                               {Slot::pasGain, triangular(1.2, 1.75, 2.3)},
                               {Slot::penFeed, uniform(60, 100)}},
                              10'500);
    // A correlation ties the trials' draws together, so it belongs in a test of whether the split
    // over threads matters.
    setup.correlations = {{Slot::sellPrice, Slot::penFeed, 0.4}};
    setup.result = Result::BreakevenSale;
    // Runs the same setup each time, with the thread count as the one thing that changes.
    const auto runWith = [&](int threads) {
        RiskRunOptions options;
        options.threads = threads;
        return *runRisk(setup, options);
    };
    const RiskRun one = runWith(1);
    // 10,500 trials do not divide evenly by 8, so that run also covers threads with unequal work.
    for (const int threads : {2, 3, 8}) {
        const RiskRun other = runWith(threads);
        // Compares the returns trial by trial in their order. Equal figures alone could hide
        // trials that had changed places.
        EXPECT_EQ(other.netReturns, one.netReturns) << threads;
        EXPECT_EQ(other.results, one.results) << threads;
        EXPECT_EQ(other.figures.probabilityOfProfit, one.figures.probabilityOfProfit) << threads;
        // Floating-point sums depend on the order of adding, so exact equality requires that order
        // not to follow the thread count.
        EXPECT_EQ(other.figures.mean, one.figures.mean) << threads;
        EXPECT_EQ(other.figures.sd, one.figures.sd) << threads;
        EXPECT_EQ(other.figures.percentiles, one.figures.percentiles) << threads;
    }
    // The counter-check: if the seed were ignored, all the comparisons above would still pass.
    setup.seed += 1;
    EXPECT_NE(runRisk(setup)->netReturns, one.netReturns);
}

TEST(RiskRuns, progress_reaches_the_end_and_false_cancels) {
    const RiskSetup setup = setupOf({{Slot::sellPrice, normal(80, 7)}}, 5500);
    std::vector<int> seen;
    RiskRunOptions options;
    options.threads = 2;
    // push_back has no lock here, so the test counts on the run making its progress calls one at a
    // time.
    options.progress = [&](int done, int count) {
        // Progress counts portions of work, not trials: 5,500 trials are reported as six.
        EXPECT_EQ(count, 6);
        seen.push_back(done);
        return true;
    };
    EXPECT_TRUE(runRisk(setup, options));
    ASSERT_FALSE(seen.empty());
    // Progress may not step backwards, even with two threads finishing portions in any order.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 6);

    int calls = 0;
    // Returns false on the first call and true on later ones, so a single false has to be enough:
    // a run that took the later true for an answer would not cancel.
    options.progress = [&](int, int) { return ++calls > 1 ? true : false; };
    // A cancelled run gives an empty optional, not figures from the trials done so far.
    EXPECT_FALSE(runRisk(setup, options));
    // Back to 0, so that the first progress call of the price search is refused as well.
    calls = 0;
    EXPECT_FALSE(riskRatedPrices(setup, 50, options));
}

TEST(RiskTornado, ends_are_budgets_at_the_p10_and_p90_with_the_others_at_their_medians) {
    // Each well inside its bar's range, so that truncation does not move the closed forms.
    const std::vector<UncertainInput> inputs{{Slot::sellPrice, normal(80, 5)},
                                             {Slot::pasDays, triangular(80, 100, 140)},
                                             {Slot::penFeed, uniform(60, 100)},
                                             {Slot::death, normal(3, 0.4)}};
    RiskSetup setup = setupOf(inputs);
    setup.correlations = {{Slot::sellPrice, Slot::penFeed, 0.9}};  // ignored by the tornado
    // The closed-form medians. The triangular formula holds when the mode is at or below the
    // middle of the range, as with 80, 100, 140: 140 - sqrt(60 x 40 / 2), about 105.36. A new
    // input with its mode further up would need the other branch.
    const auto median = [](const Distribution& d) {
        switch (d.shape) {
        case Shape::Normal: return d.a;
        case Shape::Uniform: return (d.a + d.b) / 2;
        case Shape::Triangular: break;
        }
        return d.c - std::sqrt((d.c - d.a) * (d.c - d.b) / 2);  // the mode lies below the middle here
    };
    const auto quantile = [](const Distribution& d, double p) {  // bisection on the closed form
        // Bounds wide enough for each distribution used here; normal(80, 5) is searched from -970
        // to 1130.
        double lo = d.a - 10 * d.b - 1000, hi = d.a + 10 * std::abs(d.b) + d.c + 1000;
        // Two hundred halvings leave lo at the quantile to the precision of a double.
        for (int i = 0; i < 200; ++i) (closedFormCdf(d, (lo + hi) / 2) < p ? lo : hi) = (lo + hi) / 2;
        return lo;
    };
    const std::vector<TornadoBar> bars = tornado(setup);
    ASSERT_EQ(bars.size(), inputs.size());
    // The bars come widest first, not in the order of the inputs.
    for (std::size_t i = 1; i < bars.size(); ++i) EXPECT_GE(bars[i - 1].swing(), bars[i].swing());
    for (const TornadoBar& bar : bars) {
        // Because the bars are sorted, an index into them says nothing about the input; the slot
        // is what connects the two.
        const auto input = std::find_if(inputs.begin(), inputs.end(), [&](auto& in) { return in.slot == bar.slot; });
        EXPECT_NEAR(bar.valueAtP10, quantile(input->distribution, 0.1), 1e-6) << bar.slot;
        EXPECT_NEAR(bar.valueAtP90, quantile(input->distribution, 0.9), 1e-6) << bar.slot;
        // Checks the two ends of the bar with the same steps, as pairs of the input's value and
        // the result there.
        for (const auto& [value, at] : {std::pair{bar.valueAtP10, bar.atP10}, std::pair{bar.valueAtP90, bar.atP90}}) {
            CalculationValues values(setup.base);
            // Every input goes to its median first, and the bar's own is then set to its end. The
            // other way round the loop would overwrite the end with the median.
            for (const UncertainInput& other : inputs)
                values.setValue(other.slot, calculationValueOf(other.slot, median(other.distribution)));
            values.setValue(bar.slot, calculationValueOf(bar.slot, value));
            // An end whose budget faults would be empty, and reading it below would not be valid.
            ASSERT_TRUE(at);
            EXPECT_NEAR(*at, computeBudget(values)[Result::NetReturn], 1e-9) << bar.slot;
        }
    }
    // Over these distributions the sell price moves the net return most.
    EXPECT_EQ(bars.front().slot, Slot::sellPrice);
}

TEST(RiskRated, the_price_reaches_the_level_and_one_cent_further_does_not) {
    const Distribution sale = normal(86, 6);
    // drawnSale chooses between the two ways of asking for a selling price: the mean of a drawn
    // price, or the fixed price in the base.
    const struct {
        double level;
        bool drawnSale;
    } cases[] = {{10, true}, {50, true}, {70, true}, {95, true}, {30, false}, {80, false}};
    for (const auto& c : cases) {
        std::vector<UncertainInput> inputs{{Slot::pasGain, triangular(1.2, 1.75, 2.3)},
                                           {Slot::penFeed, uniform(60, 100)}};
        // Added last, because sellingAt below reaches the sale distribution through inputs.back().
        if (c.drawnSale) inputs.push_back({Slot::sellPrice, sale});
        const RiskSetup setup = setupOf(inputs, 3000);
        const RiskRatedPrices prices = *riskRatedPrices(setup, c.level);
        ASSERT_TRUE(prices.purchase && prices.sale) << prices.purchaseMessage << prices.saleMessage;
        // The price found is a whole number of cents, which makes one cent the smallest step to
        // test beyond it.
        EXPECT_EQ(*prices.purchase, std::round(*prices.purchase * 100) / 100);

        RiskSetup priced = setup;
        // The lambda changes priced, which it holds by reference, and runs all the trials again at
        // that price.
        const auto buyingAt = [&](double dollars) {
            // The bar position is in cents, so dollars times 100, rounded because 0.01 has no
            // exact double.
            priced.base[Slot::purchPrice] = static_cast<std::int32_t>(std::lround(dollars * 100));
            return reachesLevel(priced, c.level);
        };
        EXPECT_TRUE(buyingAt(*prices.purchase)) << c.level;
        // A dearer purchase lowers the profit, so the limit is passed one cent above the price;
        // for the sale it is one cent below.
        EXPECT_FALSE(buyingAt(*prices.purchase + 0.01)) << c.level;

        // Starts afresh, since the last buyingAt call left its purchase price in the base.
        priced = setup;
        // With a drawn price its mean moves and the standard deviation stays 6; otherwise the
        // fixed price in the base moves.
        const auto sellingAt = [&](double dollars) {
            if (c.drawnSale)
                priced.inputs.back().distribution = normal(dollars, 6);
            else
                priced.base[Slot::sellPrice] = static_cast<std::int32_t>(std::lround(dollars * 100));
            return reachesLevel(priced, c.level);
        };
        EXPECT_TRUE(sellingAt(*prices.sale)) << c.level;
        EXPECT_FALSE(sellingAt(*prices.sale - 0.01)) << c.level;
    }
}

TEST(RiskRated, with_next_to_no_uncertainty_the_prices_are_the_break_evens_to_the_cent) {
    // The start-up scenario breaks even at $67.742955 (purchase) and $87.943793 (sale) per cwt.
    const RiskSetup setup = setupOf({{Slot::pasChg, uniform(11.999999, 12.000001)}}, 200);
    // With next to no spread nearly every trial has the same break-even, so the level hardly
    // matters and low, middle and high levels give the same cents.
    for (const double level : {1.0, 50.0, 99.0}) {
        const RiskRatedPrices prices = *riskRatedPrices(setup, level);
        // Rounding goes to the side where the level still holds: a purchase price down from
        // 67.742955 to 67.74, a selling price up from 87.943793 to 87.95.
        EXPECT_EQ(prices.purchase, 67.74) << level;
        EXPECT_EQ(prices.sale, 87.95) << level;
    }
}

TEST(RiskRated, no_price_in_the_range_is_empty_with_a_message_and_a_drawn_purchase_price_is_refused) {
    // Dear feed and slow gains: even a free calf or the highest selling price loses.
    RiskSetup setup = setupOf({{Slot::penFeed, uniform(240, 250)}}, 1000);
    // These positions go straight into the base, in the bars' own units.
    setup.base[Slot::fg] = 400;
    setup.base[Slot::penGain] = 400;
    setup.base[Slot::pasGain] = 0;
    const RiskRatedPrices prices = *riskRatedPrices(setup, 50);
    EXPECT_FALSE(prices.purchase);
    EXPECT_EQ(prices.purchaseMessage,
              "No purchase price from $0 to $1000 per cwt gives a profit in at least 50 % of the trials");
    // Whether a selling price exists is left open for this setup; what must hold is that a missing
    // one is explained.
    EXPECT_TRUE(prices.sale.has_value() || !prices.saleMessage.empty());
    // A million dollars of facility repair on one head: no selling price covers that.
    setup.base[Slot::noAn] = 1;
    // Takes the bar's upper limit from the input's own specification, so the test follows if that
    // limit changes.
    setup.base[Slot::facRep] = kInputs[Slot::facRep].max;
    const RiskRatedPrices dearer = *riskRatedPrices(setup, 50);
    EXPECT_FALSE(dearer.sale);
    EXPECT_EQ(dearer.saleMessage,
              "No average selling price from $0 to $1000 per cwt gives a profit in at least 50 % of the trials");

    RiskSetup drawnPurchase = setupOf({{Slot::purchPrice, normal(85, 5)}});
    // The search moves the fixed purchase price, and a drawn one leaves nothing fixed to move.
    EXPECT_THROW(riskRatedPrices(drawnPurchase, 50), RiskSetupError);
    // A level of 99.5 is refused, while 99 is accepted in the test above.
    EXPECT_THROW(riskRatedPrices(setupOf({{Slot::sellPrice, normal(85, 5)}}), 99.5), RiskSetupError);
}

TEST(RiskSetupCheck, bad_setups_are_refused_with_a_message_that_names_the_fault) {
    // Completes a setup with valid trials and seed, so that the fault put in by a row is the one
    // reported.
    const auto with = [](std::vector<UncertainInput> inputs, std::vector<RankCorrelation> correlations = {}) {
        RiskSetup setup = setupOf(std::move(inputs));
        setup.correlations = std::move(correlations);
        return setup;
    };
    RiskSetup noTrials = with({{Slot::sellPrice, normal(80, 5)}});
    noTrials.trials = 0;
    // Copied from the setup with zero trials, whose count is then replaced; the upper limit is one
    // less than this value.
    RiskSetup tooMany = noTrials;
    tooMany.trials = 1'000'001;
    RiskSetup bigSeed = with({{Slot::sellPrice, normal(80, 5)}});
    // The first seed refused. Below 2^53 a double holds each whole number exactly, so a seed can
    // pass through a JSON number unchanged.
    bigSeed.seed = std::uint64_t{1} << 53;
    // In the three-way row each pair is possible alone, but 0.9, 0.9 and -0.9 give a determinant
    // of 1 - 1.458 - 2.43, about -2.89. A correlation of exactly 1 gives 0, which is not positive
    // either. The message names the correlated inputs and leaves out penFeed, which has no
    // correlation.
    const struct {
        RiskSetup setup;
        std::string message;
    } cases[] = {
        {with({}), "No uncertain input: give at least one a distribution"},
        {with({{Slot::sellPrice, triangular(80, 70, 90)}}),
         "sellPrice=triangular:80:70:90: triangular needs min ≤ most likely ≤ max"},
        {with({{Slot::sellPrice, triangular(80, 80, 80)}}),
         "sellPrice=triangular:80:80:80: triangular needs min < max"},
        {with({{Slot::sellPrice, normal(80, 0)}}), "sellPrice=normal:80:0: normal needs a standard deviation above 0"},
        {with({{Slot::fg, uniform(9, 9)}}), "fg=uniform:9:9: uniform needs min < max"},
        {with({{Slot::sellPrice, uniform(1030, 1040)}}),
         "sellPrice=uniform:1030:1040: uniform:1030:1040 has no probability between 0 and 1000"},
        {with({{Slot::sellPrice, normal(80, 5)}, {Slot::sellPrice, normal(70, 5)}}), "sellPrice has two distributions"},
        {noTrials, "The number of trials is from 1 to 1000000, not 0"},
        {tooMany, "The number of trials is from 1 to 1000000, not 1000001"},
        {bigSeed, "The seed is a whole number below 2^53 (9007199254740992), not 9007199254740992"},
        {with({{Slot::sellPrice, normal(80, 5)}}, {{Slot::sellPrice, Slot::fg, 0.5}}),
         "fg is correlated but not uncertain: give it a distribution"},
        {with({{Slot::sellPrice, normal(80, 5)}}, {{Slot::sellPrice, Slot::sellPrice, 0.5}}),
         "sellPrice:sellPrice: an input cannot be correlated with itself"},
        {with({{Slot::sellPrice, normal(80, 5)}, {Slot::fg, normal(7, 1)}}, {{Slot::sellPrice, Slot::fg, 1.5}}),
         "sellPrice:fg: a rank correlation is from -1 to 1, not 1.5"},
        {with({{Slot::sellPrice, normal(80, 5)}, {Slot::fg, normal(7, 1)}},
              {{Slot::sellPrice, Slot::fg, 0.5}, {Slot::fg, Slot::sellPrice, 0.2}}),
         "fg:sellPrice is correlated twice"},
        {with({{Slot::sellPrice, normal(80, 5)},
               {Slot::fg, normal(7, 1)},
               {Slot::pasGain, normal(1.7, 0.2)},
               {Slot::penFeed, normal(80, 5)}},
              {{Slot::sellPrice, Slot::fg, 0.9},
               {Slot::fg, Slot::pasGain, 0.9},
               {Slot::sellPrice, Slot::pasGain, -0.9}}),
         "The correlation matrix of sellPrice, fg, pasGain is not positive definite: these correlations cannot hold "
         "together"},
        {with({{Slot::sellPrice, normal(80, 5)}, {Slot::fg, normal(7, 1)}}, {{Slot::sellPrice, Slot::fg, 1}}),
         "The correlation matrix of sellPrice, fg is not positive definite: these correlations cannot hold together"},
    };
    for (const auto& c : cases) {
        try {
            checkRiskSetup(c.setup);
            // A setup that passes the check is a failure here, and the message shows which refusal
            // was expected.
            ADD_FAILURE() << "accepted; expected: " << c.message;
        } catch (const RiskSetupError& error) {
            // message is a std::string, so what() is compared by its text and not by its address.
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(RiskSetupText, the_json_form_reads_back_what_it_wrote_and_distributions_read_from_the_command_line) {
    RiskSetupForm form;
    form.scenario = "Steers, fall";
    // Values of set inputs are kept as text, the way a user would type them.
    form.sets = {{"purchPrice", "90.5"}, {"noAn", "20"}};
    // 0.1 + 0.2 is 0.30000000000000004 as a double, so a writer that shortened its numbers would
    // fail the comparison below.
    form.inputs = {{Slot::sellPrice, normal(88.1, 0.1 + 0.2)},
                   {Slot::pasGain, triangular(1.4, 1.75, 2)},
                   {Slot::penFeed, uniform(70, 95)}};
    form.correlations = {{Slot::sellPrice, Slot::penFeed, -0.35}};
    form.trials = 20'000;
    // The largest seed allowed, and so the hardest to carry through JSON without loss.
    form.seed = (std::uint64_t{1} << 53) - 1;
    form.result = Result::BreakevenSale;
    form.riskRated = 67.5;
    const RiskSetupForm back = readRiskSetupForm(riskSetupJson(form));
    EXPECT_EQ(back.scenario, form.scenario);
    EXPECT_EQ(back.sets, form.sets);
    // Stops here if inputs were lost, since the loop below reads three of them by index.
    ASSERT_EQ(back.inputs.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.inputs[i].slot, form.inputs[i].slot);
        EXPECT_EQ(back.inputs[i].distribution, form.inputs[i].distribution);  // to the last bit
    }
    ASSERT_EQ(back.correlations.size(), 1U);
    EXPECT_EQ(back.correlations[0].rho, -0.35);
    EXPECT_EQ(back.trials, form.trials);
    EXPECT_EQ(back.seed, form.seed);
    EXPECT_EQ(back.result, form.result);
    EXPECT_EQ(back.riskRated, form.riskRated);
    // A JSON number is accepted for a set value too, and becomes the same text as if it had been
    // quoted.
    EXPECT_EQ(readRiskSetupForm(R"({"set": {"purchPrice": 90.5}})").sets.front().second, "90.5");

    EXPECT_EQ(parseDistribution("triangular:1.4:1.75:2"), triangular(1.4, 1.75, 2));
    // The sign belongs to the number: the colon alone separates the parts.
    EXPECT_EQ(parseDistribution("normal:-3:0.5"), normal(-3, 0.5));
    EXPECT_EQ(parseDistribution("uniform:70:95"), uniform(70, 95));
    // These messages lack the input's name, because parseDistribution sees nothing but the text of
    // the distribution.
    const struct {
        const char* text;
        std::string message;
    } bad[] = {
        {"normal:1", "normal takes MEAN:SD"},
        {"uniform:1:2:3", "uniform takes MIN:MAX"},
        {"beta:1:2", "the distributions are normal:MEAN:SD, triangular:MIN:MODE:MAX and uniform:MIN:MAX"},
        {"normal:1:x", "'x' is not a valid floating point value"},
        {"triangular:3:2:1", "triangular needs min ≤ most likely ≤ max"},
    };
    for (const auto& c : bad) {
        try {
            parseDistribution(c.text);
            ADD_FAILURE() << c.text;
        } catch (const RiskSetupError& error) {
            EXPECT_EQ(error.what(), c.message) << c.text;
        }
    }
    // Each message starts with the place of the fault in the JSON, such as vary[0], before the
    // reason. The min and max row shows that the check on a distribution's values also runs while
    // reading.
    const struct {
        const char* json;
        std::string message;
    } badJson[] = {
        {"[1]", "the setup is not a JSON object"},
        {R"({"seed": -1})", "seed is not a whole number of 0 or more"},
        {R"({"seed": 1.5})", "seed is not a whole number of 0 or more"},
        {R"({"trials": 0})", "trials: the number of trials is from 1 to 1000000, not 0"},
        {R"({"result": "profit"})", "result: unknown result 'profit'"},
        {R"({"vary": [{"input": "colour", "distribution": "normal", "mean": 1, "sd": 1}]})",
         "vary[0]: unknown input 'colour'"},
        {R"({"vary": [{"input": "fg", "distribution": "normal", "mean": 1, "sd": 1, "max": 3}]})",
         "vary[0]: unknown key 'max' for normal"},
        {R"({"vary": [{"input": "fg", "distribution": "uniform", "min": 3, "max": 1}]})",
         "vary[0]: uniform needs min < max"},
        {R"({"correlate": [{"inputs": ["fg"], "rho": 0.1}]})", "correlate[0].inputs is not a list of two inputs"},
    };
    for (const auto& c : badJson) {
        try {
            readRiskSetupForm(c.json);
            // Prints the JSON that was wrongly accepted, since the row has no other name.
            ADD_FAILURE() << c.json;
        } catch (const RiskSetupError& error) {
            EXPECT_EQ(error.what(), c.message) << c.json;
        }
    }
}

}  // namespace
}  // namespace gainwise
