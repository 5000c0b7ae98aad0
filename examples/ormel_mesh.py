"""Small helpers shared by the examples' mesh scripts: a lattice of nodes
placed by a map, and the ORMEL mesh writer.

ORMEL mesh text: a "GRID" section of node lines "id x y z", closed by a line
holding -1; a "CONC" section of element records "id code property node-ids"
(node ids may run on over the following lines), closed by -1. The codes and
node orders are listed in docs/input_reference.md."""
from pathlib import Path


class Grid:
    """Nodes on an integer lattice (i, j, k), numbered from 1 in the order
    they are first asked for, placed by place(i, j, k) -> (x, y, z)."""

    def __init__(self, place, wrap_j=None):
        self.place = place
        self.wrap_j = wrap_j  # j is taken modulo this (closed rings)
        self.ids = {}
        self.nodes = {}

    def node(self, i, j, k=0):
        if self.wrap_j:
            j %= self.wrap_j
        key = (i, j, k)
        if key not in self.ids:
            nid = len(self.ids) + 1
            self.ids[key] = nid
            self.nodes[nid] = self.place(i, j, k)
        return self.ids[key]


def write_ormel(path, nodes, elements):
    """nodes: {id: (x, y, z)}; elements: [(code, property, [node ids in ORMEL
    order])], numbered from 1 in the order given. Coordinates keep 17
    significant digits, so the mesh reads back exactly."""
    lines = ["GRID    (I8,3E14.6)"]
    for nid in sorted(nodes):
        x, y, z = (0.0 if abs(v) < 1e-15 else v for v in nodes[nid])
        lines.append("%8d %.17e %.17e %.17e" % (nid, x, y, z))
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
