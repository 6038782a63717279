// Checks in child processes of their own (TOV_TEST_ISOLATION=process): how
// each child ends is its check's result and the run goes on; a report is
// the in-process one apart from thread ids; everything a child writes is
// its captured output; a time limit kills a check with what it started;
// nothing a check started outlives the run; a check expected to end its
// process passes only by ending so with no failure before, in any run; only
// a check's own process reports for it, whatever its forked copies and its
// descriptors do; a refused fork ends the run with status 101 (bad
// settings: command_line_test.cpp).

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "e2e/programs.hpp"
#include "fixture/long_message.hpp"
#include "support/source_text.hpp"
#include "support/temporary_directory.hpp"

namespace tov::testing {
namespace {

using namespace std::chrono_literals;

const std::string isolation_fixture = TOV_ISOLATION_FIXTURE;
const std::string fault_fixture = TOV_FAULT_FIXTURE;
const std::string failing_fork = TOV_FAILING_FORK;

const std::map<std::string, std::string> isolated{{"TOV_TEST_ISOLATION", "process"}};

// Checks in the runner's process, and each in a child process of its own.
const std::vector<std::pair<std::string, std::map<std::string, std::string>>> both_modes{
    {"in the runner's process", {}}, {"isolated", isolated}};

constexpr int isolation_checks = 50;

std::string filtered_out(int selected) {
  return std::to_string(isolation_checks - selected) + " filtered out";
}

const std::string isolation_source = "tests/fixture/isolation_fixture.cpp";

std::map<std::string, std::string> with(std::map<std::string, std::string> environment,
                                        const std::map<std::string, std::string>& more) {
  environment.insert(more.begin(), more.end());
  return environment;
}

ChildResult run_isolation(std::vector<std::string> arguments,
                          std::map<std::string, std::string> environment = isolated) {
  return run_child(isolation_fixture, {.arguments = std::move(arguments),
                                       .environment = std::move(environment),
                                       .kill_after = 60s});
}

// A process a check noted: its id, and its start time, which tells it from
// a later process given the same id.
struct Noted {
  pid_t pid;
  std::string start;
};

// What /proc says of a process: its state and start time, or nothing.
std::optional<std::pair<std::string, std::string>> state_and_start(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string state;
  std::string field;
  fields >> state;
  for (int number = 4; number <= 22 && fields >> field; ++number) {
  }
  return std::pair(state, field);
}

// Whether a noted process is gone: no process has its id, another one
// does, or it is a zombie nobody reaped. Asked of /proc alone: a process id
// read from a file is never signalled.
bool gone(const Noted& noted) {
  const auto now = state_and_start(noted.pid);
  return !now || now->second != noted.start || now->first == "Z";
}

std::vector<Noted> noted_in(const std::string& file) {
  std::vector<Noted> noted;
  std::ifstream in(file);
  for (Noted each; in >> each.pid >> each.start;) noted.push_back(each);
  return noted;
}

std::size_t lines_in(const std::string& file) {
  std::ifstream in(file);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

// Every process noted is gone within ten seconds (a killed process takes a
// moment; a thousand take more).
void expect_all_gone(const std::vector<Noted>& noted) {
  ASSERT_FALSE(noted.empty());
  const auto until = std::chrono::steady_clock::now() + 10s;
  for (const Noted& each : noted) {
    ASSERT_GT(each.pid, 1);
    while (!gone(each) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone(each)) << "process " << each.pid << " outlived its check";
  }
}

// Whether `out` shows `name`'s captured output as ending with `note`.
::testing::AssertionResult shows_note(const std::string& out, const std::string& name,
                                      const std::string& note) {
  const std::string section = "---- " + name + " stdout ----\nnote: " + note + "\n";
  if (out.find(section) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no `" << section << "` in:\n" << out;
}

TEST(Isolation, EachHostileEndingFailsItsCheckAloneAndTheRunGoesOn) {
  std::vector<std::string> arguments{"--test-threads", "1"};
  if (sanitized) arguments.insert(arguments.end(), {"--skip", "hostile::overflows_its_stack"});
  if (thread_sanitized) {
    arguments.insert(arguments.end(), {"--skip", "hostile::calls_exit_from_helper_thread"});
  }
  const ChildResult result =
      run_child(hostile_fixture, {.arguments = arguments,
                                  .environment = with(isolated, {{"TOV_TEST_TIMEOUT", "1"}}),
                                  .kill_after = 60s});
  EXPECT_EQ(result.exit_status, failure_status);
  EXPECT_EQ(result.err, "");
  const std::string out = normalised(result.out);
  for (const auto& [name, note] : std::vector<std::pair<std::string, std::string>>{
           {"hostile::calls_exit", "the check's process exited with status 0 before the check returned"},
           {"hostile::calls_exit_from_helper_thread",
            "the check's process exited with status 0 before the check returned"},
           {"hostile::calls_quick_exit",
            "the check's process exited with status 0 before the check returned"},
           {"hostile::exits_silently",
            "the check's process exited with status 0 before the check returned"},
           {"hostile::raises_segmentation_fault",
            "the check's process was killed by signal 11 (SIGSEGV) before the check returned"},
           {"hostile::sleeps", "the check ran out of time: still running after 1 s, it was killed"},
       }) {
    if (thread_sanitized && name == "hostile::calls_exit_from_helper_thread") continue;
    EXPECT_NE(out.find("test " + name + " ... FAILED\n"), std::string::npos) << name;
    EXPECT_TRUE(shows_note(out, name, note));
  }
  EXPECT_NE(out.find("---- hostile::fails stdout ----\n\nthread 'hostile::fails' (<tid>) panicked at " +
                     call_location("tests/fixture/hostile_checks.cpp",
                                   "raise_failure(\"fails as it should\")") +
                     ":\nfails as it should\n" +
                     stack_trace_note + "\n"),
            std::string::npos)
      << out;
  if (!sanitized) {
    EXPECT_NE(out.find("---- hostile::overflows_its_stack stdout ----\n\nthread "
                       "'hostile::overflows_its_stack' has overflowed its stack\nfatal runtime "
                       "error: stack overflow, aborting\nnote: the check's process was killed by "
                       "signal 6 (SIGABRT) before the check returned\n"),
              std::string::npos)
        << out;
  }
  // 20,000 lines fill the pipe many times over, and the check passes.
  EXPECT_NE(out.find("test hostile::passes ... ok\ntest hostile::prints_20000_lines ... ok\n"),
            std::string::npos);
  const int skipped = (sanitized ? 1 : 0) + (thread_sanitized ? 1 : 0);
  EXPECT_NE(out.find(summary("FAILED", "3 passed; " + std::to_string(8 - skipped) +
                                           " failed; 0 ignored; 0 measured; " +
                                           std::to_string(skipped) + " filtered out")),
            std::string::npos)
      << out;
}

// The self-check, unchanged, runs isolated and reports as it does in the
// runner's process, at one thread and at several.
TEST(Isolation, TheSelfCheckRunsIsolatedWithoutARebuild) {
  for (const char* threads : {"1", "4"}) {
    const ChildResult result = run_child(
        self_check, {.environment = with(isolated, {{"TOV_TEST_THREADS", threads}}),
                     .kill_after = 60s});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(normalised(result.out), passing_report);
    EXPECT_EQ(result.err, "");
  }
}

// What the fault fixture's checks report in the runner's process, they
// report in children of their own, in every format, at every thread count.
TEST(Isolation, AReportIsTheInProcessOneApartFromThreadIds) {
  std::vector<std::string> checks{
      "faults::fixture_body_fails",  "faults::fixture_passes",   "faults::fixture_set_up_fails",
      "faults::helper_fails",        "faults::keeps_going_with_context", "faults::passes",
      "faults::skips_at_run_time",   "faults::only_built"};
  // ThreadSanitizer's end of a forked child's last thread waits for good.
  if (!thread_sanitized) checks.push_back("faults::calls_pthread_exit");
  const std::regex times(R"((exec_time|time)(\\?"?[:=]\\?"?)[0-9.e-]+)");
  // Each format, with a text its report must hold.
  const std::vector<std::pair<std::vector<std::string>, std::string>> formats{
      {{"--test-threads", "1"}, "test faults::helper_fails ... FAILED\n"},
      {{"--test-threads", "3"}, "test faults::helper_fails ... FAILED\n"},
      {{"-q", "--test-threads", "1"}, "faults::helper_fails --- FAILED\n"},
      {{"--experimental", "--format", "json", "--test-threads", "1"},
       R"("name":"faults::helper_fails")"},
      {{"--experimental", "--format", "junit", "--test-threads", "1"},
       R"(<testcase classname="faults" name="helper_fails")"}};
  for (const auto& [options, held_text] : formats) {
    const std::string& held = held_text;  // clang 14 lets no lambda capture a structured binding
    std::vector<std::string> arguments = options;
    arguments.push_back("--exact");
    arguments.insert(arguments.end(), checks.begin(), checks.end());
    // A name of its own: clang++ 14 captures no structured binding.
    const std::string& wanted = held;
    const auto report = [&](std::map<std::string, std::string> environment) {
      environment["TOV_EXPERIMENTAL"] = "1";
      const ChildResult result = run_child(fault_fixture, {.arguments = arguments,
                                                           .environment = std::move(environment),
                                                           .kill_after = 60s});
      EXPECT_EQ(result.exit_status, failure_status);
      EXPECT_EQ(result.err, "");
      EXPECT_NE(result.out.find(wanted), std::string::npos) << result.out;
      return std::regex_replace(normalised(result.out), times, "$1$2<time>");
    };
    const std::string in_process = report({});
    std::string joined;
    for (const std::string& option : options) joined += option + " ";
    SCOPED_TRACE(joined);
    if (options.back() == "3") {
      // Lines come as checks end: the same lines, in whatever order. The
      // stack-trace note comes once, with the first report of the run,
      // though checks write theirs at once in processes of their own.
      const auto sorted_lines = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
      };
      EXPECT_EQ(sorted_lines(report(isolated)), sorted_lines(in_process));
    } else {
      EXPECT_EQ(report(isolated), in_process);
    }
  }
}

TEST(Isolation, EverythingAChildWritesIsItsCapturedOutputInOrder) {
  const ChildResult captured =
      run_isolation({"--exact", "isolated::writes_through_every_descriptor", "--show-output"});
  EXPECT_EQ(captured.exit_status, 0);
  EXPECT_NE(captured.out.find("---- isolated::writes_through_every_descriptor stdout ----\n"
                              "printf, cout, write(1), write(2), stderr, a program it started\n\n"),
            std::string::npos)
      << captured.out;
  EXPECT_EQ(captured.err, "");
  // Without capture it is the runner's own output and error.
  const ChildResult passed_through =
      run_isolation({"--exact", "isolated::writes_through_every_descriptor", "--no-capture"});
  EXPECT_EQ(passed_through.exit_status, 0);
  EXPECT_NE(passed_through.out.find("printf, cout, write(1), a program it started\n"),
            std::string::npos)
      << passed_through.out;
  EXPECT_EQ(passed_through.err, "write(2), stderr, ");
}

// A result many pages long reaches the runner whole from a check's process.
TEST(Isolation, ALongResultArrivesWhole) {
  const std::vector<std::string> arguments{"--exact", "isolated::catches_a_long_failure"};
  const std::string in_process = normalised(run_isolation(arguments, {}).out);
  const ChildResult isolated_run = run_isolation(arguments);
  EXPECT_EQ(isolated_run.exit_status, failure_status);
  const std::string long_value(20000, 'x');
  // The note holds the message with its value, after the message itself.
  const std::size_t message = in_process.find(long_value);
  ASSERT_NE(message, std::string::npos);
  EXPECT_NE(in_process.find(long_value, message + long_value.size()), std::string::npos);
  // Told apart by where they first differ: each is some 40,000 bytes long.
  const std::string out = normalised(isolated_run.out);
  EXPECT_TRUE(out == in_process) << "the reports differ from byte "
                                 << std::mismatch(out.begin(), out.end(), in_process.begin(),
                                                  in_process.end()).first - out.begin();
}

// Its end is waited for, not guessed from its output's.
TEST(Isolation, ACheckThatClosesItsOutputPasses) {
  const ChildResult result = run_isolation({"--exact", "isolated::closes_its_output"});
  EXPECT_EQ(result.exit_status, 0) << result.out;
  EXPECT_NE(result.out.find("test isolated::closes_its_output ... ok\n"), std::string::npos);
}

TEST(Isolation, ACheckKilledOutrightFailsWithTheSignal) {
  const ChildResult result = run_isolation({"--exact", "isolated::is_killed"});
  EXPECT_EQ(result.exit_status, failure_status);
  EXPECT_TRUE(
      shows_note(result.out, "isolated::is_killed",
                 "the check's process was killed by signal 9 (SIGKILL) before the check returned"));
}

TEST(Isolation, WhatACheckChangesInTheProcessIsUndoneForTheNext) {
  const std::vector<std::string> arguments{"--test-threads", "1", "--exact", "isolated::counts_calls",
                                           "isolated::counts_calls_again"};
  EXPECT_EQ(run_isolation(arguments).exit_status, 0);
  EXPECT_EQ(run_isolation(arguments, {}).exit_status, failure_status);
}

class IsolationProcesses : public TemporaryDirectory {};

TEST_F(IsolationProcesses, NothingACheckStartedOutlivesIt) {
  const std::string pids = path("pids");
  const auto environment = with(isolated, {{"ISOLATION_PIDS", pids}, {"TOV_TEST_TIMEOUT", "0.5"}});
  // It returns while a process it started holds its output open.
  const ChildResult returned =
      run_isolation({"--exact", "isolated::leaves_a_process_behind"}, environment);
  EXPECT_EQ(returned.exit_status, 0);
  EXPECT_LT(returned.elapsed, 10s);
  // It dies, and is seen to, while a process it started holds its output.
  const ChildResult aborted =
      run_isolation({"--exact", "isolated::leaves_a_process_and_aborts"}, environment);
  EXPECT_EQ(aborted.exit_status, failure_status);
  EXPECT_TRUE(shows_note(aborted.out, "isolated::leaves_a_process_and_aborts",
                         "the check's process was killed by signal 6 (SIGABRT) before the check "
                         "returned"));
  EXPECT_LT(aborted.elapsed, 10s);
  // It runs out of time, and goes with what it started.
  const ChildResult timed_out =
      run_isolation({"--exact", "isolated::leaves_a_process_and_sleeps"}, environment);
  EXPECT_EQ(timed_out.exit_status, failure_status);
  EXPECT_TRUE(shows_note(timed_out.out, "isolated::leaves_a_process_and_sleeps",
                         "the check ran out of time: still running after 0.5 s, it was killed"));
  EXPECT_LT(timed_out.elapsed, 10s);
  expect_all_gone(noted_in(pids));
}

// Each copy leaves a process in its group and two that left it, for a
// session and for a group of their own, holding its output, and returns
// once they wrote: its end waits for none of them, what they wrote is its
// captured output, and none outlives the run. A second each, as an end that
// waited for them would take, would be 30 s.
TEST_F(IsolationProcesses, ProcessesThatLeftTheirChecksGroupHoldNoCheckUpAndEndWithTheRun) {
  const std::string pids = path("pids");
  const ChildResult result = run_isolation(
      {"--test-threads", "1", "--show-output"},
      with(isolated,
           {{"ISOLATION_PIDS", pids}, {"ISOLATION_COPIES", "30"}, {"ISOLATION_COPIES_RETURN", "1"}}));
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_LT(result.elapsed, 15s);
  for (int copy = 0; copy < 30; ++copy) {
    EXPECT_NE(result.out.find("---- copies::" + std::to_string(copy) +
                              " stdout ----\nstayed in the group\nleft for a session of its "
                              "own\nleft for a group of its own\n\n"),
              std::string::npos)
        << copy << "\n" << result.out;
  }
  const std::vector<Noted> noted = noted_in(pids);
  EXPECT_EQ(noted.size(), 90U);
  expect_all_gone(noted);
}

// Sent once the checks have noted `lines` processes.
ChildRun::Signal once_noted(int signal, const std::string& pids, std::size_t lines) {
  return {.signal = signal, .when = [pids, lines] { return lines_in(pids) >= lines; }};
}

// A runner killed outright takes its checks' own processes with it.
TEST_F(IsolationProcesses, ARunnerKilledOutrightTakesItsChecksWithIt) {
  const std::string pids = path("pids");
  const ChildResult result =
      run_child(isolation_fixture, {.arguments = {"--exact", "isolated::ignores_sigterm_and_sleeps"},
                                    .environment = with(isolated, {{"ISOLATION_PIDS", pids}}),
                                    .kill_after = 60s,
                                    .send_signal = once_noted(SIGKILL, pids, 1)});
  EXPECT_EQ(result.signal, SIGKILL);
  expect_all_gone(noted_in(pids));
}

// Whatever signal ends the runner, what its checks started ends with it: in
// their groups and out of them in an isolated run; in its group for a check
// alone in a child of its own in a run in the runner's process, which
// SIGTERM names.
TEST_F(IsolationProcesses, ARunnerEndedFromOutsideTakesWhatItsChecksStartedWithIt) {
  struct Mode {
    std::string name;
    std::map<std::string, std::string> environment;
    std::vector<std::string> checks;
    std::size_t noted;  // processes the checks note once they all run
  };
  const std::vector<Mode> modes{
      {"isolated",
       isolated,
       {"isolated::ignores_sigterm_and_sleeps", "isolated::leaves_processes_and_sleeps"},
       4},
      {"in process", {}, {"isolated::leaves_processes_and_sleeps_before_exiting"}, 1}};
  for (const Mode& mode : modes) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
      SCOPED_TRACE(mode.name + ", signal " + std::to_string(signal));
      const std::string pids = path("pids-" + mode.name + "-" + std::to_string(signal));
      std::vector<std::string> arguments{"--exact"};
      arguments.insert(arguments.end(), mode.checks.begin(), mode.checks.end());
      const ChildResult result = run_child(
          isolation_fixture, {.arguments = arguments,
                              .environment = with(mode.environment, {{"ISOLATION_PIDS", pids}}),
                              .kill_after = 60s,
                              .send_signal = once_noted(signal, pids, mode.noted),
                              .limits = {{RLIMIT_CORE, 0}}});
      EXPECT_EQ(result.signal, signal);
      std::string names;
      for (const std::string& name : mode.checks) names += (names.empty() ? "" : ", ") + name;
      EXPECT_EQ(result.err,
                signal == SIGTERM ? "error: terminated while tests were running: " + names + "\n"
                                  : "");
      const std::vector<Noted> noted = noted_in(pids);
      EXPECT_EQ(noted.size(), mode.noted);
      expect_all_gone(noted);
    }
  }
}

// More checks at once than the runner keeps their groups for in a table:
// each leaves a process in its group and sleeps; SIGTERM ends them all.
TEST_F(IsolationProcesses, ARunnerEndedFromOutsideTakesMoreThanAThousandChecksWithIt) {
  constexpr std::size_t copies = 1100;
  const std::string pids = path("pids");
  const ChildResult result = run_child(
      isolation_fixture,
      {.arguments = {"--test-threads", std::to_string(copies)},
       .environment = with(isolated, {{"ISOLATION_PIDS", pids},
                                      {"ISOLATION_COPIES", std::to_string(copies)}}),
       .kill_after = 120s,
       .send_signal = once_noted(SIGTERM, pids, copies),
       .processors = 2});
  EXPECT_EQ(result.signal, SIGTERM);
  EXPECT_TRUE(result.err.starts_with("error: terminated while tests were running: copies::"))
      << result.err.substr(0, 200);
  const std::vector<Noted> noted = noted_in(pids);
  EXPECT_EQ(noted.size(), copies);
  expect_all_gone(noted);
}

// Checks with the word their result line must end with.
using ResultWords = std::vector<std::pair<std::string, std::string>>;

// A run of exactly these checks, one at a time.
std::vector<std::string> one_at_a_time(const ResultWords& expected) {
  std::vector<std::string> arguments{"--test-threads", "1", "--exact"};
  for (const auto& [name, word] : expected) arguments.push_back(name);
  return arguments;
}

void expect_result_lines(const std::string& out, const ResultWords& expected) {
  for (const auto& [name, word] : expected) {
    EXPECT_NE(out.find("test " + name + " ... " + word + "\n"), std::string::npos)
        << name << "\n" << out;
  }
}

// In a run in the runner's process, the first check leaves SIGCHLD
// ignored, which has the system reap every child and lose its status.
// Without capture, what the checks write reaches the runner's own output
// and error, and the text expected is found in it.
TEST(Isolation, ACheckExpectedToEndItsProcessPassesOnlyByEndingSo) {
  const ResultWords expected{
      {"isolated::a_check_that_leaves_sigchld_ignored", "ok"},
      {"isolated::aborts_instead_of_exiting", "FAILED"},
      {"isolated::aborts_saying_why", "ok"},
      {"isolated::aborts_without_saying_why", "FAILED"},
      {"isolated::exits_saying_why_on_both_streams", "ok"},
      {"isolated::exits_with_3", "ok"},
      {"isolated::exits_with_another_status", "FAILED"},
      {"isolated::returns_instead_of_exiting", "FAILED"},
  };
  // Alone in a child of its own in a run in the runner's process, beside
  // other checks on threads; and as any other in an isolated run.
  for (const auto& environment : {std::map<std::string, std::string>{}, isolated}) {
    for (const bool capture : {true, false}) {
      SCOPED_TRACE(std::string(environment.empty() ? "in process" : "isolated") +
                   (capture ? "" : ", not captured"));
      std::vector<std::string> arguments = one_at_a_time(expected);
      if (!capture) arguments.insert(arguments.begin(), "--no-capture");
      arguments.push_back("isolated::counts_calls");
      ChildResult result = run_isolation(arguments, environment);
      result.out = normalised(result.out);
      EXPECT_EQ(result.exit_status, failure_status);
      if (!capture) {
        // As it comes: on the check's line, before its result.
        EXPECT_EQ(result.err, "index 9 is out of range\nto stderr\n");
        const std::string line = "test isolated::exits_saying_why_on_both_streams ... ";
        const std::size_t shown = result.out.find(line + "to stdout\n");
        ASSERT_NE(shown, std::string::npos) << result.out;
        result.out.erase(shown + line.size(), std::string_view("to stdout\n").size());
      }
      expect_result_lines(result.out, expected);
      EXPECT_TRUE(
          shows_note(result.out, "isolated::aborts_without_saying_why",
                     "expected the check's process to be killed by signal 6 (SIGABRT), writing `out "
                     "of range`; it did not write it"));
      EXPECT_TRUE(
          shows_note(result.out, "isolated::exits_with_another_status",
                     "expected the check's process to exit with status 3; its process exited with "
                     "status 4"));
      EXPECT_TRUE(shows_note(result.out, "isolated::returns_instead_of_exiting",
                             "expected the check's process to exit with status 3; it returned"));
      EXPECT_TRUE(shows_note(result.out, "isolated::aborts_instead_of_exiting",
                             "expected the check's process to exit with status 0; its process was "
                             "killed by signal 6 (SIGABRT)"));
      EXPECT_NE(result.out.find(
                    summary("FAILED", "5 passed; 4 failed; 0 ignored; 0 measured; " + filtered_out(9))),
                std::string::npos)
          << result.out;
    }
  }
}

// The whole report of a run of `check` alone that failed with `captured`.
std::string failed_alone(const std::string& check, const std::string& captured) {
  return "\nrunning 1 test\ntest " + check + " ... FAILED\n\nfailures:\n\n---- " + check +
         " stdout ----\n" + captured + "\n\nfailures:\n    " + check + "\n" +
         summary("FAILED", "0 passed; 1 failed; 0 ignored; 0 measured; " + filtered_out(1));
}

// The report of a failure raised on `check`'s thread (or a helper's, named
// after it) by `call` with `message`, the run's first.
std::string raised(const std::string& check, const std::string& call, const std::string& message) {
  return "\nthread '" + check + "' (<tid>) panicked at " + call_location(isolation_source, call) +
         ":\n" + message + "\n" + stack_trace_note;
}

// A check's fork()ed copy ends as its check would: 101 when the check fails
// there, 0 when it returns; it never reports for the check, whose own
// process alone decides its result.
TEST(Isolation, OnlyTheChecksOwnProcessReportsForItNeverItsForkedCopies) {
  const ResultWords expected{
      {"isolated::copy_fails", "ok"},
      {"isolated::copy_of_a_copy_fails", "ok"},
      {"isolated::copy_returns_then_check_fails", "FAILED"},
      {"isolated::copy_returns_then_exits_with_3", "ok"},
      {"isolated::helpers_copy_fails", "ok"},
  };
  for (const auto& [mode, environment] : both_modes) {
    SCOPED_TRACE(mode);
    const ChildResult result = run_isolation(one_at_a_time(expected), environment);
    const std::string out = normalised(result.out);
    EXPECT_EQ(result.exit_status, failure_status);
    expect_result_lines(out, expected);
    EXPECT_NE(out.find("---- isolated::copy_returns_then_check_fails stdout ----\n" +
                       raised("isolated::copy_returns_then_check_fails",
                              "check_that(false, \"the check itself fails\")",
                              "assertion failed: the check itself fails") +
                       "\n\nfailures:\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(summary("FAILED", "4 passed; 1 failed; 0 ignored; 0 measured; " +
                                             filtered_out(5))),
              std::string::npos)
        << out;
  }
}

