// The ways a hostile environment or a hostile check can end a run: signals
// from outside and from inside, exits, stacks and memory that run out, odd
// log files, a full non-blocking pipe, a file-size limit, a close that fails.
// None may end as a success the runner did not see, as a silent death or as
// a hang.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

#include "e2e/programs.hpp"
#include "support/temporary_directory.hpp"

namespace tov::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* unlimited_stack = "18446744073709551615";

struct Ending {
  std::string how;  // the way the run ends, for the failure message
  std::string program;
  ChildRun run;  // "{dir}" in arguments stands for the test's folder
  int status;    // -1 when the process must end by `signal`
  int signal;
  std::string err;                 // "{dir}" stands for the folder
  std::optional<std::string> out;  // normalised; not compared when absent
  bool plain_build_only = false;
  std::function<void(const std::filesystem::path&)> prepare = {};
};

std::string with_folder(std::string text, const std::filesystem::path& folder) {
  for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) {
    text.replace(at, 5, folder.string());
  }
  return text;
}

std::string report_of_20000_lines() {
  std::string report =
      "\nrunning 1 test\ntest hostile::prints_20000_lines ... ok\n\nsuccesses:\n\n"
      "---- hostile::prints_20000_lines stdout ----\n";
  for (int line = 0; line < 20000; ++line) report += "line " + std::to_string(line) + "\n";
  return report + "\n\nsuccesses:\n    hostile::prints_20000_lines\n" +
         summary("ok", "1 passed; 0 failed; 0 ignored; 0 measured; 10 filtered out");
}

std::vector<std::string> alone(const std::string& check) {
  return {"--test-threads", "2", "--exact", "hostile::" + check};
}

std::vector<std::string> logged_to(const std::string& log, const std::string& check) {
  auto arguments = alone(check);
  arguments.insert(arguments.begin(), {"--logfile", "{dir}/" + log});
  return arguments;
}

const std::string one_check_started = "\nrunning 1 test\n";
const std::string log_warning = "warning: `--logfile` is deprecated";
const std::string overflow_on_main =
    "\nthread 'main' has overflowed its stack\nfatal runtime error: stack overflow, aborting\n";

std::string exited_while(const std::string& check) {
  return "error: the process exited while tests were running: hostile::" + check + "\n";
}

std::vector<Ending> endings() {
  const auto make_fifo = [](const std::filesystem::path& folder) {
    ASSERT_EQ(::mkfifo((folder / "log.fifo").c_str(), 0600), 0);
  };
  const std::string passing_alone =
      "\nrunning 1 test\ntest hostile::passes ... ok\n" +
      summary("ok", "1 passed; 0 failed; 0 ignored; 0 measured; 10 filtered out");
  std::vector<Ending> all{
      {"SIGSEGV sent from outside while a check sleeps", hostile_fixture,
       {.arguments = alone("sleeps"), .kill_after = 60s,
        .send_signal = {{SIGSEGV, 500ms, {"running 1 test\n"}}}},
       -1, SIGSEGV, "", one_check_started},
      {"SIGTERM sent from outside (a test engine's timeout) while a check sleeps",
       hostile_fixture,
       {.arguments = {"--test-threads", "2", "--exact", "hostile::sleeps", "hostile::passes"},
        .kill_after = 60s, .send_signal = {{SIGTERM, 500ms, {"test hostile::passes ... ok\n"}}}},
       -1, SIGTERM, "error: terminated while tests were running: hostile::sleeps\n",
       "\nrunning 2 tests\ntest hostile::passes ... ok\n"},
      {"SIGSEGV raised by a check", hostile_fixture,
       {.arguments = alone("raises_segmentation_fault")}, -1, SIGSEGV, "", one_check_started},
      {"exit(0) in a check", hostile_fixture, {.arguments = alone("calls_exit")},
       failure_status, 0, exited_while("calls_exit"), one_check_started},
      {"exit(0) in a check's helper thread", hostile_fixture,
       {.arguments = alone("calls_exit_from_helper_thread")}, failure_status, 0,
       exited_while("calls_exit_from_helper_thread"), one_check_started},
      {"quick_exit(0) in a check", hostile_fixture, {.arguments = alone("calls_quick_exit")},
       failure_status, 0, exited_while("calls_quick_exit"), one_check_started},
      {"stack overflow on the runner thread, for want of a worker", hostile_fixture,
       {.arguments = alone("overflows_its_stack"),
        .environment = {{"TOV_MIN_STACK", unlimited_stack}}},
       -1, SIGABRT, overflow_on_main, one_check_started, true},
      {"a FIFO log file with no reader", hostile_fixture,
       {.arguments = logged_to("log.fifo", "passes"), .kill_after = 8s}, failure_status, 0,
       log_warning + "error: cannot write the log file `{dir}/log.fifo`: "
                     "No such device or address (os error 6)\n",
       "", false, make_fifo},
      {"a full non-blocking pipe with a slow reader", hostile_fixture,
       {.arguments = {"--show-output", "--exact", "hostile::prints_20000_lines"},
        .non_blocking_output = true, .read_delay = 300ms},
       0, 0, "", report_of_20000_lines()},
      {"a log file past the file-size limit", hostile_fixture,
       {.arguments = logged_to("run.log", "passes"), .limits = {{RLIMIT_FSIZE, 16}}},
       failure_status, 0,
       log_warning + "error: cannot write the log file `{dir}/run.log`: File too large (os error 27)\n",
       one_check_started},
      {"a log file whose close fails", hostile_fixture,
       {.arguments = logged_to("run.close-fails", "passes"),
        .environment = {{"LD_PRELOAD", TOV_FAILING_CLOSE},
                        {"ASAN_OPTIONS", "verify_asan_link_order=0"}}},
       failure_status, 0,
       log_warning + "error: cannot write the log file `{dir}/run.close-fails`: "
                     "Input/output error (os error 5)\n",
       passing_alone},
  };
  // The self-check's working memory fits the smallest worker stack.
  for (const std::string stack : {"1", "4096", "16384"}) {
    all.push_back({"the self-check on a stack of " + stack + " bytes", self_check,
                   {.environment = {{"TOV_MIN_STACK", stack}}}, 0, 0, "", passing_report});
  }
  return all;
}

