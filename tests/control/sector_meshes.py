"""Plane ring sectors of triangles from gmsh for the sector tests: the
sector between two radii from angle 0 to `sweep_deg` about the origin."""
import math


def gmsh_ring_sector(sweep_deg, r_inner, r_outer, size, order=1, cut_nodes=None):
    """Triangles of `order` (1 or 2) filling the sector. With cut_nodes None
    the cut at sweep_deg is meshed as the cut at 0 turned; else cut_nodes =
    (nodes on the cut at 0, nodes on the other) meshes them apart.
    Returns (nodes {id: (x, y, z)} numbered from 1, triangles as node id
    lists in gmsh order (corners, then mid-side nodes), outer arc edges as
    node id tuples (corner, corner[, mid-side node]))."""
    import gmsh
    gmsh.initialize()
    try:
        gmsh.option.setNumber("General.Terminal", 0)
        gmsh.model.add("sector")
        geo = gmsh.model.geo
        t = math.radians(sweep_deg)
        centre = geo.addPoint(0, 0, 0, size)
        a, b = geo.addPoint(r_inner, 0, 0, size), geo.addPoint(r_outer, 0, 0, size)
        c = geo.addPoint(r_outer * math.cos(t), r_outer * math.sin(t), 0, size)
        d = geo.addPoint(r_inner * math.cos(t), r_inner * math.sin(t), 0, size)
        low, outer, high = geo.addLine(a, b), geo.addCircleArc(b, centre, c), geo.addLine(c, d)
        geo.addPlaneSurface([geo.addCurveLoop([low, outer, high, geo.addCircleArc(d, centre, a)])])
        geo.synchronize()
        if cut_nodes is None:
            turn = [math.cos(t), -math.sin(t), 0, 0, math.sin(t), math.cos(t), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]
            gmsh.model.mesh.setPeriodic(1, [high], [low], turn)
        else:
            gmsh.model.mesh.setTransfiniteCurve(low, cut_nodes[0])
            gmsh.model.mesh.setTransfiniteCurve(high, cut_nodes[1])
        gmsh.model.mesh.generate(2)
        gmsh.model.mesh.setOrder(order)
        tags, coordinates, _ = gmsh.model.mesh.getNodes()
        place = {int(k): tuple(v) for k, v in zip(tags, coordinates.reshape(-1, 3))}
        types, _, connectivity = gmsh.model.mesh.getElements(2)
        corners = 3 if order == 1 else 6
        [at] = [i for i, kind in enumerate(types) if kind == (2 if order == 1 else 9)]
        triangles = connectivity[at].reshape(-1, corners).astype(int).tolist()
        _, _, edge_nodes = gmsh.model.mesh.getElements(1, outer)
        edges = [tuple(e) for e in edge_nodes[0].reshape(-1, order + 1).astype(int).tolist()]
    finally:
        gmsh.finalize()
    used = sorted({n for tri in triangles for n in tri})
    number = {n: k + 1 for k, n in enumerate(used)}
    return ({number[n]: place[n] for n in used}, [[number[n] for n in tri] for tri in triangles],
            [tuple(number[n] for n in e) for e in edges])
