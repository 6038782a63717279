#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "process/descriptor.hpp"
#include "text/expected.hpp"

namespace tov {

// Where a child sends its reports: the channel's end it inherited, what
// that end is (its device and inode, to tell it from whatever a check put
// at its number), and the channel's address, by which a child reaches it
// again once its check closed or replaced that end.
struct ReportTo {
  int socket = -1;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  sockaddr_un address{};
  socklen_t address_length = 0;
};

// In a child: sends `text` as its report, whole: what it tells as its body
// returns. Safe after fork: no lock, no allocation while the inherited end
// is the channel's.
Expected<void, std::error_code> send_report(const ReportTo& to, std::string_view text) noexcept;

// In a child: sends `text` as what it adds to what it would report if it
// ended now; kept apart from its report, the interim reports of a child
// joined in the order sent, each whole or not at all.
Expected<void, std::error_code> send_interim_report(const ReportTo& to,
                                                    std::string_view text) noexcept;

// In a child whose check returned while helpers it started still run: says
// so, before its report, handing over the reading ends of the pipes it
// writes its output and error on from now on (none when either is -1: its
// output is not captured, or no pipe could be made).
Expected<void, std::error_code> send_lingering(const ReportTo& to, int output,
                                               int errors) noexcept;

// In a lingering child: one of its helpers reported a failure after its
// check returned.
Expected<void, std::error_code> send_failure_outside_checks(const ReportTo& to) noexcept;

// What a child sent: its report, its interim reports joined, and whether a
// failure outside any check was reported in it.
struct SentReports {
  std::optional<std::string> report;
  std::optional<std::string> interim;
  bool failed_outside = false;
};

// The report of a child whose check returned while its helpers go on, as
// soon as it came, and the pipes it writes on from then on (closed when
// its output is not captured).
struct EarlyReport {
  std::string report;
  Descriptor output;
  Descriptor errors;
};

// The one channel on which every child of a parent sends its reports: a
// datagram socket bound to an abstract address of the run's own, each
// record arriving whole with the process id of the process that sent it,
// which the system vouches for. A record is a child's only when that child
// sent it: not a process it forked, nor any other. One channel for all
// children saves the parent making, reading to its end and closing a pipe
// for each, which is much of what a short check costs the parent.
class ChildReports {
 public:
  static Expected<ChildReports, std::error_code> open();

  // Where every child sends its reports.
  const ReportTo& report_to() const noexcept { return to_; }
  // The process that reads the reports: every reporting child's parent.
  pid_t owner() const noexcept { return owner_; }
  // The parent's end, readable when a record waits.
  int descriptor() const noexcept { return parent_end_.get(); }
  // Keeps what `child` sends from now on until it is taken.
  void expect(pid_t child);
  // Takes one record that waits; false when none did.
  bool receive();
  // Once, as soon as it came: the report of `child` if it lingers.
  std::optional<EarlyReport> take_early(pid_t child);
  // Once `child` has ended: what it sent (its report only if not taken
  // early).
  SentReports take(pid_t child);
  // Awaits nothing more from `child`: it is dropped.
  void forget(pid_t child) noexcept;

 private:
  struct Awaited {
    pid_t child;
    SentReports sent{};
    std::string report_part{};  // of a report sent in several records
    std::string interim_part{};
    bool lingers = false;  // its check returned while its helpers go on
    bool early_taken = false;
    std::array<Descriptor, 2> later{};  // the pipes it writes on once it lingers
  };

  ChildReports(Descriptor parent_end, Descriptor children_end, ReportTo to);
  std::vector<Awaited>::iterator awaited_for(pid_t child) noexcept;

  pid_t owner_;
  Descriptor parent_end_;
  Descriptor children_end_;
  ReportTo to_;
  std::vector<Awaited> awaited_;  // one for each child not yet taken
  std::vector<char> long_text_;   // room for the rest of a long record
  std::size_t early_waiting_ = 0;  // early reports come and not yet taken
};

}  // namespace tov
