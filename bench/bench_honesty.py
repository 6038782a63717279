#!/usr/bin/env python3
"""The benchmark of the benchmarks: the measuring core on a panel-packing
kernel (a 1024 x 1024 float matrix into 16-column panels, a plain loop),
pinned to one core, quiet and again beside memory copies on three others,
with Google Benchmark on the same kernel in the same rounds.

Usage: bench/bench_honesty.py [BUILD_DIR] [--runs N] [--gbench-runs N]
                              [--core C] [--load-cores A,B,C] [--no-load]
BUILD_DIR is a build with the benchmarks (default build-bench).

Slowdowns are injected by packing a share more rows of a second matrix. How
much slower that makes the kernel is not its share of rows (the extra rows
come from another cache), so it is timed first, apart from the measuring
core (the kernel with and without, in turns, the ratio of plain medians),
and the extra rows chosen that make 2 % and 1 % (scaled up when the probe's
noise leaves them short by more than a tenth).

Each of N rounds (default 30) runs, each in a process of its own: the
kernel measured with the default budget; comparisons of the 2 % slowdown at
the default threshold, the 1 % one at 0.5 % and A/A, an empty body and k
copies of one body; the kernel as a registered benchmark on the runner,
held against its own baseline, saved once before the quiet rounds; and, in
the first 10 rounds, Google Benchmark with 10 repetitions. Before the rounds, the kernel is measured N times in a row,
to show what the intervals hold when the machine has little time to drift
between runs; the goal is held on the rounds'. Goals: each slowdown called slower in at least 29 of 30; A/A
called faster or slower at most once in 30 and the same at least 29 times;
A/A bias (the mean of the A/A ratios less 1) within 0.2 %; the core's own
overhead at most 0.1 s per benchmark; each comparison at most 0.25 s of
measuring; an empty body at most 1 ns and never below 0; k copies on a line
whose intercept is at most 1 ns; unchanged code failed against its baseline
(a confirmed slowdown beyond the default 5 %) in at most 1 run of 30; the spread of the median over 10 runs at
most half of Google Benchmark's, in no more total time; and at least 90 %
of the 30 runs' intervals holding the median of all 30."""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

TARGETS = (0.02, 0.01)
PROBE_ROWS = 10
CALIBRATION_TRIES = 3


def run_json(command):
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return [json.loads(line) for line in output.splitlines() if line.startswith("{")]


class Figures:
    def __init__(self):
        self.missed = []

    def goal(self, label, text, met):
        print(f"  {label}: {text}  [{'goal met' if met else 'goal missed'}]")
        if not met:
            self.missed.append(label)


def calibrate(driver, core):
    """Extra rows for each target slowdown, and the slowdown they give."""
    pinned = ["taskset", "-c", str(core), driver, "calibrate"]
    probe = run_json(pinned + [str(PROBE_ROWS)])[0]["ratio"] - 1
    chosen = []
    for target in TARGETS:
        rows = max(1, round(PROBE_ROWS * target / probe)) if probe > 0 else PROBE_ROWS
        actual = run_json(pinned + [str(rows)])[0]["ratio"] - 1
        # The probe's own noise can leave a slowdown short of its target:
        # scaled up until it is at least nine tenths of it, a few times.
        for _ in range(CALIBRATION_TRIES):
            if actual >= 0.9 * target or actual <= 0:
                break
            rows = max(rows + 1, round(rows * target / actual))
            actual = run_json(pinned + [str(rows)])[0]["ratio"] - 1
        chosen.append((rows, actual))
    return chosen


def spread(values):
    return (max(values) - min(values)) / statistics.median(values)


