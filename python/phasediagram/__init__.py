"""Phase diagrams of binary systems, from Python.

    import phasediagram as pd
    db = pd.Database("pbsn.tdb")
    m = pd.map(db.binary("PB", "SN"))
    m.tielines["T"], m.invariants, m.to_json(), m.svg()
    p = pd.equilibrium(m, T=500, x=np.linspace(0, 1, 101))

Every number comes from the same C++ libraries as phasediagram-map and
phasediagram-plot, with the same defaults: pd.map(system).to_json() is what
phasediagram-map writes with --json and no other option, and a map's svg()
the bytes phasediagram-plot draws. Temperatures are K and compositions mole
fractions of B unless celsius=True or wt=True.
"""

import numpy as _np

from ._phasediagram import (
    Database,
    DatabaseError,
    Error,
    Incomplete,
    InputError,
    Map,
    System,
)
from . import _phasediagram as _core

__all__ = [
    "AnswerFile", "Database", "DatabaseError", "Error", "Incomplete", "InputError", "Map", "Picture", "System",
    "equilibrium", "fractions", "map", "scheil",
]


def AnswerFile(path):
    """The System of one of phasediagram's answer files (phases "phase N", the first the liquid)."""
    return _core.AnswerFile(path)


AnswerFile.from_text = _core.answer_file_from_text

map = _core.map


def _words(options):
    """The plot's command-line words for Python keywords: trange=(400, 600) is
    --trange 400:600, size=(800, 600) --size 800x600, celsius=True --celsius."""
    joints = {"trange": ":", "size": "x"}
    words = []
    for key, value in options.items():
        if value is None or value is False:
            continue
        option = "--" + key.replace("_", "-")
        if value is True:
            words.append(option)
        elif isinstance(value, (tuple, list)):
            words += [option, joints.get(key, ",").join(str(v) for v in value)]
        else:
            words += [option, str(value)]
    return words


class Picture:
    """A picture of a map as phasediagram-plot draws it, with the same options
    as keywords (title=, size=(w, h), celsius=, wt=, masses=(MA, MB),
    trange=(lo, hi), style=, font_scale=, and the label options)."""

    def __init__(self, map, **options):
        self._map = map
        self._words = _words(options)

    def svg(self):
        """The SVG document, as text."""
        return _core._picture(self._map, "svg", self._words).decode("utf-8")

    def png(self):
        """The PNG file's bytes."""
        return _core._picture(self._map, "png", self._words)

    def pdf(self, path):
        """Writes the PDF to `path`, whole or not at all."""
        _core._write_file(str(path), _core._picture(self._map, "pdf", self._words))

    def save(self, path):
        """Writes the picture to `path`, its format from the name (.svg, .png, .pdf)."""
        name = str(path)
        format = name.rsplit(".", 1)[-1].lower()
        if format not in ("svg", "png", "pdf"):
            raise InputError(f"cannot tell the picture's format from {name}: name it .svg, .png or .pdf")
        _core._write_file(name, _core._picture(self._map, format, self._words))

    def _repr_svg_(self):
        return self.svg()

    def _repr_png_(self):
        return self.png()


def _map_svg(self, **options):
    """The map's picture as SVG text, phasediagram-plot's bytes for the same options."""
    return Picture(self, **options).svg()


def _map_png(self, **options):
    """The map's picture as PNG bytes."""
    return Picture(self, **options).png()


def _map_pdf(self, path, **options):
    """Writes the map's picture to `path` as PDF, whole or not at all."""
    Picture(self, **options).pdf(path)


def _map_gibbs(self, T, **options):
    """The picture of every phase's G(x) at T (phasediagram-plot --gibbs T)."""
    return Picture(self, gibbs=T, **options)


def _map_teach(self, T, **options):
    """The two-panel picture of G(x) at T over the diagram (phasediagram-plot --teach T)."""
    return Picture(self, teach=T, **options)


def _map_plot(self, ax=None, **style):
    """Draws the boundaries and invariant lines on a matplotlib axis (a new one
    by default) and returns the axis. Needs matplotlib only when called."""
    from ._plotting import plot_map

    return plot_map(self, ax, **style)


Map.picture = lambda self, **options: Picture(self, **options)
Map.svg = _map_svg
Map.png = _map_png
Map.pdf = _map_pdf
Map.gibbs = _map_gibbs
Map.teach = _map_teach
Map.plot = _map_plot
Map._repr_svg_ = lambda self: Picture(self).svg()


def _broadcast(T, x):
    T, x = _np.broadcast_arrays(_np.asarray(T, dtype=float), _np.asarray(x, dtype=float))
    return T.shape, _np.ascontiguousarray(T).ravel(), _np.ascontiguousarray(x).ravel()


class Equilibrium:
    """The stable state at points (T, x), arrays shaped as T and x broadcast.

    n_phases: how many phases are stable (1 to 3).
    phases, x_phase, amount, G_phase: each point's phases in order of
    composition, with a last axis of 3 ("" and NaN beyond n_phases). amount is
    a mole fraction of the alloy (a mass fraction with wt=True), NaN on an
    invariant line, where the amounts are open.
    invariant: the invariant's kind at a point on one, else "".
    mu_A, mu_B (J/mol), a_A, a_B: chemical potentials and activities.
    G, H (J/mol), S, Cp (J/(mol·K)): the alloy's; H, S, Cp NaN on an invariant.
    """

    def __init__(self, values, shape):
        for name, array in values.items():
            array = array.reshape(shape + array.shape[1:])
            setattr(self, name, array[()] if shape == () and array.ndim == 0 else array)

    def __repr__(self):
        return f"<phasediagram.Equilibrium shape={_np.shape(self.G)}>"


def equilibrium(system, T, x, *, celsius=False, wt=False, masses=None, reference=None):
    """The equilibrium at every (T, x), scalars or arrays broadcast together.

    system: a System or a Map (a System is mapped once over its default range
    and the map kept). T: K (°C with celsius=True), within the map's range.
    x: mole fraction of B (wt% of B with wt=True, from the database's masses or
    masses=(MA, MB)). reference: two phase names whose pure A and pure B have
    activity 1 (by default the stable ones at T).
    """
    shape, T, x = _broadcast(T, x)
    return Equilibrium(_core._points(system, T, x, celsius, wt, masses, reference), shape)


def _path_map(system, T, celsius):
    return system if T is None else map(system, T=T, celsius=celsius)


def fractions(system, x, *, T=None, celsius=False, wt=False, masses=None):
    """The equilibrium path of the alloy x (phasediagram-map --fractions): a dict
    of "T", "phases" (the system's), "amount" and "x_phase" (a column a phase,
    amount 0 and x NaN where it is absent, amount NaN on an invariant row) and
    "invariant" (its kind on an invariant row, else ""). T: (first, last[,
    step]) to map anew, else the map's own grid."""
    return _core._fractions(_path_map(system, T, celsius), float(x), celsius, wt, masses)


def scheil(system, x, *, T=None, celsius=False, wt=False, masses=None):
    """Scheil–Gulliver solidification of the alloy x (phasediagram-map --scheil):
    a dict of "T", "x_liquid", "solid_fraction", "solid_phase" ("" above the
    liquidus) and "rest_freezes" (on the last row, at an invariant)."""
    return _core._scheil(_path_map(system, T, celsius), float(x), celsius, wt, masses)
