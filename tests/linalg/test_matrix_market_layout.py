"""The MatrixMarket files of a solve are read by their layout, through
`main`: the header "%%MatrixMarket matrix coordinate real general" (or
"symmetric", "integer"), every other header word refused by name, and a
matrix whose file gives both triangles refused when they differ, naming the
first pair. The default ring is run once; each case rewrites its
"matrix.mm" or "RHS.mm", removes the binary twin read first, vouches for the
new bytes and runs the solve. Files that are read give the plain run's
solution and scipy's solve of the same file."""
import json
import os
import shutil
import sys
from pathlib import Path

import numpy as np
import pytest
import scipy.io
import scipy.sparse.linalg as spla

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.environ["VELOSTRA_SOURCE_DIR"], "tests"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from system_files import read_binary_vector, vouch_for  # noqa: E402
from test_hand_over_fields_read_whole import INPUT, ring_run, run_main  # noqa: E402,F401

HEADER = "%%MatrixMarket matrix coordinate real general"
REFUSED = "SolveLinearMatrixEquation: matrix.mm is refused: "


def solve_from(ring_run, tmp_path, files):
    """Writes {name: bytes} over the ring's files and runs the solve alone."""
    directory = tmp_path / "run"
    shutil.copytree(ring_run, directory)
    twins = {"matrix.mm": "system_matrices", "RHS.mm": "load_vector"}
    for name, data in files.items():
        (directory / name).write_bytes(data)
        twin = directory / twins[name]
        if twin.exists():
            os.remove(twin)
        vouch_for(directory, "system_fingerprint", name)
    os.remove(directory / "solution")
    document = json.loads((directory / INPUT).read_text())
    document["1_Execution_Control"] = {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": 0, "SOLVE_EQUATION": 1,
                                       "POST_PROCESSING": 0}
    (directory / INPUT).write_text(json.dumps(document))
    return directory, run_main(directory)


def entries(ring_run):
    """The size line and the entry lines of the ring's matrix.mm."""
    lines = (ring_run / "matrix.mm").read_text().splitlines()
    assert lines[0] == HEADER
    return lines[1], lines[2:]


def with_header(ring_run, header):
    size, lines = entries(ring_run)
    return "\n".join([header, size] + lines) + "\n"


HEADER_WORDS = {
    "array": ("%%MatrixMarket matrix array real general",
              'the header word "array" (the format) is not read: the matrix files of a solve are "coordinate" '
              "there"),
    "complex": ("%%MatrixMarket matrix coordinate complex general",
                'the header word "complex" (the field) is not read: the matrix files of a solve are "real" or '
                '"integer" there'),
    "pattern": ("%%MatrixMarket matrix coordinate pattern general",
                'the header word "pattern" (the field) is not read: the matrix files of a solve are "real" or '
                '"integer" there'),
    "skew-symmetric": ("%%MatrixMarket matrix coordinate real skew-symmetric",
                       'the header word "skew-symmetric" (the symmetry) is not read: the matrix files of a solve '
                       'are "general" or "symmetric" there'),
    "hermitian": ("%%MatrixMarket matrix coordinate real hermitian",
                  'the header word "hermitian" (the symmetry) is not read: the matrix files of a solve are '
                  '"general" or "symmetric" there'),
    "a word missing": ("%%MatrixMarket matrix coordinate real",
                       "the header holds 3 words after %%MatrixMarket; it is \"%%MatrixMarket matrix coordinate "
                       'real general" (or symmetric)'),
}


@pytest.mark.parametrize("name", HEADER_WORDS)
def test_a_header_word_the_reader_does_not_take_is_refused_naming_it(ring_run, tmp_path, name):
    header, reason = HEADER_WORDS[name]
    directory, done = solve_from(ring_run, tmp_path, {"matrix.mm": with_header(ring_run, header).encode()})
    assert done.returncode == 255, done.stderr
    expected = REFUSED + "line 1: " + reason
    assert done.stderr.splitlines()[-1] == expected
    assert expected in (directory / "check").read_text().splitlines()
    assert not (directory / "solution").exists()


