"""Points and paths: arrays in give arrays out, each element the single
point's value, and every value the one phasediagram-map --at gives."""

import json
import math

import numpy as np
import pytest

import phasediagram as pd
from conftest import DATABASES, MAP, run

FIELDS = ("mu_A", "mu_B", "a_A", "a_B", "G", "H", "S", "Cp")


def same(a, b):
    return (math.isnan(a) and math.isnan(b)) or a == b


def test_broadcast_points_equal_single_points(pbsn_answers):
    m = pd.map(pd.AnswerFile(pbsn_answers))
    T = np.array([[420.0], [460.0], [530.0], [600.0]])
    x = np.linspace(0.0, 1.0, 9)
    many = pd.equilibrium(m, T, x)
    assert many.G.shape == (4, 9) and many.phases.shape == (4, 9, 3)
    for i in range(4):
        for j in range(9):
            one = pd.equilibrium(m, float(T[i, 0]), float(x[j]))
            for field in FIELDS:
                assert same(getattr(one, field), getattr(many, field)[i, j]), (field, i, j)
            assert list(one.phases) == list(many.phases[i, j])
            assert one.n_phases == many.n_phases[i, j]


@pytest.mark.parametrize(
    "path,A,B,points",
    [
        (None, None, None, [(500, 0.3), (600, 0.05), (450, 0.9)]),
        (DATABASES[1][0], "CU", "MG", [(900, 0.2), (1200, 0.5)]),
    ],
    ids=["answer file", "database"],
)
def test_points_are_the_programs(pbsn_answers, tmp_path, path, A, B, points):
    path = path or pbsn_answers
    system = pd.AnswerFile(path) if A is None else pd.Database(str(path)).binary(A, B)
    elements = [] if A is None else ["--elements", f"{A},{B}"]
    questions = [word for T, x in points for word in ("--at", f"{T},{x}")]
    status, _, err = run(MAP, path, *elements, *questions, "--json", tmp_path / "at.json")
    assert status == 0, err
    expected = json.loads((tmp_path / "at.json").read_text())["points"]
    T, x = zip(*points)
    ours = pd.equilibrium(system, list(T), list(x))
    for k, point in enumerate(expected):
        for field in ("mu_A", "mu_B", "a_A", "a_B"):
            assert getattr(ours, field)[k] == point[field]
        assert ours.G[k] == point["mixture"]["G"]
        names = [phase["name"] for phase in point["phases"]]
        assert list(ours.phases[k][: len(names)]) == names
        assert list(ours.x_phase[k][: len(names)]) == [phase["x"] for phase in point["phases"]]


def test_units_convert_in_and_out():
    db_path, A, B = DATABASES[0]
    system = pd.Database(str(db_path)).binary(A, B)
    m = pd.map(system)
    kelvin = pd.equilibrium(m, 500.0, 0.4)
    celsius = pd.equilibrium(m, 500.0 - 273.15, 0.4, celsius=True)
    assert celsius.G == pytest.approx(kelvin.G, rel=1e-12)
    # x = 0.4 of Sn in Pb as weight percent, by the database's masses.
    mA, mB = system.masses
    w = 100 * 0.4 * mB / (0.4 * mB + 0.6 * mA)
    weight = pd.equilibrium(m, 500.0, w, wt=True)
    assert weight.G == pytest.approx(kelvin.G, rel=1e-9)
    assert weight.x_phase[0] == pytest.approx(
        100 * kelvin.x_phase[0] * mB / (kelvin.x_phase[0] * mB + (1 - kelvin.x_phase[0]) * mA), rel=1e-9
    )


def test_an_activity_curve_runs_from_zero_to_one(pbsn_answers):
    x = np.linspace(0.0, 1.0, 51)
    p = pd.equilibrium(pd.AnswerFile(pbsn_answers), 550.0, x)
    assert p.a_B[0] == 0.0 and p.a_B[-1] == pytest.approx(1.0)
    assert np.all(np.diff(p.a_B) >= -1e-12)


def test_paths_are_the_programs(pbsn_answers, tmp_path):
    system = pd.AnswerFile(pbsn_answers)
    status, _, err = run(MAP, pbsn_answers, "--scheil", "0.3", "--csv", tmp_path / "scheil.csv")
    assert status == 0, err
    rows = [line.split(",") for line in (tmp_path / "scheil.csv").read_text().splitlines()[1:]]
    ours = pd.scheil(system, 0.3)
    assert len(ours["T"]) == len(rows)
    assert [float(r[0]) for r in rows] == pytest.approx(list(ours["T"]), rel=1e-9)
    assert [float(r[2]) for r in rows] == pytest.approx(list(ours["solid_fraction"]), rel=1e-9)
    assert ours["rest_freezes"][-1]

    path = pd.fractions(system, 0.3)
    assert path["phases"] == ["phase 1", "phase 2", "phase 3"]
    settled = ~np.isnan(path["amount"]).any(axis=1)
    np.testing.assert_allclose(path["amount"][settled].sum(axis=1), 1.0, rtol=1e-12)
    assert set(path["invariant"]) == {"", "eutectic"}
