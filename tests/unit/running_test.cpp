// Running checks: what a thread printed last, without a line end, still
// reaches its check's captured output; a worker thread that cannot start
// for a reason other than resources is a failure that says why; a thread
// started beside a creator held on its processor runs on its creator's
// processors all the same, and the hold gives the creator back its own
// unless someone else changed them meanwhile, and it holds on the processor
// asked for; a slow check holds up no other check's result; a thread runs
// on a stack of the size asked, never on one another thread that may still
// run is using; SIGTERM's notice names the running checks, cut to its room.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "process/capture_buffer.hpp"
#include "process/named_thread.hpp"
#include "process/processor_hold.hpp"
#include "runner/running/running_checks.hpp"
#include "runner/running/scheduler.hpp"
#include "support/failure_capture.hpp"
#include "tov/helper_thread.hpp"

namespace {

TEST(Capture, AnUnfinishedLastLineReachesTheBufferWhenItsThreadEnds) {
  const auto buffer = std::make_shared<tov::CaptureBuffer>();
  {
    const tov::CaptureScope scope(buffer);
    ASSERT_TRUE(tov::capture_printed("whole line\nthe check's last words"));
    tov::HelperThread helper([] { tov::capture_printed("the helper's last words"); });
    helper.join();
    EXPECT_EQ(buffer->take(), "whole line\nthe helper's last words");
  }
  EXPECT_EQ(buffer->take(), "the check's last words");
}

// Once its check has ended, what a thread prints is handed back for the
// caller to write, the start of a line it had begun first: nothing is lost
// into a buffer nobody reads again.
TEST(Capture, AClosedBufferTakesNothingAndHandsBackTheLineItHeld) {
  const auto buffer = std::make_shared<tov::CaptureBuffer>();
  const tov::CaptureScope scope(buffer);
  ASSERT_TRUE(tov::capture_printed("taken\nheld "));
  EXPECT_EQ(buffer->close(), "taken\n");
  EXPECT_FALSE(buffer->append("late"));
  EXPECT_FALSE(tov::capture_printed("line end\n"));
  EXPECT_EQ(tov::released_printed_line(), "held ");
  EXPECT_EQ(tov::released_printed_line(), "");
  EXPECT_EQ(buffer->take(), "");
}

class NoEvents final : public tov::EventSink {
 public:
  void report(const tov::CheckStarted&) override {}
  void report(const tov::CheckFinished&) override {}
  void report(const tov::CheckRunningLong&) override {}
};

TEST(Scheduler, AWorkerThatCannotStartForAnotherReasonThanResourcesFailsTheRun) {
  const tov::CheckDescriptor check{.name = "m::check",
                                   .entry = {tov::CheckEntry::Kind::Check,
                                             [] { return tov::EntryResult::success(); }}};
  tov::RunPlan plan;
  plan.thread_count = 2;
  plan.stack_size = 1;  // below any system's minimum: the thread is refused
  NoEvents events;
  tov::RunTally tally(1);
  const auto failure = tov::testing::failure_raised_by(
      [&] { tov::schedule_checks({{&check, false}}, plan, events, tally); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message,
            "failed to spawn thread to run test: Invalid argument (os error 22)");
}

using namespace std::chrono_literals;

cpu_set_t processors_numbered(std::initializer_list<int> numbers) {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  for (const int number : numbers) CPU_SET(number, &processors);
  return processors;
}

cpu_set_t processors_of_this_thread() {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  EXPECT_EQ(pthread_getaffinity_np(pthread_self(), sizeof processors, &processors), 0);
  return processors;
}

TEST(ProcessorHold, AThreadStartedBesideAHeldCreatorRunsOnAllOfTheCreatorsProcessors) {
  const cpu_set_t creator = processors_of_this_thread();
  cpu_set_t seen;
  CPU_ZERO(&seen);
  {
    const tov::ProcessorHold hold;
    if (!hold.held()) GTEST_SKIP() << "this thread may run on one processor only";
    const cpu_set_t held = processors_of_this_thread();
    EXPECT_EQ(CPU_COUNT(&held), 1);
    auto thread = tov::NamedThread::start("m::placed", std::size_t{1} << 20,
                                          [&] { seen = processors_of_this_thread(); }, &hold);
    ASSERT_TRUE(thread);
    thread->join();
  }
  EXPECT_TRUE(CPU_EQUAL(&seen, &creator));
  const cpu_set_t creator_after = processors_of_this_thread();
  EXPECT_TRUE(CPU_EQUAL(&creator_after, &creator));
}

TEST(ProcessorHold, HoldsOnTheProcessorAskedForWhenTheThreadMayRunThere) {
  const cpu_set_t creator = processors_of_this_thread();
  if (CPU_COUNT(&creator) < 2) GTEST_SKIP() << "this thread may run on one processor only";
  int last = 0;
  for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
    if (CPU_ISSET(processor, &creator)) last = processor;
  }
  {
    const tov::ProcessorHold hold(last);
    ASSERT_TRUE(hold.held());
    EXPECT_EQ(sched_getcpu(), last);
    const cpu_set_t held = processors_of_this_thread();
    const cpu_set_t asked = processors_numbered({last});
    EXPECT_TRUE(CPU_EQUAL(&held, &asked));
  }
  {
    // Not one of its processors: held where it runs.
    const tov::ProcessorHold hold(CPU_SETSIZE);
    ASSERT_TRUE(hold.held());
    const cpu_set_t held = processors_of_this_thread();
    const cpu_set_t here = processors_numbered({sched_getcpu()});
    EXPECT_TRUE(CPU_EQUAL(&held, &here));
  }
  const cpu_set_t after = processors_of_this_thread();
  EXPECT_TRUE(CPU_EQUAL(&after, &creator));
}

TEST(ProcessorHold, ProcessorsSomeoneElseGaveTheHeldThreadStand) {
  const cpu_set_t creator = processors_of_this_thread();
  cpu_set_t other;
  CPU_ZERO(&other);
  {
    const tov::ProcessorHold hold;
    if (!hold.held()) GTEST_SKIP() << "this thread may run on one processor only";
    // Any one processor but the held one.
    const cpu_set_t held = processors_of_this_thread();
    for (int processor = 0; processor < CPU_SETSIZE && CPU_COUNT(&other) == 0; ++processor) {
      if (CPU_ISSET(processor, &creator) && !CPU_ISSET(processor, &held)) CPU_SET(processor, &other);
    }
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof other, &other), 0);
  }
  const cpu_set_t after = processors_of_this_thread();
  EXPECT_TRUE(CPU_EQUAL(&after, &other));
  pthread_setaffinity_np(pthread_self(), sizeof creator, &creator);
}

