#!/usr/bin/python3
"""Maps a binary of a database, and draws its diagram with the activities of
both components at one temperature beside it, into a PNG.

    examples/python/activity_beside_diagram.py [DATABASE A B T OUTPUT]

By default the Pb-Sn database shipped in examples/databases, at 500 K, into
pb-sn-activities.png. Needs matplotlib (python3-matplotlib)."""

import pathlib
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np

import phasediagram as pd

here = pathlib.Path(__file__).resolve().parent
database, A, B, T, output = (sys.argv[1:] + [None] * 5)[:5]
database = database or str(here.parent / "databases" / "pbsn.tdb")
A, B = A or "PB", B or "SN"
T = float(T or 500)
output = output or "pb-sn-activities.png"

system = pd.Database(database).binary(A, B)
m = pd.map(system)
x = np.linspace(0, 1, 201)
points = pd.equilibrium(m, T, x)

figure, (left, right) = plt.subplots(1, 2, figsize=(11, 4.5))
m.plot(left)
left.axhline(T, color="tab:blue", linestyle="--", linewidth=0.8)
left.set_title(f"{A}-{B}")
right.plot(x, points.a_A, label=f"a({A})")
right.plot(x, points.a_B, label=f"a({B})")
right.plot(x, 1 - x, ":", color="grey", label="Raoult")
right.plot(x, x, ":", color="grey")
right.set_xlabel(f"x({B})")
right.set_ylabel("activity")
right.set_title(f"Activities at {T:g} K")
right.legend()
figure.tight_layout()
figure.savefig(output, dpi=100)
print(f"wrote {output}: {len(m.tielines['T'])} tie-lines, {len(m.invariants)} invariants")
