#include "process/child_reports.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "process/raw_output.hpp"

namespace tov {
namespace {

// A record: the sender's mark, whether the report ends with it, and up to a
// page of the report, well within what the socket takes whole.
struct RecordHead {
  std::uint64_t mark;
  std::uint64_t last;
};
constexpr std::size_t record_size = 4096;
constexpr std::size_t text_per_record = record_size - sizeof(RecordHead);

}  // namespace

Expected<void, std::error_code> send_report(ReportTo to, std::string_view text) noexcept {
  do {
    const std::string_view part = text.substr(0, text_per_record);
    text.remove_prefix(part.size());
    RecordHead head{to.mark, text.empty() ? 1U : 0U};
    iovec pieces[2] = {{&head, sizeof head}, {const_cast<char*>(part.data()), part.size()}};
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = 2;
    // Through syscall(2), as the child's other calls: each further libc
    // function a forked child calls first costs it a page fault.
    while (::syscall(SYS_sendmsg, to.socket, &message, MSG_NOSIGNAL) < 0) {
      if (errno == EINTR) continue;
      // A check may have made every descriptor it found non-blocking.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd writable{to.socket, POLLOUT, 0};
        if (::poll(&writable, 1, -1) >= 0 || errno == EINTR) continue;
      }
      return Unexpected(last_system_error());
    }
  } while (!text.empty());
  return {};
}

Expected<ChildReports, std::error_code> ChildReports::open() {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    return Unexpected(last_system_error());
  }
  return ChildReports(Descriptor(ends[0]), Descriptor(ends[1]));
}

ChildReports::ChildReports(Descriptor parent_end, Descriptor children_end)
    : owner_(::getpid()),
      parent_end_(std::move(parent_end)),
      children_end_(std::move(children_end)),
      long_text_(text_per_record) {}

ReportTo ChildReports::expect_report() noexcept {
  const std::uint64_t mark = next_mark_++;
  awaited_.push_back({mark, {}});
  return {children_end_.get(), mark};
}

bool ChildReports::receive() {
  // Most reports are a few bytes: they land on the stack, beside the head,
  // and only a longer one is written to the spare room. A page-long buffer
  // on the stack would be a write to a page the last fork shared.
  RecordHead head{};
  char short_text[256];
  iovec pieces[3] = {{&head, sizeof head},
                     {short_text, sizeof short_text},
                     {long_text_.data(), long_text_.size()}};
  msghdr message{};
  message.msg_iov = pieces;
  message.msg_iovlen = 3;
  const ssize_t got = ::recvmsg(parent_end_.get(), &message, MSG_DONTWAIT);
  if (got < 0) return errno == EINTR;
  if (got < static_cast<ssize_t>(sizeof head)) return true;
  // A record for no child awaited is a stray's, a process a check started.
  const auto awaited = awaited_for(head.mark);
  if (awaited == awaited_.end() || awaited->whole) return true;
  const std::size_t text = static_cast<std::size_t>(got) - sizeof head;
  awaited->text.append(short_text, std::min(text, sizeof short_text));
  if (text > sizeof short_text) awaited->text.append(long_text_.data(), text - sizeof short_text);
  awaited->sent = true;
  awaited->whole = head.last != 0;
  return true;
}

std::optional<std::string> ChildReports::take(ReportTo to) {
  const auto awaited = awaited_for(to.mark);
  if (awaited == awaited_.end()) return std::nullopt;
  // What a child sent before it ended waits on the channel already, maybe
  // behind another child's; records only ever add to what is awaited.
  while (!awaited->whole && receive()) {
  }
  std::optional<std::string> report;
  if (awaited->sent) report = std::move(awaited->text);
  awaited_.erase(awaited);
  return report;
}

void ChildReports::forget(ReportTo to) noexcept {
  if (const auto awaited = awaited_for(to.mark); awaited != awaited_.end()) awaited_.erase(awaited);
}

auto ChildReports::awaited_for(std::uint64_t mark) noexcept -> std::vector<Awaited>::iterator {
  return std::find_if(awaited_.begin(), awaited_.end(),
                      [mark](const Awaited& each) { return each.mark == mark; });
}

}  // namespace tov
