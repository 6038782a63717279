#include "process/child_process.hpp"

#include <fcntl.h>
#include <stdio_ext.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>  // sigabbrev_np
#include <span>
#include <tuple>
#include <utility>

#include "process/child_ends.hpp"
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
// How long what is left of a child's pipes is read at most once its whole
// process group was killed: a process that left the group may hold them
// for good, and a zombie of the group whose parent left it is never gone.
constexpr std::chrono::milliseconds drained_within{1000};
// How often, while they are read, the group is asked whether any of it is
// left.
constexpr std::chrono::milliseconds group_looked_for_every{10};

struct Pipe {
  Descriptor read;
  Descriptor write;
};

Expected<Pipe, std::error_code> make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return Unexpected(last_system_error());
  // The parent keeps the reading end; the child makes the writing end its
  // output or error, and the parent closes it as the child starts.
  return Pipe{Descriptor(above_checks(ends[0])), Descriptor(ends[1])};
}

// In the child, before `body`: a process group of its own, gone with the
// thread that watches it, its output into the pipe (its error into
// `errors` when given). Every call goes through
// syscall(2): a fork copies none of the parent's page-table entries for
// code, so each libc function the child calls first costs it a page fault
// and the mapping of the pages around it, which is most of what a trivial
// check costs its child.
[[noreturn]] void become_child(pid_t parent, Pipe* output, Pipe* errors, const ReportTo& report,
                               const std::function<int(const ReportTo&)>& body) {
  ::syscall(SYS_setpgid, 0, 0);
  ::syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
  // The parent died before the prctl.
  if (::syscall(SYS_getppid) != parent) ::syscall(SYS_exit_group, 127);
  if (output != nullptr) {
    // The pipes are never standard descriptors: those are always open.
    ::syscall(SYS_dup3, output->write.get(), STDOUT_FILENO, 0);
    ::syscall(SYS_dup3, (errors != nullptr ? errors : output)->write.get(), STDERR_FILENO, 0);
    for (Pipe* const pipe : {output, errors}) {
      if (pipe == nullptr) continue;
      ::syscall(SYS_close, pipe->write.release());
      // In the band, the reading end closes with it below.
      if (pipe->read.get() < runner_descriptor_floor()) ::syscall(SYS_close, pipe->read.release());
    }
  }
  close_band_but(report.socket);
  // What C stdio holds is the body's to flush: flushing every stream would
  // copy pages of the parent's that nothing else touches.
  ::syscall(SYS_exit_group, body(report));
  __builtin_unreachable();
}

// Whether a text came in what was read in pieces: only as much of the end
// of what came as could begin it is kept.
class TextLookout {
 public:
  void see(std::string_view text, std::string_view piece) {
    if (found_) return;
    kept_.append(piece);
    found_ = kept_.find(text) != std::string::npos;
    if (found_ || text.empty()) {
      kept_.clear();
    } else if (kept_.size() >= text.size()) {
      kept_.erase(0, kept_.size() - (text.size() - 1));
    }
  }
  bool found() const noexcept { return found_; }

 private:
  std::string kept_;
  bool found_ = false;
};

// One of a child's pipes, read as it comes: kept as its captured output, or
// written on one of the parent's descriptors and looked through.
struct Stream {
  Descriptor fd;
  int passed_to = -1;  // the parent's descriptor, or -1 to keep what comes
  TextLookout lookout;
};

// Reads what is waiting on `stream` (at most `most` bytes) into `run` or on
// to the parent's descriptor; closes it at its end. Returns the count read.
std::size_t read_some(Stream& stream, std::string_view looked_for, ChildRun& run,
                      std::size_t most = 4096) {
  // One page: a larger frame is probed page by page, each probe a write
  // that copies a page the last fork shared.
  char buffer[4096];
  const ssize_t got = ::read(stream.fd.get(), buffer, std::min(most, sizeof buffer));
  if (got > 0) {
    const std::string_view piece(buffer, static_cast<std::size_t>(got));
    if (stream.passed_to < 0) {
      run.output.append(piece);
    } else {
      {
        const StandardOutputTurn turn;
        write_best_effort(stream.passed_to, piece);
      }
      stream.lookout.see(looked_for, piece);
    }
    return piece.size();
  }
  if (got == 0 || (errno != EINTR && errno != EAGAIN)) stream.fd.reset();
  return 0;
}

