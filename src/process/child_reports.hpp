#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "process/descriptor.hpp"
#include "text/expected.hpp"

namespace tov {

// Where a child sends its report: the channel's end it inherited, and the
// mark that tells its report from every other child's.
struct ReportTo {
  int socket = -1;
  std::uint64_t mark = 0;
};

// In a child: sends `text` as its report, whole. Safe after fork: no lock,
// no allocation.
Expected<void, std::error_code> send_report(ReportTo to, std::string_view text) noexcept;

// The one channel on which every child of a parent sends the report it
// leaves as it ends: a socket of records, each tagged with the child's
// mark, so that what each child sends arrives whole and apart from what
// the others send beside it. One channel for all children saves the
// parent making, reading to its end and closing a pipe for each, which is
// much of what a short check costs the parent.
class ChildReports {
 public:
  static Expected<ChildReports, std::error_code> open();

  // Where the next child sends its report; the channel keeps what arrives
  // for it until it is taken.
  ReportTo expect_report() noexcept;
  // The process that reads the reports: every reporting child's parent.
  pid_t owner() const noexcept { return owner_; }
  // The parent's end, readable when a record waits.
  int descriptor() const noexcept { return parent_end_.get(); }
  // Takes one record that waits; false when none did.
  bool receive();
  // Once the child that sends to `to` has ended: what it sent, if anything.
  std::optional<std::string> take(ReportTo to);
  // Awaits nothing more for `to`: its child never started, or is dropped.
  void forget(ReportTo to) noexcept;

 private:
  struct Awaited {
    std::uint64_t mark;
    std::string text;
    bool whole = false;
    bool sent = false;
  };

  ChildReports(Descriptor parent_end, Descriptor children_end);
  std::vector<Awaited>::iterator awaited_for(std::uint64_t mark) noexcept;

  pid_t owner_;
  Descriptor parent_end_;
  Descriptor children_end_;
  std::uint64_t next_mark_ = 1;
  std::vector<Awaited> awaited_;  // one for each child not yet taken
  std::vector<char> long_text_;   // room for the rest of a long record
};

}  // namespace tov
