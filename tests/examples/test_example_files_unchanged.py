"""Every file each shipped example and the default run write is the same,
byte for byte (the logs' clock lines aside), as the table
example_file_digests.csv records: a faster writer or a reorganised pass may
not change one digit. A deliberate change of a result refreshes the table
with `/usr/bin/python3 tests/examples/example_digests.py build/main`."""
import os
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))
import example_digests  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]


@pytest.fixture(scope="module")
def written(tmp_path_factory):
    table = example_digests.digests(MAIN, tmp_path_factory.mktemp("digests"))
    return {(example, name): sha for example, name, sha in table}


RECORDED = {(example, name): sha for example, name, sha in example_digests.read_table()}


@pytest.mark.parametrize("example", sorted({example for example, _ in RECORDED}))
def test_every_file_of_the_example_matches_its_recorded_digest(written, example):
    recorded = {name: sha for (e, name), sha in RECORDED.items() if e == example}
    now = {name: sha for (e, name), sha in written.items() if e == example}
    assert sorted(now) == sorted(recorded), "the example writes other files than recorded"
    changed = sorted(name for name in recorded if now[name] != recorded[name])
    assert changed == []


def test_the_digest_skips_only_clock_lines_and_addresses(tmp_path):
    # Two logs that differ only in their clock and an address digest alike;
    # a result figure in the same log does not.
    lines = ["start program at Fri Dec 18 04:11:56 2026\n", "elapsed time was: 0.25 seconds\n",
             " elapsed time for ICCG         = 0.001234 (s)\n", "DEBUG: h_matrix=0x5641ce934340\n",
             "heat 2.261800e+01\n"]
    other = ["start program at Sat Dec 19 01:00:00 2026\n", "elapsed time was: 9.75 seconds\n",
             " elapsed time for ICCG         = 1.000000 (s)\n", "DEBUG: h_matrix=0x7ffe00000000\n",
             "heat 2.261800e+01\n"]
    for folder, text in (("a", lines), ("b", other), ("c", other[:-1] + ["heat 2.261801e+01\n"])):
        (tmp_path / folder).mkdir()
        (tmp_path / folder / "check").write_text("".join(text))
    a, b, c = (example_digests.digest(tmp_path / f / "check") for f in "abc")
    assert a == b
    assert c != a
    # Outside the logs every byte counts.
    (tmp_path / "a" / "matrix.mm").write_text(lines[1])
    (tmp_path / "b" / "matrix.mm").write_text(other[1])
    assert example_digests.digest(tmp_path / "a" / "matrix.mm") != example_digests.digest(tmp_path / "b" / "matrix.mm")
