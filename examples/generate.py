#!/usr/bin/env python3
"""generate.py NAME FOLDER: writes the mesh Q2DGEO and the boundary conditions Q2DCLI of an example into FOLDER."""

import math
import struct
import sys
from pathlib import Path

# The types of a boundary point, for the depth, the two velocities and the tracers.
WALL, DISCHARGE, LEVEL = (2, 2, 2, 2), (4, 5, 5, 5), (5, 4, 4, 4)


class Grid:
    """A rectangle of nx by ny cells, each cut in two. `place` may bend it; everything else sees it straight."""

    def __init__(self, length, width, nx, ny, place=lambda x, y: (x, y)):
        self.plain = [(length * i / nx, width * j / ny) for j in range(ny + 1) for i in range(nx + 1)]
        self.points = [place(x, y) for x, y in self.plain]
        row = nx + 1
        self.triangles = []
        for j in range(ny):
            for i in range(nx):
                a, b, c, d = j * row + i, j * row + i + 1, (j + 1) * row + i + 1, (j + 1) * row + i
                self.triangles += [(a, b, c), (a, c, d)] if (i + j) % 2 == 0 else [(a, b, d), (b, c, d)]
        south, east = range(nx), range(nx, ny * row, row)
        north, west = range(ny * row + nx, ny * row, -1), range(ny * row, 0, -row)
        self.boundary = [*south, *east, *north, *west]

    def write_fields(self, path, fields):
        """A single-precision MOREVAN file with one step. `fields` maps (name, unit) to a function of x and y."""
        ranks = {point: rank for rank, point in enumerate(self.boundary, 1)}
        count = len(self.points)
        records = [b"EXAMPLE".ljust(72) + b"MOREVAN ", integers([len(fields), 0])]
        records += [f"{name:16}{unit:16}".encode() for name, unit in fields]
        records += [integers([1] + [0] * 9), integers([len(self.triangles), count, 3, 1])]
        records += [integers([point + 1 for triangle in self.triangles for point in triangle])]
        records += [integers([ranks.get(point, 0) for point in range(count)])]
        records += [reals(coordinates) for coordinates in zip(*self.points)]
        records += [reals([0.0])] + [reals([field(x, y) for x, y in self.plain]) for field in fields.values()]
        path.write_bytes(b"".join(integers([len(r)]) + r + integers([len(r)]) for r in records))

    def write(self, folder, bottom, boundary=lambda x, y: WALL, module="Q2D"):
        self.write_fields(folder / f"{module}GEO", {("BOTTOM", "M"): bottom})
        with open(folder / f"{module}CLI", "w") as file:
            for rank, point in enumerate(self.boundary, 1):
                h, u, v, tracer = boundary(*self.plain[point])
                print(h, u, v, "0. 0. 0. 0.", tracer, "0. 0. 0.", point + 1, rank, file=file)


def integers(values):
    return struct.pack(f"<{len(values)}i", *values)


def reals(values):
    return struct.pack(f"<{len(values)}f", *values)


def bump(distance, radius):
    return math.exp(-((distance / radius) ** 2))


def river(folder):
    length, width, radius = 1200, 120, 900

    def bend(x, y):
        angle, arm = x / radius, radius + width / 2 - y
        return arm * math.sin(angle), radius - arm * math.cos(angle)

    def bottom(x, y):
        banks = 4.5 * ((y - width / 2) / (width / 2)) ** 4
        island = 4 * bump(x - 600, 70) * bump(y - 70, 14)
        return 4e-4 * (length - x) + banks + island

    def boundary(x, y):
        if abs(y - width / 2) > 41 or 0 < x < length:
            return WALL
        return DISCHARGE if x == 0 else LEVEL

    Grid(length, width, 120, 24, bend).write(folder, bottom, boundary)


def dam_break(folder):
    def bottom(x, y):
        return 3 * bump(math.hypot(x - 330, y - 50), 20)

    grid = Grid(500, 100, 200, 40)
    grid.write(folder, bottom)
    fields = {("VELOCITY U", "M/S"): lambda x, y: 0, ("VELOCITY V", "M/S"): lambda x, y: 0}
    fields |= {("WATER DEPTH", "M"): lambda x, y: 4 if x < 150 else 0, ("BOTTOM", "M"): bottom}
    grid.write_fields(folder / "Q2DPRE", fields)


def dune(folder):
    length, slope = 120, 1.6e-4

    def bottom(x, y):
        return slope * (length - x) + 0.25 * bump(x - 40, 10)

    def depth(x, y):
        return 2 + slope * (length - x) - bottom(x, y)

    grid = Grid(length, 8, 120, 8)
    grid.write(folder, bottom, lambda x, y: DISCHARGE if x == 0 else LEVEL if x == length else WALL)
    fields = {("VELOCITY U", "M/S"): lambda x, y: 2 / depth(x, y), ("VELOCITY V", "M/S"): lambda x, y: 0}
    fields |= {("WATER DEPTH", "M"): depth, ("BOTTOM", "M"): bottom}
    grid.write_fields(folder / "Q2DPRE", fields)
    for name in "GEO", "CLI":
        (folder / f"DNR{name}").write_bytes((folder / f"Q2D{name}").read_bytes())


def beach(folder):
    def bottom(x, y):
        return -5 + 4.5 * x / 200

    grid = Grid(200, 600, 25, 30)
    for module in "Q2D", "DNR":
        grid.write(folder, bottom, lambda x, y: LEVEL if x == 0 else WALL, module)
    grid.write(folder, bottom, lambda x, y: (5 if x == 0 else 4, 4, 4, 4), "ODK")


def estuary(folder):
    def bottom(x, y):
        channel = bump(y - 1000 - 250 * math.sin(math.pi * x / 3000), 400)
        return -1 + x / 2500 - (9 - x / 1000) * channel

    Grid(6000, 2000, 60, 20).write(folder, bottom, lambda x, y: LEVEL if x == 0 and abs(y - 1000) <= 300 else WALL)


def coastal_study(folder):
    def bottom(x, y):
        return -70 + 130 * y + 15 * bump(math.hypot(x - 0.25, y - 0.2), 0.08)

    grid = Grid(0.56, 0.45, 14, 18, lambda x, y: (x - 5, y + 48.2))
    grid.write(folder, bottom, lambda x, y: LEVEL if y == 0 else WALL)


def polder(folder):
    def bottom(x, y):
        return 4 if 190 <= x <= 210 else 0

    grid = Grid(600, 200, 60, 20)
    grid.write(folder, bottom, lambda x, y: LEVEL if x == 0 else WALL)
    fields = {("VELOCITY U", "M/S"): lambda x, y: 0, ("VELOCITY V", "M/S"): lambda x, y: 0}
    fields |= {("WATER DEPTH", "M"): lambda x, y: 3 if x < 190 else 0.5 if x > 210 else 0, ("BOTTOM", "M"): bottom}
    grid.write_fields(folder / "Q2DPRE", fields)


EXAMPLES = {
    "beach": beach,
    "coastal-study": coastal_study,
    "dam-break": dam_break,
    "dune": dune,
    "estuary": estuary,
    "polder": polder,
    "river": river,
}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in EXAMPLES:
        sys.exit(f"{__doc__}\nNAME is one of: {', '.join(EXAMPLES)}")
    EXAMPLES[sys.argv[1]](Path(sys.argv[2]))
