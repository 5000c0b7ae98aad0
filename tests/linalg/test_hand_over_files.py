"""A hand-over file of the system build that is there but cut short ends the
solve through `main`, naming the file: its bytes are not those its
fingerprint vouches for, and, vouched for, the reader refuses it naming its
sizes; its MatrixMarket twin
is not read in its place. The network example makes the point: its binary
system holds the network's row, `matrix.mm` and `RHS.mm` the mesh's rows
alone. Expected sizes follow from the binary layout (12 + 8 dim + 12 len
bytes for a matrix, 4 + 8 n for a vector), read from the whole files."""
import json
import os
import struct
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from example_copy import copy_example  # noqa: E402
from system_files import vouch_for  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
EXAMPLE = Path(os.environ["VELOSTRA_SOURCE_DIR"]) / "examples" / "thermal_network_port"


def phases(document, make, solve):
    document = json.loads(json.dumps(document))
    document["1_Execution_Control"] = {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": make,
                                       "SOLVE_EQUATION": solve, "POST_PROCESSING": 0}
    return document


def matrix_message(whole, cut):
    dim, length = struct.unpack("<ii", whole[:8])
    expected = 12 + 8 * dim + 12 * length
    assert expected == len(whole)
    return ("SolveLinearMatrixEquation: system_matrices (the matrix the system build wrote) is refused, and "
            f"matrix.mm is not read in its place: {len(cut)} bytes, expected {expected} for dim {dim}, len "
            f"{length}: the file is cut short")


def vector_message(whole, cut):
    (n,) = struct.unpack("<i", whole[:4])
    assert 4 + 8 * n == len(whole)
    return ("SolveLinearMatrixEquation: load_vector (the right-hand side the system build wrote) is refused, "
            f"and RHS.mm is not read in its place: {len(cut)} bytes, expected {4 + 8 * n} for {n} values: the "
            "file is cut short")


@pytest.mark.parametrize("name, message", [("system_matrices", matrix_message), ("load_vector", vector_message)])
def test_a_cut_hand_over_file_ends_the_solve_naming_it(tmp_path, name, message):
    directory = tmp_path / "run"
    copy_example(directory, EXAMPLE)
    document = json.loads((EXAMPLE / "input.json").read_text())
    (directory / "make.json").write_text(json.dumps(phases(document, 1, 0)))
    (directory / "solve.json").write_text(json.dumps(phases(document, 0, 1)))
    done = subprocess.run([MAIN, "make.json", str(directory)], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    # The coupled system holds one row more than the mesh's MatrixMarket files.
    whole = (directory / name).read_bytes()
    mm_rows = int((directory / "RHS.mm").read_text().splitlines()[1].split()[0])
    assert struct.unpack("<i", whole[:4])[0] == mm_rows + 1
    cut = whole[:len(whole) // 2]
    (directory / name).write_bytes(cut)

    done = subprocess.run([MAIN, "solve.json", str(directory)], capture_output=True, text=True, timeout=120)
    assert done.returncode == 255
    assert done.stderr == ("SOLVE_EQUATION: system_matrices cannot be used (turn on MAKE_SYSTEM_MATRICES to "
                           f"build this model's system): {name} is not the file system_fingerprint vouches for: "
                           "its SHA-256 differs from the one recorded when it was written\n")
    assert not (directory / "solution").exists()
    # Vouched for, the cut file is still refused by the solve's reader.
    vouch_for(directory, "system_fingerprint", name)
    done = subprocess.run([MAIN, "solve.json", str(directory)], capture_output=True, text=True, timeout=120)
    assert done.returncode == 255
    reason = message(whole, cut)
    assert done.stderr == reason + "\n"
    assert (directory / "check").read_text().endswith(reason + "\n")
    assert not (directory / "solution").exists()
