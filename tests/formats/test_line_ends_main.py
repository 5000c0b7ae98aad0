"""Every file a run reads is read through one line layer: a UTF-8 byte-order
mark at its start is no text, and CR LF and lone-CR (old Mac) line ends end
lines as a line feed does. Each reader `main` runs is given its plain file
and the same file in each of these writings, and must write what the plain
file gives: the ring in its four mesh forms (ORMEL, FEMAP, the NASTRAN mesh
route and the bulk-data import), the input document itself, and the tooth
force table of the vibration chain. (The node force file's writings are in
test_force_file_layout.py, the MatrixMarket files' in
tests/linalg/test_matrix_market_layout.py, the readers no run reads alone in
ReadersLineEnds_test.cpp.)"""
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

TESTS = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(TESTS / "formats"))
sys.path.insert(0, str(TESTS / "post"))
sys.path.insert(0, str(TESTS / "assembly"))
import structural_models as sm  # noqa: E402
from test_mesh_numbers_read_whole import IMPORTED, MESH_FILES, RESULTS, ring, ring_document, run  # noqa: E402,F401
from test_motor_nvh_chain_from_input import chain_document, write_ring_and_forces  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]

WRITINGS = {
    "byte-order mark": lambda text: "\ufeff" + text,
    "CR-only line ends": lambda text: text.replace("\n", "\r"),
    "byte-order mark and CR-only line ends": lambda text: "\ufeff" + text.replace("\n", "\r"),
    "byte-order mark and CR LF line ends": lambda text: "\ufeff" + text.replace("\n", "\r\n"),
}


@pytest.mark.parametrize("writing", WRITINGS)
@pytest.mark.parametrize("kind", MESH_FILES)
def test_every_mesh_reader_reads_every_writing_as_the_plain_file(ring, tmp_path, kind, writing):
    files, results = ring
    done = run(tmp_path, kind, WRITINGS[writing]("".join(files[kind])).encode())
    assert done.returncode == 0, done.stderr
    for name, data in results[kind].items():
        assert (tmp_path / name).read_bytes() == data, name


@pytest.mark.parametrize("name", ["in.json", "in.txt"])
@pytest.mark.parametrize("writing", WRITINGS)
def test_the_input_document_in_every_writing_runs_as_the_plain_one(ring, tmp_path, writing, name):
    """Named .json or not (then told by its first character, which a
    byte-order mark does not hide)."""
    files, results = ring
    (tmp_path / MESH_FILES["ORMEL"]).write_bytes("".join(files["ORMEL"]).encode())
    text = json.dumps(ring_document("ORMEL"), indent=1)
    (tmp_path / name).write_bytes(WRITINGS[writing](text).encode())
    done = subprocess.run([MAIN, name, str(tmp_path)], cwd=tmp_path, capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    for result, data in results["ORMEL"].items():
        assert (tmp_path / result).read_bytes() == data, result


TEETH = "frequency,tooth,fr_re,fr_im,ft_re,ft_im\n# tooth 1 at 100 Hz\n100,1,1,0.5,-2,0\n\n120,1,0.5,0,1,0.25\n"
TOOTH_FILES = ["tooth_force_reduced_vectors.csv", "tooth_force_mapping_summary.csv"]


def tooth_run(directory, text):
    directory.mkdir()
    write_ring_and_forces(directory, [100, 120])
    (directory / "teeth.csv").write_bytes(text.encode())
    doc = chain_document("forces.orm")
    doc["13_Boundary_Conditions"]["TOOTH_FORCE_MAPPING"] = {
        "ENABLED": 1, "FORCE_FILE": "teeth.csv", "TEETH": [{"TOOTH_ID": 1, "SMAT_ID": 1}]}
    doc["13_Boundary_Conditions"]["MOTOR_NVH_NODAL_FORCE"]["FORCE_MAPPING_ONLY"] = 1
    sm.run_main(directory, doc)
    return {name: (directory / name).read_bytes() for name in TOOTH_FILES}


@pytest.fixture(scope="module")
def plain_teeth(tmp_path_factory):
    results = tooth_run(tmp_path_factory.mktemp("teeth") / "plain", TEETH)
    # The two records reach the tooth's nodes.
    assert len(results["tooth_force_reduced_vectors.csv"].decode().splitlines()) > 3
    return results


@pytest.mark.parametrize("writing", WRITINGS)
def test_the_tooth_force_table_in_every_writing_maps_as_the_plain_one(plain_teeth, tmp_path, writing):
    assert tooth_run(tmp_path / "run", WRITINGS[writing](TEETH)) == plain_teeth