// A check expected to end its process fails when a failure was recorded
// before its end, whatever recorded it and however the process then ends
// (exit, _Exit, abort), with the failure's report as a check that returns
// has it; one whose assertion fails says so.
TEST(Isolation, EveryFailureBeforeAnExpectedEndFailsTheCheck) {
  const std::string expected_3 = "note: expected the check's process to exit with status 3; ";
  const std::vector<std::pair<std::string, std::string>> expected{
      {"isolated::expectation_fails_then_exits_with_3",
       raised("isolated::expectation_fails_then_exits_with_3", "expect_equal(1, 2)",
              "assertion `left == right` failed\n  left: 1\n right: 2")},
      {"isolated::catches_a_failure_then_exits_with_3",
       raised("isolated::catches_a_failure_then_exits_with_3", "check_equal(3, 4)",
              "assertion `left == right` failed\n  left: 3\n right: 4") +
           "note: a check failure was raised at " +
           call_location(isolation_source, "check_equal(3, 4)") +
           " and caught: assertion `left == right` failed\n  left: 3\n right: 4"},
      {"isolated::helper_fails_then_exits_with_3",
       raised("isolated::helper_fails_then_exits_with_3", "check_less(4, 2)",
              "assertion `left < right` failed\n  left: 4\n right: 2")},
      {"isolated::records_a_failure_then_exits_with_3",
       raised("isolated::records_a_failure_then_exits_with_3",
              "record_failure(\"recorded, then exit\")", "recorded, then exit")},
      {"isolated::records_a_failure_then_exits_at_once",
       raised("isolated::records_a_failure_then_exits_at_once",
              "record_failure(\"recorded, then _Exit\")", "recorded, then _Exit")},
      {"isolated::records_a_failure_then_aborts",
       raised("isolated::records_a_failure_then_aborts", "record_failure(\"recorded, then abort\")",
              "recorded, then abort")},
      {"isolated::closes_every_descriptor_then_records_a_failure",
       raised("isolated::closes_every_descriptor_then_records_a_failure",
              "record_failure(\"recorded with every descriptor closed\")",
              "recorded with every descriptor closed")},
      {"isolated::fails_instead_of_exiting_with_3",
       raised("isolated::fails_instead_of_exiting_with_3", "check_equal(1, 2)",
              "assertion `left == right` failed\n  left: 1\n right: 2") +
           expected_3 + "it failed"},
      {"isolated::fails_instead_of_exiting_with_101",
       raised("isolated::fails_instead_of_exiting_with_101", "check_equal(10, 1)",
              "assertion `left == right` failed\n  left: 10\n right: 1") +
           "note: expected the check's process to exit with status 101; it failed"},
      {"isolated::returns_an_error_instead_of_exiting", expected_3 + "it failed: no such matrix"},
  };
  for (const auto& [mode, environment] : both_modes) {
    for (const auto& [name, captured] : expected) {
      if (thread_sanitized && name == "isolated::helper_fails_then_exits_with_3") continue;
      SCOPED_TRACE(mode + ": " + name);
      const ChildResult result = run_isolation({"--exact", name}, environment);
      EXPECT_EQ(result.exit_status, failure_status);
      EXPECT_EQ(normalised(result.out), failed_alone(name, captured));
      EXPECT_EQ(result.err, "");
    }
    // One that skips itself does not apply, whatever it was expected to do.
    SCOPED_TRACE(mode);
    const ChildResult skipped = run_isolation({"--exact", "isolated::skips_instead_of_exiting"}, environment);
    EXPECT_EQ(skipped.exit_status, 0);
    EXPECT_EQ(normalised(skipped.out),
              "\nrunning 1 test\ntest isolated::skips_instead_of_exiting ... ignored, no device\n" +
                  summary("ok", "0 passed; 0 failed; 1 ignored; 0 measured; " + filtered_out(1)));
  }
}

