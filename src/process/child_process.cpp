#include "process/child_process.hpp"

#include <fcntl.h>
#include <stdio_ext.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>  // sigabbrev_np
#include <span>
#include <utility>

#include "process/child_groups.hpp"
#include "process/descriptor.hpp"
#include "process/raw_output.hpp"
#include "process/runner_descriptors.hpp"

namespace tov {
namespace {

using Clock = std::chrono::steady_clock;

// How often the end of a child is looked for while no descriptor tells of
// it: a process it started may hold its output open past its end.
constexpr std::chrono::milliseconds end_looked_for_every{10};
// How long what is left of a child's pipes is read once its whole process
// group was killed: only a process that left the group can still hold them.
constexpr std::chrono::milliseconds drained_within{1000};

struct Pipe {
  Descriptor read;
  Descriptor write;
};

Expected<Pipe, std::error_code> make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return Unexpected(last_system_error());
  // The parent keeps the reading end; the child makes the writing end its
  // output and error, and the parent closes it as the child starts.
  return Pipe{Descriptor(above_checks(ends[0])), Descriptor(ends[1])};
}

// In the child, before `body`: a process group of its own, gone with the
// thread that watches it, its output into the pipe. Every call goes through
// syscall(2): a fork copies none of the parent's page-table entries for
// code, so each libc function the child calls first costs it a page fault
// and the mapping of the pages around it, which is most of what a trivial
// check costs its child.
[[noreturn]] void become_child(pid_t parent, Pipe* output, const ReportTo& report,
                               const std::function<int(const ReportTo&)>& body) {
  ::syscall(SYS_setpgid, 0, 0);
  ::syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
  // The parent died before the prctl.
  if (::syscall(SYS_getppid) != parent) ::syscall(SYS_exit_group, 127);
  if (output != nullptr) {
    // The pipe is never a standard descriptor: those are always open.
    ::syscall(SYS_dup3, output->write.get(), STDOUT_FILENO, 0);
    ::syscall(SYS_dup3, output->write.get(), STDERR_FILENO, 0);
    ::syscall(SYS_close, output->write.release());
    // In the band, the reading end closes with it below.
    if (output->read.get() < runner_descriptor_floor()) ::syscall(SYS_close, output->read.release());
  }
  close_band_but(report.socket);
  // What C stdio holds is the body's to flush: flushing every stream would
  // copy pages of the parent's that nothing else touches.
  ::syscall(SYS_exit_group, body(report));
  __builtin_unreachable();
}

// Reads what is waiting on `fd` into `into`; closes it at its end.
void read_some(Descriptor& fd, std::string& into) {
  // One page: a larger frame is probed page by page, each probe a write
  // that copies a page the last fork shared.
  char buffer[4096];
  const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
  if (got > 0) {
    into.append(buffer, static_cast<std::size_t>(got));
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    fd.reset();
  }
}

// The child's group, or the child alone while it has not made its group.
void kill_group(pid_t leader) {
  if (::kill(-leader, SIGKILL) != 0) ::kill(leader, SIGKILL);
}

int poll_until(std::span<pollfd> fds, std::optional<Clock::time_point> deadline,
               bool look_now_and_then) {
  int wait = -1;
  if (deadline) {
    const auto left = *deadline - Clock::now();
    wait = left <= Clock::duration::zero()
               ? 0
               : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
  }
  if (look_now_and_then && (wait < 0 || wait > end_looked_for_every.count())) {
    wait = static_cast<int>(end_looked_for_every.count());
  }
  return ::poll(fds.data(), static_cast<nfds_t>(fds.size()), wait);
}

}  // namespace

struct ChildProcess::State {
  pid_t pid = 0;
  ChildGroup group;
  Descriptor output;
  Descriptor end;  // a pidfd, readable once the child has ended, if one is open
  ChildReports* reports;
  ChildRun run;
  Clock::time_point started;
  Clock::time_point looked;  // when its end was last asked for
  std::optional<Clock::duration> ran;  // until its end was seen
  bool out_of_time = false;
  bool reaped = false;

  State(pid_t child, Clock::time_point at, ChildReports& channel)
      : pid(child), group(child), reports(&channel), started(at), looked(at) {}

  // Its end, if the system has it now.
  bool has_ended() const noexcept {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
  }
  void watch_end() noexcept {
    end.reset(above_checks(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))));
  }
};

Expected<ChildProcess, std::error_code> ChildProcess::start(
    const std::function<int(const ReportTo& report)>& body, bool capture, ChildReports& reports) {
  std::optional<Pipe> output;
  if (capture) {
    auto made = make_pipe();
    if (!made) return Unexpected(made.error());
    output.emplace(std::move(*made));
  }
  // What C stdio holds now would be written again by the child. Asked
  // first without the stream's lock, whose taking would copy a page.
  if (__fpending(stdout) != 0) std::fflush(stdout);
  // Asked of the channel: one system call fewer for each child.
  const pid_t parent = reports.owner();
  const auto started = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return Unexpected(last_system_error());
  // The child makes its group before anything else: a group killed before
  // that holds only the child, which the kill's failure leaves to its end.
  if (pid == 0) become_child(parent, output ? &*output : nullptr, reports.report_to(), body);
  // Before the parent next reads the channel: what the child sends waits
  // there until then.
  reports.expect(pid);
  auto state = std::make_unique<State>(pid, started, reports);
  // A captured child's end shows as its output closes: a pidfd for each
  // would cost the runner two system calls more per child.
  if (output) {
    state->output = std::move(output->read);
  } else {
    state->watch_end();
  }
  return ChildProcess(std::move(state));
}

