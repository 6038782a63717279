#!/usr/bin/env python3
"""Compares the whole-process cost of tov-gemm-e2e with an empty C++ program
built the same way: callgrind instruction totals, median wall time over
alternating runs, and peak resident memory, each with its ratio.

Usage: bench/compare_with_empty.py [BUILD_DIR] [RUNS]
BUILD_DIR holds both programs (default build-bench, as made by
`cmake --workflow --preset bench`); RUNS is the number of timed runs of each
(default 51, at least 30)."""

import os
import re
import statistics
import subprocess
import sys
import tempfile
import time


def instructions(program):
    with tempfile.TemporaryDirectory() as directory:
        result = subprocess.run(
            ["valgrind", "--tool=callgrind",
             f"--callgrind-out-file={directory}/callgrind.out", program],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    return int(re.search(r"Collected : (\d+)", result.stderr).group(1))


def peak_memory(program):
    """Peak resident memory in KiB, as GNU time reports it (a fork and exec
    of its own, so the measuring process's memory is not counted)."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M", program], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=True)
    return int(result.stderr.strip().splitlines()[-1])


def timed_run(program, sink):
    """Wall time in seconds of one run, standard output to a pipe."""
    actions = [(os.POSIX_SPAWN_DUP2, sink, 1), (os.POSIX_SPAWN_DUP2, sink, 2)]
    start = time.perf_counter_ns()
    pid = os.posix_spawn(program, [program], {}, file_actions=actions)
    _, status = os.waitpid(pid, 0)
    elapsed = (time.perf_counter_ns() - start) / 1e9
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{program} failed")
    return elapsed


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-bench"
    runs = max(30, int(sys.argv[2]) if len(sys.argv) > 2 else 51)
    programs = {
        "empty program": os.path.join(build, "bench", "empty_program"),
        "tov-gemm-e2e": os.path.join(build, "src", "bin", "tov-gemm-e2e"),
    }
    times = {name: [] for name in programs}
    read_end, write_end = os.pipe()
    drain = subprocess.Popen(["cat"], stdin=read_end, stdout=subprocess.DEVNULL)
    os.close(read_end)
    for name, program in programs.items():  # warm the page cache
        timed_run(program, write_end)
    for _ in range(runs):
        for name, program in programs.items():
            times[name].append(timed_run(program, write_end))
    os.close(write_end)
    drain.wait()

    counts = {name: instructions(program) for name, program in programs.items()}
    memory = {name: max(peak_memory(program) for _ in range(10))
              for name, program in programs.items()}
    medians = {name: statistics.median(values) for name, values in times.items()}
    empty, ours = programs
    print(f"{'':16}{'instructions':>14}{'median wall':>14}{'peak memory':>14}")
    for name in programs:
        print(f"{name:16}{counts[name]:>14,}{medians[name] * 1e3:>11.3f} ms"
              f"{memory[name]:>10,} KiB")
    print(f"{'ratio':16}{counts[ours] / counts[empty]:>13.2f}x"
          f"{medians[ours] / medians[empty]:>13.2f}x{memory[ours] / memory[empty]:>13.2f}x")
    print(f"({runs} alternating runs of each; goals: 2.0x, 1.5x, 1.5x)")


if __name__ == "__main__":
    main()