// A check's record reaches the runner whole however large: a failure
// message many records of the report channel long, many failures, sent
// whole as the check returns or failure by failure before an expected end.
TEST(Isolation, ARecordOfAnySizeReachesTheRunnerWhole) {
  const std::string assertion = "assertion failed: " + long_message();
  const auto caught = [&](const std::string& name, const std::string& call) {
    return raised(name, call, assertion) + "note: a check failure was raised at " +
           call_location(isolation_source, call) + " and caught: " + assertion;
  };
  const auto many = [](const std::string& name, int right) {
    const std::string call = "expect_equal(each, " + std::to_string(right) + ")";
    std::string reports;
    for (int each = 0; each < many_failures; ++each) {
      const std::string message = "assertion `left == right` failed\n  left: " +
                                  std::to_string(each) + "\n right: " + std::to_string(right);
      reports += each == 0 ? raised(name, call, message)
                           : "\nthread '" + name + "' (<tid>) panicked at " +
                                 call_location(isolation_source, call) + ":\n" + message + "\n";
    }
    return reports;
  };
  const std::vector<std::pair<std::string, std::string>> expected{
      {"isolated::catches_a_failure_of_many_records",
       caught("isolated::catches_a_failure_of_many_records",
              "check_that(false, tov::testing::long_message())")},
      {"isolated::catches_a_failure_of_many_records_then_exits_with_3",
       caught("isolated::catches_a_failure_of_many_records_then_exits_with_3",
              "check_that(1 == 2, tov::testing::long_message())")},
      {"isolated::expects_many", many("isolated::expects_many", -1)},
      {"isolated::expects_many_then_exits_with_3",
       many("isolated::expects_many_then_exits_with_3", -3)},
  };
  for (const auto& [mode, environment] : both_modes) {
    for (const auto& [name, captured] : expected) {
      SCOPED_TRACE(mode + ": " + name);
      const ChildResult result = run_isolation({"--exact", name}, environment);
      EXPECT_EQ(result.exit_status, failure_status);
      EXPECT_EQ(normalised(result.out), failed_alone(name, captured));
      EXPECT_EQ(result.err, "");
    }
  }
}

