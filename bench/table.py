#!/usr/bin/env python3
"""table.py FIGURES.json: the table of the benchmarks against their targets, from the output of quirval-bench."""

import json
import sys


def main(path):
    with open(path) as file:
        report = json.load(file)
    runs = {run["name"].split("/iterations:")[0]: run for run in report["benchmarks"] if run.get("run_type") != "aggregate"}

    def seconds(name):
        run = runs[name]
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
        return run["real_time"] * scale

    def counter(name, key):
        return runs[name][key]

    p = seconds("P/100000")
    rows = []

    def timed(work, value, unit_p, target, met):
        rows.append((work, f"{value * 1e3:.3f} ms", f"{value / unit_p:.1f} P", target, "yes" if met else "NO"))

    def against(work, name, yardstick):
        mine, theirs = seconds(name), seconds(yardstick)
        rows.append((work, f"{mine * 1e3:.3f} ms", f"{mine / p:.1f} P",
                     f"≤ {theirs * 1e3:.3f} ms ({theirs / p:.1f} P), the yardstick's", "yes" if mine <= theirs else "NO"))

    against("product inside the solvers (by element)", "product/by_element/1", "P/100000")
    against("product inside the solvers (by segment)", "product/by_segment/3", "P/100000")
    per_iteration = {name: seconds(name) / 100 for name in ("cg_iteration", "cg_iteration/yardstick")}
    mine, theirs = per_iteration.values()
    rows.append(("one conjugate-gradient iteration", f"{mine * 1e3:.3f} ms", f"{mine / p:.1f} P",
                 f"≤ {theirs * 1e3:.3f} ms ({theirs / p:.1f} P), the yardstick's", "yes" if mine <= theirs else "NO"))
    against("direct solver, factor and solve", "direct", "direct/yardstick")

    fe = seconds("fe_step/100000")
    timed("finite element step, defaults, tidal flats, without the solvers", fe, p, "≤ 120 P", fe <= 120 * p)
    triangles = counter("fv_step/hllc/5", "triangles")
    for name, work, target in (("fv_step/hllc/5", "finite-volume step, HLLC", 16),
                               ("fv_step/kinetic/1", "finite-volume step, kinetic", 16),
                               ("fv_step/kinetic_second_order/2", "finite-volume step, second-order kinetic", 50)):
        value = seconds(name)
        timed(f"{work} ({value / triangles * 1e9:.0f} ns per triangle)", value, p, f"≤ {target} P", value <= target * p)
    bedload = seconds("bedload_step") / counter("bedload_step", "classes")
    timed("bedload step, for each class", bedload, p, "≤ 40 P", bedload <= 40 * p)
    wave = seconds("wave_step") / counter("wave_step", "bins")
    p_waves = seconds("P/5000")
    timed("wave step for each bin, 24 x 30 bins, 5,000 points (P of that mesh)", wave, p_waves, "≤ 35 P",
          wave <= 35 * p_waves)

    def per_point(size, whole):
        name = f"fe_step/{size}"
        return (counter(name, "whole_step_s") if whole else seconds(name)) / counter(name, "points")

    for whole, work in ((False, "without the solvers"), (True, "whole")):
        scaling = per_point(1000000, whole) / per_point(60000, whole)
        rows.append((f"finite element time per point and step, 1,000,000 against 60,000 points, {work}",
                     f"{scaling:.2f} times", "", "≤ 2 times", "yes" if scaling <= 2 else "NO"))
    set_up, step = counter("fe_step/1000000", "set_up_s"), counter("fe_step/1000000", "whole_step_s")
    rows.append(("set-up at 1,000,000 points", f"{set_up:.2f} s", f"{set_up / step:.1f} steps", "≤ 20 steps",
                 "yes" if set_up <= 20 * step else "NO"))
    big, small = "fe_step/1000000", "fe_step/100000"
    added = ((counter(big, "peak_bytes_per_point") * counter(big, "points") -
              counter(small, "peak_bytes_per_point") * counter(small, "points")) /
             (counter(big, "points") - counter(small, "points")))
    rows.append(("peak memory, finite elements, for each point beyond 100,000", f"{added:.0f} bytes per point", "",
                 "≤ 2048 bytes", "yes" if added <= 2048 else "NO"))
    for work, name, key, limit, unit in (
            ("peak memory, finite elements", "fe_step/100000", "peak_bytes_per_point", 2048, "per point"),
            ("peak memory, finite volumes", "fv_step/kinetic/1", "peak_bytes_per_point", 1024, "per point"),
            ("peak memory, waves", "wave_step", "peak_bytes_per_point_and_bin", 120, "per point and bin")):
        value = counter(name, key)
        rows.append((work, f"{value:.0f} bytes {unit}", "", f"≤ {limit} bytes", "yes" if value <= limit else "NO"))

    context = report["context"]
    print(f"P = {p * 1e3:.3f} ms ({p / counter('P/100000', 'points') * 1e9:.1f} ns per point) on 100,000 points; "
          f"{context['num_cpus']} cores at {context['mhz_per_cpu']} MHz, load {context.get('load_avg', ['?'])[0]:.1f}")
    header = ("work", "measured", "ratio", "target", "met")
    widths = [max(len(str(row[k])) for row in rows + [header]) for k in range(len(header))]
    for row in [header, tuple("-" * w for w in widths)] + rows:
        print("| " + " | ".join(str(cell).ljust(w) for cell, w in zip(row, widths)) + " |")


if __name__ == "__main__":
    main(sys.argv[1])
