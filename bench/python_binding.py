#!/usr/bin/python3
"""The cost of the Python binding over the C++ programs.

    PYTHONPATH=build/python bench/python_binding.py build

1. A map from Python against phasediagram-map making the same JSON: each the
   best of several runs' wall time, the program's including its start.
2. 10,000 points broadcast in one call of pd.equilibrium, on a map already
   made (the map's cost is item 1's).
"""

import pathlib
import subprocess
import sys
import tempfile
import time

import numpy as np

import phasediagram as pd

build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build")
source = pathlib.Path(__file__).resolve().parent.parent
ROUNDS = 5


def best(work):
    times = []
    for _ in range(ROUNDS):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


cases = [
    ("pb-sn-eutectic.txt", source / "examples/pb-sn-eutectic.txt", None),
    ("pbsn.tdb PB-SN", source / "examples/databases/pbsn.tdb", ("PB", "SN")),
    ("cumg.tdb CU-MG", source / "examples/databases/cumg.tdb", ("CU", "MG")),
]
with tempfile.TemporaryDirectory() as folder:
    out = pathlib.Path(folder) / "map.json"
    print(f"{'map':<22}{'program s':>12}{'python s':>12}{'ratio':>8}")
    for name, path, pair in cases:
        elements = [] if pair is None else ["--elements", ",".join(pair)]
        command = [str(build / "phasediagram-map"), str(path), *elements, "--json", str(out)]
        program = best(lambda: subprocess.run(command, check=True))

        def from_python():
            system = pd.AnswerFile(path) if pair is None else pd.Database(str(path)).binary(*pair)
            return pd.map(system).to_json()

        python = best(from_python)
        assert from_python() == out.read_text()
        print(f"{name:<22}{program:>12.4f}{python:>12.4f}{python / program:>8.3f}")

x = np.linspace(0, 1, 100)
T = np.linspace(400, 600, 100)[:, None]
for name, system in [
    ("pb-sn-eutectic.txt", pd.AnswerFile(source / "examples/pb-sn-eutectic.txt")),
    ("pbsn.tdb PB-SN", pd.Database(str(source / "examples/databases/pbsn.tdb")).binary("PB", "SN")),
]:
    m = pd.map(system)
    points = best(lambda: pd.equilibrium(m, T, x))
    print(f"10,000 broadcast points (100 T x 100 x), {name}: {points:.4f} s")
