"""Reads a MOREVAN file, in either precision: the mesh, and the fields of every step."""

import struct
from pathlib import Path


class Results:
    """`names` and `units` of the variables, `triangles` (0-based), `x`, `y`, and `steps`: (time, {name: values})."""

    def __init__(self, title, names, units, triangles, x, y, steps):
        self.title, self.names, self.units = title, names, units
        self.triangles, self.x, self.y, self.steps = triangles, x, y, steps


def records_of(data, path):
    """The records of a file, each between two copies of its length."""
    records, place = [], 0
    while place < len(data):
        if place + 4 > len(data):
            raise ValueError(f"{path}: cut short in the length of record {len(records) + 1}")
        (length,) = struct.unpack_from("<i", data, place)
        end = place + 4 + length
        if length < 0 or end + 4 > len(data) or struct.unpack_from("<i", data, end)[0] != length:
            raise ValueError(f"{path}: record {len(records) + 1} is cut short or its lengths differ")
        records.append(data[place + 4 : end])
        place = end + 4
    return records


def unpack(code, record):
    return struct.unpack(f"<{len(record) // struct.calcsize(code)}{code}", record)


def read(path):
    """The whole file at `path` as `Results`. A file that is cut short raises ValueError."""
    records = records_of(Path(path).read_bytes(), path)
    if len(records) < 2:
        raise ValueError(f"{path}: no MOREVAN header")
    count = sum(unpack("i", records[1]))
    if len(records) < 3 + count:
        raise ValueError(f"{path}: the header is cut short")
    names = [record[:16].decode().strip() for record in records[2 : 2 + count]]
    units = [record[16:32].decode().strip() for record in records[2 : 2 + count]]
    dated = unpack("i", records[2 + count])[9] == 1
    if len(records) < 8 + count + dated:
        raise ValueError(f"{path}: the mesh is cut short")
    sizes, connectivity, _, x, y, *steps = records[3 + count + dated :]
    points = unpack("i", sizes)[1]
    real = "d" if len(x) == 8 * points else "f"
    corners = [point - 1 for point in unpack("i", connectivity)]
    fields = []
    for start in range(0, len(steps) - count, count + 1):
        (time,), *values = (unpack(real, record) for record in steps[start : start + count + 1])
        fields.append((time, dict(zip(names, values))))
    return Results(
        records[0][:72].decode().strip(),
        names,
        units,
        list(zip(*[iter(corners)] * 3)),
        unpack(real, x),
        unpack(real, y),
        fields,
    )
