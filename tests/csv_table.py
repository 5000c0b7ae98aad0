"""Reading the engine's CSV reports in tests: Python's own csv reader, with
the checks every report must pass (distinct header names, one cell per
header name on every row)."""
import csv


def csv_rows(path):
    """Rows of a report as dictionaries keyed by the header names."""
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    header = rows[0]
    assert len(set(header)) == len(header), path
    for row in rows[1:]:
        assert len(row) == len(header), (path, row)
    return [dict(zip(header, row)) for row in rows[1:]]
