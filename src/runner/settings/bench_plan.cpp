/*
 * Turns four environment variables into a plan for measuring benchmarks. Each variable is a
 * constant that ties its name to a field of the environment, a parser and the wording of what it
 * accepts, and read_value takes it from there. A parser answers nullopt for text it refuses.
 */
#include "runner/settings/bench_plan.hpp"

#include "runner/settings/valued_variable.hpp"
#include "text/decimal_count.hpp"

namespace tov {
namespace {

std::optional<std::chrono::nanoseconds> parse_budget(const std::string& text) {
  const auto thousandths = parse_fixed_point(text, 3, 1'000'000'000);
  // The text is read in thousandths of a second, which are milliseconds: "1.5" becomes 1500.
  if (!thousandths || *thousandths == 0) return std::nullopt;
  return std::chrono::milliseconds(static_cast<long long>(*thousandths));
}

std::optional<double> parse_threshold(const std::string& text) {
  const auto hundredths = parse_fixed_point(text, 2, 100);
  // The limit is tested again in hundredths, since 100.5 percent would be 10050 and is above
  // 10000.
  if (!hundredths || *hundredths == 0 || *hundredths > 100 * 100) return std::nullopt;
  // Hundredths of a percent become a share: 5 percent is 500, and 500 / 10000 is 0.05.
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
  // Without a value the plan keeps its own default share.
  if (const auto threshold = read_value(threshold_variable, environment)) {
    plan.slower_than_baseline = *threshold;
  }
  plan.baseline_file = read_value(baseline_variable, environment);
  plan.save_file = read_value(save_variable, environment);
  return plan;
}

}  // namespace tov
