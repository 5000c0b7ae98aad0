"""The node force file is read by its layout, through `main` on the worked
example (examples/vibration_sound: three STRE blocks of 288 records at 200,
361 and 600 Hz): a block header is its name and its step number, a record a
node id and one to three components (missing ones 0, further ones no part of
the force). What the file gives in other words than the mapping takes them
is warned about on standard error and in check: a longer block name taken by
its prefix, records of nodes the mesh lacks, a node given twice in a block.
A file written with a byte-order mark or with CR LF or lone-CR line ends is
read as the plain file."""
import os
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from example_copy import copy_example  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
EXAMPLE = Path(os.environ["VELOSTRA_SOURCE_DIR"]) / "examples" / "vibration_sound"
RADIATION = "motor_nvh_acoustic_radiation_summary.csv"
NODAL_SUMMARY = "motor_nvh_nodal_force_summary.csv"
TAG = "MOTOR_NVH_NODAL_FORCE: forces.orm"


def run(directory, text):
    copy_example(directory, EXAMPLE)
    (directory / "forces.orm").write_bytes(text.encode())
    return subprocess.run([MAIN, "input.json", str(directory)], capture_output=True, text=True, timeout=300)


@pytest.fixture(scope="module")
def plain(tmp_path_factory):
    """The shipped file's lines and the radiation summary it gives."""
    directory = tmp_path_factory.mktemp("plain") / "run"
    text = (EXAMPLE / "forces.orm").read_text()
    done = run(directory, text)
    assert done.returncode == 0, done.stderr
    assert "WARNING" not in done.stderr
    return text.split("\n"), (directory / RADIATION).read_bytes()


def edited(lines, number, old, new):
    """The file with line `number` (from 1) edited."""
    lines = list(lines)
    assert lines[number - 1] == old, lines[number - 1]
    lines[number - 1] = new
    return "\n".join(lines)


FIRST_RECORD = "3 1.00000000000000002e-02 0.00000000000000000e+00 0"

REFUSED = {
    "block header without its step number": (
        295, "STRE 361", "STRE",
        'line 295: the block header "STRE" holds no block step number; it is "STRE step-number"'),
    "record without a force": (4, FIRST_RECORD, "3", 'line 4: node 3: the record holds no force; it is "node-id fx '
                                                     '[fy [fz]]"'),
    "block header with a word after its number": (
        3, "STRE 200", "STRE 200 Hz", 'line 3: "Hz" follows the block header\'s step number'),
}


@pytest.mark.parametrize("name", REFUSED)
def test_a_record_off_its_layout_is_refused_naming_file_and_line(plain, tmp_path, name):
    lines, _ = plain
    number, old, new, reason = REFUSED[name]
    directory = tmp_path / "run"
    done = run(directory, edited(lines, number, old, new))
    assert done.returncode == 255, done.stderr
    expected = f"{TAG}, {reason}"
    assert done.stderr.splitlines()[-1] == expected
    assert expected in (directory / "check").read_text().splitlines()
    assert not (directory / RADIATION).exists()


# Writings of the same force: read exactly as the plain file.
READ_AS_PLAIN = {
    "fy and fz left out": lambda lines: edited(lines, 4, FIRST_RECORD, "3 1.00000000000000002e-02"),
    "a fourth component": lambda lines: edited(lines, 4, FIRST_RECORD, FIRST_RECORD + " 7.5"),
    "byte-order mark": lambda lines: "\ufeff" + "\n".join(lines),
    "CR LF line ends": lambda lines: "\r\n".join(lines),
    "CR-only line ends": lambda lines: "\r".join(lines),
    "byte-order mark and CR-only line ends": lambda lines: "\ufeff" + "\r".join(lines),
}


@pytest.mark.parametrize("name", READ_AS_PLAIN)
def test_another_writing_of_the_same_force_gives_the_plain_result(plain, tmp_path, name):
    lines, radiation = plain
    directory = tmp_path / "run"
    done = run(directory, READ_AS_PLAIN[name](lines))
    assert done.returncode == 0, done.stderr
    assert "WARNING" not in done.stderr
    assert (directory / RADIATION).read_bytes() == radiation


def frequencies(directory):
    rows = (directory / RADIATION).read_text().splitlines()[1:]
    return [float(row.split(",")[0]) for row in rows]


def test_a_longer_block_name_is_read_by_its_prefix_and_warned_about(plain, tmp_path):
    lines, radiation = plain
    directory = tmp_path / "run"
    text = edited(edited(lines, 3, "STRE 200", "STRESS 200").split("\n"), 295, "STRE 361", "STRESS 361")
    done = run(directory, text)
    assert done.returncode == 0, done.stderr
    warning = (f'WARNING: {TAG}, line 3: the block "STRESS" is read as a STRE block (BLOCK_NAME), its name '
               "beginning with STRE (2 blocks so named)")
    assert done.stderr.splitlines() == [warning]
    assert warning in (directory / "check").read_text().splitlines()
    assert (directory / RADIATION).read_bytes() == radiation
    assert frequencies(directory) == [200.0, 361.0, 600.0]


def test_unknown_nodes_and_a_node_given_twice_are_warned_about_with_count_and_first_id(plain, tmp_path):
    lines, _ = plain
    directory = tmp_path / "run"
    # Block 1 gets node 3 again and two nodes the ring does not have; block 2
    # one more such node.
    lines = list(lines)
    lines[4:4] = ["999998 1.0 0 0", "3 5.0e-03 0 0", "999999 1.0 0 0"]
    assert lines[297] == "STRE 361"
    lines[298:298] = ["999997 1.0 0 0"]
    done = run(directory, "\n".join(lines))
    assert done.returncode == 0, done.stderr
    warnings = [f"WARNING: {TAG}: force records naming a node the mesh does not hold: 3 (the first: node 999998, "
                "line 5); their force is left out of the mapped force",
                f"WARNING: {TAG}: force records giving a node again in its block: 1 (the first: node 3, line 6, "
                "first given on line 4); a node's records in a block are summed"]
    assert done.stderr.splitlines() == warnings
    check = (directory / "check").read_text().splitlines()
    assert all(w in check for w in warnings)
    # The summary counts the records as the file gives them.
    rows = [row.split(",") for row in (directory / NODAL_SUMMARY).read_text().splitlines()[1:]]
    assert [(r[4], r[5], r[6]) for r in rows] == [("291", "289", "2"), ("289", "288", "1"), ("288", "288", "0")]
    # Node 3's two records of block 1 are summed: the mapped fx is the sum
    # of the block's records of ring nodes, as the file gives them.
    block = lines[3:lines.index("      -1")]
    mapped = sum(float(line.split()[1]) for line in block if int(line.split()[0]) < 999990)
    assert float(rows[0][10]) == pytest.approx(mapped, rel=1e-12, abs=1e-15)
    assert frequencies(directory) == [200.0, 361.0, 600.0]
