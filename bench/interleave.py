#!/usr/bin/python3
"""Times commands in interleaved rounds: each round runs every command once, in an order
that turns from round to round, so that a shared machine's slow spells fall on all of
them alike. Prints, as JSON, each command's times and median, and for each command after
the first the median over the rounds of the first one's time divided by its own.

usage: interleave.py [--rounds N] [--warmup N] [--output FILE] NAME COMMAND [NAME COMMAND ...]
COMMAND is split as a shell would split it (no pipes: use bash -c '...' for those);
standard output goes to FILE (default /dev/null).
"""
import argparse
import json
import shlex
import statistics
import subprocess
import sys
import time


def run(argv, output):
    with open(output, "wb") as out:
        start = time.perf_counter()
        subprocess.run(argv, stdout=out, check=True)
        return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("--output", default="/dev/null")
    parser.add_argument("commands", nargs="+")
    args = parser.parse_args()
    if len(args.commands) % 2 != 0:
        sys.exit("interleave.py: a NAME and a COMMAND each")
    names = args.commands[0::2]
    argvs = [shlex.split(c) for c in args.commands[1::2]]
    times = {name: [] for name in names}
    for r in range(args.warmup + args.rounds):
        order = list(range(len(names)))
        order = order[r % len(order):] + order[:r % len(order)]
        for i in order:
            elapsed = run(argvs[i], args.output)
            if r >= args.warmup:
                times[names[i]].append(elapsed)
    first = names[0]
    result = {name: {"times": t, "median": statistics.median(t)} for name, t in times.items()}
    for name in names[1:]:
        result[name]["ratio"] = statistics.median(
            a / b for a, b in zip(times[first], times[name]))
    json.dump(result, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
