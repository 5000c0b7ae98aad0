"""Readers of the binary system files of a linear solve, shared by the
Python tests that check them."""
import re

import numpy as np
import scipy.sparse as sp


def read_binary_matrix(path):
    """The full symmetric matrix of a "system_matrices" file (its lower triangle
    by rows, each row ending on its diagonal)."""
    raw = path.read_bytes()
    dim, length = np.frombuffer(raw, dtype="<i4", count=2)
    assert len(raw) == 12 + 8 * dim + 12 * length
    ints = np.frombuffer(raw, dtype="<i4", count=2 + dim + 1 + dim + length)
    row_start = ints[2:3 + dim]
    diag_index = ints[3 + dim:3 + 2 * dim]
    col = ints[3 + 2 * dim:]
    values = np.frombuffer(raw, dtype="<f8", offset=4 * len(ints), count=length)
    assert row_start[0] == 0 and row_start[-1] == length
    np.testing.assert_array_equal(diag_index, row_start[1:] - 1)
    np.testing.assert_array_equal(col[diag_index], np.arange(dim))
    lower = sp.csr_matrix((values, col, row_start), shape=(dim, dim))
    assert sp.triu(lower, k=1).nnz == 0
    return (lower + lower.T - sp.diags(lower.diagonal())).tocsr()


def read_binary_vector(path):
    """The values of a "load_vector" or "solution" file."""
    raw = path.read_bytes()
    n = int(np.frombuffer(raw, dtype="<i4", count=1)[0])
    assert len(raw) == 4 + 8 * n
    return np.frombuffer(raw, dtype="<f8", offset=4, count=n)


def node_numbering(output_log):
    """Node id -> ("free", equation) or ("given", value) from the node dump."""
    numbering = {}
    for line in output_log.read_text().splitlines():
        m = re.fullmatch(r"\s*(\d+):\s+(PHI_NODE|PHI_NODE_GIVEN)\s+(\d+)\s+(\S+)\s*", line)
        if m:
            kind = "free" if m.group(2) == "PHI_NODE" else "given"
            numbering[int(m.group(1))] = (kind, int(m.group(3)) if kind == "free" else float(m.group(4)))
    return numbering


def fingerprint_file_lines(text):
    """(name, digest) of each `file` line of a fingerprint's text: a name
    with a blank or a control byte, or one starting with a quote, is written
    as a JSON string, any other bare."""
    import json
    for line in text.splitlines():
        if not line.startswith("file "):
            continue
        rest = line[len("file "):]
        if rest.startswith('"'):
            name, end = json.JSONDecoder().raw_decode(rest)
            rest = rest[end:]
            assert rest.startswith(" ")
            yield name, rest[1:]
        else:
            name, digest = rest.split(" ")
            yield name, digest


def name_token(name):
    """A file name as a fingerprint's `file` line writes it."""
    import json
    bare = name and not name.startswith('"') and all(" " < c != "\x7f" for c in name)
    return name if bare else json.dumps(name, ensure_ascii=False)


def vouched_files(fingerprint):
    """{name: SHA-256 hex} of the `file` lines of a fingerprint file."""
    return dict(fingerprint_file_lines(fingerprint.read_text()))


def vouch_for(directory, fingerprint_name, file_name):
    """Records the SHA-256 (Python's hashlib) of file_name's present bytes in
    the fingerprint, as if the step that wrote the file had written these:
    a test of what a reader makes of a damaged file gets past the digest."""
    import hashlib
    path = directory / fingerprint_name
    digest = hashlib.sha256((directory / file_name).read_bytes()).hexdigest()
    lines = [line for line in path.read_text().splitlines()
             if list(fingerprint_file_lines(line)) == [] or list(fingerprint_file_lines(line))[0][0] != file_name]
    path.write_text("\n".join(lines + [f"file {name_token(file_name)} {digest}"]) + "\n")