ChildProcess::ChildProcess(std::unique_ptr<State> state) noexcept : state_(std::move(state)) {}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept = default;

ChildProcess::~ChildProcess() {
  if (!state_ || state_->reaped) return;
  kill_group(state_->pid);
  int status = 0;
  while (::waitpid(state_->pid, &status, 0) < 0 && errno == EINTR) {
  }
  state_->reports->forget(state_->pid);
}

void ChildProcess::watch(std::vector<pollfd>& fds) const {
  for (const Descriptor* fd : {&state_->output, &state_->end}) {
    if (fd->open()) fds.push_back({fd->get(), POLLIN, 0});
  }
}

void ChildProcess::take(const pollfd& ready) {
  if (ready.revents == 0) return;
  if (ready.fd == state_->output.get()) {
    // Closed with nothing left to read, as a trivial check's output is:
    // the read that would say so is not needed.
    if ((ready.revents & POLLIN) == 0) {
      state_->output.reset();
    } else {
      read_some(state_->output, state_->run.output);
    }
  }
  if (ready.fd == state_->end.get() && !state_->ran) state_->ran = Clock::now() - state_->started;
}

bool ChildProcess::end_is_watched() const noexcept { return state_->end.open(); }

bool ChildProcess::ended() {
  State& state = *state_;
  // Its end descriptor tells of its end as it is taken.
  if (state.ran || state.end.open()) return state.ran.has_value();
  // Its output closes as it exits, unless a process it started holds it
  // open: the system is asked then, and now and then otherwise.
  const auto now = Clock::now();
  if (state.output.open() && now - state.looked < end_looked_for_every) return false;
  state.looked = now;
  if (state.has_ended()) {
    state.ran = now - state.started;
    return true;
  }
  // Still running with its output closed (it closed the descriptors, or is
  // on its way out): its end is watched from now on.
  if (!state.output.open()) state.watch_end();
  return false;
}

void ChildProcess::kill_for_time() {
  state_->out_of_time = true;
  kill_group(state_->pid);
}

ChildRun ChildProcess::finish() {
  State& state = *state_;
  // The whole group goes, killed while the child is a zombie at the least,
  // so that the group's number cannot have passed to another.
  ::kill(-state.pid, SIGKILL);
  const auto until = Clock::now() + drained_within;
  while (state.output.open()) {
    pollfd ready{state.output.get(), POLLIN, 0};
    if (poll_until(std::span(&ready, 1), until, false) <= 0) break;
    take(ready);
  }
  // Taken while the child is a zombie, whose process id no other process
  // can have sent a record with.
  SentReports sent = state.reports->take(state.pid);
  int status = 0;
  while (::waitpid(state.pid, &status, 0) < 0 && errno == EINTR) {
  }
  state.reaped = true;
  ChildRun run = std::move(state.run);
  run.report = std::move(sent.report).value_or(std::string());
  run.interim = std::move(sent.interim).value_or(std::string());
  run.ran = std::chrono::duration_cast<std::chrono::nanoseconds>(
      state.ran.value_or(Clock::now() - state.started));
  if (state.out_of_time) {
    run.ending = {ChildEnding::Kind::OutOfTime, 0};
  } else if (WIFSIGNALED(status)) {
    run.ending = {ChildEnding::Kind::Signalled, WTERMSIG(status)};
  } else {
    run.ending = {ChildEnding::Kind::Exited, WEXITSTATUS(status)};
  }
  return run;
}

void wait_for_children(const std::vector<ChildProcess*>& children, ChildReports& reports,
                       std::vector<pollfd>& fds,
                       std::optional<std::chrono::steady_clock::time_point> deadline) {
  fds.clear();
  fds.push_back({reports.descriptor(), POLLIN, 0});
  bool look_now_and_then = false;
  for (ChildProcess* child : children) {
    child->watch(fds);
    look_now_and_then = look_now_and_then || !child->end_is_watched();
  }
  if (poll_until(fds, deadline, look_now_and_then) <= 0) return;
  if (fds.front().revents != 0) reports.receive();
  for (const pollfd& ready : std::span(fds).subspan(1)) {
    for (ChildProcess* child : children) child->take(ready);
  }
}

Expected<ChildRun, std::error_code> run_in_child(const std::function<int(const ReportTo& report)>& body,
                                                 bool capture,
                                                 std::optional<std::chrono::nanoseconds> time_limit) {
  auto reports = ChildReports::open();
  if (!reports) return Unexpected(reports.error());
  auto child = ChildProcess::start(body, capture, *reports);
  if (!child) return Unexpected(child.error());
  std::optional<Clock::time_point> deadline;
  if (time_limit) deadline = Clock::now() + *time_limit;
  const std::vector<ChildProcess*> children{&*child};
  std::vector<pollfd> fds;
  while (!child->ended()) {
    if (deadline && Clock::now() >= *deadline) {
      child->kill_for_time();
      deadline.reset();
    }
    wait_for_children(children, *reports, fds, deadline);
  }
  return child->finish();
}

std::string signal_name(int signal) {
  if (const char* abbreviation = ::sigabbrev_np(signal)) return std::string("SIG") + abbreviation;
  return std::to_string(signal);
}

}  // namespace tov
