#!/usr/bin/env python3
"""Times trivial passing checks at scale: this runner (a thread per check,
and with reused workers), GoogleTest, and the floor of a bare thread per
check, side by side at 1,000, 10,000 and (with --largest) 100,000 checks.

Usage: bench/scale_bench.py [BUILD_DIR] [--rounds N] [--largest] [--no-load]
                            [--load-rounds N] [--no-callgrind]
                            [--baseline OTHER_BUILD_DIR]
BUILD_DIR is a build with the benchmarks (default build-bench). Every case
runs N times (default 5), the cases of a count interleaved round by round, so
drift on a shared machine falls on all of them alike; the table holds the
medians of wall time, CPU time (user and system) and peak resident memory,
and the wall and CPU ratios to the floor at the same thread count and to
GoogleTest. Checks that keep a processor busy for 100 µs and for 1 ms each
follow, on the floor and the runner with 2 threads, where the runner must
stay within 1.1x the floor too: its launchers start each check beside
themselves, and checks with work to do must still spread over the
processors. Then the runner's
10,000- (and 100,000-) check cases, and checks of 200 µs, run again, 9
rounds by default, beside a busy loop kept on every core, where a run with 2
threads must take no longer than the same run with 1. The floor is left
out there: its new threads wait behind the loops for whole time slices, so
that 10,000 checks take it half a minute and more. --baseline adds another
build's runner (an earlier version, say) to every round, as "baseline".
Then 1,000 trivial checks in child processes of their own
(TOV_TEST_ISOLATION=process), 2 at once, beside a bare program that forks
and reaps as many children, 2 at once, and CTest running the same checks
one test each (ctest -j2 over the tests tov_discover_checks writes).
Last, callgrind counts the user-space instructions per check above the floor
from 1,000 to 2,000 checks, one thread.

Goals: the runner's default mode within 1.1x the floor in wall and CPU time
at 10,000 checks and above, and within 6,000 instructions per check of it;
reused workers with 2 threads below 0.75x GoogleTest's wall time there; the runner within
1.1x the floor with checks that work; 2 threads no slower than 1 under
load; isolated checks within 2x the fork floor and at least 10x faster than
CTest's one test per check. It ends with "goals met" or names those missed."""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

FLOOR_RATIO_GOAL = 1.1
# Reused workers against GoogleTest, wall time, 2 threads.
REUSED_GOAL = 0.75
# Isolated checks against the fork floor, and CTest's one test per check
# against isolated checks, wall time, 2 at once.
ISOLATED_FLOOR_GOAL = 2.0
CTEST_GOAL = 10.0
ISOLATED_COUNT = 1000
INSTRUCTIONS_GOAL = 6000
GOAL_COUNTS = (10000, 100000)
# Checks that work a while: each such length runs in as many checks as make
# 0.4 s of work in all.
WORKING_MICROSECONDS = (100, 1000)
WORKING_IN_ALL_MICROSECONDS = 400000


class Case:
    def __init__(self, name, command, environment, threads):
        self.name = name
        self.command = command
        self.environment = environment
        self.threads = threads


def isolation_cases(build, directory):
    """The fork floor, isolated checks and CTest, each 2 at once; CTest's
    tests are written into `directory` as tov_discover_checks writes them."""
    # Absolute: CTest runs each test in the folder of its tests.
    bench = os.path.abspath(os.path.join(build, "bench"))
    runner = os.path.join(bench, "scale_runner")
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake",
                          "TovRunCheckScript.cmake")
    names = [f"scale::check_{index:06d}" for index in range(ISOLATED_COUNT)]
    with open(os.path.join(directory, "CTestTestfile.cmake"), "w") as tests:
        for name in names:
            tests.write(f"add_test([==[{name}]==] [==[cmake]==] [==[-DEXECUTABLE={runner}]==] "
                        f"[==[-DCHECK={name}]==] [==[-DEXPECTED_TO_FAIL=]==] -P "
                        f"[==[{script}]==])\n"
                        f"set_tests_properties([==[{name}]==] PROPERTIES TIMEOUT 60)\n")
    path = {"PATH": os.environ["PATH"]}
    return [Case("fork floor", [os.path.join(bench, "fork_floor"), "2"], {}, 2),
            Case("isolated", [runner, "--test-threads", "2"],
                 {"TOV_TEST_ISOLATION": "process"}, 2),
            Case("CTest", ["ctest", "--test-dir", directory, "-j2", "--output-on-failure",
                           "--stop-on-failure"], path, 2)]


