/*
 * Writes measured results and their baseline checks as JSON text and reads them back. Each writer
 * ending in _json has a reader that expects the same keys, so the two have to change together.
 * Parts a result may lack are left out of the text, and enumerations travel as numbers that are
 * checked on reading. The readers throw on anything unexpected, and read_measured() turns that
 * into an empty optional.
 */
#include "benchmarking/measured_text.hpp"

#include <nlohmann/json.hpp>

#include <utility>

namespace tov::detail {
namespace {

using nlohmann::json;

// An interval is a two-element array with the low end first; interval_of() relies on that order.
json interval_json(const BenchInterval& interval) { return json::array({interval.low, interval.high}); }

BenchInterval interval_of(const json& value) {
  return {value.at(0).get<double>(), value.at(1).get<double>()};
}

// Keeps the key in the text with null for a missing figure, so that optional_of() can require the
// key and still tell "none" from zero.
json optional_json(const std::optional<double>& value) {
  return value ? json(*value) : json(nullptr);
}

std::optional<double> optional_of(const json& value) {
  if (value.is_null()) return std::nullopt;
  return value.get<double>();
}

json variant_json(const BenchVariant& variant) {
  return {{"name", variant.name},
          {"median", variant.median_ns},
          {"interval", interval_json(variant.interval_ns)}};
}

BenchVariant variant_of(const json& value) {
  return {value.at("name").get<std::string>(), value.at("median").get<double>(),
          interval_of(value.at("interval"))};
}

json result_json(const BenchResult& result) {
  // A braced list of pairs that each begin with a string becomes a JSON object. result_of()
  // requires every key in this first group.
  json value = {{"name", result.name},
                {"median", result.median_ns},
                {"interval", interval_json(result.interval_ns)},
                {"iterations", result.iterations},
                {"iterations_per_sample", result.iterations_per_sample},
                {"samples", result.samples},
                {"stable", result.stable},
                {"measuring_seconds", result.measuring_seconds},
                {"overhead_seconds", result.overhead_seconds}};
  // The key is written just when there is a comparison; its absence, not a null, is what
  // result_of() takes as none.
  if (const auto& comparison = result.comparison) {
    value["comparison"] = {{"first", variant_json(comparison->first)},
                           {"second", variant_json(comparison->second)},
                           {"ratio", comparison->ratio},
                           {"ratio_interval", interval_json(comparison->ratio_interval)},
                           {"threshold", comparison->threshold},
                           {"verdict", static_cast<int>(comparison->verdict)},
                           {"self_bias", comparison->self_bias},
                           {"rounds", comparison->rounds}};
  }
  // The result's own verdict is optional and separate from the one inside the comparison, so each
  // is written and read by itself.
  if (result.verdict) value["verdict"] = static_cast<int>(*result.verdict);
  if (const auto& throughput = result.throughput) {
    value["throughput"] = {{"bytes_per_second", throughput->bytes_per_second},
                           {"items_per_second", throughput->items_per_second},
                           {"copy_bytes_per_second", optional_json(throughput->copy_bytes_per_second)},
                           {"copy_share", optional_json(throughput->copy_share)},
                           {"cold_caches", throughput->cold_caches}};
  }
  if (const auto& counters = result.counters) {
    value["counters"] = {{"instructions", counters->instructions}, {"cycles", counters->cycles}};
  }
  return value;
}

// Accepts numbers from 0 up to inconclusive, which therefore has to stay the highest enumerator.
// Without the check, a number such as 99 would be cast to a verdict that has no name. The
// exception belongs to the JSON library's family, so read_measured() catches it like a missing
// key.
BenchVerdict verdict_of(const json& value) {
  const int verdict = value.get<int>();
  if (verdict < 0 || verdict > static_cast<int>(BenchVerdict::inconclusive)) {
    throw json::other_error::create(501, "not a verdict", &value);
  }
  return static_cast<BenchVerdict>(verdict);
}

BenchResult result_of(const json& value) {
  BenchResult result;
  // at() throws when a key is missing and get() when its value has the wrong type, so a damaged
  // result is refused rather than filled with defaults. Keys that are not asked for are ignored.
  result.name = value.at("name").get<std::string>();
  result.median_ns = value.at("median").get<double>();
  result.interval_ns = interval_of(value.at("interval"));
  result.iterations = value.at("iterations").get<std::uint64_t>();
  result.iterations_per_sample = value.at("iterations_per_sample").get<std::uint64_t>();
  result.samples = value.at("samples").get<std::uint64_t>();
  result.stable = value.at("stable").get<bool>();
  result.measuring_seconds = value.at("measuring_seconds").get<double>();
  result.overhead_seconds = value.at("overhead_seconds").get<double>();
  // Once the optional part is present, its own fields are required: a comparison without a ratio
  // makes the whole text unreadable.
  if (const auto found = value.find("comparison"); found != value.end()) {
    BenchComparison comparison;
    comparison.first = variant_of(found->at("first"));
    comparison.second = variant_of(found->at("second"));
    comparison.ratio = found->at("ratio").get<double>();
    comparison.ratio_interval = interval_of(found->at("ratio_interval"));
    comparison.threshold = found->at("threshold").get<double>();
    comparison.verdict = verdict_of(found->at("verdict"));
    comparison.self_bias = found->at("self_bias").get<double>();
    comparison.rounds = found->at("rounds").get<std::uint64_t>();
    result.comparison = std::move(comparison);
  }
  if (const auto found = value.find("verdict"); found != value.end()) {
    result.verdict = verdict_of(*found);
  }
  if (const auto found = value.find("throughput"); found != value.end()) {
    BenchThroughput throughput;
    throughput.bytes_per_second = found->at("bytes_per_second").get<double>();
    throughput.items_per_second = found->at("items_per_second").get<double>();
    // These two may be null, since a benchmark that declares just items has no copy to stand
    // beside.
    throughput.copy_bytes_per_second = optional_of(found->at("copy_bytes_per_second"));
    throughput.copy_share = optional_of(found->at("copy_share"));
    throughput.cold_caches = found->at("cold_caches").get<bool>();
    result.throughput = throughput;
  }
  if (const auto found = value.find("counters"); found != value.end()) {
    result.counters = BenchCounters{found->at("instructions").get<double>(),
                                    found->at("cycles").get<double>()};
  }
  return result;
}

json check_json(const BaselineCheck& check) {
  return {{"name", check.name},
          {"standing", static_cast<int>(check.standing)},
          {"ratio", check.ratio},
          {"ratio_interval", interval_json(check.ratio_interval)},
          {"verdict", static_cast<int>(check.verdict)},
          {"failed", check.failed}};
}

BaselineCheck check_of(const json& value) {
  const int standing = value.at("standing").get<int>();
  // The same kind of check as for verdicts, with not_in_baseline as the highest number allowed.
  if (standing < 0 || standing > static_cast<int>(BaselineStanding::not_in_baseline)) {
    throw json::other_error::create(501, "not a standing", &value);
  }
  // The values fill BaselineCheck by position, so their order here has to follow the order of its
  // fields.
  return {value.at("name").get<std::string>(), static_cast<BaselineStanding>(standing),
          value.at("ratio").get<double>(), interval_of(value.at("ratio_interval")),
          verdict_of(value.at("verdict")), value.at("failed").get<bool>()};
}

}  // namespace

std::string measured_text(const Measured& measured) {
  // Starting from an explicit array makes an empty list come out as [] rather than null.
  json results = json::array();
  for (const BenchResult& result : measured.results) results.push_back(result_json(result));
  json checks = json::array();
  for (const BaselineCheck& check : measured.against_baseline) checks.push_back(check_json(check));
  // Two rules for what goes in: names have to be valid UTF-8, because dump() throws otherwise, and
  // figures have to be finite, because the library writes infinity and NaN as null, which
  // get<double>() refuses on reading.
  return json{{"results", std::move(results)}, {"against_baseline", std::move(checks)}}.dump();
}

std::optional<Measured> read_measured(std::string_view text) {
  // Everything is read inside the try, so malformed text, a missing key, a wrong type or a number
  // outside its enumeration all give an empty optional. Results read before the failure are
  // dropped with it, and the caller never sees half of a measurement.
  try {
    const json value = json::parse(text);
    Measured measured;
    for (const json& each : value.at("results")) measured.results.push_back(result_of(each));
    // The list is required even when nothing was compared with a baseline; the writer then
    // supplies an empty one.
    for (const json& each : value.at("against_baseline")) {
      measured.against_baseline.push_back(check_of(each));
    }
    return measured;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

}  // namespace tov::detail
