"""The map from Python is phasediagram-map's map: the same JSON, byte for
byte, for every example answer file and shipped database, with the program's
defaults on both sides."""

import math
import threading

import numpy as np
import pytest

import phasediagram as pd
from conftest import DATABASES, EXAMPLES, MAP, run

CASES = [pytest.param(path, None, None, id=path.name) for path in EXAMPLES] + [
    pytest.param(path, A, B, id=f"{path.name}:{A}-{B}") for path, A, B in DATABASES
]


def system_of(path, A, B):
    return pd.AnswerFile(path) if A is None else pd.Database(str(path)).binary(A, B)


def program_json(tmp_path, path, A, B):
    elements = [] if A is None else ["--elements", f"{A},{B}"]
    status, _, err = run(MAP, path, *elements, "--json", tmp_path / "map.json")
    assert status in (0, 3), err
    return (tmp_path / "map.json").read_text()


@pytest.mark.parametrize("path,A,B", CASES)
def test_the_json_is_the_programs_and_reads_back(tmp_path, path, A, B):
    expected = program_json(tmp_path, path, A, B)
    m = pd.map(system_of(path, A, B))
    assert m.to_json() == expected
    assert pd.Map.from_json(expected).to_json() == expected


def test_tielines_and_invariants_are_the_maps_own(pbsn_answers):
    m = pd.map(pd.AnswerFile(pbsn_answers), T=(400, 610, 2))
    lines = m.tielines
    assert lines["T"].dtype == np.float64 and len(lines["T"]) == len(lines["x_a"]) == len(lines["phase_b"])
    assert np.all(lines["x_a"] <= lines["x_b"])
    assert set(np.unique(lines["T"]) % 2) == {0.0}
    eutectic = [p for p in m.invariants if p["kind"] == "eutectic"]
    assert len(eutectic) == 1
    assert eutectic[0]["phases"] == ["phase 2", "phase 1", "phase 3"]
    assert 400 < eutectic[0]["T"] < 505.1
    assert m.complete and m.left_out == []


def test_an_irrelevant_phase_changes_nothing(pbsn_answers):
    # A phase far above every other at every composition never shows.
    base = pd.AnswerFile.from_text(pbsn_answers.read_text())
    phases = [
        {"GA": (0, 0), "GB": (0, 0), "L": [(5000, 0)]},
        {"GA": (-4770, 7.9419), "GB": (-3030, 13.9186), "L": [(1000, 0)]},
        {"GA": (-2770, 7.9419), "GB": (-7030, 13.9186), "L": [(12000, 0)]},
    ]
    high = {"GA": (1e6, 0), "GB": (1e6, 0), "name": "never"}
    plain = pd.map(pd.System(phases, T=(400, 610)))
    extra = pd.map(pd.System(phases + [high], T=(400, 610)))
    for key in ("T", "x_a", "x_b"):
        np.testing.assert_array_equal(plain.tielines[key], extra.tielines[key])
    assert [p["T"] for p in plain.invariants] == [p["T"] for p in extra.invariants]
    # The same phases from Python values and from the answer file's text.
    assert pd.map(base).to_json() == plain.to_json()


# Two solids that swap at every composition at once at 1000.5 K: a change
# the map brackets but cannot solve.
UNSOLVED = "3\n0 0\n0 0\n-20000 10\n-24000 12\n-21000.5 11\n-25000.5 13\n0 0\n0 0\n0 0\n5000 0\n0 0\n0 0\n5000 0\n0 0\n0 0\n998 1003\n"


def test_an_unsolved_change_is_a_bracket_and_strict_raises_the_programs_warning():
    system = pd.AnswerFile.from_text(UNSOLVED, "answers.txt")
    lenient = pd.map(system)
    assert not lenient.complete
    unsolved = [p for p in lenient.invariants if p["kind"] == "unsolved"]
    assert len(unsolved) == 1 and unsolved[0]["T"] is None and unsolved[0]["x"] is None
    low, high = unsolved[0]["bracket"]
    assert low < 1000.5 <= high
    with pytest.raises(pd.Incomplete) as raised:
        pd.map(system, strict=True)
    assert str(raised.value).splitlines() == lenient.warnings
    assert lenient.warnings[0].startswith("warning: a change of phases 2;3 between 1000.49")


def test_two_threads_map_as_one_after_the_other():
    systems = [pd.Database(str(path)).binary(A, B) for path, A, B in DATABASES[:2]]
    alone = [pd.map(s, T=(300, 1400, 5)).to_json() for s in systems]
    together = [None, None]

    def work(k):
        together[k] = pd.map(systems[k], T=(300, 1400, 5)).to_json()

    threads = [threading.Thread(target=work, args=(k,)) for k in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert together == alone


def test_celsius_and_a_step_in_the_range_are_the_kelvin_grid(pbsn_answers):
    system = pd.AnswerFile(pbsn_answers)
    kelvin = pd.map(system, T=(400, 600, 4))
    celsius = pd.map(system, T=(400 - 273.15, 600 - 273.15), step=4, celsius=True)
    assert all(math.isclose(a, b) for a, b in zip(kelvin.grid, celsius.grid))
    np.testing.assert_allclose(kelvin.tielines["x_a"], celsius.tielines["x_a"], rtol=1e-9)