// Reads what `stream` holds now, without waiting for more.
void read_waiting(Stream& stream, std::string_view looked_for, ChildRun& run) {
  int waiting = 0;
  if (stream.fd.open() && ::ioctl(stream.fd.get(), FIONREAD, &waiting) == 0) {
    for (auto left = static_cast<std::size_t>(waiting); left > 0 && stream.fd.open();) {
      left -= read_some(stream, looked_for, run, left);
    }
  }
}

// The same, and closes it.
void read_what_waits(Stream& stream, std::string_view looked_for, ChildRun& run) {
  read_waiting(stream, looked_for, run);
  stream.fd.reset();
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
  // Its output and, when passed on, its error; once it lingers, the pipes
  // it writes its output and error on from then on.
  std::array<Stream, 3> streams;
  Descriptor end;  // a pidfd, readable once the child has ended, if one is open
  ChildReports* reports;
  std::string_view looked_for;
  ChildRun run;
  Clock::time_point started;
  Clock::time_point looked;  // when its end was last asked for
  std::optional<Clock::duration> ran;  // until its end was seen
  bool out_of_time = false;
  bool reaped = false;

  State(pid_t child, Clock::time_point at, ChildReports& channel, std::string_view text)
      : pid(child),
        group(child),
        reports(&channel),
        looked_for(text),
        started(at),
        looked(at) {}

  bool output_open() const noexcept {
    return std::any_of(streams.begin(), streams.end(),
                       [](const Stream& stream) { return stream.fd.open(); });
  }

  // Its end, if the system has it now.
  bool has_ended() const noexcept {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
  }
  void watch_end() noexcept {
    end.reset(above_checks(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))));
  }

  // Once the child is reaped and the rest of its group killed: reads its
  // pipes until they close, or until no process of the group is left, when
  // what they hold is the last of it, since only a process that left the
  // group can still hold them.
  void drain() {
    const auto until = Clock::now() + drained_within;
    auto look_at = Clock::now() + group_looked_for_every;
    while (output_open()) {
      std::array<pollfd, std::tuple_size_v<decltype(streams)>> ready{};
      std::size_t watched = 0;
      for (const Stream& stream : streams) {
        if (stream.fd.open()) ready[watched++] = {stream.fd.get(), POLLIN, 0};
      }
      const int count = poll_until(std::span(ready.data(), watched), look_at, false);
      for (const pollfd& each : std::span(ready.data(), watched)) take(each);
      const auto now = Clock::now();
      if (count > 0 && now < look_at) continue;
      look_at = now + group_looked_for_every;
      if (group_left() && now < until) continue;
      for (Stream& stream : streams) read_what_waits(stream, looked_for, run);
    }
  }

  // Whether a process of its group is left, once the child is reaped. One
  // the parent adopted (a subreaper's) is reaped if it ended: it is no
  // other's to read.
  bool group_left() const noexcept {
    siginfo_t info{};
    while (::waitid(P_PGID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG) == 0 &&
           info.si_pid != 0) {
      info = {};
    }
    return ::kill(-pid, 0) == 0;
  }

  void take(const pollfd& ready) {
    if (ready.revents == 0) return;
    for (Stream& stream : streams) {
      if (ready.fd != stream.fd.get()) continue;
      // Closed with nothing left to read, as a trivial check's output is:
      // the read that would say so is not needed.
      if ((ready.revents & POLLIN) == 0) {
        stream.fd.reset();
      } else {
        read_some(stream, looked_for, run);
      }
    }
  }
};