def test_a_general_matrix_whose_triangles_differ_is_refused_naming_the_first_pair(ring_run, tmp_path):
    size, lines = entries(ring_run)
    # The first off-diagonal entry and its mirror on the next line.
    at = next(k for k, line in enumerate(lines) if line.split()[0] != line.split()[1])
    row, column, value = lines[at].split()
    mirror = lines[at + 1].split()
    assert mirror[:2] == [column, row] and float(mirror[2]) == float(value)
    changed = float(value) * 0.144
    lines[at + 1] = f"{column} {row} {changed!r}"
    text = "\n".join([HEADER, size] + lines) + "\n"
    directory, done = solve_from(ring_run, tmp_path, {"matrix.mm": text.encode()})
    assert done.returncode == 255, done.stderr
    low, up = (row, column), (column, row)
    if int(row) < int(column):
        low, up = up, low
    given = {(row, column): float(value), (column, row): changed}
    line_of = {(row, column): at + 3, (column, row): at + 4}
    expected = (REFUSED + f"line {at + 3}: the file gives both triangles but ({up[0]}, {up[1]}) = "
                f"{'%.15g' % given[up]} (line {line_of[up]}) differs from ({low[0]}, {low[1]}) = "
                f"{'%.15g' % given[low]} (line {line_of[low]}); the solve takes a symmetric matrix")
    assert done.stderr.splitlines()[-1] == expected


def lower_only(ring_run, header):
    size, lines = entries(ring_run)
    kept = [line for line in lines if int(line.split()[0]) >= int(line.split()[1])]
    n = size.split()[0]
    return "\n".join([header, f"{n} {n} {len(kept)}"] + kept) + "\n"


def crlf(text):
    return text.replace("\n", "\r\n")


def cr_only(text):
    return text.replace("\n", "\r")


BOM = "\ufeff"

# name: {file: its text from the ring's files}
READ = {
    "symmetric, lower triangle": {"matrix.mm": lambda d: lower_only(d, "%%MatrixMarket matrix coordinate real "
                                                                   "symmetric")},
    "general, equal pairs, words in capitals": {"matrix.mm": lambda d: with_header(d, "%%MatrixMarket MATRIX "
                                                                                     "Coordinate REAL General")},
    "byte-order mark": {"matrix.mm": lambda d: BOM + (d / "matrix.mm").read_text(),
                        "RHS.mm": lambda d: BOM + (d / "RHS.mm").read_text()},
    "CR-only line ends": {"matrix.mm": lambda d: cr_only((d / "matrix.mm").read_text()),
                          "RHS.mm": lambda d: cr_only((d / "RHS.mm").read_text())},
    "CR LF line ends and a byte-order mark": {"matrix.mm": lambda d: BOM + crlf((d / "matrix.mm").read_text()),
                                              "RHS.mm": lambda d: BOM + crlf((d / "RHS.mm").read_text())},
}


@pytest.mark.parametrize("name", READ)
def test_a_file_of_the_layout_gives_the_plain_solution_and_scipys(ring_run, tmp_path, name):
    texts = {file: make(ring_run) for file, make in READ[name].items()}
    directory, done = solve_from(ring_run, tmp_path, {f: t.encode() for f, t in texts.items()})
    assert done.returncode == 0, done.stderr
    solution = read_binary_vector(directory / "solution")
    plain = read_binary_vector(ring_run / "solution")
    np.testing.assert_allclose(solution, plain, rtol=1e-9, atol=0)
    # scipy reads the matrix as the file states it (a symmetric file mirrored).
    clean = tmp_path / "clean.mm"
    clean.write_text(texts.get("matrix.mm", "").lstrip(BOM).replace("\r\n", "\n").replace("\r", "\n"))
    a = scipy.io.mmread(str(clean)).tocsc()
    b = read_binary_vector(ring_run / "load_vector")
    exact = spla.spsolve(a, b)
    assert np.linalg.norm(solution - exact) <= 1e-8 * np.linalg.norm(exact)