// Whatever a check does to the descriptors it did not open, closing them
// all or putting /dev/null or a socket of its own in their place, its result
// reaches the runner.
TEST(Isolation, AResultArrivesWhateverTheCheckDidToDescriptorsItDidNotOpen) {
  for (const std::string name : {"isolated::closes_every_descriptor_from_3",
                                 "isolated::covers_every_descriptor_from_3_with_dev_null",
                                 "isolated::covers_every_descriptor_from_3_with_a_socket"}) {
    SCOPED_TRACE(name);
    const ChildResult result = run_isolation({"--exact", name});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(normalised(result.out),
              "\nrunning 1 test\ntest " + name + " ... ok\n" +
                  summary("ok", "1 passed; 0 failed; 0 ignored; 0 measured; " + filtered_out(1)));
  }
  const std::string failing = "isolated::closes_every_descriptor_from_3_then_fails";
  const ChildResult result = run_isolation({"--exact", failing});
  EXPECT_EQ(result.exit_status, failure_status);
  EXPECT_EQ(normalised(result.out),
            failed_alone(failing, raised(failing, "check_that(false, \"fails with every descriptor closed\")",
                                         "assertion failed: fails with every descriptor closed")));
}

using IsolationDescriptors = TemporaryDirectory;

// The runner's own descriptors (its log and premature-exit files, its
// channel) are none of those from 3 to 20, which a check's stray writes reach; a check's process holds none of them but the
// one its report goes to, though another check's process runs beside it.
TEST_F(IsolationDescriptors, TheRunnersDescriptorsAreOutOfAChecksReach) {
  for (const auto& [mode, environment] : both_modes) {
    SCOPED_TRACE(mode);
    const std::string log = path("log-" + std::to_string(environment.size()));
    // The premature-exit file is held open by the runner for the whole run.
    auto with_marker = environment;
    with_marker["TEST_PREMATURE_EXIT_FILE"] = path("premature-" + std::to_string(environment.size()));
    const ChildResult result = run_isolation(
        {"--logfile", log, "--test-threads", "2", "--exact", "isolated::dozes_200_ms",
         "isolated::holds_no_descriptor_of_the_runners", "isolated::writes_to_descriptors_3_to_20"},
        with_marker);
    EXPECT_EQ(result.exit_status, 0) << result.out;
    // In the order the checks ended.
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"ok isolated::dozes_200_ms",
                                               "ok isolated::holds_no_descriptor_of_the_runners",
                                               "ok isolated::writes_to_descriptors_3_to_20"}));
  }
}