def cases(build, baseline):
    bench = os.path.join(build, "bench")
    runner = os.path.join(bench, "scale_runner")
    floor = os.path.join(bench, "thread_floor")
    listed = [Case("floor, 1 thread", [floor, "1"], {}, 1),
              Case("floor, 2 threads", [floor, "2"], {}, 2),
              Case("runner, 1 thread", [runner, "--test-threads", "1"], {}, 1),
              Case("runner, 2 threads", [runner, "--test-threads", "2"], {}, 2),
              Case("reused, 1 thread", [runner, "--test-threads", "1"],
                   {"SCALE_REUSE_WORKERS": "1"}, 1),
              Case("reused, 2 threads", [runner, "--test-threads", "2"],
                   {"SCALE_REUSE_WORKERS": "1"}, 2),
              Case("GoogleTest", [os.path.join(bench, "scale_gtest")], {}, 1)]
    if baseline:
        other = os.path.join(baseline, "bench", "scale_runner")
        listed += [Case("baseline, 1 thread", [other, "--test-threads", "1"], {}, 1),
                   Case("baseline, 2 threads", [other, "--test-threads", "2"], {}, 2),
                   Case("baseline reused, 1 thread", [other, "--test-threads", "1"],
                        {"SCALE_REUSE_WORKERS": "1"}, 1),
                   Case("baseline reused, 2 threads", [other, "--test-threads", "2"],
                        {"SCALE_REUSE_WORKERS": "1"}, 2)]
    return {case.name: case for case in listed}


def measured_run(case, count):
    """Wall seconds, CPU seconds and peak resident KiB of one run, its output
    thrown away. GNU time starts it and reports its peak: a child of this
    interpreter would carry the interpreter's peak across exec."""
    environment = {"SCALE_CHECKS": str(count), **case.environment}
    with tempfile.NamedTemporaryFile("r") as report, tempfile.TemporaryFile() as sink:
        start = time.perf_counter()
        process = subprocess.Popen(["/usr/bin/time", "-o", report.name, "-f", "%M",
                                    *case.command], stdout=sink, stderr=sink,
                                   env=environment)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        peak = int(report.read().split()[-1])
        if os.waitstatus_to_exitcode(status) != 0:
            sink.seek(-min(sink.tell(), 4000), os.SEEK_END)
            sys.exit(f"{case.name} at {count} checks failed; its output ended:\n"
                     + sink.read().decode(errors="replace"))
    return wall, usage.ru_utime + usage.ru_stime, peak


def interleaved(selected, count, rounds):
    """The median wall, CPU and peak of each case over `rounds` rounds."""
    samples = {case.name: [] for case in selected}
    for _ in range(rounds):
        for case in selected:
            samples[case.name].append(measured_run(case, count))
    return {name: tuple(statistics.median(values) for values in zip(*runs))
            for name, runs in samples.items()}


def working(case, microseconds):
    """`case` with checks that each keep a processor busy so long."""
    return Case(case.name, case.command,
                {**case.environment, "SCALE_CHECK_MICROSECONDS": str(microseconds)},
                case.threads)


def print_table(count, medians, all_cases):
    print(f"\n{count:,} checks{'':9}{'wall':>10}{'CPU':>10}{'peak':>10}"
          f"{'/floor':>14}{'/GoogleTest':>14}")
    google = medians["GoogleTest"]
    for name, (wall, cpu, peak) in medians.items():
        case = all_cases[name]
        floor_name = f"floor, {case.threads} thread{'s' if case.threads > 1 else ''}"
        floor_ratio = ""
        if name.startswith(("runner", "reused", "baseline")):
            floor = medians[floor_name]
            floor_ratio = f"{wall / floor[0]:.2f}/{cpu / floor[1]:.2f}"
        google_ratio = f"{wall / google[0]:.2f}" if name != "GoogleTest" else ""
        print(f"{name:24}{wall * 1e3:>8.0f}ms{cpu * 1e3:>8.0f}ms{peak / 1024:>7.1f}MB"
              f"{floor_ratio:>14}{google_ratio:>14}")