using HostileEnvironment = TemporaryDirectory;

TEST_F(HostileEnvironment, EveryWayARunEndsIsReportedAsItHappened) {
  for (Ending ending : endings()) {
    SCOPED_TRACE(ending.how);
    if (sanitized && ending.plain_build_only) continue;
    const std::filesystem::path folder = directory_ / std::to_string(std::hash<std::string>()(ending.how));
    std::filesystem::create_directories(folder);
    if (ending.prepare) ending.prepare(folder);
    for (std::string& argument : ending.run.arguments) argument = with_folder(argument, folder);
    const ChildResult result = run_child(ending.program, ending.run);
    EXPECT_EQ(result.exit_status, ending.status);
    EXPECT_EQ(result.signal, ending.signal);
    EXPECT_EQ(result.err, with_folder(ending.err, folder));
    if (ending.out) {
      EXPECT_EQ(normalised(result.out), *ending.out);
    }
  }
}

// Where memory runs out depends on the limit: loading, start-up, a check, a
// failure report, or not at all. Limits a little above what the stress
// fixture needs to start cover all of these; at each the process ends by
// itself (no hang for the deadline to kill), by the abort signal or with its
// failing checks' status, never with success, and at least one limit ends
// inside the run through the runner's own abort.
TEST(MemoryExhaustion, EndsTheRunWithoutAHangWhereverMemoryRunsOut) {
  if (sanitized) GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
  int aborted_in_the_run = 0;
  for (rlim_t kibibytes = 5888; kibibytes <= 7424; kibibytes += 128) {
    SCOPED_TRACE(std::to_string(kibibytes) + " KiB");
    const ChildResult result =
        run_child(stress_fixture, {.arguments = {"--test-threads", "2"},
                                   .kill_after = 20s,
                                   .limits = {{RLIMIT_AS, kibibytes << 10}}});
    EXPECT_NE(result.signal, SIGKILL);
    // 127: too little even for the loader to map the program's libraries.
    EXPECT_TRUE(result.signal == SIGABRT || result.exit_status == failure_status ||
                result.exit_status == 127)
        << "status " << result.exit_status << ", signal " << result.signal << "\n" << result.err;
    if (result.err.ends_with("thread caused non-unwinding panic. aborting.\n")) {
      ++aborted_in_the_run;
    }
  }
  EXPECT_GT(aborted_in_the_run, 0);
}

TEST_F(HostileEnvironment, AFifoLogFileWithAReaderIsWrittenAsAFileIs) {
  const std::string fifo = path("log.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opened for reading first, without waiting for a writer.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const ChildResult result =
      run_child(hostile_fixture, {.arguments = {"--logfile", fifo, "--exact", "hostile::passes"},
                                  .kill_after = 8s});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  char buffer[256];
  const ssize_t count = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(count, 0))),
            "ok hostile::passes\n");
}

// Under CTest a check passes on the runner's summary, not on a status that
// a check can fake by ending the process itself.
TEST_F(HostileEnvironment, CTestPassesACheckOnlyOnTheRunnersSummary) {
  const char* const path_variable = std::getenv("PATH");
  const std::map<std::string, std::string> environment{
      {"PATH", path_variable != nullptr ? path_variable : "/usr/bin:/bin"}};
  const ChildResult discovered = run_child(
      TOV_CMAKE_COMMAND,
      {.arguments = {"-D", "EXECUTABLE=" + hostile_fixture, "-D", "OUTPUT=" + path("checks.cmake"),
                     "-D", "TIMEOUT=30", "-D", "EXPECTED_TO_FAIL=hostile::fails", "-P",
                     TOV_DISCOVERY_SCRIPT},
       .environment = environment});
  ASSERT_EQ(discovered.exit_status, 0) << discovered.err;
  std::ofstream(path("CTestTestfile.cmake")) << "include(\"" << path("checks.cmake") << "\")\n";
  const ChildResult ctest = run_child(
      TOV_CTEST_COMMAND,
      {.arguments = {"--test-dir", directory_.string(), "-R",
                     "^hostile::(passes|fails|calls_exit|exits_silently)$"},
       .environment = environment});
  EXPECT_NE(ctest.exit_status, 0);
  const auto verdict = [&](const std::string& check) {
    return ctest_verdict(ctest.out, "hostile::" + check);
  };
  EXPECT_EQ(verdict("passes"), "passed") << ctest.out;
  EXPECT_EQ(verdict("fails"), "passed") << ctest.out;  // expected to fail, and did
  EXPECT_EQ(verdict("calls_exit"), "failed") << ctest.out;
  EXPECT_EQ(verdict("exits_silently"), "failed") << ctest.out;
}

}  // namespace
}  // namespace tov::testing