// Output written straight to the inherited descriptors in many short
// pieces is captured whole and in order.
TEST(Isolation, ManyShortWritesToTheInheritedDescriptorsArriveWholeInOrder) {
  const ChildResult result =
      run_isolation({"--show-output", "--exact", "isolated::writes_in_many_short_pieces"});
  EXPECT_EQ(result.exit_status, 0);
  std::string lines;
  for (int line = 0; line < 3000; ++line) lines += std::to_string(line) + "\n";
  EXPECT_NE(result.out.find("---- isolated::writes_in_many_short_pieces stdout ----\n" + lines +
                            "\n\nsuccesses:\n"),
            std::string::npos)
      << result.out.substr(0, 2000);
}

// A check expected to end its process, in a run in the runner's process,
// is announced as it starts, once the checks before it have ended.
TEST(Isolation, AnExpectedEndIsAnnouncedInTheJsonStreamAsItStarts) {
  const ChildResult result = run_isolation(
      {"--experimental", "--format", "json", "--test-threads", "2", "--exact",
       "isolated::counts_calls", "isolated::exits_with_3"},
      {{"TOV_EXPERIMENTAL", "1"}});
  EXPECT_EQ(result.exit_status, 0);
  std::vector<std::string> events;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json event = nlohmann::json::parse(line);
    events.push_back(event.value("type", "") + " " + event.value("event", "") + " " +
                     event.value("name", ""));
  }
  EXPECT_EQ(events, (std::vector<std::string>{"suite started ", "test started isolated::counts_calls",
                                              "test ok isolated::counts_calls",
                                              "test started isolated::exits_with_3",
                                              "test ok isolated::exits_with_3", "suite ok "}))
      << result.out;
}

