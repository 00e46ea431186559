"""Faults come back as the module's exceptions, carrying the programs' own
messages ("FILE:LINE: what is wrong"), and nothing is left half written."""

import os

import pytest

import phasediagram as pd
from conftest import MAP, program_message, run


@pytest.mark.parametrize(
    "name,text,exception",
    [
        ("malformed answer", "2\n0 0\n0 zero\n", pd.InputError),
        ("answers end early", "1\n0 0\n", pd.InputError),
        ("a database's fault", "ELEMENT A FCC_A1 10 0 0 !\nPHASE LIQUID % 1 1 !\nCONSTITUENT LIQUID :A,Q: !\n",
         pd.DatabaseError),
    ],
)
def test_a_bad_input_raises_the_programs_message(tmp_path, name, text, exception):
    (tmp_path / "input.txt").write_text(text)
    status, _, err = run(MAP, "input.txt", cwd=tmp_path)
    assert status != 0
    expected = program_message(err)
    assert expected.startswith("input.txt:")
    with pytest.raises(exception) as raised:
        if exception is pd.DatabaseError:
            pd.Database(str(tmp_path / "input.txt")).binary("A", "B")
        else:
            pd.AnswerFile(tmp_path / "input.txt")
    assert str(raised.value).replace(str(tmp_path) + "/", "").splitlines()[0] == expected


def test_from_text_names_its_input_as_told():
    with pytest.raises(pd.InputError, match=r"^answers.txt:3: phase 1 G\(B\): malformed value$"):
        pd.AnswerFile.from_text("2\n0 0\n0 zero\n", "answers.txt")


def test_a_missing_file_is_named():
    with pytest.raises(pd.InputError, match="^missing.txt: cannot be read: No such file or directory$"):
        pd.AnswerFile("missing.txt")


def test_an_element_the_database_lacks(pbsn_answers):
    db = pd.Database(str(pbsn_answers.parent / "databases/pbsn.tdb"))
    with pytest.raises(pd.InputError, match="pbsn.tdb: .*ZZ"):
        db.binary("PB", "ZZ")


@pytest.mark.parametrize(
    "T,x,message",
    [
        (1000.0, 0.5, r"^T: 1000 K is outside the map's range, 400 to 610 K$"),
        (500.0, 1.5, r"^x: the composition 1.5 x\(B\) is outside 0 to 1$"),
    ],
)
def test_a_point_outside_the_map_is_refused(pbsn_answers, T, x, message):
    with pytest.raises(pd.InputError, match=message):
        pd.equilibrium(pd.AnswerFile(pbsn_answers), [500.0, T], x)


def test_errors_are_value_errors_and_one_family():
    assert issubclass(pd.InputError, ValueError)
    assert issubclass(pd.DatabaseError, pd.InputError)
    assert issubclass(pd.Incomplete, pd.Error) and not issubclass(pd.Incomplete, ValueError)


def test_a_picture_refused_leaves_no_file(pbsn_answers, tmp_path):
    m = pd.map(pd.AnswerFile(pbsn_answers))
    target = tmp_path / "diagram.pdf"
    with pytest.raises(pd.InputError, match="--size"):
        m.pdf(target, size=(10, 10))
    assert not target.exists()
    with pytest.raises(OSError, match="cannot write"):
        m.pdf(tmp_path / "no-such-folder" / "diagram.pdf")
    assert os.listdir(tmp_path) == []
