#!/usr/bin/env python3
"""table.py FIGURES.json: the table of the benchmarks against their targets, from the output of quirval-bench. A row
whose benchmarks did not run, as under a filter, is left out."""

import json
import sys


class Figures:
    def __init__(self, report):
        self.runs = {run["name"].split("/iterations:")[0]: run for run in report["benchmarks"]
                     if run.get("run_type") != "aggregate" and not run.get("error_occurred")}

    def seconds(self, name):
        run = self.runs[name]
        return run["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]

    def counter(self, name, key):
        return self.runs[name][key]


def verdict(met):
    return "yes" if met else "NO"


def rows(f):
    """Each row, as a function that may find its benchmarks missing."""
    p = lambda: f.seconds("P/100000")

    def against(work, name, yardstick, share=1.0):
        mine, theirs = f.seconds(name) * share, f.seconds(yardstick) * share
        return (work, f"{mine * 1e3:.3f} ms", f"{mine / p():.1f} P",
                f"≤ {theirs * 1e3:.3f} ms ({theirs / p():.1f} P), Eigen's", verdict(mine <= theirs))

    def timed(work, value, unit, target):
        return work, f"{value * 1e3:.3f} ms", f"{value / unit:.1f} P", f"≤ {target} P", verdict(value <= target * unit)

    def finite_volumes(name, work, target):
        value = f.seconds(name)
        per_triangle = value / f.counter(name, "triangles") * 1e9
        return timed(f"{work} ({per_triangle:.0f} ns per triangle)", value, p(), target)

    def per_point(size, whole):
        name = f"fe_step/{size}"
        return (f.counter(name, "whole_step_s") if whole else f.seconds(name)) / f.counter(name, "points")

    def scaling(whole, work):
        ratio = per_point(1000000, whole) / per_point(60000, whole)
        return (f"finite element time per point and step, 1,000,000 against 60,000 points, {work}", f"{ratio:.2f} times",
                "", "≤ 2 times", verdict(ratio <= 2))

    def set_up():
        value, step = f.counter("fe_step/1000000", "set_up_s"), f.counter("fe_step/1000000", "whole_step_s")
        return "set-up at 1,000,000 points", f"{value:.2f} s", f"{value / step:.1f} steps", "≤ 20 steps", verdict(
            value <= 20 * step)

    def added_memory():
        big, small = "fe_step/1000000", "fe_step/100000"
        points = {name: f.counter(name, "points") for name in (big, small)}
        bytes_ = {name: f.counter(name, "peak_bytes_per_point") * points[name] for name in (big, small)}
        value = (bytes_[big] - bytes_[small]) / (points[big] - points[small])
        return ("peak memory, finite elements, for each point beyond 100,000", f"{value:.0f} bytes per point", "",
                "≤ 2048 bytes", verdict(value <= 2048))

    def memory(work, name, key, limit, unit):
        value = f.counter(name, key)
        return work, f"{value:.0f} bytes {unit}", "", f"≤ {limit} bytes", verdict(value <= limit)

    return [
        lambda: against("product inside the solvers (by element)", "product/by_element/1", "P/100000"),
        lambda: against("product inside the solvers (by segment)", "product/by_segment/3", "P/100000"),
        lambda: against("one conjugate-gradient iteration", "cg_iteration", "cg_iteration/yardstick", 0.01),
        lambda: against("direct solver, factor and solve", "direct", "direct/yardstick"),
        lambda: timed("finite element step, defaults, tidal flats, without the solvers", f.seconds("fe_step/100000"),
                      p(), 120),
        lambda: finite_volumes("fv_step/hllc/5", "finite-volume step, HLLC", 16),
        lambda: finite_volumes("fv_step/kinetic/1", "finite-volume step, kinetic", 16),
        lambda: finite_volumes("fv_step/kinetic_second_order/2", "finite-volume step, second-order kinetic", 50),
        lambda: timed("bedload step, for each class", f.seconds("bedload_step") / f.counter("bedload_step", "classes"),
                      p(), 40),
        lambda: timed("wave step for each bin, 24 x 30 bins, 5,000 points (P of that mesh)",
                      f.seconds("wave_step") / f.counter("wave_step", "bins"), f.seconds("P/5000"), 35),
        lambda: scaling(False, "without the solvers"),
        lambda: scaling(True, "whole"),
        set_up,
        added_memory,
        lambda: memory("peak memory, finite elements", "fe_step/100000", "peak_bytes_per_point", 2048, "per point"),
        lambda: memory("peak memory, finite volumes", "fv_step/kinetic/1", "peak_bytes_per_point", 1024, "per point"),
        lambda: memory("peak memory, waves", "wave_step", "peak_bytes_per_point_and_bin", 120, "per point and bin"),
    ]


def main(path):
    with open(path) as file:
        report = json.load(file)
    figures = Figures(report)
    table = []
    for row in rows(figures):
        try:
            table.append(row())
        except KeyError:
            pass

    context = report["context"]
    if "P/100000" in figures.runs:
        p = figures.seconds("P/100000")
        print(f"P = {p * 1e3:.3f} ms ({p / figures.counter('P/100000', 'points') * 1e9:.1f} ns per point) on 100,000 "
              f"points; {context['num_cpus']} cores at {context['mhz_per_cpu']} MHz, load "
              f"{context.get('load_avg', [float('nan')])[0]:.1f}")
    failures = [run for run in report["benchmarks"] if run.get("error_occurred")]
    for run in failures:
        print(f"{run['name']}: {run.get('error_message', 'failed')}", file=sys.stderr)
    header = ("work", "measured", "ratio", "target", "met")
    widths = [max(len(str(row[k])) for row in table + [header]) for k in range(len(header))]
    for row in [header, tuple("-" * w for w in widths)] + table:
        print("| " + " | ".join(str(cell).ljust(w) for cell, w in zip(row, widths)) + " |")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
