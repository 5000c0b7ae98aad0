"""ORMEL mesh files for the Python tests, laid out as the engine's ORMEL
writer does: a GRID section of (id, x, y, z), a CONC section of elements
(id, code, property, then the node ids five to a line)."""
from pathlib import Path


def write_ormel(path, nodes, elements, coordinate="%14.6e"):
    """nodes: (id, x, y, z) tuples; elements: (code, property, node ids),
    numbered from 1 in the order given. coordinate: the format of each
    coordinate ("%.17e" keeps every bit, as exact closed-form checks need)."""
    lines = ["GRID    (I8,3E14.6)"]
    row = "%8d " + " ".join([coordinate] * 3)
    lines += [row % (nid, x, y, z) for nid, x, y, z in nodes]
    lines += ["      -1", "CONC    (8I8)"]
    for eid, (code, prop, ids) in enumerate(elements, start=1):
        text = "%8d %8d %8d " % (eid, code, prop)
        for pos, node in enumerate(ids):
            if pos and pos % 5 == 0:
                text += "\n"
            text += "%8d" % node
        lines.append(text)
    lines.append("      -1")
    Path(path).write_text("\n".join(lines) + "\n")
