"""A control-card input (the legacy form of the input document) is read
whole: a source card's numbers and its data lines are each one whole number,
a card holds its numbers and no others, and a file that ends before the data
lines a card announces is cut short; each is refused by `main` naming the
file, the line and the field, before any mesh is read."""
import os
import subprocess

import pytest

MAIN = os.environ["VELOSTRA_MAIN"]

CASES = {
    "value with text after it": ("TITLE demo\nPOTNODE 7 2 2 0\n10 1.5\n11 1.5x\n",
                                 'line 4: VALUE "1.5x" is not a number'),
    "node id read in part": ("POTNODE 7 2 1 0\n10.0 1.5\n", 'line 2: NODE_ID "10.0" is not an integer'),
    "too few numbers": ("EPOTSUF 3 13 1\n", 'line 1: the EPOTSUF card holds 3 numbers; it is "EPOTSUF SERIES_ID '
                                            'SMAT_ID POT_OR_CHARGE TIME_ID [UNIT_TYPE]"'),
    "data lines cut short": ("POTNODE 9 4 5 1\n20 2.0\n",
                             "line 1: the file ends after 1 of the 5 data lines the card announces: it is cut "
                             "short"),
}


@pytest.mark.parametrize("name", CASES)
def test_a_card_that_does_not_read_whole_is_refused_naming_it(tmp_path, name):
    text, fault = CASES[name]
    (tmp_path / "cards.dat").write_text(text)
    done = subprocess.run([MAIN, "cards.dat", str(tmp_path)], capture_output=True, text=True, timeout=60)
    reason = "ERROR: cards.dat, " + fault
    assert done.returncode == 255
    assert done.stderr.splitlines() == [reason]
    assert reason in (tmp_path / "check").read_text().splitlines()
