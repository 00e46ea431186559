"""What the module's tests share: the programs it must agree with, and the
inputs both are given. CTest sets the paths; run by hand, the build folder
is ../../build."""

import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(os.environ.get("PHASEDIAGRAM_SOURCE", pathlib.Path(__file__).resolve().parents[2]))
BUILD = SOURCE / "build"
MAP = os.environ.get("PHASEDIAGRAM_MAP", str(BUILD / "phasediagram-map"))
PLOT = os.environ.get("PHASEDIAGRAM_PLOT", str(BUILD / "phasediagram-plot"))

EXAMPLES = sorted((SOURCE / "examples").glob("*.txt"))
# Each shipped database with the binary it describes.
DATABASES = [
    (SOURCE / "examples/databases/pbsn.tdb", "PB", "SN"),
    (SOURCE / "examples/databases/cumg.tdb", "CU", "MG"),
    (SOURCE / "examples/databases/alzn_mey.tdb", "AL", "ZN"),
]


def run(program, *arguments, cwd=None):
    """The program's status, standard output and standard error."""
    done = subprocess.run([program, *map(str, arguments)], capture_output=True, text=True, cwd=cwd)
    return done.returncode, done.stdout, done.stderr


def program_message(stderr, program="phasediagram-map"):
    """The message of a program's report, without the program's name before it."""
    first = stderr.splitlines()[0]
    assert first.startswith(program + ": "), stderr
    return first[len(program) + 2 :]


@pytest.fixture
def pbsn_answers():
    return SOURCE / "examples/pb-sn-eutectic.txt"
