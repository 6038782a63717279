/*
 * Saves benchmark timings as JSON text and judges later timings against them. Results are
 * flattened into named entries and paired with a key describing the machine, compiler and build;
 * baseline_text writes that pair and read_baseline turns it back into a Baseline. The check
 * functions then match entries by name and compute ratios only when both keys are equal. Nothing
 * is kept between calls, and reading or writing the baseline's file is left to the caller.
 */
#include "benchmarking/baseline.hpp"

#include "benchmarking/verdict.hpp"

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <thread>

namespace tov::detail {

namespace {

// Written by baseline_text and required by read_baseline, so changing it makes every text saved
// under the old number unreadable.
constexpr int baseline_format = 1;

// The first matching line stands for the whole machine: "model name : X" gives "X". If the file
// cannot be opened, the loop never runs and the fallback is returned.
std::string processor_model() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) {
      const std::size_t colon = line.find(':');
      return colon == std::string::npos ? line : line.substr(line.find_first_not_of(' ', colon + 1));
    }
  }
  return "unknown processor";
}

// The array starts zeroed and gethostname is given one byte less than its size, so the last byte
// stays NUL even when a long name is cut short.
std::string host_name() {
  std::array<char, 256> name{};
  if (gethostname(name.data(), name.size() - 1) != 0) {
    return "unknown host";
  }
  return name.data();
}

std::string compiler() {
  std::string text =
#if defined(__clang__)
      "clang++ " __clang_version__;
#elif defined(__GNUC__)
      "g++ " __VERSION__;
#else
      "unknown compiler";
#endif
#if defined(_LIBCPP_VERSION)
  text += ", libc++";
#else
  text += ", libstdc++";
#endif
  return text;
}

// Decided by the flags this source file is compiled with. The text is part of the key and compared
// whole, so one differing suffix makes two baselines incomparable.
std::string build() {
#if defined(__OPTIMIZE__)
  std::string text = "optimised";
#else
  std::string text = "unoptimised";
#endif
#if !defined(NDEBUG)
  text += ", assertions";
#endif
#if defined(__SANITIZE_ADDRESS__)
  text += ", address sanitizer";
#endif
#if defined(__SANITIZE_THREAD__)
  text += ", thread sanitizer";
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  text += ", address sanitizer";
#endif
#if __has_feature(thread_sanitizer)
  text += ", thread sanitizer";
#endif
#endif
  return text;
}

nlohmann::json entry_json(const BaselineEntry& entry) {
  return {{"name", entry.name},
          {"median_ns", entry.median_ns},
          {"low_ns", entry.interval_ns.low},
          {"high_ns", entry.interval_ns.high}};
}

}  // namespace

BaselineKey this_build_key() {
  return {processor_model() + " x" + std::to_string(std::thread::hardware_concurrency()) + " on " +
              host_name(),
          compiler(), build()};
}

std::vector<BaselineEntry> baseline_entries(const std::vector<BenchResult>& results) {
  std::vector<BaselineEntry> entries;
  for (const BenchResult& result : results) {
    // Without a comparison the result's own numbers are used; with one, only its two variants are
    // recorded, so "sort" with variants "a" and "b" gives "sort/a" and "sort/b".
    if (!result.comparison) {
      entries.push_back({result.name, result.median_ns, result.interval_ns});
      continue;
    }
    for (const BenchVariant* variant : {&result.comparison->first, &result.comparison->second}) {
      entries.push_back(
          {result.name + "/" + variant->name, variant->median_ns, variant->interval_ns});
    }
  }
  return entries;
}

std::string baseline_text(const Baseline& baseline) {
  nlohmann::json entries = nlohmann::json::array();
  for (const BaselineEntry& entry : baseline.entries) {
    entries.push_back(entry_json(entry));
  }
  const nlohmann::json document{{"format", baseline_format},
                                {"machine", baseline.key.machine},
                                {"compiler", baseline.key.compiler},
                                {"build", baseline.key.build},
                                {"benchmarks", entries}};
  return document.dump(2) + "\n";
}

Expected<Baseline, std::string> read_baseline(std::string_view text) {
  // The false argument turns parse exceptions off; a syntax error comes back as a discarded value
  // instead.
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded()) {
    return Unexpected<std::string>("not JSON");
  }
  // The object test must come first, since value() throws on any other kind of JSON. A missing
  // "format" reads as 0, which never matches.
  if (!document.is_object() || document.value("format", 0) != baseline_format) {
    return Unexpected<std::string>("not a baseline of format " + std::to_string(baseline_format));
  }
  // at() throws on a missing key and get() on a wrong type; either drops the entries read so far
  // and returns the error.
  try {
    Baseline baseline;
    baseline.key = {document.at("machine").get<std::string>(),
                    document.at("compiler").get<std::string>(),
                    document.at("build").get<std::string>()};
    for (const nlohmann::json& entry : document.at("benchmarks")) {
      baseline.entries.push_back({entry.at("name").get<std::string>(),
                                  entry.at("median_ns").get<double>(),
                                  {entry.at("low_ns").get<double>(), entry.at("high_ns").get<double>()}});
    }
    return baseline;
  } catch (const nlohmann::json::exception& error) {
    return Unexpected<std::string>(std::string("a baseline entry is missing or wrong: ") +
                                   error.what());
  }
}

std::vector<BaselineCheck> check_against_baseline(const Baseline& saved, const Baseline& now,
                                                  double threshold) {
  std::vector<BaselineCheck> checks;
  for (const BaselineEntry& entry : now.entries) {
    BaselineCheck check{entry.name};
    const auto then = std::find_if(saved.entries.begin(), saved.entries.end(),
                                   [&](const BaselineEntry& old) { return old.name == entry.name; });
    // Tested before the lookup's result, so under differing keys even a name with no saved entry
    // is reported as not_comparable.
    if (!(saved.key == now.key)) {
      check.standing = BaselineStanding::not_comparable;
    } else if (then != saved.entries.end() && then->median_ns > 0 && then->interval_ns.low > 0) {
      check.standing = BaselineStanding::compared;
      check.ratio = entry.median_ns / then->median_ns;
      // With 110 in [105, 115] now and 100 in [98, 102] then, the ratio is 1.1 and its interval
      // about [1.03, 1.17].
      check.ratio_interval = {entry.interval_ns.low / then->interval_ns.high,
                              entry.interval_ns.high / then->interval_ns.low};
      check.verdict = verdict_of(check.ratio_interval, threshold);
      check.failed = check.verdict == BenchVerdict::slower;
    }
    checks.push_back(check);
  }
  return checks;
}

std::vector<BaselineCheck> check_against_results(const Baseline& saved,
                                                 const std::vector<BenchResult>& results,
                                                 double threshold) {
  return check_against_baseline(saved, {this_build_key(), baseline_entries(results)}, threshold);
}

}  // namespace tov::detail
