#!/usr/bin/env python3
"""Holds what `bazel test` left in its test logs to the sharding protocol.

Usage: check_shards.py TESTLOGS PROGRAM_DIR SCHEMA

TESTLOGS is `bazel info bazel-testlogs`, PROGRAM_DIR `bazel info bazel-bin`
(the test programs, which list their own checks), SCHEMA the JUnit schema.
Every shard's test.xml must validate and parse; each check of a program runs
in exactly one of its four shards and the shards together run them all; the
failing target fails in one shard only, the passing one in none; the early
exit leaves the premature-exit file and the unfinished-run document; the
timeout's log names the check that was still running.
"""

import subprocess
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

SHARDS = 4
problems = []


def expect(condition, message):
    if not condition:
        problems.append(message)


def parsed(document):
    result = subprocess.run(["xmllint", "--noout", "--schema", SCHEMA, str(document)],
                            capture_output=True, text=True)
    expect(result.returncode == 0, f"{document} does not validate: {result.stderr.strip()}")
    return ElementTree.parse(document).getroot()


def testcases(root):
    """(full name, outcome) of each testcase: passed, failed, skipped or error."""
    cases = []
    for case in root.iter("testcase"):
        outcome = "passed"
        for kind in ("failure", "error", "skipped"):
            if case.find(kind) is not None:
                outcome = {"failure": "failed", "error": "error", "skipped": "skipped"}[kind]
        cases.append((case.get("classname") + "::" + case.get("name"), outcome))
    return cases


def all_checks(program):
    listing = subprocess.run([str(PROGRAMS / program), "--list", "--format", "terse"],
                             capture_output=True, text=True, check=True)
    return sorted(line.removesuffix(": test") for line in listing.stdout.splitlines())


def sharded(program, failing_checks):
    everything = all_checks(program)
    seen = []
    failing_shards = 0
    for shard in range(1, SHARDS + 1):
        cases = testcases(parsed(TESTLOGS / program / f"shard_{shard}_of_{SHARDS}" / "test.xml"))
        names = [name for name, _ in cases]
        seen += names
        failed = [name for name, outcome in cases if outcome in ("failed", "error")]
        expect(sorted(failed) == sorted(n for n in names if n in failing_checks),
               f"{program} shard {shard}: failed {failed}")
        failing_shards += bool(failed)
    expect(sorted(seen) == everything,
           f"{program}: the shards ran {sorted(seen)}, the program has {everything}")
    expect(len(seen) == len(set(seen)), f"{program}: a check ran in more than one shard")
    expect(failing_shards == len(failing_checks),
           f"{program}: {failing_shards} shards failed, {len(failing_checks)} should")
    print(f"{program}: {len(everything)} checks in {SHARDS} shards, "
          f"{failing_shards} failing shard(s)")


TESTLOGS, PROGRAMS, SCHEMA = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3]

sharded("checks", [])
sharded("fails_on_purpose", ["on_purpose::that_fails"])

early = TESTLOGS / "ends_early"
expect((early / "test.exited_prematurely").exists(),
       "ends_early: no premature-exit file was left behind")
expect(testcases(parsed(early / "test.xml")) == [("ends_early::run", "error")],
       "ends_early: test.xml does not record an unfinished run")

log = (TESTLOGS / "outlives_its_timeout" / "test.log").read_text()
expect("error: terminated while tests were running: slow::sleeps_a_minute\n" in log,
       "outlives_its_timeout: the log does not name the running check:\n" + log)

for problem in problems:
    print("error:", problem, file=sys.stderr)
print("sharding held" if not problems else f"{len(problems)} problems")
sys.exit(1 if problems else 0)
