#!/usr/bin/env python3
"""table.py FIGURES.json: the table of the benchmarks against their targets, from the output of quirval-bench. A row
whose benchmarks did not run, as under a filter, is left out; a row whose benchmark failed, or gave a figure that is
not a positive number, says so and counts as not met. Every time is given as it was measured, per triangle or point,
and against P of the same run, with the load of the machine when it was measured."""

import json
import math
import sys


class Unmeasured(Exception):
    """A benchmark that ran and gave no figure."""


class Figures:
    def __init__(self, report):
        runs = [run for run in report["benchmarks"] if run.get("run_type") != "aggregate"]
        self.runs = {run["name"].split("/iterations:")[0]: run for run in runs if not run.get("error_occurred")}
        self.failed = {run["name"].split("/iterations:")[0]: run.get("error_message", "failed")
                       for run in runs if run.get("error_occurred")}

    def run(self, name):
        if name in self.failed:
            raise Unmeasured(f"{name}: {self.failed[name]}")
        return self.runs[name]  # KeyError: not run

    def seconds(self, name):
        run = self.run(name)
        value = run["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
        return positive(value, name)

    def counter(self, name, key):
        return self.run(name)[key]

    def load(self, name):
        return self.run(name).get("load", float("nan"))


def positive(value, what):
    if not (isinstance(value, (int, float)) and math.isfinite(value) and value > 0):
        raise Unmeasured(f"{what}: {value}")
    return value


def verdict(met):
    return "yes" if met else "NO"


def rows(f):
    """Each row, as a function that may find its benchmarks missing or failed."""
    p = lambda: f.seconds("P/100000")

    def time(seconds):
        return f"{seconds * 1e3:.3f} ms"

    def against(work, name, yardstick, share=1.0):
        mine, theirs = f.seconds(name) * share, f.seconds(yardstick) * share
        per_point = mine / f.counter(name, "points") * 1e9
        return (work, time(mine), f"{per_point:.1f} ns per point", f"{mine / p():.1f} P", f"{f.load(name):.1f}",
                f"≤ {time(theirs)} ({theirs / p():.1f} P), Eigen's", verdict(mine <= theirs))

    def timed(work, name, value, unit, target, per="point", count=None):
        per_item = value / (count if count else f.counter(name, "points")) * 1e9
        return (work, time(value), f"{per_item:.1f} ns per {per}", f"{value / unit:.1f} P", f"{f.load(name):.1f}",
                f"≤ {target} P", verdict(value <= target * unit))

    def finite_volumes(name, work, target_ns):
        value = f.seconds(name)
        per_triangle = value / f.counter(name, "triangles") * 1e9
        return (work, time(value), f"{per_triangle:.1f} ns per triangle", f"{value / p():.1f} P", f"{f.load(name):.1f}",
                f"≤ {target_ns} ns per triangle at rest", verdict(per_triangle <= target_ns))

    def second_against_first(prefix, work):
        second = f.seconds(f"{prefix}/kinetic_second_order/2")
        first = f.seconds(f"{prefix}/kinetic/1")
        return (work, f"{second / first:.2f} times", "", "", f"{f.load(prefix + '/kinetic_second_order/2'):.1f}",
                "≤ 2 times", verdict(second <= 2 * first))

    def per_point(size, whole):
        name = f"fe_step/{size}"
        value = positive(f.counter(name, "whole_step_s"), name) if whole else f.seconds(name)
        return value / f.counter(name, "points")

    def scaling(whole, work):
        ratio = per_point(1000000, whole) / per_point(60000, whole)
        return (f"finite element time per point and step, 1,000,000 against 60,000 points, {work}", f"{ratio:.2f} times",
                "", "", f"{f.load('fe_step/1000000'):.1f}", "≤ 2 times", verdict(ratio <= 2))

    def set_up():
        name = "fe_step/1000000"
        value = positive(f.counter(name, "set_up_s"), name)
        step = positive(f.counter(name, "whole_step_s"), name)
        return ("set-up at 1,000,000 points", f"{value:.2f} s", "", f"{value / step:.1f} steps", f"{f.load(name):.1f}",
                "≤ 20 steps", verdict(value <= 20 * step))

    def added_memory():
        big, small = "fe_step/1000000", "fe_step/100000"
        points = {name: f.counter(name, "points") for name in (big, small)}
        bytes_ = {name: positive(f.counter(name, "peak_bytes_per_point"), name) * points[name] for name in (big, small)}
        value = (bytes_[big] - bytes_[small]) / (points[big] - points[small])
        return ("peak memory, finite elements, for each point beyond 100,000", f"{value:.0f} bytes per point", "", "",
                "", "≤ 2048 bytes", verdict(value <= 2048))

    def memory(work, name, key, limit, unit):
        value = positive(f.counter(name, key), name)
        shown = f"{value:.1f}" if value < 200 else f"{value:.0f}"
        return work, f"{shown} bytes {unit}", "", "", "", f"≤ {limit} bytes", verdict(value <= limit)

    schemes = [("hllc/5", "HLLC"), ("kinetic/1", "kinetic"), ("kinetic_second_order/2", "second-order kinetic"),
               ("roe/0", "Roe"), ("zokagoa/3", "Zokagoa"), ("tchamen/4", "Tchamen"), ("waf/6", "WAF")]
    fv_memory = [(f"peak memory, finite volumes, {scheme}",
                  lambda name=name, scheme=scheme: memory(f"peak memory, finite volumes, {scheme}", f"fv_step/{name}",
                                                          "peak_bytes_per_point", 1024, "per point"))
                 for name, scheme in schemes]
    # The channel as it starts, still but where its inflow enters, and the same with water running on every cell.
    fv_waters = [("fv_step", ""), ("fv_step/moving", ", water moving everywhere")]
    fe_step = "finite element step, defaults, tidal flats, without the solvers"
    bedload = "bedload step, for each class"
    waves = "wave step for each bin, 24 x 30 bins, 5,000 points (P of that mesh)"
    return [
        ("product inside the solvers (by element)",
         lambda: against("product inside the solvers (by element)", "product/by_element/1", "P/100000")),
        ("product inside the solvers (by segment)",
         lambda: against("product inside the solvers (by segment)", "product/by_segment/3", "P/100000")),
        ("one conjugate-gradient iteration",
         lambda: against("one conjugate-gradient iteration", "cg_iteration", "cg_iteration/yardstick", 0.01)),
        ("direct solver, factor and solve",
         lambda: against("direct solver, factor and solve", "direct", "direct/yardstick")),
        (fe_step, lambda: timed(fe_step, "fe_step/100000", f.seconds("fe_step/100000"), p(), 120)),
        *[(f"finite-volume step, {scheme}{water}",
           lambda name=f"{prefix}/{name}", work=f"finite-volume step, {scheme}{water}", target=target:
           finite_volumes(name, work, target))
          for prefix, water in fv_waters
          for name, scheme, target in (("hllc/5", "HLLC", 35), ("kinetic/1", "kinetic", 35),
                                       ("kinetic_second_order/2", "second-order kinetic", 80))],
        *[(f"finite-volume step, second-order kinetic against first-order kinetic{water}",
           lambda prefix=prefix, work=f"finite-volume step, second-order kinetic against first-order kinetic{water}":
           second_against_first(prefix, work))
          for prefix, water in fv_waters],
        (bedload, lambda: timed(bedload, "bedload_step",
                                f.seconds("bedload_step") / f.counter("bedload_step", "classes"), p(), 40)),
        (waves, lambda: timed(waves, "wave_step", f.seconds("wave_step") / f.counter("wave_step", "bins"),
                              f.seconds("P/5000"), 35, count=f.counter("wave_step", "points"))),
        ("finite element scaling, without the solvers", lambda: scaling(False, "without the solvers")),
        ("finite element scaling, whole", lambda: scaling(True, "whole")),
        ("set-up at 1,000,000 points", set_up),
        ("peak memory, finite elements, for each point beyond 100,000", added_memory),
        ("peak memory, finite elements",
         lambda: memory("peak memory, finite elements", "fe_step/100000", "peak_bytes_per_point", 2048, "per point")),
        *fv_memory,
        ("peak memory, waves",
         lambda: memory("peak memory, waves", "wave_step", "peak_bytes_per_point_and_bin", 120, "per point and bin")),
    ]


def main(path):
    with open(path) as file:
        report = json.load(file)
    figures = Figures(report)
    table = []
    for work, row in rows(figures):
        try:
            table.append(row())
        except KeyError:
            pass
        except Unmeasured as error:
            table.append((work, f"cannot be measured ({error})", "", "", "", "", "NO"))

    context = report["context"]
    if "P/100000" in figures.runs:
        p = figures.seconds("P/100000")
        print(f"P = {p * 1e3:.3f} ms ({p / figures.counter('P/100000', 'points') * 1e9:.1f} ns per point) on 100,000 "
              f"points at load {figures.load('P/100000'):.1f}; {context['num_cpus']} cores at "
              f"{context['mhz_per_cpu']} MHz, load {context.get('load_avg', [float('nan')])[0]:.1f} at the start")
    for name, message in figures.failed.items():
        print(f"{name}: {message}", file=sys.stderr)
    header = ("work", "measured", "per item", "ratio", "load", "target", "met")
    widths = [max(len(str(row[k])) for row in table + [header]) for k in range(len(header))]
    for row in [header, tuple("-" * w for w in widths)] + table:
        print("| " + " | ".join(str(cell).ljust(w) for cell, w in zip(row, widths)) + " |")
    return 1 if figures.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
