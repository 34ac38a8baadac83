#!/usr/bin/env python3
"""The table of the bench: a benchmark that failed, or that gave a time that is not positive, is a row that says it
could not be measured and is not met; a benchmark that did not run is no row."""

import contextlib
import io
import json
import sys
import tempfile
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import table  # noqa: E402


def run(name, seconds, **counters):
    return {"name": f"{name}/iterations:1/manual_time", "run_type": "iteration", "real_time": seconds * 1e9,
            "time_unit": "ns", "load": 3.5, "points": 100000, "triangles": 200000, **counters}


def failed(name, message):
    return {"name": f"{name}/iterations:1/manual_time", "run_type": "iteration", "error_occurred": True,
            "error_message": message}


class Table(unittest.TestCase):
    def rows(self, benchmarks):
        report = {"context": {"num_cpus": 15, "mhz_per_cpu": 2000, "load_avg": [3.0]}, "benchmarks": benchmarks}
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "figures.json"
            path.write_text(json.dumps(report))
            out, err = io.StringIO(), io.StringIO()
            with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
                status = table.main(path)
        lines = [line for line in out.getvalue().splitlines() if line.startswith("| ")][2:]
        return status, {line.split("|")[1].strip(): [cell.strip() for cell in line.split("|")[2:-1]] for line in lines}

    def test_unmeasured_rows_are_not_met(self):
        status, rows = self.rows([
            run("P/100000", 1e-3),
            run("fv_step/hllc/5", -0.5e-3, peak_bytes_per_point=990.0),
            failed("fv_step/kinetic/1", "cannot be measured: the step was never called"),
            run("fv_step/kinetic_second_order/2", 4e-3, peak_bytes_per_point=0.0),
            run("fe_step/100000", 0.0, whole_step_s=0.0, peak_bytes_per_point=2000.0),
        ])
        self.assertEqual(status, 1)  # a benchmark failed
        for work in ("finite-volume step, HLLC", "finite-volume step, kinetic",
                     "finite-volume step, second-order kinetic against first-order kinetic",
                     "finite element step, defaults, tidal flats, without the solvers",
                     "peak memory, finite volumes, kinetic", "peak memory, finite volumes, second-order kinetic"):
            self.assertIn("cannot be measured", rows[work][0], work)
            self.assertEqual(rows[work][-1], "NO", work)
        self.assertIn("never called", rows["finite-volume step, kinetic"][0])
        # What was measured keeps its figures: the time, per triangle, against P, and the load.
        second = rows["finite-volume step, second-order kinetic"]
        self.assertEqual(second[:4], ["4.000 ms", "20.0 ns per triangle", "4.0 P", "3.5"])
        self.assertEqual(second[-1], "yes")
        self.assertEqual(rows["peak memory, finite volumes, HLLC"][-1], "yes")
        # Benchmarks that did not run give no row.
        self.assertNotIn("peak memory, finite volumes, WAF", rows)
        self.assertNotIn("bedload step, for each class", rows)

    def test_a_step_over_its_target_is_not_met(self):
        status, rows = self.rows([run("P/100000", 1e-3), run("fv_step/kinetic/1", 2e-3),
                                  run("fv_step/kinetic_second_order/2", 20e-3),
                                  run("fv_step/moving/kinetic/1", 5e-3),
                                  run("fv_step/moving/kinetic_second_order/2", 9e-3)])
        self.assertEqual(status, 0)
        self.assertEqual(rows["finite-volume step, kinetic"][1], "10.0 ns per triangle")
        self.assertEqual(rows["finite-volume step, kinetic"][-1], "yes")
        self.assertEqual(rows["finite-volume step, second-order kinetic"][1], "100.0 ns per triangle")
        self.assertEqual(rows["finite-volume step, second-order kinetic"][-1], "NO")
        self.assertEqual(rows["finite-volume step, second-order kinetic against first-order kinetic"][0], "10.00 times")
        self.assertEqual(rows["finite-volume step, second-order kinetic against first-order kinetic"][-1], "NO")
        # The channel with water moving on every cell is judged on its own rows, against the same targets.
        moving = ", water moving everywhere"
        self.assertEqual(rows["finite-volume step, kinetic" + moving][1], "25.0 ns per triangle")
        self.assertEqual(rows["finite-volume step, second-order kinetic" + moving][1], "45.0 ns per triangle")
        self.assertEqual(rows["finite-volume step, second-order kinetic" + moving][-1], "yes")
        ratio = rows["finite-volume step, second-order kinetic against first-order kinetic" + moving]
        self.assertEqual(ratio[0], "1.80 times")
        self.assertEqual(ratio[-1], "yes")
        self.assertNotIn("finite-volume step, HLLC" + moving, rows)


if __name__ == "__main__":
    unittest.main()
