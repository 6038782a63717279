#include "runner/settings/bench_plan.hpp"

#include "runner/settings/valued_variable.hpp"
#include "text/decimal_count.hpp"

namespace tov {
namespace {

// "2", "0.25": a whole part and at most `decimals` decimals, as a count of
// the smallest unit; none for anything else or 0.
std::optional<std::size_t> decimal(const std::string& text, std::size_t decimals) {
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  if (whole.empty() || fraction.size() > decimals ||
      (point != std::string::npos && fraction.empty())) {
    return std::nullopt;
  }
  const auto units = parse_count(whole);
  if (!units || *units > 1'000'000'000) return std::nullopt;
  fraction.resize(decimals, '0');
  const auto parts = decimals == 0 ? Expected<std::size_t, std::string>(0) : parse_count(fraction);
  if (!parts) return std::nullopt;
  std::size_t scale = 1;
  for (std::size_t at = 0; at < decimals; ++at) scale *= 10;
  const std::size_t value = *units * scale + *parts;
  if (value == 0) return std::nullopt;
  return value;
}

std::optional<std::chrono::nanoseconds> parse_budget(const std::string& text) {
  const auto thousandths = decimal(text, 3);
  if (!thousandths) return std::nullopt;
  return std::chrono::milliseconds(static_cast<long long>(*thousandths));
}

std::optional<double> parse_threshold(const std::string& text) {
  const auto hundredths = decimal(text, 2);
  if (!hundredths || *hundredths > 100 * 100) return std::nullopt;
  return static_cast<double>(*hundredths) / (100.0 * 100.0);
}

std::optional<std::string> parse_path(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

constexpr ValuedVariable<std::chrono::nanoseconds> budget_variable{
    "TOV_BENCH_BUDGET", &RunnerEnvironment::bench_budget, parse_budget,
    "a number of seconds above 0 with at most three decimals"};
constexpr ValuedVariable<double> threshold_variable{
    "TOV_BENCH_THRESHOLD", &RunnerEnvironment::bench_threshold, parse_threshold,
    "a percentage above 0 and at most 100, with at most two decimals"};
constexpr ValuedVariable<std::string> baseline_variable{
    "TOV_BENCH_BASELINE", &RunnerEnvironment::bench_baseline, parse_path, "a file's path"};
constexpr ValuedVariable<std::string> save_variable{
    "TOV_BENCH_SAVE", &RunnerEnvironment::bench_save, parse_path, "a file's path"};

}  // namespace

BenchPlan settle_bench_plan(const RunnerEnvironment& environment) {
  BenchPlan plan;
  plan.budget = read_value(budget_variable, environment);
  if (const auto threshold = read_value(threshold_variable, environment)) {
    plan.slower_than_baseline = *threshold;
  }
  plan.baseline_file = read_value(baseline_variable, environment);
  plan.save_file = read_value(save_variable, environment);
  return plan;
}

}  // namespace tov
