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


def vouched_files(fingerprint):
    """{name: SHA-256 hex} of the `file` lines of a fingerprint file."""
    return {parts[1]: parts[2] for parts in (line.split() for line in fingerprint.read_text().splitlines())
            if parts and parts[0] == "file"}


def vouch_for(directory, fingerprint_name, file_name):
    """Records the SHA-256 (Python's hashlib) of file_name's present bytes in
    the fingerprint, as if the step that wrote the file had written these:
    a test of what a reader makes of a damaged file gets past the digest."""
    import hashlib
    path = directory / fingerprint_name
    digest = hashlib.sha256((directory / file_name).read_bytes()).hexdigest()
    lines = [line for line in path.read_text().splitlines() if line.split()[:2] != ["file", file_name]]
    path.write_text("\n".join(lines + [f"file {file_name} {digest}"]) + "\n")