def gbench_median(binary, core):
    start = time.monotonic()
    output = subprocess.run(
        ["taskset", "-c", str(core), binary, "--benchmark_repetitions=10",
         "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    wall = time.monotonic() - start
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[entry["time_unit"]]
            return entry["real_time"] * scale, wall
    raise RuntimeError("Google Benchmark reported no median")


def against_baseline(suite, core, baseline):
    """The kernel's run on the runner held against `baseline`: whether it
    failed, and the verdict its line gives."""
    result = subprocess.run(["taskset", "-c", str(core), suite, "--bench"], capture_output=True,
                            text=True, env={**os.environ, "TOV_BENCH_BASELINE": baseline})
    if result.returncode not in (0, 101):
        sys.exit(f"{suite} --bench failed:\n{result.stdout}{result.stderr}")
    verdict = re.search(r"baseline \S+ \[[^\]]*\], ([a-z ]+)|baseline (not comparable)", result.stdout)
    return result.returncode == 101, (verdict.group(1) or verdict.group(2)) if verdict else "none"


def intervals_holding(measures):
    """How many intervals hold the median of every run's median, that
    median, and how many runs were stable."""
    everyone = statistics.median(m["median_ns"] for m in measures)
    held = sum(1 for m in measures if m["low_ns"] <= everyone <= m["high_ns"])
    return held, everyone, sum(1 for m in measures if m["stable"])


def condition(name, build, args, figures, baseline):
    driver = os.path.join(build, "bench", "bench_honesty_driver")
    gbench = os.path.join(build, "bench", "panel_pack_gbench")
    print(f"{name}:")
    (rows_2, actual_2), (rows_1, actual_1) = calibrate(driver, args.core)
    print(f"  injected slowdowns: {rows_2} extra rows make {100 * actual_2:.2f} %, "
          f"{rows_1} make {100 * actual_1:.2f} % (timed apart from the core)")
    measures, comparisons, gbench_runs, baselined = [], [], [], []
    pinned = ["taskset", "-c", str(args.core), driver]
    suite = os.path.join(build, "bench", "bench_honesty_suite")
    # The same runs one right after the other, apart from the goal: what a
    # run's interval holds when the machine has little time to drift.
    in_a_row = [run_json(pinned + ["measure"])[0] for _ in range(args.runs)]
    held, _, _ = intervals_holding(in_a_row)
    print(f"  intervals of {args.runs} runs in a row: {held}/{args.runs} hold the median of all "
          "(apart from the goal)")
    for index in range(args.runs):
        baselined.append(against_baseline(suite, args.core, baseline))
        start = time.monotonic()
        measure = run_json(pinned + ["measure"])[0]
        measure["process_s"] = time.monotonic() - start
        measures.append(measure)
        comparisons.append(run_json(pinned + ["compare", str(rows_2), str(rows_1)]))
        if index < args.gbench_runs:
            gbench_runs.append(gbench_median(gbench, args.core))

    slow_2 = [c[0] for c in comparisons]
    slow_1 = [c[1] for c in comparisons]
    same = [c[2] for c in comparisons]
    runs = len(comparisons)
    need = runs - runs // 30
    count = lambda results, verdicts: sum(1 for r in results if r["verdict"] in verdicts)
    figures.goal(f"{name} 2 % slower at 1 %", f"{count(slow_2, ('slower',))}/{runs} called slower",
                 count(slow_2, ("slower",)) >= need)
    figures.goal(f"{name} 1 % slower at 0.5 %", f"{count(slow_1, ('slower',))}/{runs} called slower",
                 count(slow_1, ("slower",)) >= need)
    wrong = count(same, ("slower", "faster"))
    figures.goal(f"{name} A/A", f"{wrong}/{runs} called faster or slower, "
                 f"{count(same, ('same',))}/{runs} the same",
                 wrong <= max(1, runs // 30) and count(same, ("same",)) >= need)
    ratios = [r["ratio"] - 1 for r in same]
    biases = [r["self_bias"] for r in slow_2 + slow_1 + same]
    figures.goal(f"{name} A/A bias", f"mean {100 * statistics.mean(ratios):+.3f} % "
                 f"(runs {100 * min(ratios):+.2f} to {100 * max(ratios):+.2f} %); inner A/A mean "
                 f"{100 * statistics.mean(biases):+.3f} %", abs(statistics.mean(ratios)) <= 0.002)
    longest = max(r["measuring_s"] for r in slow_2 + slow_1 + same)
    figures.goal(f"{name} measuring per comparison", f"at most {longest:.3f} s", longest <= 0.25)
    overheads = [m["overhead_s"] for m in measures] + [r["overhead_s"] for r in slow_2 + slow_1 + same]
    figures.goal(f"{name} overhead per benchmark", f"at most {max(overheads):.3f} s "
                 f"(median {statistics.median(overheads):.3f} s)", max(overheads) <= 0.1)
    empties = [next(e for e in c if e["kind"] == "empty") for c in comparisons]
    figures.goal(f"{name} empty body", f"{max(e['median_ns'] for e in empties):.4f} ns at most, "
                 f"{min(e['low_ns'] for e in empties):.4f} ns lowest bound",
                 max(e["median_ns"] for e in empties) <= 1 and min(e["low_ns"] for e in empties) >= 0)
    intercepts, slopes = [], []
    for c in comparisons:
        points = [(e["copies"], e["median_ns"]) for e in c if e["kind"] == "copies"]
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        mean_x, mean_y = statistics.mean(xs), statistics.mean(ys)
        slope = sum((x - mean_x) * (y - mean_y) for x, y in points) / sum((x - mean_x) ** 2 for x in xs)
        slopes.append(slope)
        intercepts.append(mean_y - slope * mean_x)
    worst = max(intercepts, key=abs)
    figures.goal(f"{name} k copies", f"{statistics.median(slopes):.3f} ns a copy, intercept "
                 f"{worst:+.3f} ns at worst", abs(worst) <= 1)

    failed = sum(1 for fails, _ in baselined if fails)
    verdicts = {v: sum(1 for _, each in baselined if each == v) for _, v in baselined}
    figures.goal(f"{name} unchanged code against its baseline",
                 f"{failed}/{runs} failed; verdicts "
                 + ", ".join(f"{v} {n}" for v, n in sorted(verdicts.items())),
                 failed <= max(1, runs // 30))
    ours = [m["median_ns"] for m in measures[:len(gbench_runs)]]
    ours_time = sum(m["process_s"] for m in measures[:len(gbench_runs)])
    theirs = [g[0] for g in gbench_runs]
    theirs_time = sum(g[1] for g in gbench_runs)
    figures.goal(f"{name} spread over {len(ours)} runs",
                 f"{100 * spread(ours):.2f} % in {ours_time:.1f} s (median "
                 f"{statistics.median(ours) / 1e3:.1f} us) against Google Benchmark's "
                 f"{100 * spread(theirs):.2f} % in {theirs_time:.1f} s (median "
                 f"{statistics.median(theirs) / 1e3:.1f} us)",
                 spread(ours) <= spread(theirs) / 2 and ours_time <= theirs_time)
    held, everyone, stable = intervals_holding(measures)
    widths = [(m["high_ns"] - m["low_ns"]) / 2 / m["median_ns"] for m in measures]
    figures.goal(f"{name} interval honesty", f"{held}/{len(measures)} intervals hold the median of "
                 f"all ({everyone / 1e3:.1f} us); {stable} stable; half-width median "
                 f"{100 * statistics.median(widths):.2f} %", held >= 0.9 * len(measures))
    shares = [m["copy_share"] for m in measures if "copy_share" in m]
    if shares:
        print(f"  throughput: {statistics.median(m['bytes_per_s'] for m in measures) / 1e9:.1f} GB/s, "
              f"{100 * statistics.median(shares):.0f} % of a copy of the same 4 MiB; counters "
              f"{'available' if measures[0]['counters'] else 'unavailable'}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default="build-bench")
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--gbench-runs", type=int, default=10)
    parser.add_argument("--core", type=int, default=8)
    parser.add_argument("--load-cores", default="9,10,11")
    parser.add_argument("--no-load", action="store_true")
    args = parser.parse_args()
    figures = Figures()
    # One baseline, saved quiet, for both conditions: the harder case of a
    # later run on a busier machine.
    baseline = tempfile.NamedTemporaryFile(suffix=".json")
    subprocess.run(["taskset", "-c", str(args.core), os.path.join(args.build, "bench", "bench_honesty_suite"), "--bench"],
                   check=True, capture_output=True, env={**os.environ, "TOV_BENCH_SAVE": baseline.name})
    with open(baseline.name) as saved_file:
        saved = json.load(saved_file)["benchmarks"][0]
    print(f"baseline saved quiet: {saved['median_ns'] / 1e3:.1f} us "
          f"[{saved['low_ns'] / 1e3:.1f}, {saved['high_ns'] / 1e3:.1f}]")
    condition("quiet", args.build, args, figures, baseline.name)
    if not args.no_load:
        driver = os.path.join(args.build, "bench", "bench_honesty_driver")
        loads = [subprocess.Popen(["taskset", "-c", core, driver, "load"])
                 for core in args.load_cores.split(",")]
        try:
            condition("beside copies", args.build, args, figures, baseline.name)
        finally:
            for load in loads:
                load.kill()
                load.wait()
    if figures.missed:
        print("goals missed: " + "; ".join(figures.missed))
        return 1
    print("goals met")
    return 0


if __name__ == "__main__":
    sys.exit(main())
