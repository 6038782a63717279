/*
 * Turns check records into flat bytes and back, so that one process can send them to another.
 * There are two forms: a whole record, and interim updates that carry only failures that are new
 * or whose fate has changed. Both write and read a failure through the same pair of helpers, whose
 * field order must agree. Numbers keep the machine's own byte order, so both ends must share it. A
 * reader gives nothing at all when any part is cut short or out of range.
 */
#include "runner/verdict/record_wire.hpp"

#include <cstdint>
#include <cstring>
#include <utility>

#include "benchmarking/bench_support.hpp"

namespace tov {
namespace {

constexpr std::size_t number_size = sizeof(std::uint32_t);
constexpr std::size_t failure_head_size = 1 + 4 * number_size;  // fate, line, column, two lengths
// The highest value the reader accepts: a kind added after BuiltOnly is refused until this names
// it.
constexpr auto last_entry_kind = static_cast<std::uint8_t>(EntryEnding::Kind::BuiltOnly);
constexpr auto last_fate = static_cast<std::uint8_t>(FailureFate::OnHelper);

void put_number(std::string& wire, std::uint32_t number) {
  char bytes[number_size];
  std::memcpy(bytes, &number, number_size);
  wire.append(bytes, number_size);
}

void put_text(std::string& wire, std::string_view text) {
  put_number(wire, static_cast<std::uint32_t>(text.size()));
  wire.append(text);
}

void put_failure(std::string& wire, FailureFate fate, std::uint32_t line, std::uint32_t column,
                 std::string_view file, std::string_view message) {
  wire.push_back(static_cast<char>(fate));
  put_number(wire, line);
  put_number(wire, column);
  put_text(wire, file);
  put_text(wire, message);
}

// Reads what `wire` holds from its start on, taking what it read off it.
class WireReader {
 public:
  explicit WireReader(std::string_view wire) : wire_(wire) {}

  bool empty() const noexcept { return wire_.empty(); }

  // Refuses a value above `most`, so that the callers' casts to an enum give one of its known
  // values.
  std::optional<std::uint8_t> byte(std::uint8_t most) {
    if (wire_.empty()) return std::nullopt;
    const auto value = static_cast<std::uint8_t>(wire_.front());
    if (value > most) return std::nullopt;
    wire_.remove_prefix(1);
    return value;
  }
  std::optional<std::uint32_t> number() {
    if (wire_.size() < number_size) return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, wire_.data(), number_size);
    wire_.remove_prefix(number_size);
    return value;
  }
  std::optional<std::string> text() {
    const auto length = number();
    // The length is checked against what is left before anything is copied. The number is already
    // taken off by then, so a reader that has failed cannot be used further.
    if (!length || wire_.size() < *length) return std::nullopt;
    std::string value(wire_.substr(0, *length));
    wire_.remove_prefix(*length);
    return value;
  }
  std::optional<CheckRecord::Failure> failure() {
    // Each read depends on the one before, so testing the message alone covers all five.
    const auto fate = byte(last_fate);
    const auto line = fate ? number() : std::nullopt;
    const auto column = line ? number() : std::nullopt;
    auto file = column ? text() : std::nullopt;
    auto message = file ? text() : std::nullopt;
    if (!message) return std::nullopt;
    return CheckRecord::Failure{std::move(*message), std::move(*file), *line, *column,
                                static_cast<FailureFate>(*fate)};
  }

 private:
  std::string_view wire_;
};

}  // namespace

std::string wire_record(const CheckRecord& record) {
  // Two single bytes, the kind and the figures flag, and two numbers, the text's length and the
  // failure count: 10 bytes for a record with no text and no failures. Figures are not counted in.
  std::size_t size = 2 + 2 * number_size + record.entry.text.size();
  for (const auto& each : record.failures) {
    size += failure_head_size + each.file.size() + each.message.size();
  }
  std::string wire;
  wire.reserve(size);
  wire.push_back(static_cast<char>(record.entry.kind));
  put_text(wire, record.entry.text);
  put_number(wire, static_cast<std::uint32_t>(record.failures.size()));
  for (const auto& each : record.failures) {
    put_failure(wire, each.fate, each.line, each.column, each.file, each.message);
  }
  // Only a program with a benchmark, and so with the measuring core, has
  // figures to send.
  const detail::BenchSupport* support = detail::bench_support();
  const bool figures = record.measured && support != nullptr;
  wire.push_back(figures ? 1 : 0);
  if (figures) put_text(wire, support->measured_text(*record.measured));
  return wire;
}

std::optional<CheckRecord> read_record(std::string_view wire) {
  WireReader reader(wire);
  const auto kind = reader.byte(last_entry_kind);
  auto text = kind ? reader.text() : std::nullopt;
  const auto count = text ? reader.number() : std::nullopt;
  if (!count) return std::nullopt;
  // The process's end and whether the expected text was written are not sent; they stay unset for
  // the receiver to fill in.
  CheckRecord record{{static_cast<EntryEnding::Kind>(*kind), std::move(*text)}, {}, {}, false};
  // Nothing is reserved by the count, which is unproven: too high a one fails at the first failure
  // that is not there.
  for (std::uint32_t at = 0; at < *count; ++at) {
    auto failure = reader.failure();
    if (!failure) return std::nullopt;
    record.failures.push_back(std::move(*failure));
  }
  const auto measured = reader.byte(1);
  if (!measured) return std::nullopt;
  if (*measured == 1) {
    const auto figures = reader.text();
    const detail::BenchSupport* support = detail::bench_support();
    if (figures && support != nullptr) record.measured = support->read_measured(*figures);
    // Covers figures cut short, unreadable, or sent to a program without the measuring core.
    if (!record.measured) return std::nullopt;
  }
  if (!reader.empty()) return std::nullopt;
  return record;
}

// `told` holds the fate last sent for each index and must be kept between calls. If it is {Raised,
// WentOn} and the fates are now {EndedCheck, WentOn, WentOn}, indexes 0 and 2 are sent. With
// nothing new the result is empty.
std::string interim_updates(const std::vector<RecordedFailure>& failures,
                            std::vector<FailureFate>& told) {
  std::string wire;
  for (std::size_t index = 0; index < failures.size(); ++index) {
    const RecordedFailure& each = failures[index];
    if (index < told.size() && told[index] == each.fate) continue;
    if (index < told.size()) {
      told[index] = each.fate;
    } else {
      told.push_back(each.fate);
    }
    const SourceLocation& at = each.failure.location;
    put_number(wire, static_cast<std::uint32_t>(index));
    put_failure(wire, each.fate, at.line(), at.column(), at.file(), each.failure.message);
  }
  return wire;
}

// Takes the updates of several calls joined in order. An index equal to the size appends, a lower
// one replaces the failure sent earlier, and a higher one would leave a gap and is refused.
std::optional<std::vector<CheckRecord::Failure>> read_interim(std::string_view wire) {
  WireReader reader(wire);
  std::vector<CheckRecord::Failure> failures;
  while (!reader.empty()) {
    const auto index = reader.number();
    auto failure = index ? reader.failure() : std::nullopt;
    if (!failure || *index > failures.size()) return std::nullopt;
    if (*index == failures.size()) {
      failures.push_back(std::move(*failure));
    } else {
      failures[*index] = std::move(*failure);
    }
  }
  return failures;
}

}  // namespace tov
