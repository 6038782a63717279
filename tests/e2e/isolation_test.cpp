// Checks in child processes of their own (TOV_TEST_ISOLATION=process): how
// each child ends is its check's result and the run goes on; a report is
// the in-process one apart from thread ids; everything a child writes is
// its captured output; a time limit kills a check with what it started;
// nothing a check started outlives the run; a check expected to end its
// process passes only by ending so, in any run; bad settings and a refused
// fork end the run with status 101.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "e2e/programs.hpp"
#include "support/temporary_directory.hpp"

namespace tov::testing {
namespace {

using namespace std::chrono_literals;

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer's exit in a forked child waits for good on a thread the
// child does not have.
constexpr bool thread_sanitized = true;
#else
constexpr bool thread_sanitized = false;
#endif

const std::string isolation_fixture = TOV_ISOLATION_FIXTURE;
const std::string fault_fixture = TOV_FAULT_FIXTURE;
const std::string failing_fork = TOV_FAILING_FORK;

const std::map<std::string, std::string> isolated{{"TOV_TEST_ISOLATION", "process"}};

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
  EXPECT_NE(out.find("---- hostile::fails stdout ----\n\nthread 'hostile::fails' (<tid>) panicked at "
                     "tests/fixture/hostile_checks.cpp:31:47:\nfails as it should\n" +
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
  EXPECT_NE(out.find(summary("FAILED", "2 passed; " + std::to_string(8 - skipped) +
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
  for (const auto& format : formats) {
    const auto& [options, held] = format;
    std::vector<std::string> arguments = options;
    arguments.push_back("--exact");
    arguments.insert(arguments.end(), checks.begin(), checks.end());
    const auto report = [&](std::map<std::string, std::string> environment) {
      environment["TOV_EXPERIMENTAL"] = "1";
      const ChildResult result = run_child(fault_fixture, {.arguments = arguments,
                                                           .environment = std::move(environment),
                                                           .kill_after = 60s});
      EXPECT_EQ(result.exit_status, failure_status);
      EXPECT_EQ(result.err, "");
      EXPECT_NE(result.out.find(format.second), std::string::npos) << result.out;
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

// In a run in the runner's process, the first check leaves SIGCHLD
// ignored, which has the system reap every child and lose its status.
// Without capture, what the checks write reaches the runner's own output
// and error, and the text expected is found in it.
TEST(Isolation, ACheckExpectedToEndItsProcessPassesOnlyByEndingSo) {
  const std::vector<std::pair<std::string, std::string>> expected{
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
      std::vector<std::string> arguments{"--test-threads", "1", "--exact"};
      if (!capture) arguments.insert(arguments.begin(), "--no-capture");
      for (const auto& [name, word] : expected) arguments.push_back(name);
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
      for (const auto& [name, word] : expected) {
        EXPECT_NE(result.out.find("test " + name + " ... " + word + "\n"), std::string::npos)
            << name << "\n" << result.out;
      }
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
                    summary("FAILED", "5 passed; 4 failed; 0 ignored; 0 measured; 13 filtered out")),
                std::string::npos)
          << result.out;
    }
  }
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

TEST(Isolation, ASettingThatIsNotOneIsAFailureOutsideAnyCheck) {
  for (const auto& [variable, value, should] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"TOV_TEST_ISOLATION", "fork", "should be `process` or `thread`."},
           {"TOV_TEST_ISOLATION", "", "should be `process` or `thread`."},
           {"TOV_TEST_TIMEOUT", "0", "should be a positive number of seconds."},
           {"TOV_TEST_TIMEOUT", "-1", "should be a positive number of seconds."},
           {"TOV_TEST_TIMEOUT", "1.2345", "should be a positive number of seconds."},
           {"TOV_TEST_TIMEOUT", "1.", "should be a positive number of seconds."},
           {"TOV_TEST_TIMEOUT", "ten", "should be a positive number of seconds."},
       }) {
    SCOPED_TRACE(variable + "=" + value);
    const ChildResult result = run_isolation({"--exact", "isolated::counts_calls"}, {{variable, value}});
    EXPECT_EQ(result.exit_status, failure_status);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("panicked at"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(variable + " is `" + value + "`, " + should + "\n"), std::string::npos)
        << result.err;
  }
  // The thread mode is the default's, said aloud.
  EXPECT_EQ(run_isolation({"--exact", "isolated::counts_calls"}, {{"TOV_TEST_ISOLATION", "thread"}})
                .exit_status,
            0);
}

}  // namespace
}  // namespace tov::testing
