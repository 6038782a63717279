#!/usr/bin/env python3
"""Compares the whole-process cost of tov-gemm-e2e with an empty C++ program
built the same way: callgrind instruction totals, median wall time over
alternating runs, and peak resident memory, each with its ratio. A third row
runs the self-check in colour, as on a terminal, which loads the terminal
library.

Usage: bench/compare_with_empty.py [BUILD_DIR] [RUNS]
BUILD_DIR holds both programs (default build-bench, as made by
`cmake --workflow --preset bench`); RUNS is the number of timed runs of each
(default 101, at least 30).

The wall-time ratio is the median of the ratios of runs made one right after
the other, rather than the ratio of the two medians: on a shared virtual
machine the speed of both drifts from minute to minute, and a pair shares
the moment it ran in."""

import os
import re
import statistics
import subprocess
import sys
import tempfile
import time


GOALS = {"instructions": 1.4, "wall": 1.3, "memory": 1.4}
COLOUR_GOAL = 2.0


def instructions(command, environment):
    with tempfile.TemporaryDirectory() as directory:
        result = subprocess.run(
            ["valgrind", "--tool=callgrind",
             f"--callgrind-out-file={directory}/callgrind.out", *command],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True,
            env=environment)
    return int(re.search(r"Collected : (\d+)", result.stderr).group(1))


def peak_memory(command, environment):
    """Peak resident memory in KiB, as GNU time reports it (a fork and exec
    of its own, so the measuring process's memory is not counted)."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M", *command], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=True, env=environment)
    return int(result.stderr.strip().splitlines()[-1])


def timed_run(command, environment, sink):
    """Wall time in seconds of one run, standard output to a pipe."""
    actions = [(os.POSIX_SPAWN_DUP2, sink, 1), (os.POSIX_SPAWN_DUP2, sink, 2)]
    start = time.perf_counter_ns()
    pid = os.posix_spawn(command[0], command, environment, file_actions=actions)
    _, status = os.waitpid(pid, 0)
    elapsed = (time.perf_counter_ns() - start) / 1e9
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(command)} failed")
    return elapsed


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-bench"
    runs = max(30, int(sys.argv[2]) if len(sys.argv) > 2 else 101)
    self_check = os.path.join(build, "src", "bin", "tov-gemm-e2e")
    # Each program runs with only the environment given here.
    programs = {
        "empty program": ([os.path.join(build, "bench", "empty_program")], {}),
        "tov-gemm-e2e": ([self_check], {}),
        "in colour": ([self_check, "--color", "always"], {"TERM": "xterm"}),
    }
    times = {name: [] for name in programs}
    read_end, write_end = os.pipe()
    drain = subprocess.Popen(["cat"], stdin=read_end, stdout=subprocess.DEVNULL)
    os.close(read_end)
    for command, environment in programs.values():  # warm the page cache
        timed_run(command, environment, write_end)
    for _ in range(runs):
        for name, (command, environment) in programs.items():
            times[name].append(timed_run(command, environment, write_end))
    os.close(write_end)
    drain.wait()

    counts = {name: instructions(*program) for name, program in programs.items()}
    memory = {name: max(peak_memory(*program) for _ in range(10))
              for name, program in programs.items()}
    medians = {name: statistics.median(values) for name, values in times.items()}
    print(f"{'':22}{'instructions':>14}{'median wall':>14}{'peak memory':>14}")
    for name in programs:
        print(f"{name:22}{counts[name]:>14,}{medians[name] * 1e3:>11.3f} ms"
              f"{memory[name]:>10,} KiB")
    empty_times = times["empty program"]
    ratios = {name: (counts[name] / counts["empty program"],
                     statistics.median(ours / empty for ours, empty in zip(times[name], empty_times)),
                     memory[name] / memory["empty program"])
              for name in ("tov-gemm-e2e", "in colour")}
    for name, (instruction_ratio, wall_ratio, memory_ratio) in ratios.items():
        print(f"{'ratio, ' + name:22}{instruction_ratio:>13.2f}x{wall_ratio:>13.2f}x"
              f"{memory_ratio:>13.2f}x")
    print(f"({runs} alternating runs of each; goals: {GOALS['instructions']}x, "
          f"{GOALS['wall']}x, {GOALS['memory']}x, and {COLOUR_GOAL}x the instructions "
          "in colour)")
    plain = ratios["tov-gemm-e2e"]
    missed = [what for what, ratio in zip(GOALS, plain) if ratio > GOALS[what]]
    if ratios["in colour"][0] > COLOUR_GOAL:
        missed.append("instructions in colour")
    print("goals met" if not missed else "goals missed: " + ", ".join(missed))


if __name__ == "__main__":
    main()
