#include "process/child_reports.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <span>

#include "process/raw_output.hpp"
#include "process/runner_descriptors.hpp"

namespace tov {
namespace {

// A record: which of the child's reports it carries, whether that report
// ends with it, and up to a page of the report, well within what the
// socket takes whole. A child whose check returned while its helpers go on
// says so before its report (Lingers, with the pipes it writes on from
// then on), and each failure of theirs after that (Outside).
enum class Kind : std::uint32_t { Report, Interim, Lingers, Outside };
struct RecordHead {
  Kind kind;
  std::uint32_t last;
};
constexpr std::size_t record_size = 4096;
constexpr std::size_t text_per_record = record_size - sizeof(RecordHead);
// The most descriptors a record carries: a lingering child's two pipes.
constexpr std::size_t passed_most = 2;

// Whether `fd` is still the channel's end the child inherited. Through
// syscall(2), as the child's other calls: each further libc function a
// forked child calls first costs it a page fault.
bool still_the_channel(const ReportTo& to) noexcept {
  struct stat now {};
  return ::syscall(SYS_newfstatat, to.socket, "", &now, AT_EMPTY_PATH) == 0 &&
         now.st_dev == to.device && now.st_ino == to.inode;
}

// A socket of the child's own to the channel's address: the check closed
// the end it inherited, or put another file at its number.
Descriptor reconnected(const ReportTo& to) noexcept {
  Descriptor fresh(static_cast<int>(::syscall(SYS_socket, AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)));
  if (fresh.open() && ::syscall(SYS_connect, fresh.get(), &to.address, to.address_length) != 0) {
    fresh.reset();
  }
  return fresh;
}

Expected<void, std::error_code> send_record(int socket, msghdr& message) noexcept {
  while (::syscall(SYS_sendmsg, socket, &message, MSG_NOSIGNAL) < 0) {
    // A check may have made every descriptor it found non-blocking.
    if (!write_may_go_on(socket)) return Unexpected(last_system_error());
  }
  return {};
}

Expected<void, std::error_code> send_as(const ReportTo& to, std::string_view text, Kind kind,
                                        std::span<const int> passed = {}) noexcept {
  Descriptor fresh;
  int socket = to.socket;
  if (!still_the_channel(to)) {
    fresh = reconnected(to);
    socket = fresh.get();
  }
  do {
    const std::string_view part = text.substr(0, text_per_record);
    text.remove_prefix(part.size());
    RecordHead head{kind, text.empty() ? 1U : 0U};
    iovec pieces[2] = {{&head, sizeof head}, {const_cast<char*>(part.data()), part.size()}};
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = 2;
    alignas(cmsghdr) char rights[CMSG_SPACE(passed_most * sizeof(int))];
    if (!passed.empty()) {
      message.msg_control = rights;
      message.msg_controllen = CMSG_SPACE(passed.size() * sizeof(int));
      cmsghdr* const rights_part = CMSG_FIRSTHDR(&message);
      rights_part->cmsg_level = SOL_SOCKET;
      rights_part->cmsg_type = SCM_RIGHTS;
      rights_part->cmsg_len = CMSG_LEN(passed.size() * sizeof(int));
      std::memcpy(CMSG_DATA(rights_part), passed.data(), passed.size() * sizeof(int));
    }
    if (auto sent = send_record(socket, message); !sent) {
      // The inherited end may have been shut down under the check: the
      // record goes again, as it is, on a socket of the child's own.
      if (fresh.open()) return sent;
      fresh = reconnected(to);
      if (!fresh.open()) return sent;
      socket = fresh.get();
      if (sent = send_record(socket, message); !sent) return sent;
    }
  } while (!text.empty());
  return {};
}

// What the system attached to a record: the process that sent it, and the
// descriptors it carries, held so that they close unless taken.
struct Attached {
  pid_t sender = 0;
  std::array<Descriptor, passed_most> passed;
};

Attached attached_to(const msghdr& message) noexcept {
  Attached attached;
  for (const cmsghdr* part = CMSG_FIRSTHDR(&message); part != nullptr;
       part = CMSG_NXTHDR(const_cast<msghdr*>(&message), const_cast<cmsghdr*>(part))) {
    if (part->cmsg_level != SOL_SOCKET) continue;
    if (part->cmsg_type == SCM_CREDENTIALS) {
      ucred credentials{};
      std::memcpy(&credentials, CMSG_DATA(part), sizeof credentials);
      attached.sender = credentials.pid;
    } else if (part->cmsg_type == SCM_RIGHTS) {
      const std::size_t count = (part->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      for (std::size_t at = 0; at < count; ++at) {
        int fd = -1;
        std::memcpy(&fd, CMSG_DATA(part) + at * sizeof(int), sizeof fd);
        Descriptor held(fd);
        if (at < passed_most) attached.passed[at] = std::move(held);
      }
    }
  }
  return attached;
}

// An abstract address no other run has: the process's id and 128 random
// bits, as hexadecimal digits.
Expected<ReportTo, std::error_code> fresh_address() {
  unsigned char random[16];
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    return Unexpected(last_system_error());
  }
  std::string name = std::string(1, '\0') + "tov-reports-" + std::to_string(::getpid()) + "-";
  for (const unsigned char byte : random) {
    name += "0123456789abcdef"[byte >> 4];
    name += "0123456789abcdef"[byte & 15];
  }
  ReportTo to;
  to.address.sun_family = AF_UNIX;
  std::memcpy(to.address.sun_path, name.data(), name.size());
  to.address_length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
  return to;
}

}  // namespace

Expected<void, std::error_code> send_report(const ReportTo& to, std::string_view text) noexcept {
  return send_as(to, text, Kind::Report);
}

Expected<void, std::error_code> send_interim_report(const ReportTo& to,
                                                    std::string_view text) noexcept {
  return send_as(to, text, Kind::Interim);
}

Expected<void, std::error_code> send_lingering(const ReportTo& to, int output,
                                               int errors) noexcept {
  const int pipes[] = {output, errors};
  return send_as(to, {}, Kind::Lingers,
                 output < 0 || errors < 0 ? std::span<const int>() : std::span<const int>(pipes));
}

Expected<void, std::error_code> send_failure_outside_checks(const ReportTo& to) noexcept {
  return send_as(to, {}, Kind::Outside);
}

Expected<ChildReports, std::error_code> ChildReports::open() {
  auto to = fresh_address();
  if (!to) return Unexpected(to.error());
  Descriptor parent_end(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  Descriptor children_end(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  const int on = 1;
  struct stat end {};
  if (!parent_end.open() || !children_end.open() ||
      ::setsockopt(parent_end.get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
      ::bind(parent_end.get(), reinterpret_cast<const sockaddr*>(&to->address),
             to->address_length) != 0 ||
      ::connect(children_end.get(), reinterpret_cast<const sockaddr*>(&to->address),
                to->address_length) != 0 ||
      ::fstat(children_end.get(), &end) != 0) {
    return Unexpected(last_system_error());
  }
  children_end.reset(at_band_floor(children_end.release()));
  parent_end.reset(above_checks(parent_end.release()));
  to->socket = children_end.get();
  to->device = end.st_dev;
  to->inode = end.st_ino;
  return ChildReports(std::move(parent_end), std::move(children_end), *to);
}

ChildReports::ChildReports(Descriptor parent_end, Descriptor children_end, ReportTo to)
    : owner_(::getpid()),
      parent_end_(std::move(parent_end)),
      children_end_(std::move(children_end)),
      to_(to),
      long_text_(text_per_record) {}

void ChildReports::expect(pid_t child) { awaited_.push_back({child}); }

bool ChildReports::receive() {
  // Most reports are a few bytes: they land on the stack, beside the head,
  // and only a longer one is written to the spare room. A page-long buffer
  // on the stack would be a write to a page the last fork shared.
  RecordHead head{};
  char short_text[256];
  iovec pieces[3] = {{&head, sizeof head},
                     {short_text, sizeof short_text},
                     {long_text_.data(), long_text_.size()}};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred)) +
                                 CMSG_SPACE(passed_most * sizeof(int))];
  msghdr message{};
  message.msg_iov = pieces;
  message.msg_iovlen = 3;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t got = ::recvmsg(parent_end_.get(), &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
  if (got < 0) return errno == EINTR;
  Attached attached = attached_to(message);
  if (got < static_cast<ssize_t>(sizeof head)) return true;
  // A record no awaited child sent is a stray's: a copy a check forked, a
  // process it started, or one from outside.
  const auto awaited = awaited_for(attached.sender);
  if (awaited == awaited_.end()) return true;
  if (head.kind == Kind::Outside) {
    awaited->sent.failed_outside = true;
    return true;
  }
  if (awaited->sent.report) return true;
  if (head.kind == Kind::Lingers) {
    awaited->lingers = true;
    for (std::size_t at = 0; at < passed_most; ++at) {
      awaited->later[at].reset(above_checks(attached.passed[at].release()));
    }
    return true;
  }
  const bool interim = head.kind == Kind::Interim;
  std::string& part = interim ? awaited->interim_part : awaited->report_part;
  const std::size_t text = static_cast<std::size_t>(got) - sizeof head;
  part.append(short_text, std::min(text, sizeof short_text));
  if (text > sizeof short_text) part.append(long_text_.data(), text - sizeof short_text);
  if (head.last != 0) {
    if (interim) {
      // Each adds to those before it.
      if (!awaited->sent.interim) awaited->sent.interim.emplace();
      awaited->sent.interim->append(part);
    } else {
      awaited->sent.report = std::move(part);
      if (awaited->lingers) ++early_waiting_;
    }
    part.clear();
  }
  return true;
}

std::optional<EarlyReport> ChildReports::take_early(pid_t child) {
  // Asked for every child as the runner waits: most runs never have one.
  if (early_waiting_ == 0) return std::nullopt;
  const auto awaited = awaited_for(child);
  if (awaited == awaited_.end() || !awaited->lingers || !awaited->sent.report ||
      awaited->early_taken) {
    return std::nullopt;
  }
  --early_waiting_;
  awaited->early_taken = true;
  return EarlyReport{std::move(*awaited->sent.report), std::move(awaited->later[0]),
                     std::move(awaited->later[1])};
}

SentReports ChildReports::take(pid_t child) {
  const auto awaited = awaited_for(child);
  if (awaited == awaited_.end()) return {};
  // What a child sent before it ended waits on the channel already, maybe
  // behind another child's; records only ever add to what is awaited.
  // A lingering child may have reported its helpers' failures after its
  // report: every record that waits is taken.
  while ((!awaited->sent.report || awaited->lingers) && receive()) {
  }
  if (awaited->lingers && awaited->sent.report && !awaited->early_taken) --early_waiting_;
  SentReports sent = std::move(awaited->sent);
  awaited_.erase(awaited);
  return sent;
}

void ChildReports::forget(pid_t child) noexcept {
  const auto awaited = awaited_for(child);
  if (awaited == awaited_.end()) return;
  if (awaited->lingers && awaited->sent.report && !awaited->early_taken) --early_waiting_;
  awaited_.erase(awaited);
}

auto ChildReports::awaited_for(pid_t child) noexcept -> std::vector<Awaited>::iterator {
  return std::find_if(awaited_.begin(), awaited_.end(),
                      [child](const Awaited& each) { return each.child == child; });
}

}  // namespace tov
