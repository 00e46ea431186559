"""A map's boundaries on a matplotlib axis, for composing with one's own data.

Only drawing: the points are the map's own tie-line ends and invariants.
matplotlib is imported here, when a plot is asked for, and never otherwise.
"""

import numpy as np


def plot_map(m, ax=None, *, color="black", linewidth=1.0, invariant_color="tab:red"):
    import matplotlib.pyplot as plt

    if ax is None:
        ax = plt.gca()
    lines = m.tielines
    # Each boundary is the run of one side of the tie-lines of one pair of
    # phases, followed up in T.
    pairs = np.char.add(np.char.add(lines["phase_a"], "\0"), lines["phase_b"])
    for pair in np.unique(pairs):
        chosen = pairs == pair
        T = lines["T"][chosen]
        for side in ("x_a", "x_b"):
            ax.plot(lines[side][chosen], T, ".", color=color, markersize=linewidth)
    for point in m.invariants:
        if point["T"] is None:
            continue
        ax.hlines(point["T"], min(point["x"]), max(point["x"]), colors=invariant_color, linewidth=linewidth)
    elements = m.elements
    ax.set_xlabel(f"x({elements[1]})" if len(elements) == 2 else "x(B)")
    ax.set_ylabel("T (K)")
    ax.set_xlim(0, 1)
    return ax