Expected<ChildProcess, std::error_code> ChildProcess::start(
    const std::function<int(const ReportTo& report)>& body, bool capture, ChildReports& reports,
    std::string_view looked_for) {
  const bool passed_on = !capture && !looked_for.empty();
  std::optional<Pipe> output;
  std::optional<Pipe> errors;
  for (auto [pipe, wanted] : {std::pair(&output, capture || passed_on), {&errors, passed_on}}) {
    if (!wanted) continue;
    auto made = make_pipe();
    if (!made) return Unexpected(made.error());
    pipe->emplace(std::move(*made));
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
  if (pid == 0) {
    become_child(parent, output ? &*output : nullptr, errors ? &*errors : nullptr,
                 reports.report_to(), body);
  }
  // Before the parent next reads the channel: what the child sends waits
  // there until then.
  reports.expect(pid);
  auto state = std::make_unique<State>(pid, started, reports, looked_for);
  // A captured child's end shows as its output closes: a pidfd for each
  // would cost the runner two system calls more per child.
  if (output) {
    state->streams[0].fd = std::move(output->read);
    if (errors) {
      state->streams[0].passed_to = standard_output_fd;
      state->streams[1].fd = std::move(errors->read);
      state->streams[1].passed_to = standard_error_fd;
    }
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
  for (const Stream& stream : state_->streams) {
    if (stream.fd.open()) fds.push_back({stream.fd.get(), POLLIN, 0});
  }
  if (state_->end.open()) fds.push_back({state_->end.get(), POLLIN, 0});
}

void ChildProcess::take(const pollfd& ready) {
  state_->take(ready);
  if (ready.revents != 0 && ready.fd == state_->end.get() && !state_->ran) {
    state_->ran = Clock::now() - state_->started;
  }
}

pid_t ChildProcess::pid() const noexcept { return state_->pid; }

bool ChildProcess::end_is_watched() const noexcept { return state_->end.open(); }

bool ChildProcess::ended() {
  State& state = *state_;
  // Its end descriptor tells of its end as it is taken.
  if (state.ran || state.end.open()) return state.ran.has_value();
  // Its output closes as it exits, unless a process it started holds it
  // open: the system is asked then, and now and then otherwise.
  const auto now = Clock::now();
  if (state.output_open() && now - state.looked < end_looked_for_every) return false;
  state.looked = now;
  if (state.has_ended()) {
    state.ran = now - state.started;
    return true;
  }
  // Still running with its output closed (it closed the descriptors, or is
  // on its way out): its end is watched from now on.
  if (!state.output_open()) state.watch_end();
  return false;
}

std::optional<ChildRun> ChildProcess::returned_leaving_helpers() {
  State& state = *state_;
  std::optional<EarlyReport> early = state.reports->take_early(state.pid);
  if (!early) return std::nullopt;
  // The child wrote all of its check's output before it reported: it is
  // in what was read, and what waits on the pipe. What comes on it later
  // (from a process the check started) is written outside the check.
  Stream& captured = state.streams[0];
  read_waiting(captured, state.looked_for, state.run);
  captured.passed_to = standard_output_fd;
  for (auto [stream, early_end, to] :
       {std::tuple(&state.streams[1], &early->output, standard_output_fd),
        std::tuple(&state.streams[2], &early->errors, standard_error_fd)}) {
    stream->fd = std::move(*early_end);
    stream->passed_to = to;
  }
  // Its end is seen as it comes, however long its helpers take.
  if (!state.end.open()) state.watch_end();
  ChildRun run = std::exchange(state.run, {});
  run.report = std::move(early->report);
  run.ran = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - state.started);
  return run;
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
  // Taken while the child is a zombie, whose process id no other process
  // can have sent a record with.
  SentReports sent = state.reports->take(state.pid);
  int status = 0;
  while (::waitpid(state.pid, &status, 0) < 0 && errno == EINTR) {
  }
  state.reaped = true;
  state.drain();
  ChildRun run = std::move(state.run);
  run.passed_on_text = state.streams[0].lookout.found() || state.streams[1].lookout.found();
  run.failed_outside_checks = sent.failed_outside;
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
                                                 std::optional<std::chrono::nanoseconds> time_limit,
                                                 std::string_view looked_for) {
  auto reports = ChildReports::open();
  if (!reports) return Unexpected(reports.error());
  // What a check left SIGCHLD at holds again once the child is reaped.
  const KeptChildEnds kept;
  auto child = ChildProcess::start(body, capture, *reports, looked_for);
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
