"""The default example's mesh cut where an interrupted copy or export would
cut it, as an ORMEL file and as the FEMAP neutral file the run itself writes:
every cut ends the run as a failure naming the file, the block and the line
where the file ends; the whole files give the film heat of the example."""
import csv
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from example_copy import copy_example  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
CUT_SHORT = ": the file ends inside the block, before its closing -1 line; the mesh file is cut short"


def run(directory, kind, mesh_text, post=None):
    """Runs the ring on the mesh text given as a kind ("ORMEL", "FEMAP") file."""
    document = json.loads((directory / "input_sample_3D_ring.json").read_text())
    name = "ring.orm" if kind == "ORMEL" else "ring.neu"
    (directory / name).write_text(mesh_text)
    document["10_1_Input_Files"].update({"INPUT_MESH_FILE": kind, "MESH_FILE": name})
    if post is not None:
        document["10_2_Output_Files"]["POST_DATA_FILE"] = post
    (directory / "cut.json").write_text(json.dumps(document))
    return subprocess.run([MAIN, "cut.json", str(directory)], cwd=directory, capture_output=True, text=True,
                          timeout=300)


def film_heat(directory):
    with (directory / "thermal_global_heat_balance.csv").open(newline="") as stream:
        return float(next(csv.DictReader(stream))["robin_outflow_heat"])


@pytest.fixture(scope="module")
def ring(tmp_path_factory):
    """The example's directory, its ORMEL lines, the FEMAP lines a run writes
    of it, and the film heat of the whole ORMEL mesh."""
    directory = tmp_path_factory.mktemp("ring") / "ring"
    copy_example(directory, Path(__file__).resolve().parents[2] / "ThermalExample" / "ring")
    ormel = (directory / "ring.orm").read_text().splitlines(keepends=True)
    done = run(directory, "ORMEL", "".join(ormel), post="FEMAP")
    assert done.returncode == 0, done.stderr
    femap = (directory / "post_geom.neu").read_text().splitlines(keepends=True)
    return directory, ormel, femap, film_heat(directory)


def ormel_cuts(lines):
    """(name, text, line the file ends on, block) of the issue's ORMEL cuts."""
    last = lines[-2].rstrip("\n")  # the last element record, before the closing -1
    assert last.split()[0] == "1536" and last.endswith("1680"), last
    head = "".join(lines[:-2])
    end = len(lines) - 1
    grid_end = next(i for i, line in enumerate(lines) if line.strip() == "-1")
    return [
        ("without the closing -1", "".join(lines[:-1]), end, "CONC block"),
        ("at a line of the element block", "".join(lines[:3000]), 3000, "CONC block"),
        ("the last record without its node ids", head + "    1536      204\n", end, "CONC block"),
        ("1680 cut to 168", head + last[:-1] + "\n", end, "CONC block"),
        ("1680 cut to 16", head + last[:-2], end, "CONC block"),
        ("inside the node block", "".join(lines[:grid_end // 2]), grid_end // 2, "GRID block"),
    ]


def femap_cuts(lines):
    start = next(i for i, line in enumerate(lines) if line.strip() == "404")  # element block id line
    records = (len(lines) - 2 - start) // 7
    assert records == 1536 and lines[-1].strip() == "-1"
    after_1500 = start + 1 + 7 * 1500
    inside_last = start + 1 + 7 * 1535 + 2
    return [
        ("after element record 1500", "".join(lines[:after_1500]), after_1500, "block 404"),
        ("without the closing -1", "".join(lines[:-1]), len(lines) - 1, "block 404"),
        ("inside the last record", "".join(lines[:inside_last]) + lines[inside_last][:5], inside_last + 1,
         "block 404"),
        ("inside the node block", "".join(lines[:800]), 800, "block 403"),
    ]


@pytest.mark.parametrize("kind", ["ORMEL", "FEMAP"])
def test_the_whole_ring_meshes_give_the_example_film_heat(ring, tmp_path, kind):
    directory, ormel, femap, heat = ring
    copy_example(tmp_path / "run", directory)
    done = run(tmp_path / "run", kind, "".join(ormel if kind == "ORMEL" else femap))
    assert done.returncode == 0, done.stderr
    # The FEMAP file keeps 6 significant digits of each coordinate.
    assert film_heat(tmp_path / "run") == pytest.approx(heat, rel=1e-12 if kind == "ORMEL" else 1e-4)


@pytest.mark.parametrize("kind, index", [("ORMEL", i) for i in range(6)] + [("FEMAP", i) for i in range(4)])
def test_a_cut_ring_mesh_is_refused_naming_file_block_and_line(ring, tmp_path, kind, index):
    directory, ormel, femap, _ = ring
    name, text, line, block = (ormel_cuts(ormel) if kind == "ORMEL" else femap_cuts(femap))[index]
    copy_example(tmp_path / "run", directory)
    done = run(tmp_path / "run", kind, text)
    assert done.returncode == 255, name
    file = "ring.orm" if kind == "ORMEL" else "ring.neu"
    expected = f'ERROR: the {kind} mesh file "{file}", line {line}, {block}{CUT_SHORT}'
    assert expected in done.stderr.splitlines(), (name, done.stderr)
    assert expected in (tmp_path / "run" / "check").read_text(), name
    assert not (tmp_path / "run" / "thermal_global_heat_balance.csv").exists(), name
