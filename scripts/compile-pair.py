#!/usr/bin/env python3
"""Compares the compile cost of sources under two or more sets of flags, in pairs taken back to back:
each matching source is compiled once per variant, one variant right after the other, pinned to one CPU
with the compiler cache off, and the user + system seconds of each are printed, with the totals and the
machine's load. A variant is a configured build folder (its compile_commands.json and precompiled
headers; build those first, e.g. `ninja -C FOLDER kvs_host`'s precompiled header), optionally followed by
extra flags after a colon. Objects go to a temporary folder; the build folders are left as they were.

    scripts/compile-pair.py build/asan build/asan-O1 -- 'Host/src/gi/' 'Dimensions/'
    scripts/compile-pair.py --cpu 5 build/asan 'build/asan:-g0' -- 'kvs_gate_tests_batches/batch_1[.]'

On a machine busy with other builds, wall times mean little, but CPU seconds of the same work taken
back to back on one pinned CPU compare well.
"""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile


def load_variant(spec):
    folder, _, extra = spec.partition(":")
    with open(os.path.join(folder, "compile_commands.json"), encoding="utf-8") as db:
        commands = {entry["file"]: entry for entry in json.load(db)}
    return spec, commands, shlex.split(extra)


def compile_once(entry, extra, cpu, scratch):
    args = shlex.split(entry["command"])
    if os.path.basename(args[0]) == "ccache":
        args = args[1:]
    args[args.index("-o") + 1] = os.path.join(scratch, "unit.o")
    run = subprocess.run(["taskset", "-c", cpu, "/usr/bin/time", "-f", "%U %S", "--"] + args + extra,
                         cwd=entry["directory"], capture_output=True, text=True,
                         env=dict(os.environ, CCACHE_DISABLE="1"))
    if run.returncode != 0:
        sys.exit(f"{entry['file']} failed:\n{run.stderr[-2000:]}")
    user, system = map(float, run.stderr.strip().splitlines()[-1].split())
    return user + system


def main():
    argv = sys.argv[1:]
    if "--" not in argv:
        sys.exit(__doc__)
    split = argv.index("--")
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cpu", default="7", help="the CPU every compile is pinned to (taskset -c)")
    parser.add_argument("variants", nargs="+", help="FOLDER or FOLDER:EXTRA FLAGS")
    args = parser.parse_args(argv[:split])
    args.patterns = argv[split + 1:]
    variants = [load_variant(spec) for spec in args.variants]
    patterns = [re.compile(p) for p in args.patterns]
    if not patterns:
        parser.error("give the sources' patterns after --")
    sources = [f for f in variants[0][1] if any(p.search(f) for p in patterns)]
    if not sources:
        sys.exit("no source matches")
    print(f"{len(sources)} sources, CPU {args.cpu}, load {open('/proc/loadavg').read().split()[0]}")
    print("  ".join(f"[{i}] {spec}" for i, (spec, _, _) in enumerate(variants)))
    totals = [0.0] * len(variants)
    with tempfile.TemporaryDirectory(prefix="kvs-pair-") as scratch:
        for source in sources:
            row = []
            for i, (spec, commands, extra) in enumerate(variants):
                if source not in commands:
                    sys.exit(f"{source} is not built in {spec}")
                row.append(compile_once(commands[source], extra, args.cpu, scratch))
                totals[i] += row[-1]
            print(" ".join(f"{s:8.1f}" for s in row), " ", os.path.relpath(source), flush=True)
    print(" ".join(f"{s:8.1f}" for s in totals), "  in all (user + system seconds);",
          " ".join(f"[{i}] {100 * s / totals[0]:.0f} %" for i, s in enumerate(totals)),
          f"; load {open('/proc/loadavg').read().split()[0]}")


if __name__ == "__main__":
    main()
