/*
 * Puts the figures of a measured benchmark into words. measured_line joins the results into one
 * line for people, while bench_figures gives one result as name and value pairs that the JSON and
 * JUnit formats write out. Both read the same optional parts of a BenchResult (comparison,
 * throughput, counters), so a new part usually needs a place in each. They differ over the
 * baseline: measured_line looks the standing up itself, and bench_figures takes it from its
 * caller, who gets it from baseline_check_of. Nothing is kept between calls.
 */
#include "runner/reporting/bench_text.hpp"

#include <cstdio>

#include "benchmarking/figure_text.hpp"

namespace tov {
namespace {

using detail::ratio_text;
using detail::share_text;
using detail::signed_share_text;
using detail::time_text;

std::string number(double value) { return figure_number(value); }

std::string ratio_interval_text(const BenchInterval& interval) {
  return "[" + ratio_text(interval.low) + ", " + ratio_text(interval.high) + "]";
}

// A comparison's text replaces the plain median, but stability, throughput and counters are added
// after either form.
std::string result_text(const BenchResult& result) {
  std::string text;
  if (const auto& comparison = result.comparison) {
    text = comparison->first.name + " " + time_text(comparison->first.median_ns) + ", " +
           comparison->second.name + " " + time_text(comparison->second.median_ns) + ": " +
           ratio_text(comparison->ratio) + " " + ratio_interval_text(comparison->ratio_interval) +
           ", " + verdict_text(comparison->verdict) + " (A/A " +
           signed_share_text(comparison->self_bias) + ")";
  } else {
    // The spread is half the interval's width as a share of the median: 90 to 110 around a median
    // of 100 gives 10, so a share of 0.1. A median of zero gives a share of 0 instead of a
    // division by zero.
    const double half = (result.interval_ns.high - result.interval_ns.low) / 2;
    text = time_text(result.median_ns) + "/iter (+/- " +
           share_text(result.median_ns > 0 ? half / result.median_ns : 0) + ")";
  }
  if (!result.stable) text += ", unstable";
  if (const auto& throughput = result.throughput) {
    // A rate of zero counts as not measured and is left out, the same test bench_figures makes.
    if (throughput->bytes_per_second > 0) {
      text += ", " + detail::rate_text(throughput->bytes_per_second);
    }
    if (throughput->items_per_second > 0) {
      text += ", " + detail::items_rate_text(throughput->items_per_second);
    }
    // The share is optional, so its presence decides, not its value: a share of 0 is still
    // written.
    if (throughput->copy_share) {
      text += ", " + share_text(*throughput->copy_share) + " of a copy" +
              (throughput->cold_caches ? " (cold)" : "");
    }
  }
  // Where the machine counts nothing the line says nothing of counts; the
  // formats tools read say they are unavailable.
  if (const auto& counters = result.counters) {
    text += ", " + figure_number(counters->instructions) + " instructions, " +
            figure_number(counters->cycles) + " cycles";
  }
  return text;
}

std::string baseline_text(const detail::BaselineCheck& check) {
  // With no default case, a compiler that warns of unhandled enumerators can point here when a
  // standing is added. The empty string after the switch is for a value outside the enumeration.
  switch (check.standing) {
    case detail::BaselineStanding::compared:
      return "baseline " + ratio_text(check.ratio) + " " + ratio_interval_text(check.ratio_interval) +
             ", " + verdict_text(check.verdict);
    case detail::BaselineStanding::not_comparable:
      return "baseline not comparable";
    case detail::BaselineStanding::not_in_baseline:
      return "not in the baseline";
  }
  return {};
}

}  // namespace

std::string figure_number(double value) {
  // Six significant digits, with trailing zeros dropped and an exponent for large or tiny values:
  // 0.5 stays "0.5" and 1234567 becomes "1.23457e+06". The longest such text is well under 32
  // characters.
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string verdict_text(BenchVerdict verdict) {
  switch (verdict) {
    case BenchVerdict::same:
      return "the same";
    case BenchVerdict::faster:
      return "faster";
    case BenchVerdict::slower:
      return "slower";
    case BenchVerdict::inconclusive:
      return "inconclusive";
  }
  // Reached only by a value outside the enumeration, which then claims no difference either way.
  return "inconclusive";
}

const detail::BaselineCheck* baseline_check_of(const detail::Measured& measured,
                                               const BenchResult& result) {
  // The first match wins, so a comparison gets its first variant's entry as long as the entries
  // stand in variant order. The slash keeps "sort" from matching "sorted" while still matching
  // "sort/std". The pointer returned points into `measured` and is good only as long as that list
  // lives unchanged.
  for (const detail::BaselineCheck& check : measured.against_baseline) {
    if (check.name == result.name || check.name.rfind(result.name + "/", 0) == 0) return &check;
  }
  return nullptr;
}

std::string measured_line(const detail::Measured& measured) {
  std::string line;
  for (std::size_t at = 0; at < measured.results.size(); ++at) {
    if (at != 0) line += "; ";
    line += result_text(measured.results[at]);
    if (const auto* check = baseline_check_of(measured, measured.results[at])) {
      line += ", " + baseline_text(*check);
    }
  }
  if (measured.results.empty()) line = "nothing measured";
  return line;
}

// The order of the pairs here is the order in which the formats write them. `against` may be null,
// and then no baseline figure is given at all.
BenchFigures bench_figures(const BenchResult& result, const detail::BaselineCheck* against) {
  // "stable" is not marked as text, so that JSON shows a bare true or false and not a quoted word.
  BenchFigures figures{{"median", number(result.median_ns)},
                       {"low", number(result.interval_ns.low)},
                       {"high", number(result.interval_ns.high)},
                       {"iterations", std::to_string(result.iterations)},
                       {"samples", std::to_string(result.samples)},
                       {"stable", result.stable ? "true" : "false"}};
  // For values JSON can take unquoted: json_format.cpp writes them as they are, so they must
  // already be a valid number or literal.
  const auto add = [&figures](std::string name, std::string value) {
    figures.push_back({std::move(name), std::move(value)});
  };
  // For words: the flag makes JSON quote and escape the value, which variant names need since they
  // can hold arbitrary characters.
  const auto add_word = [&figures](std::string name, std::string value) {
    figures.push_back({std::move(name), std::move(value), true});
  };
  if (const auto& comparison = result.comparison) {
    add_word("first", comparison->first.name);
    add_word("second", comparison->second.name);
    add("second_median", number(comparison->second.median_ns));
    add("ratio", number(comparison->ratio));
    add("ratio_low", number(comparison->ratio_interval.low));
    add("ratio_high", number(comparison->ratio_interval.high));
    add("threshold", number(comparison->threshold));
    add_word("verdict", verdict_text(comparison->verdict));
    add("self_bias", number(comparison->self_bias));
  }
  if (const auto& throughput = result.throughput) {
    if (throughput->bytes_per_second > 0) {
      add("bytes_per_second", number(throughput->bytes_per_second));
    }
    if (throughput->items_per_second > 0) {
      add("items_per_second", number(throughput->items_per_second));
    }
    // Each copy figure is tested by itself, so one can appear without the other.
    if (throughput->copy_bytes_per_second) {
      add("copy_bytes_per_second", number(*throughput->copy_bytes_per_second));
    }
    if (throughput->copy_share) add("copy_share", number(*throughput->copy_share));
  }
  if (const auto& counters = result.counters) {
    add("instructions", number(counters->instructions));
    add("cycles", number(counters->cycles));
  } else {
    add_word("counters", "unavailable");
  }
  if (against != nullptr) {
    // A compared result gives its verdict as the word; the last branch takes whatever standing is
    // neither compared nor not comparable.
    add_word("baseline", against->standing == detail::BaselineStanding::compared
                                         ? verdict_text(against->verdict)
                                     : against->standing == detail::BaselineStanding::not_comparable
                                         ? "not comparable"
                                         : "not in the baseline");
    // The ratio and its interval are written just for a compared result, as the other standings
    // have no ratio to show.
    if (against->standing == detail::BaselineStanding::compared) {
      add("baseline_ratio", number(against->ratio));
      add("baseline_ratio_low", number(against->ratio_interval.low));
      add("baseline_ratio_high", number(against->ratio_interval.high));
    }
  }
  return figures;
}

}  // namespace tov
