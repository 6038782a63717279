/*
 * Turns the argument list into run settings in two stages. The scanner first sorts the raw strings
 * by option, checking only that each option exists and has an argument exactly when it takes one.
 * The checks on repeated and experimental options follow, and only then are the strings read as
 * numbers, modes and formats. What is refused on the way is thrown as a RunnerError, so a caller
 * never receives half-read settings.
 */
#include "runner/settings/command_line.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "runner/runner_error.hpp"
#include "text/decimal_count.hpp"
#include "runner/settings/option_table.hpp"
#include "text/utf8.hpp"

namespace tov {
namespace {

// Every value each option was given with, in order; an empty list means the
// option is absent.
struct Scan {
  // Indexed by the number of the OptionId, so each id must stay below the table's size.
  std::array<std::vector<std::string>, option_table.size()> values;
  std::vector<std::string> filters;

  bool given(OptionId id) const { return !values[static_cast<std::size_t>(id)].empty(); }
  const std::vector<std::string>& all(OptionId id) const {
    return values[static_cast<std::size_t>(id)];
  }
  // The first value is the only one for an option that may not repeat, once
  // reject_repeated_options has passed.
  std::optional<std::string> value(OptionId id) const {
    if (!given(id)) return std::nullopt;
    return all(id).front();
  }
};

[[noreturn]] void fail(std::string message) { throw RunnerError(std::move(message)); }

// Counts characters, not bytes: a two-byte letter such as "é" is one character too.
bool is_one_character(std::string_view text) {
  return !text.empty() && utf8_character_length(text.front()) == text.size();
}

const OptionDefinition* find_by_letter(std::string_view letter) {
  for (const auto& option : option_table) {
    // A '\0' marks an option without a letter, and a letter of several bytes matches none.
    if (option.letter != '\0' && letter.size() == 1 && letter.front() == option.letter) {
      return &option;
    }
  }
  return nullptr;
}

const OptionDefinition* find_by_long_name(std::string_view name) {
  for (const auto& option : option_table) {
    if (option.long_name == name) return &option;
  }
  return nullptr;
}

// The hint doubles as the mark: an option with an empty one is a plain switch.
bool takes_argument(const OptionDefinition& option) { return !option.hint.empty(); }

class Scanner {
 public:
  explicit Scanner(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  Scan run() {
    bool options_ended = false;
    // The loop has no step of its own because following_argument also advances next_, so an
    // argument consumed as an option's value is not scanned again.
    for (next_ = 0; next_ < arguments_.size();) {
      const std::string& argument = arguments_[next_++];
      // A lone "-" is a filter, and so is everything after "--", even if it starts with a dash.
      if (options_ended || argument == "-" || argument.size() < 2 || argument.front() != '-') {
        scan_.filters.push_back(argument);
      } else if (argument == "--") {
        options_ended = true;
      } else if (argument.starts_with("--")) {
        scan_long(std::string_view(argument).substr(2));
      } else {
        scan_letters(std::string_view(argument).substr(1));
      }
    }
    // Moves the result out of the member, so a scanner is good for one run.
    return std::move(scan_);
  }

 private:
  void scan_long(std::string_view body) {
    // Only the first '=' splits, so a value may hold more of them; without one, substr takes the
    // whole body as the name.
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    // A name of one character is looked up as a letter, so two dashes before a letter work as one
    // does.
    const OptionDefinition* option =
        is_one_character(name) ? find_by_letter(name) : find_by_long_name(name);
    if (option == nullptr) fail("Unrecognized option: '" + std::string(name) + "'");
    if (takes_argument(*option)) {
      // An '=' with nothing after it gives an empty value and does not reach for the next
      // argument.
      record(*option, equals != std::string_view::npos ? std::string(body.substr(equals + 1))
                                                       : following_argument(name));
    } else if (equals != std::string_view::npos) {
      fail("Option '" + std::string(name) + "' does not take an argument");
    } else {
      // The empty string is what makes given() true for a switch.
      record(*option, {});
    }
  }

  // In "-xyz", if x is a switch and y takes an argument, x is recorded and y gets "z"; were y last
  // in the group, it would take the next argument.
  void scan_letters(std::string_view group) {
    while (!group.empty()) {
      // Cuts a whole UTF-8 character, so that an error message never shows part of one.
      const std::string_view letter = group.substr(0, utf8_character_length(group.front()));
      group.remove_prefix(letter.size());
      const OptionDefinition* option = find_by_letter(letter);
      if (option == nullptr) fail("Unrecognized option: '" + std::string(letter) + "'");
      if (!takes_argument(*option)) {
        record(*option, {});
        continue;
      }
      // The rest of the group is the argument, or else the next argument is.
      record(*option, group.empty() ? following_argument(letter) : std::string(group));
      return;
    }
  }

  std::string following_argument(std::string_view name) {
    if (next_ >= arguments_.size()) {
      fail("Argument to option '" + std::string(name) + "' missing");
    }
    // Taken as it stands, even when it begins with a dash or is "--".
    return arguments_[next_++];
  }

  void record(const OptionDefinition& option, std::string value) {
    scan_.values[static_cast<std::size_t>(option.id)].push_back(std::move(value));
  }

  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
  Scan scan_;
};

void reject_repeated_options(const Scan& scan) {
  for (const auto& option : option_table) {
    if (!option.repeatable && scan.all(option.id).size() > 1) {
      fail("Option '" + std::string(option.long_name) + "' given more than once");
    }
  }
}

std::string experimental_refusal(std::string_view what) {
  return std::string(what) + " is experimental and needs `--experimental`";
}

// Experimental options need the switch, and the switch needs the marker.
void reject_experimental_options(const Scan& scan, const RunnerEnvironment& environment) {
  const bool switch_on = scan.given(OptionId::Experimental);
  // The switch is refused without the marker even when no experimental option is used with it.
  if (switch_on && environment.experimental != "1") {
    fail("the option `--experimental` is only accepted while TOV_EXPERIMENTAL=1 is set");
  }
  if (switch_on) return;
  // The table's mark is the one list of experimental options; the switch
  // carries it too, to be shown among them.
  for (const auto& option : option_table) {
    if (option.shown == OptionShown::AsExperimental && option.id != OptionId::Experimental &&
        scan.given(option.id)) {
      fail(experimental_refusal("the option `--" + std::string(option.long_name) + "`"));
    }
  }
}

std::optional<std::size_t> thread_count_setting(const Scan& scan) {
  const auto text = scan.value(OptionId::TestThreads);
  if (!text) return std::nullopt;
  const auto parsed = parse_count(*text);
  if (!parsed) {
    fail("argument for --test-threads must be a number > 0 (error: " + parsed.error() + ")");
  }
  const std::size_t count = *parsed;
  // Zero parses as a number, so it needs a refusal of its own.
  if (count == 0) fail("argument for --test-threads must not be 0");
  return count;
}

ColourMode colour_setting(const Scan& scan) {
  const std::string mode = scan.value(OptionId::Color).value_or("auto");
  if (mode == "auto") return ColourMode::Auto;
  if (mode == "always") return ColourMode::Always;
  if (mode == "never") return ColourMode::Never;
  fail("argument for --color must be auto, always, or never (was " + mode + ")");
}

OutputFormat format_setting(const Scan& scan) {
  const auto format = scan.value(OptionId::Format);
  // A format that is named wins over the quiet switch, which only changes the default.
  if (!format) return scan.given(OptionId::Quiet) ? OutputFormat::Terse : OutputFormat::Pretty;
  const FormatDefinition* definition = find_report_format(*format);
  if (definition == nullptr) {
    fail("argument for --format must be pretty, terse, json or junit (was " + *format + ")");
  }
  // Formats carry their own experimental mark, which the check over the option table does not see.
  if (definition->experimental && !scan.given(OptionId::Experimental)) {
    fail(experimental_refusal("the format `" + *format + "`"));
  }
  return definition->format;
}

// A decimal number of 64 bits, without sign.
std::optional<std::uint64_t> shuffle_seed_setting(const Scan& scan) {
  const auto text = scan.value(OptionId::ShuffleSeed);
  if (!text) return std::nullopt;
  const auto parsed = parse_count(*text);
  // A leading plus is refused here, whatever parse_count makes of it.
  if (text->starts_with('+') || !parsed) {
    fail("argument for --shuffle-seed must be a decimal number from 0 to 18446744073709551615 "
         "(was " + *text + ")");
  }
  return *parsed;
}

RunSettings derive_settings(Scan scan) {
  if (scan.given(OptionId::IncludeIgnored) && scan.given(OptionId::Ignored)) {
    fail("the options --include-ignored and --ignored are mutually exclusive");
  }
  RunSettings settings;
  settings.thread_count = thread_count_setting(scan);
  settings.colour = colour_setting(scan);
  settings.format = format_setting(scan);
  settings.shuffle_seed = shuffle_seed_setting(scan);
  // A seed alone turns shuffling on.
  settings.shuffle = settings.shuffle_seed.has_value() || scan.given(OptionId::Shuffle);
  settings.report_time = scan.given(OptionId::ReportTime);

  settings.ignored_mode = scan.given(OptionId::IncludeIgnored) ? IgnoredMode::IncludeIgnored
                          : scan.given(OptionId::Ignored)      ? IgnoredMode::OnlyIgnored
                                                               : IgnoredMode::Normal;
  settings.exact = scan.given(OptionId::Exact);
  settings.list_only = scan.given(OptionId::List);
  // With neither switch only checks run, with the bench switch only benchmarks, and with both
  // switches both.
  settings.run_checks = !scan.given(OptionId::Bench) || scan.given(OptionId::Test);
  settings.run_benchmarks = scan.given(OptionId::Bench);
  settings.show_output = scan.given(OptionId::ShowOutput);
  settings.log_file = scan.value(OptionId::Logfile);
  // Capture is only ever turned off here; otherwise the default of RunSettings stands.
  if (scan.given(OptionId::NoCapture) || scan.given(OptionId::NoCaptureDeprecated)) {
    settings.capture = false;
  }
  settings.skip_patterns = scan.all(OptionId::Skip);
  // The scan is this function's own copy and its filters are not read again, so they can be moved.
  settings.filters = std::move(scan.filters);
  return settings;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments,
                               const RunnerEnvironment& environment) {
  Scan scan = Scanner(arguments).run();
  reject_repeated_options(scan);
  // Help is answered before any value is read, so a bad colour or thread count does not hinder it,
  // while an unknown or repeated option still fails.
  if (scan.given(OptionId::Help)) return {true, {}};
  reject_experimental_options(scan, environment);
  CommandLine command_line{false, derive_settings(std::move(scan))};
  // The environment's filter is a fallback: one filter on the command line is enough to set it
  // aside.
  if (command_line.settings.filters.empty() && environment.engine_filter) {
    command_line.settings.filters.push_back(*environment.engine_filter);
  }
  return command_line;
}

}  // namespace tov