// A check's captured output, many megabytes long, costs the runner no more
// than twice its size on top of what a run with a small one costs: it is
// moved, never copied, from the pipe to the summary that shows it.
TEST(Isolation, ALargeCapturedOutputCostsTheRunnerAtMostTwiceItsSize) {
  if (sanitized) GTEST_SKIP() << "the sanitizers keep freed memory for a while";
  const auto peak = [](int megabytes) {
    const ChildResult result =
        run_isolation({"--exact", "isolated::writes_megabytes", "--show-output"},
                      with(isolated, {{"ISOLATION_MEGABYTES", std::to_string(megabytes)}}));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_GT(result.out.size(), static_cast<std::size_t>(megabytes) << 20);
    return result.max_rss_kilobytes;
  };
  constexpr long megabytes = 96;
  constexpr long slack_kilobytes = 8 << 10;
  const long small = peak(1);
  const long large = peak(megabytes);
  EXPECT_LE(large - small, 2 * (megabytes << 10) + slack_kilobytes)
      << "a run with " << megabytes << " MiB of output peaks at " << large << " KiB, one with 1 MiB at "
      << small << " KiB";
}

TEST(Isolation, AForkRefusedEndsTheRunWithAnErrorLine) {
  // A sanitizer's runtime must come before any preloaded library.
  if (sanitized) GTEST_SKIP() << "the sanitizers refuse LD_PRELOAD";
  const ChildResult result = run_isolation(
      {"--exact", "isolated::counts_calls"}, with(isolated, {{"LD_PRELOAD", failing_fork}}));
  EXPECT_EQ(result.exit_status, failure_status);
  EXPECT_EQ(result.err,
            "error: could not start a process to run test `isolated::counts_calls`: Resource "
            "temporarily unavailable (os error 11)\n");
}

}  // namespace
}  // namespace tov::testing
