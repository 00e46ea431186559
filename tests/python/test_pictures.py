"""Pictures from Python are phasediagram-plot's, byte for byte, for the same
map and options; matplotlib is needed only by Map.plot."""

import subprocess
import sys

import pytest

import phasediagram as pd
from conftest import DATABASES, EXAMPLES, PLOT, run

PICTURES = [
    ("map", [], {}),
    ("celsius, sized", ["--celsius", "--size", "800x600", "--title", "Pb-Sn"],
     {"celsius": True, "size": (800, 600), "title": "Pb-Sn"}),
    ("gibbs", ["--gibbs", "500"], {"gibbs": 500}),
    ("teach", ["--teach", "480"], {"teach": 480}),
]


def plot_bytes(tmp_path, json_text, arguments, suffix):
    (tmp_path / "map.json").write_text(json_text)
    status, _, err = run(PLOT, "map.json", *arguments, "-o", "out." + suffix, cwd=tmp_path)
    assert status == 0, err
    return (tmp_path / ("out." + suffix)).read_bytes()


@pytest.mark.parametrize("name,arguments,options", PICTURES, ids=[p[0] for p in PICTURES])
def test_svg_and_png_are_the_plot_programs(pbsn_answers, tmp_path, name, arguments, options):
    m = pd.map(pd.AnswerFile(pbsn_answers))
    picture = m.picture(**options)
    assert picture.svg().encode() == plot_bytes(tmp_path, m.to_json(), arguments, "svg")
    assert picture.png() == plot_bytes(tmp_path, m.to_json(), arguments, "png")


@pytest.mark.parametrize("path", EXAMPLES + [d[0] for d in DATABASES[:1]], ids=lambda p: p.name)
def test_every_examples_map_draws_as_the_program_draws_it(tmp_path, path):
    system = pd.AnswerFile(path) if path.suffix == ".txt" else pd.Database(str(path)).binary("PB", "SN")
    m = pd.map(system)
    assert m._repr_svg_().encode() == plot_bytes(tmp_path, m.to_json(), [], "svg")


def test_gibbs_and_teach_are_pictures(pbsn_answers, tmp_path):
    m = pd.map(pd.AnswerFile(pbsn_answers))
    assert m.gibbs(500)._repr_svg_().startswith("<?xml")
    m.teach(480).pdf(tmp_path / "teach.pdf")
    assert (tmp_path / "teach.pdf").read_bytes() == plot_bytes(tmp_path, m.to_json(), ["--teach", "480"], "pdf")


def test_the_module_loads_without_matplotlib():
    # matplotlib made unimportable: the module and its pictures still work.
    code = (
        "import sys; sys.modules['matplotlib'] = None\n"
        "import phasediagram as pd\n"
        "m = pd.map(pd.System([{'GA': (0, 0), 'GB': (0, 0)}, {'GA': (-1000, 2), 'GB': (-1000, 2)}], T=(300, 700)))\n"
        "assert m.svg().startswith('<?xml')\n"
        "assert 'matplotlib' not in sys.modules or sys.modules['matplotlib'] is None\n"
    )
    subprocess.run([sys.executable, "-c", code], check=True)


def test_plot_draws_on_a_matplotlib_axis(pbsn_answers):
    matplotlib = pytest.importorskip("matplotlib")
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    figure, ax = plt.subplots()
    m = pd.map(pd.AnswerFile(pbsn_answers))
    assert m.plot(ax) is ax
    assert len(ax.lines) > 0 and len(ax.collections) == len([p for p in m.invariants if p["T"] is not None])
    plt.close(figure)