def hogs():
    """A busy loop kept on each core this bench may use. Left free to move,
    the OS sometimes puts two on one core and leaves another to the runs,
    which then time the loops' placement more than themselves."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"],
                             preexec_fn=lambda core=core: os.sched_setaffinity(0, {core}))
            for core in sorted(os.sched_getaffinity(0))]


def instructions(case, count):
    environment = {"SCALE_CHECKS": str(count), **case.environment}
    with tempfile.TemporaryDirectory() as directory:
        result = subprocess.run(
            ["valgrind", "--tool=callgrind", f"--callgrind-out-file={directory}/out",
             *case.command], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
            check=True, env=environment)
    return int(re.search(r"Collected : (\d+)", result.stderr).group(1))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build-bench")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--largest", action="store_true", help="also 100,000 checks")
    parser.add_argument("--no-load", action="store_true", help="skip the runs under load")
    parser.add_argument("--load-rounds", type=int, default=9,
                        help="rounds under load, where runs vary more (default 9)")
    parser.add_argument("--no-callgrind", action="store_true")
    parser.add_argument("--baseline", help="another build whose runner joins every round")
    arguments = parser.parse_args()
    all_cases = cases(arguments.build, arguments.baseline)
    counts = [1000, 10000] + ([100000] if arguments.largest else [])
    missed = []
    for count in counts:
        medians = interleaved(all_cases.values(), count, arguments.rounds)
        print_table(count, medians, all_cases)
        if count not in GOAL_COUNTS:
            continue
        for threads in (1, 2):
            suffix = "1 thread" if threads == 1 else "2 threads"
            ours, floor = medians[f"runner, {suffix}"], medians[f"floor, {suffix}"]
            if ours[0] > FLOOR_RATIO_GOAL * floor[0] or ours[1] > FLOOR_RATIO_GOAL * floor[1]:
                missed.append(f"runner/floor at {count:,}, {suffix}")
        if medians["reused, 2 threads"][0] >= REUSED_GOAL * medians["GoogleTest"][0]:
            missed.append(f"reused/GoogleTest at {count:,}")
    # Checks with work to do must still spread over the processors.
    for microseconds in WORKING_MICROSECONDS:
        count = WORKING_IN_ALL_MICROSECONDS // microseconds
        pair = [working(all_cases[name], microseconds)
                for name in ("floor, 2 threads", "runner, 2 threads")]
        medians = interleaved(pair, count, arguments.rounds)
        floor, ours = medians["floor, 2 threads"], medians["runner, 2 threads"]
        print(f"\n{count:,} checks of {microseconds} µs each, 2 threads: floor, runner, "
              f"runner/floor\n{'wall':24}{floor[0] * 1e3:>8.0f}ms{ours[0] * 1e3:>8.0f}ms"
              f"{ours[0] / floor[0]:>8.2f}x")
        if ours[0] > FLOOR_RATIO_GOAL * floor[0]:
            missed.append(f"runner/floor with checks of {microseconds} µs, 2 threads")
    if not arguments.no_load:
        paired = [case for case in all_cases.values()
                  if not case.name.startswith(("GoogleTest", "floor"))]
        runs = [(f"{count:,} checks", count, paired)
                for count in counts if count in GOAL_COUNTS]
        microseconds = WORKING_MICROSECONDS[0] * 2
        runs.append((f"{WORKING_IN_ALL_MICROSECONDS // microseconds:,} checks of "
                     f"{microseconds} µs each", WORKING_IN_ALL_MICROSECONDS // microseconds,
                     [working(case, microseconds) for case in paired
                      if case.name.startswith("runner")]))
        for label, count, selected in runs:
            print(f"\n{label} beside a busy loop on every core: wall, 2 threads / 1")
            busy = hogs()
            try:
                loaded = interleaved(selected, count, arguments.load_rounds)
            finally:
                for hog in busy:
                    hog.kill()
                    hog.wait()
            for kind in dict.fromkeys(case.name.split(",")[0] for case in selected):
                one = loaded[f"{kind}, 1 thread"][0]
                two = loaded[f"{kind}, 2 threads"][0]
                print(f"{kind:24}{one * 1e3:>8.0f}ms{two * 1e3:>8.0f}ms{two / one:>8.2f}x")
                if kind in ("runner", "reused") and two > one:
                    missed.append(f"2 threads slower than 1 under load, {label} ({kind})")
    with tempfile.TemporaryDirectory() as directory:
        selected = isolation_cases(arguments.build, directory)
        medians = interleaved(selected, ISOLATED_COUNT, arguments.rounds)
    floor, ours, ctest = (medians[case.name][0] for case in selected)
    print(f"\n{ISOLATED_COUNT:,} checks in child processes, 2 at once: wall, per check")
    for name, wall in (("fork floor", floor), ("isolated", ours), ("CTest, a test each", ctest)):
        print(f"{name:24}{wall * 1e3:>8.0f}ms{wall / ISOLATED_COUNT * 1e6:>8.0f}µs")
    print(f"{'isolated / fork floor':24}{ours / floor:>8.2f}x\n"
          f"{'CTest / isolated':24}{ctest / ours:>8.1f}x")
    if ours > ISOLATED_FLOOR_GOAL * floor:
        missed.append("isolated/fork floor")
    if ctest < CTEST_GOAL * ours:
        missed.append("CTest/isolated")
    if not arguments.no_callgrind:
        # The cost of the second thousand checks, so start-up is left out.
        per_check = {name: (instructions(all_cases[name], 2000) -
                            instructions(all_cases[name], 1000)) / 1000
                     for name in ("floor, 1 thread", "runner, 1 thread", "reused, 1 thread",
                                  "baseline, 1 thread", "baseline reused, 1 thread")
                     if name in all_cases}
        floor = per_check["floor, 1 thread"]
        print("\nuser-space instructions per check (callgrind, checks 1,001 to 2,000, 1 thread)")
        for name, value in per_check.items():
            print(f"{name:24}{value:>10,.0f}{value - floor:>+10,.0f}")
        if per_check["runner, 1 thread"] - floor > INSTRUCTIONS_GOAL:
            missed.append("instructions per check above the floor")
    print(f"\n(medians of {arguments.rounds} interleaved rounds; ratios wall/CPU)")
    print("goals met" if not missed else "goals missed: " + "; ".join(missed))


if __name__ == "__main__":
    main()
