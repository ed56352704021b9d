#!/usr/bin/env python3
"""One page from the benchmarks' JSON results: each benchmark's time and
the figures it reports against its own baseline (ratios, shares, counts).

    bench/summary.py build-bench/results/*.json
"""
import json
import sys
from pathlib import Path

# Counters that compare against a baseline measured in the same run, or
# that state a bound the bench checks; plain sizes and totals stay out.
KEYS = ("ratio", "pct", "per_", "_x", "allocs", "precision", "recall", "ms", "_s", "libs", "rss")


def wanted(name):
    return any(k in name for k in KEYS)


def figure(v):
    if isinstance(v, float):
        return f"{v:.3g}"
    return str(v)


def rows(path):
    try:
        data = json.loads(Path(path).read_text())
    except (OSError, ValueError) as e:
        yield (Path(path).stem, "(unreadable results)", "-", str(e))
        return
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        counters = [f"{k}={figure(v)}" for k, v in b.items()
                    if k not in ("real_time", "cpu_time", "iterations", "repetitions",
                                 "repetition_index", "threads", "family_index",
                                 "per_family_instance_index")
                    and isinstance(v, (int, float)) and wanted(k)]
        time = f"{b.get('real_time', 0):.3g} {b.get('time_unit', '')}"
        yield (Path(path).stem, b.get("name", "?"), time, "  ".join(counters))


def main(paths):
    if not paths:
        print("usage: summary.py RESULTS.json ...", file=sys.stderr)
        return 2
    table = [r for p in sorted(paths) for r in rows(p)]
    widths = [max(len(r[i]) for r in table) for i in range(3)] if table else [0, 0, 0]
    print(f"{'program':<{widths[0]}}  {'benchmark':<{widths[1]}}  {'time':>{widths[2]}}  figures")
    for program, name, time, figures in table:
        print(f"{program:<{widths[0]}}  {name:<{widths[1]}}  {time:>{widths[2]}}  {figures}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