class FinishedNames final : public tov::EventSink {
 public:
  void report(const tov::CheckStarted&) override {}
  void report(const tov::CheckFinished& finished) override {
    names.emplace_back(finished.completed.check.descriptor->name);
  }
  void report(const tov::CheckRunningLong&) override {}
  std::vector<std::string> names;
};

// The quick checks count themselves; the slow one ends only once all three
// have run (or, should the scheduler wait for it first, after a minute, so
// that the order shows the fault), whatever the machine's speed.
std::atomic<int> quick_checks_run{0};

tov::EntryResult passes() {
  ++quick_checks_run;
  return tov::EntryResult::success();
}

tov::EntryResult passes_slowly() {
  const auto given_up = std::chrono::steady_clock::now() + 60s;
  while (quick_checks_run < 3 && std::chrono::steady_clock::now() < given_up) {
    std::this_thread::sleep_for(1ms);
  }
  return tov::EntryResult::success();
}

TEST(Scheduler, ASlowCheckHoldsUpNoOtherResult) {
  const auto check = [](std::string_view name, tov::EntryResult (*entry)()) {
    return tov::CheckDescriptor{.name = name, .entry = {tov::CheckEntry::Kind::Check, entry}};
  };
  quick_checks_run = 0;
  const tov::CheckDescriptor checks[] = {check("m::a", passes), check("m::slow", passes_slowly),
                                         check("m::b", passes), check("m::c", passes)};
  std::vector<tov::SelectedCheck> selected;
  for (const auto& descriptor : checks) selected.push_back({&descriptor, false});
  tov::RunPlan plan;
  plan.thread_count = 2;
  plan.stack_size = std::size_t{1} << 20;
  FinishedNames events;
  tov::RunTally tally(selected.size());
  tov::schedule_checks(selected, plan, events, tally);
  tov::end_exit_guard();  // as the runner does once its summary is written
  EXPECT_EQ(events.names, (std::vector<std::string>{"m::a", "m::b", "m::c", "m::slow"}));
  EXPECT_EQ(tally.passed, 4U);
}

