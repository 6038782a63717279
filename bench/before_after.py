#!/usr/bin/env python3
"""Measures two builds of the runner against each other in one sitting: the
figures a change to how checks run must leave as they were.

Usage: bench/before_after.py BEFORE_BUILD AFTER_BUILD [--rounds N] [--cpus LIST]

Both are optimised builds with the benchmarks (cmake --preset bench). Every
round runs each figure's command on both builds, in the order A B B A so
that drift within a round falls on both alike, pinned to the processors
LIST (default 4-7). The figures: 10,000 trivial checks on a thread per check
and on reused workers, with 1 and 2 threads (the scale bench); the
self-check's run (the start-up comparison); 1,000 checks each in a child
process of its own, 2 at once, with the bare fork-and-reap floor of the same
number, 2 at once, beside them (isolated against the fork floor). For each,
the after/before ratio of every round's medians, and the median of those
ratios over the rounds, which must be at most 1.02; callgrind's instruction
counts of the self-check's run and per trivial check, which must be no
higher. Ends with "goals
met" or the goals missed."""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

RATIO_GOAL = 1.02


def wall_time(command, environment, cpus):
    """Seconds of one run, its output thrown away."""
    with tempfile.TemporaryFile() as sink:
        start = time.perf_counter()
        status = subprocess.run(["taskset", "-c", cpus, *command], stdout=sink, stderr=sink,
                                env=environment).returncode
        elapsed = time.perf_counter() - start
        if status != 0:
            sink.seek(0)
            sys.exit(f"{' '.join(command)} failed:\n" + sink.read()[-4000:].decode(errors="replace"))
    return elapsed


def instructions(command, environment=None):
    with tempfile.TemporaryDirectory() as directory:
        result = subprocess.run(["valgrind", "--tool=callgrind",
                                 f"--callgrind-out-file={directory}/callgrind.out", *command],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                check=True, env=environment)
    return int(re.search(r"Collected : (\d+)", result.stderr).group(1))


def instructions_per_check(build):
    """Instructions per trivial check on one thread: 1,000 checks more."""
    runner = [os.path.join(os.path.abspath(build), "bench", "scale_runner"), "--test-threads", "1"]
    counts = [instructions(runner, {"PATH": os.environ["PATH"], "SCALE_CHECKS": str(checks)})
              for checks in (1000, 2000)]
    return (counts[1] - counts[0]) / 1000


def figures(build):
    """Name, command and environment of each timed figure of `build`."""
    # Absolute, so that the two builds' commands differ only in their folder.
    build = os.path.abspath(build)
    bench = os.path.join(build, "bench")
    runner = os.path.join(bench, "scale_runner")
    path = {"PATH": os.environ["PATH"]}
    scale = {**path, "SCALE_CHECKS": "10000"}
    reused = {**scale, "SCALE_REUSE_WORKERS": "1"}
    isolated = {**path, "SCALE_CHECKS": "1000", "TOV_TEST_ISOLATION": "process"}
    return [("10,000 checks, 1 thread", [runner, "--test-threads", "1"], scale),
            ("10,000 checks, 2 threads", [runner, "--test-threads", "2"], scale),
            ("reused, 1 thread", [runner, "--test-threads", "1"], reused),
            ("reused, 2 threads", [runner, "--test-threads", "2"], reused),
            ("self-check", [os.path.join(build, "src", "bin", "tov-gemm-e2e")], path),
            ("isolated, 2 at once", [runner, "--test-threads", "2"], isolated),
            ("fork floor, 2 at once", [os.path.join(bench, "fork_floor"), "2"], path)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--cpus", default="4-7")
    parser.add_argument("--runs", type=int, default=5, help="runs of each figure per build per round")
    arguments = parser.parse_args()
    before, after = figures(arguments.before), figures(arguments.after)
    ratios = {name: [] for name, _, _ in before}
    medians = {name: ([], []) for name, _, _ in before}
    for _ in range(arguments.rounds):
        for (name, first, environment), (_, second, _) in zip(before, after):
            times = ([], [])
            for _ in range(arguments.runs):
                for which, command in ((0, first), (1, second), (1, second), (0, first)):
                    times[which].append(wall_time(command, environment, arguments.cpus))
            one, other = statistics.median(times[0]), statistics.median(times[1])
            medians[name][0].append(one)
            medians[name][1].append(other)
            ratios[name].append(other / one)
    missed = []
    print(f"{'figure':26}{'before':>12}{'after':>12}{'after/before':>14}")
    for name, values in ratios.items():
        ratio = statistics.median(values)
        one, other = (statistics.median(each) for each in medians[name])
        print(f"{name:26}{one * 1000:>10.2f}ms{other * 1000:>10.2f}ms{ratio:>14.3f}")
        if ratio > RATIO_GOAL and not name.startswith("fork floor"):
            missed.append(name)
    for which, build in (("before", before), ("after", after)):
        floor = statistics.median(medians["fork floor, 2 at once"][which == "after"])
        ours = statistics.median(medians["isolated, 2 at once"][which == "after"])
        print(f"isolated / fork floor, {which}: {ours / floor:.2f}x")
    self_check = [command for name, command, _ in before if name == "self-check"][0]
    counted = (instructions(self_check), instructions([command for name, command, _ in after
                                                       if name == "self-check"][0]))
    print(f"self-check instructions: before {counted[0]:,}, after {counted[1]:,} "
          f"({counted[1] / counted[0]:.4f})")
    if counted[1] > counted[0]:
        missed.append("self-check instructions")
    per_check = (instructions_per_check(arguments.before), instructions_per_check(arguments.after))
    print(f"instructions per check: before {per_check[0]:,.0f}, after {per_check[1]:,.0f}")
    if per_check[1] > per_check[0]:
        missed.append("instructions per check")
    print("goals met" if not missed else "goals missed: " + ", ".join(missed))
    return 0 if not missed else 1


if __name__ == "__main__":
    sys.exit(main())
