"""ORMEL mesh files for the Python tests, laid out as the engine's ORMEL
writer does: a GRID section of (id, x, y, z), a CONC section of elements
(id, code, property, then the node ids five to a line); and the node lists
of lattice cells in ORMEL order, for the tests that mesh a lattice of nodes
numbered by node(i, j, k)."""
from pathlib import Path


def hexahedron(node, i, j, k, step=1):
    """The 8 node ids of the lattice cell from (i, j, k) to (i + step,
    j + step, k + step): the face at k counter-clockwise seen from +k, then
    the face above it."""
    corners = [(i, j), (i + step, j), (i + step, j + step), (i, j + step)]
    return [node(a, b, k) for a, b in corners] + [node(a, b, k + step) for a, b in corners]


def box(counts, size):
    """A box [0, lx] x [0, ly] x [0, lz] of nx x ny x nz 8-node hexahedra
    (code 308, property 1), nodes numbered from 1 with i fastest. Returns
    (node(i, j, k) -> id, nodes as (id, x, y, z), hexahedra)."""
    (nx, ny, nz), (lx, ly, lz) = counts, size

    def node(i, j, k):
        return 1 + i + (nx + 1) * (j + (ny + 1) * k)

    nodes = [(node(i, j, k), lx * i / nx, ly * j / ny, lz * k / nz)
             for k in range(nz + 1) for j in range(ny + 1) for i in range(nx + 1)]
    cells = [(308, 1, hexahedron(node, i, j, k)) for k in range(nz) for j in range(ny) for i in range(nx)]
    return node, nodes, cells


def quadratic_face(node, a, b, level):
    """The 8 node ids of the square from (a, b) to (a + 2, b + 2) at k =
    level on a half-step lattice: corner, mid-side node, corner, ...,
    counter-clockwise seen from +k."""
    corners = [(a, b), (a + 2, b), (a + 2, b + 2), (a, b + 2)]
    ids = []
    for m, (p, q) in enumerate(corners):
        pn, qn = corners[(m + 1) % 4]
        ids += [node(p, q, level), node((p + pn) // 2, (q + qn) // 2, level)]
    return ids


def hexahedron20(node, a, b, c):
    """The 20 node ids of the cell from (a, b, c) to (a + 2, b + 2, c + 2) on
    a half-step lattice: the bottom face's ring, the four vertical mid-side
    nodes, then the top face's ring (asked for in that order)."""
    bottom = quadratic_face(node, a, b, c)
    vertical = [node(p, q, c + 1) for p, q in ((a, b), (a + 2, b), (a + 2, b + 2), (a, b + 2))]
    return bottom + vertical + quadratic_face(node, a, b, c + 2)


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


# Nodes per element of the ORMEL codes write_ormel's callers use.
NODE_COUNTS = {203: 3, 204: 4, 206: 6, 208: 8, 304: 4, 306: 6, 308: 8, 310: 10, 315: 15, 320: 20}


def ormel_records(lines):
    """The records of an ORMEL file's lines, every number as the text the
    file holds: the nodes [(id, x, y, z)] and the elements [(id, code,
    property, node ids)] (codes of NODE_COUNTS)."""
    nodes, numbers, block = [], [], None
    for line in lines:
        text = line.strip()
        if text.startswith(("GRID", "CONC")):
            block = text[:4]
        elif text == "-1":
            block = None
        elif block == "GRID":
            nid, x, y, z = text.split()
            nodes.append((nid, x, y, z))
        elif block == "CONC":
            numbers += text.split()
    elements, at = [], 0
    while at < len(numbers):
        eid, code, prop = numbers[at:at + 3]
        count = NODE_COUNTS[int(code)]
        elements.append((eid, code, prop, numbers[at + 3:at + 3 + count]))
        at += 3 + count
    return nodes, elements


def read_ormel(path):
    """The nodes {id: (x, y, z)} and elements [(code, property, node ids)] of
    a file write_ormel wrote (codes of NODE_COUNTS)."""
    nodes, elements = ormel_records(Path(path).read_text().splitlines())
    return ({int(nid): (float(x), float(y), float(z)) for nid, x, y, z in nodes},
            [(int(code), int(prop), [int(v) for v in ids]) for _, code, prop, ids in elements])
