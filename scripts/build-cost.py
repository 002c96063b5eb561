#!/usr/bin/env python3
"""Prints where a build's time went: compile seconds by kind and by target, the heaviest units, and the
slowest ctest entries, from a build folder's .ninja_log and ctest's cost data.

    scripts/build-cost.py build/asan            # the last build and test run in that folder
    scripts/build-cost.py build/asan --top 30   # more rows
"""
import argparse
import os
import re
import sys
from collections import defaultdict

TARGET_DIR = re.compile(r"CMakeFiles/([^/]+)\.dir/")


def read_ninja_log(path):
    """Answers {output: seconds} for the last run of every output (a later entry replaces an earlier one)."""
    steps = {}
    with open(path, encoding="utf-8", errors="replace") as log:
        header = log.readline()
        if not header.startswith("# ninja log v"):
            sys.exit(f"{path}: not a ninja log")
        for line in log:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 4 or not fields[0].isdigit() or not fields[1].isdigit():
                continue
            steps[fields[3]] = (int(fields[1]) - int(fields[0])) / 1000.0
    return steps


def kind_of(output, target):
    """Sorts a step into test sources, product and stand-in sources, or links and other steps."""
    if not output.endswith(".o"):
        return "links and other steps"
    if target and (target.endswith("_tests") or target.startswith("kvs_bench") or "gtest_main" in target):
        return "test and benchmark sources"
    return "product and stand-in sources"


def report_build(steps, top):
    by_kind = defaultdict(lambda: [0, 0.0])
    by_target = defaultdict(lambda: [0, 0.0])
    total = sum(steps.values())
    for output, seconds in steps.items():
        match = TARGET_DIR.search(output)
        target = match.group(1) if match else None
        entry = by_kind[kind_of(output, target)]
        entry[0] += 1
        entry[1] += seconds
        if output.endswith(".o") and target:
            by_target[target][0] += 1
            by_target[target][1] += seconds
    print(f"Build steps: {len(steps)}, {total:,.0f} s summed over jobs ({total / 60:.1f} job-minutes)")
    print(f"\n{'what':<32} {'units':>6} {'seconds':>9} {'share':>6}")
    for kind, (units, seconds) in sorted(by_kind.items(), key=lambda kv: -kv[1][1]):
        print(f"{kind:<32} {units:>6} {seconds:>9,.0f} {100 * seconds / total:>5.0f} %")
    print(f"\nCompile seconds by target (top {top}):")
    for target, (units, seconds) in sorted(by_target.items(), key=lambda kv: -kv[1][1])[:top]:
        print(f"  {seconds:>8,.0f} s  {units:>4} units  {target}")
    print(f"\nHeaviest units (top {top}):")
    for output, seconds in sorted(steps.items(), key=lambda kv: -kv[1])[:top]:
        print(f"  {seconds:>7.1f} s  {output}")


def read_test_costs(build):
    """Answers [(seconds, test name)] from ctest's cost data of the last run."""
    path = os.path.join(build, "Testing", "Temporary", "CTestCostData.txt")
    if not os.path.exists(path):
        return []
    costs = []
    with open(path, encoding="utf-8", errors="replace") as data:
        for line in data:
            if line.startswith("---"):
                break
            fields = line.split()
            if len(fields) == 3:
                costs.append((float(fields[2]), fields[0]))
    return costs


def report_tests(build, top):
    costs = read_test_costs(build)
    if not costs:
        print("\nNo ctest cost data in this folder (run ctest first).")
        return
    total = sum(seconds for seconds, _ in costs)
    print(f"\nTests: {len(costs)} entries, {total:,.0f} s summed ({total / 60:.1f} process-minutes)")
    print(f"Slowest test entries (top {top}, the last run's seconds):")
    for seconds, name in sorted(costs, reverse=True)[:top]:
        print(f"  {seconds:>7.1f} s  {name}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="a build folder with a .ninja_log")
    parser.add_argument("--top", type=int, default=20, help="rows in each top list (20)")
    args = parser.parse_args()
    log = os.path.join(args.build, ".ninja_log")
    if not os.path.exists(log):
        sys.exit(f"{log}: no such file (build the folder with Ninja first)")
    report_build(read_ninja_log(log), args.top)
    report_tests(args.build, args.top)


if __name__ == "__main__":
    main()