// What a child process writes on standard error when SIGTERM reaches it while
// it marks `names` running, and whether the signal then ended it.
struct Terminated {
  std::string err;
  bool by_sigterm = false;
};

Terminated terminated_while_running(const std::vector<std::string>& names) {
  int ends[2];
  if (::pipe(ends) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(ends[1], STDERR_FILENO);
    const tov::TerminationNotice notice;
    std::vector<std::unique_ptr<tov::RunningCheck>> running;
    for (const std::string& name : names) {
      running.push_back(std::make_unique<tov::RunningCheck>(name));
    }
    ::raise(SIGTERM);
    ::_exit(0);
  }
  ::close(ends[1]);
  Terminated result;
  char bytes[4096];
  for (ssize_t got; (got = ::read(ends[0], bytes, sizeof bytes)) > 0;) {
    result.err.append(bytes, static_cast<std::size_t>(got));
  }
  ::close(ends[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return {};
  result.by_sigterm = WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
  return result;
}

TEST(TerminationNotice, NamesTheRunningChecksInALineOfAtMost4096Bytes) {
  const std::string start = "error: terminated while tests were running: ";
  const std::size_t room = 4096 - std::string_view("...\n").size();
  const std::string fits = "m::" + std::string(room - start.size() - 3, 'f');
  const struct {
    std::vector<std::string> names;
    std::string err;
  } cases[] = {
      {{"m::a", "m::b"}, start + "m::a, m::b\n"},
      {{fits}, start + fits + "\n"},
      // One byte more and the line is cut, ending in "...".
      {{fits + "g"}, start + fits + "...\n"},
      {{"m::a", fits}, (start + "m::a, " + fits).substr(0, room) + "...\n"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.names.back().size());
    const Terminated terminated = terminated_while_running(each.names);
    EXPECT_TRUE(terminated.by_sigterm);
    EXPECT_EQ(terminated.err, each.err);
  }
}

// The stack the calling thread runs on, as its thread library knows it.
struct StackRange {
  std::uintptr_t low = 0;
  std::size_t size = 0;
};

StackRange stack_of_this_thread() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return {};
  void* low = nullptr;
  std::size_t size = 0;
  pthread_attr_getstack(&attributes, &low, &size);
  pthread_attr_destroy(&attributes);
  return {reinterpret_cast<std::uintptr_t>(low), size};
}

TEST(NamedThread, EachThreadRunsOnAStackOfTheSizeItAskedForAfterAnyOther) {
  // Stacks go from a joined thread to the next: a smaller one must not.
  for (const std::size_t size : {std::size_t{1} << 20, std::size_t{4} << 20, std::size_t{1} << 20,
                                 (std::size_t{1} << 20) + 1}) {
    StackRange stack;
    auto thread = tov::NamedThread::start("m::sized", size, [&] { stack = stack_of_this_thread(); });
    ASSERT_TRUE(thread);
    thread->join();
    EXPECT_GE(stack.size, size);
  }
}

TEST(NamedThread, AThreadNeverJoinedKeepsItsStack) {
  // Shared with the thread, which outlives this test.
  struct Left {
    std::atomic<bool> measured{false};
    std::atomic<bool> go_on{false};
    StackRange stack;
  };
  const auto left = std::make_shared<Left>();
  {
    auto running = tov::NamedThread::start("m::left", std::size_t{1} << 20, [left] {
      left->stack = stack_of_this_thread();
      left->measured = true;
      while (!left->go_on) std::this_thread::sleep_for(1ms);
    });
    ASSERT_TRUE(running);
    while (!left->measured) std::this_thread::sleep_for(1ms);
  }  // detached, still running
  StackRange next_stack;
  auto next = tov::NamedThread::start("m::next", std::size_t{1} << 20,
                                      [&] { next_stack = stack_of_this_thread(); });
  ASSERT_TRUE(next);
  next->join();
  left->go_on = true;
  const StackRange& first = left->stack;
  ASSERT_NE(first.size, 0U);
  EXPECT_TRUE(next_stack.low + next_stack.size <= first.low ||
              first.low + first.size <= next_stack.low);
}

}  // namespace
