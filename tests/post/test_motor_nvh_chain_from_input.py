"""The whole vibration chain of a plane ring from one input document run by
`main`: nodal forces of an ORMEL file, modes, frequency response, outer
velocity, circumferential orders and radiation. Every link works on what the
link before it wrote in this run: stale files put in their place first are
replaced, and a run whose first link fails leaves none of the chain's files;
a force file that cannot be opened is refused, named with the path looked
for, before anything is removed."""
import math
import sys
from pathlib import Path

import numpy as np
import pytest
import Velostra

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "assembly"))
import structural_models as sm  # noqa: E402
from test_modal_runs_from_input import DEPTH, H, R, STEEL, full_ring, ring_frequency  # noqa: E402

CHAIN_FILES = [
    "motor_nvh_nodal_force_reduced_vectors.csv", "modal_frequencies.csv", "modal_modes.csv",
    "motor_nvh_frequency_response_summary.csv", "motor_nvh_modal_participation.csv",
    "motor_nvh_response_reduced_vectors.csv", "motor_nvh_outer_velocity.csv",
    "motor_nvh_outer_velocity_summary.csv", "motor_nvh_circumferential_orders.csv",
    "motor_nvh_circumferential_order_summary.csv", "motor_nvh_outer_velocity_expanded.csv",
    "motor_nvh_acoustic_radiation_summary.csv", "motor_nvh_acoustic_order_contributions.csv",
    "motor_nvh_acoustic_radiation_peaks.csv"]
NT = 72


def chain_document(force_file):
    doc = sm.structural_document("ring.orm", STEEL, {
        "STRUCTURAL_2D": {"ENABLED": 1, "PLANE_STRESS": 1, "THICKNESS": DEPTH},
        "STRUCTURAL_MODAL": {"ENABLED": 1, "SOLVER": "SPARSE", "NUM_MODES": 8},
        "MOTOR_NVH_NODAL_FORCE": {"ENABLED": 1, "FORCE_FILE": force_file},
        "MOTOR_NVH_FREQUENCY_RESPONSE": {"ENABLED": 1, "DAMPING_RATIO": 0.02},
        "MOTOR_NVH_OUTER_VELOCITY": {"ENABLED": 1},
        "MOTOR_NVH_CIRCUMFERENTIAL_FFT": {"ENABLED": 1, "NUM_ANGLE_SAMPLES": 2 * NT},
        "MOTOR_NVH_ACOUSTIC_RADIATION": {"ENABLED": 1, "AXIAL_LENGTH": 0.05}})
    doc["1_Execution_Control"]["POST_PROCESSING"] = 0
    return doc


def write_ring_and_forces(directory, frequencies):
    """A radial force cos(3 theta) on the outer nodes, one STRE block per
    frequency (the block step number is the frequency in Hz)."""
    g, elements = full_ring(NT, 2)
    sm.write_ormel(directory / "ring.orm", g.nodes, elements)
    outer = {nid: p for nid, p in g.nodes.items() if math.hypot(p[0], p[1]) > R + H / 4}
    lines = []
    for step, f in enumerate(frequencies, start=1):
        lines += ["STEP", "%d 1 %d" % (step, step), "STRE %d" % f]
        for nid, (x, y, _) in sorted(outer.items()):
            t = math.atan2(y, x)
            lines.append("%d %.17e %.17e 0" % (nid, math.cos(3 * t) * math.cos(t), math.cos(3 * t) * math.sin(t)))
        lines.append("      -1")
    (directory / "forces.orm").write_text("\n".join(lines) + "\n")
    return len(outer)


def test_plane_ring_chain_runs_from_one_document_on_this_runs_files(tmp_path):
    f3 = ring_frequency(3)
    frequencies = [int(0.5 * f3), int(round(f3)), int(1.5 * f3)]
    outer_count = write_ring_and_forces(tmp_path, frequencies)
    for name in CHAIN_FILES:
        (tmp_path / name).write_text("stale\n1,2,3,4,5,6,7,8,9,10,11,12,13,14\n")
    sm.run_main(tmp_path, chain_document("forces.orm"))
    for name in CHAIN_FILES:
        assert sm.read_csv(tmp_path / name), name  # rewritten by this run, one cell per header name

    response = sm.read_csv(tmp_path / "motor_nvh_frequency_response_summary.csv")
    assert [float(r["frequency_hz"]) for r in response] == frequencies
    modes = {int(r["mode_id"]): float(r["frequency_hz"]) for r in sm.read_csv(tmp_path / "modal_frequencies.csv")}
    at_resonance = response[1]
    assert modes[int(at_resonance["dominant_mode_id"])] == pytest.approx(f3, rel=0.01)
    outer = sm.read_csv(tmp_path / "motor_nvh_outer_velocity_summary.csv")
    assert [int(r["num_outer_nodes"]) for r in outer] == [outer_count] * 3
    assert float(outer[0]["total_weight"]) == pytest.approx(2 * math.pi * (R + H / 2), rel=1e-12)
    orders = sm.read_csv(tmp_path / "motor_nvh_circumferential_orders.csv")
    spectrum = {int(r["order"]): float(r["value_abs"]) for r in orders
                if float(r["frequency_hz"]) == frequencies[1]}
    assert sorted(spectrum) == list(range(-50, 51))  # MAX_ORDER 50
    peak = max(spectrum.values())
    assert spectrum[3] == pytest.approx(peak, rel=1e-6) and spectrum[-3] == pytest.approx(peak, rel=1e-6)
    radiation = sm.read_csv(tmp_path / "motor_nvh_acoustic_radiation_summary.csv")
    assert [abs(int(r["dominant_order"])) for r in radiation] == [3, 3, 3]
    totals = [float(r["total_index"]) for r in radiation]
    assert totals[1] == max(totals)
    # The radius is the ring's outer radius, measured by the outer velocity.
    check = (tmp_path / "check").read_text()
    assert "radius= %.8e axial_length= 5.00000000e-02" % (R + H / 2) in check
    # The orders' power adds up: rho c 2 pi R L / 2 sum sigma |v|^2.
    contributions = sm.read_csv(tmp_path / "motor_nvh_acoustic_order_contributions.csv")
    total = sum(float(r["power_index"]) for r in contributions if float(r["frequency_hz"]) == frequencies[1])
    assert total == pytest.approx(totals[1], rel=1e-12)


def test_a_chain_whose_first_link_fails_leaves_no_chain_file(tmp_path):
    write_ring_and_forces(tmp_path, [100])
    # A force file there is, but without a block of the name read (STRE).
    (tmp_path / "forces.orm").write_text("STEP\n1 1 1\nFORC 100\n1 1.0 0.0 0.0\n      -1\n")
    for name in CHAIN_FILES:
        (tmp_path / name).write_text("stale\n")
    result = sm.run_main(tmp_path, chain_document("forces.orm"), expect_success=False)
    reason = "MOTOR_NVH_NODAL_FORCE: failed to read STRE block from forces.orm"
    assert result.returncode == 255
    # The block of the other name is named, then the failure.
    passed = ('WARNING: MOTOR_NVH_NODAL_FORCE: forces.orm, line 3: the block "FORC" is passed over (1 block so '
              'named); the forces are read from STRE blocks (BLOCK_NAME)')
    assert result.stderr.splitlines() == [passed, reason]
    assert [name for name in CHAIN_FILES if (tmp_path / name).exists()] == []

    record = Velostra.run(chain_document("forces.orm"), str(tmp_path))
    assert (record["success"], record["message"], record["error_code"]) == (False, reason, 4)


@pytest.mark.parametrize("force_file, looked_for, cause", [
    ("absent.orm", "{dir}/absent.orm", "No such file or directory"),
    ("forces", "{dir}/forces", "Is a directory"),
    ("{dir}/no/such/forces.orm", "{dir}/no/such/forces.orm", "No such file or directory"),
])
@pytest.mark.parametrize("block", ["MOTOR_NVH_NODAL_FORCE", "TOOTH_FORCE_MAPPING"])
def test_a_force_file_that_cannot_be_opened_is_refused_before_anything_is_removed(
        tmp_path, force_file, looked_for, cause, block):
    write_ring_and_forces(tmp_path, [100])
    (tmp_path / "forces").mkdir()
    force_file, looked_for = force_file.format(dir=tmp_path), looked_for.format(dir=tmp_path)
    for name in CHAIN_FILES:
        (tmp_path / name).write_text("stale\n")
    reason = ('%s: the force file "%s" (FORCE_FILE) cannot be opened: %s (looked for %s)'
              % (block, force_file, cause, looked_for))
    doc = chain_document(force_file)
    if block == "TOOTH_FORCE_MAPPING":
        doc = chain_document("forces.orm")
        doc["13_Boundary_Conditions"][block] = {
            "ENABLED": 1, "FORCE_FILE": force_file, "TEETH": [{"TOOTH_ID": 1, "SMAT_ID": 1}]}
    result = sm.run_main(tmp_path, doc, expect_success=False)
    assert result.returncode == 255
    assert result.stderr.splitlines() == [reason]
    assert reason in (tmp_path / "check").read_text().splitlines()
    # Refused before the run removed an earlier run's files or loaded the mesh.
    assert all((tmp_path / name).read_text() == "stale\n" for name in CHAIN_FILES)
    assert not (tmp_path / "system_matrices").exists()

    record = Velostra.run(doc, str(tmp_path))
    assert (record["success"], record["message"], record["error_code"]) == (False, reason, 2)


def switched(doc, **enabled):
    for link, on in enabled.items():
        doc["13_Boundary_Conditions"][link]["ENABLED"] = on
    return doc


def test_a_response_chain_runs_on_the_modes_an_earlier_modal_run_left(tmp_path):
    """A modal run, then a run whose chain starts at the frequency response:
    the second reads the first's modes, keeps them, and completes."""
    f3 = ring_frequency(3)
    frequencies = [int(0.5 * f3), int(round(f3))]
    write_ring_and_forces(tmp_path, frequencies)
    links_off = dict(MOTOR_NVH_NODAL_FORCE=0, MOTOR_NVH_FREQUENCY_RESPONSE=0, MOTOR_NVH_OUTER_VELOCITY=0,
                     MOTOR_NVH_CIRCUMFERENTIAL_FFT=0, MOTOR_NVH_ACOUSTIC_RADIATION=0)
    sm.run_main(tmp_path, switched(chain_document("forces.orm"), **links_off))
    modes = {name: (tmp_path / name).read_bytes() for name in ("modal_frequencies.csv", "modal_modes.csv")}
    assert not (tmp_path / "motor_nvh_frequency_response_summary.csv").exists()

    result = sm.run_main(tmp_path, switched(chain_document("forces.orm"), STRUCTURAL_MODAL=0))
    assert result.stderr == ""
    for name, text in modes.items():
        assert (tmp_path / name).read_bytes() == text, name
    response = sm.read_csv(tmp_path / "motor_nvh_frequency_response_summary.csv")
    assert [float(r["frequency_hz"]) for r in response] == frequencies
    mode_frequency = {int(r["mode_id"]): float(r["frequency_hz"]) for r in sm.read_csv(tmp_path / "modal_frequencies.csv")}
    assert mode_frequency[int(response[1]["dominant_mode_id"])] == pytest.approx(f3, rel=0.01)
    # The standing wave cos(3 theta) names its positive order all the way.
    orders = sm.read_csv(tmp_path / "motor_nvh_circumferential_order_summary.csv")
    assert [int(r["dominant_order"]) for r in orders] == [3, 3]
    radiation = sm.read_csv(tmp_path / "motor_nvh_acoustic_radiation_summary.csv")
    assert [int(r["dominant_order"]) for r in radiation] == [3, 3]


def write_force_lines(directory, lines):
    (directory / "forces.orm").write_text("STEP\n1 1 1\nSTRE 100\n" + "".join(l + "\n" for l in lines) + "      -1\n")


# A force record is read whole or the file is refused naming its line and
# field: a value that is not a finite number, a number with text after it, a
# node id read in part and a line that is no record. (Records with a value
# that was not finite were once left out with a warning, and lines that were
# no record passed over.) The lines stand from line 4 of the file.
REFUSED_FORCE_LINES = {
    "nan": (["{a} nan 2.0 3.0"], 'line 4: node {a}: its fx "nan" is not a number'),
    "past the doubles": (["{a} 1.0 2.0", "{b} 1e400 2.0 0"], 'line 5: node {b}: its fx "1e400" is too large for '
                                                            "a number"),
    "text after a number": (["{a} 1.0 2.0x 0"], 'line 4: node {a}: its fy "2.0x" is not a number'),
    "hexadecimal": (["{a} 1.0 2.0 0x1"], 'line 4: node {a}: its fz "0x1" is not a number'),
    "node id read in part": (["{a}.0 1.0 2.0 0"], 'line 4: the node id "{a}.0" is not an integer'),
    "a line that is no record": (["{a} 1.0 2.0", "force 1.0 2.0"], 'line 5: the node id "force" is not an '
                                                                     "integer"),
}


@pytest.mark.parametrize("name", REFUSED_FORCE_LINES)
def test_a_force_record_that_does_not_read_whole_ends_the_run_naming_it(tmp_path, name):
    g, elements = full_ring(NT, 2)
    sm.write_ormel(tmp_path / "ring.orm", g.nodes, elements)
    a, b = sorted(g.nodes)[:2]
    lines, fault = REFUSED_FORCE_LINES[name]
    write_force_lines(tmp_path, [line.format(a=a, b=b) for line in lines])
    for name_ in CHAIN_FILES:
        (tmp_path / name_).write_text("stale\n")
    result = sm.run_main(tmp_path, chain_document("forces.orm"), expect_success=False)
    reason = "MOTOR_NVH_NODAL_FORCE: forces.orm, " + fault.format(a=a, b=b)
    assert result.returncode == 255
    assert result.stderr.splitlines()[-1] == reason
    assert reason in (tmp_path / "check").read_text().splitlines()
    assert [name_ for name_ in CHAIN_FILES if (tmp_path / name_).exists()] == []


# A tooth force record is read whole or the table is refused naming its line
# and field (a tooth "3.9" was once read as tooth 3, "nan" lines skipped).
REFUSED_TOOTH_LINES = {
    "tooth read in part": ("100,1.9,1,0.5,-2,0", 'field tooth "1.9" is not an integer'),
    "text after a force": ("100,1,1,0.5x,-2,0", 'field fr_im "0.5x" is not a number'),
    "frequency not a number": ("nan,1,1,0.5,-2,0", 'field frequency "nan" is not a number'),
    "a seventh field": ("100,1,1,0.5,-2,0,3", "it holds 7 fields; a record is frequency,tooth,fr_re,fr_im,ft_re,"
                                              "ft_im and nothing after them"),
}


@pytest.mark.parametrize("name", REFUSED_TOOTH_LINES)
def test_a_tooth_force_record_that_does_not_read_whole_ends_the_run_naming_it(tmp_path, name):
    write_ring_and_forces(tmp_path, [100])
    line, fault = REFUSED_TOOTH_LINES[name]
    (tmp_path / "teeth.csv").write_text("frequency,tooth,fr_re,fr_im,ft_re,ft_im\n200,1,1,0,0,0\n" + line + "\n")
    doc = chain_document("forces.orm")
    doc["13_Boundary_Conditions"]["TOOTH_FORCE_MAPPING"] = {
        "ENABLED": 1, "FORCE_FILE": "teeth.csv", "TEETH": [{"TOOTH_ID": 1, "SMAT_ID": 1}]}
    result = sm.run_main(tmp_path, doc, expect_success=False)
    reason = "TOOTH_FORCE_MAPPING: teeth.csv, line 3: " + fault
    assert result.returncode == 255
    assert result.stderr.splitlines()[-1] == reason
    assert reason in (tmp_path / "check").read_text().splitlines()


def test_force_values_absent_at_the_end_of_a_record_read_as_zero(tmp_path):
    g, elements = full_ring(NT, 2)
    sm.write_ormel(tmp_path / "ring.orm", g.nodes, elements)
    good = sorted(g.nodes)[:2]
    write_force_lines(tmp_path, ["%d 1.0 2.0" % n for n in good])
    doc = chain_document("forces.orm")
    doc["13_Boundary_Conditions"]["MOTOR_NVH_NODAL_FORCE"]["FORCE_MAPPING_ONLY"] = 1
    result = sm.run_main(tmp_path, doc)
    # Only the links passed over are said.
    assert [line.endswith("(FORCE_MAPPING_ONLY ends the solve phase after the force mappings)")
            for line in result.stderr.splitlines()] == [True]
    nodes = sm.read_csv(tmp_path / "motor_nvh_nodal_force_nodes.csv")
    assert [int(r["node_id"]) for r in nodes] == good
    assert [float(r["fz"]) for r in nodes] == [0.0, 0.0]  # absent at the end of a row


NODAL_FORCE_FILES = [
    "motor_nvh_nodal_force_summary.csv", "motor_nvh_nodal_force_nodes.csv",
    "motor_nvh_nodal_force_reduced_vectors.csv", "motor_nvh_nodal_force_fft_reduced_vectors.csv",
    "motor_nvh_force_circumferential_orders.csv", "motor_nvh_force_circumferential_order_summary.csv",
    "motor_nvh_force_circumferential_grid.csv"]


@pytest.mark.parametrize("mapping_only", [1, 0])
def test_a_force_mapping_that_fails_after_it_began_writing_leaves_none_of_its_files(tmp_path, mapping_only):
    """Records of nodes the mesh does not hold: the mapping writes its
    tables, then finds it mapped nothing. The failed step leaves none of its
    files, neither this run's nor a stale copy planted before it; a mapping
    run alone leaves the chain's files, which are no step of it."""
    g, elements = full_ring(NT, 2)
    sm.write_ormel(tmp_path / "ring.orm", g.nodes, elements)
    absent = max(g.nodes) + 1
    write_force_lines(tmp_path, ["%d 1.0 2.0 0.0" % (absent + k) for k in range(3)])
    doc = chain_document("forces.orm")
    nodal = doc["13_Boundary_Conditions"]["MOTOR_NVH_NODAL_FORCE"]
    nodal.update({"FORCE_MAPPING_ONLY": mapping_only, "TIME_FFT": 1, "FORCE_CIRCUMFERENTIAL_ORDER": 1})
    for name in NODAL_FORCE_FILES + CHAIN_FILES:
        (tmp_path / name).write_text("stale\n")
    result = sm.run_main(tmp_path, doc, expect_success=False)
    reason = "MOTOR_NVH_NODAL_FORCE: no force record of forces.orm matched a mesh node."
    assert result.returncode == 255
    assert result.stderr.splitlines()[-1] == reason
    assert reason in (tmp_path / "check").read_text().splitlines()
    removed = set(NODAL_FORCE_FILES) if mapping_only else set(NODAL_FORCE_FILES + CHAIN_FILES)
    present = {name for name in NODAL_FORCE_FILES + CHAIN_FILES if (tmp_path / name).exists()}
    assert present == set(CHAIN_FILES) - removed
    assert all((tmp_path / name).read_text() == "stale\n" for name in present)

    for name in NODAL_FORCE_FILES:
        (tmp_path / name).write_text("stale\n")
    record = Velostra.run(doc, str(tmp_path))
    assert (record["success"], record["message"]) == (False, reason)
    assert {name for name in NODAL_FORCE_FILES + CHAIN_FILES if (tmp_path / name).exists()} == present


VOUCHED = (" is not the file vibration_fingerprint vouches for: its SHA-256 differs from the one recorded when "
           "it was written")
LATER_LINKS = [
    ("MOTOR_NVH_FREQUENCY_RESPONSE", "motor_nvh_nodal_force_reduced_vectors.csv",
     "MOTOR_NVH_FREQUENCY_RESPONSE: the reduced forces on disk cannot be used (turn on MOTOR_NVH_NODAL_FORCE to "
     "compute this model's reduced forces): "),
    ("MOTOR_NVH_OUTER_VELOCITY", "motor_nvh_response_reduced_vectors.csv",
     "MOTOR_NVH_OUTER_VELOCITY: the response on disk cannot be used (turn on MOTOR_NVH_FREQUENCY_RESPONSE to "
     "compute this model's response): "),
    ("MOTOR_NVH_CIRCUMFERENTIAL_FFT", "motor_nvh_outer_velocity.csv",
     "MOTOR_NVH_CIRCUMFERENTIAL_FFT: the outer velocity on disk cannot be used (turn on MOTOR_NVH_OUTER_VELOCITY "
     "to compute this model's outer velocity): "),
    ("MOTOR_NVH_ACOUSTIC_RADIATION", "motor_nvh_circumferential_orders.csv",
     "MOTOR_NVH_ACOUSTIC_RADIATION: the orders on disk cannot be used (turn on MOTOR_NVH_CIRCUMFERENTIAL_FFT to "
     "compute this model's orders): "),
]
LINK_ORDER = ["STRUCTURAL_MODAL", "MOTOR_NVH_NODAL_FORCE", "MOTOR_NVH_FREQUENCY_RESPONSE",
              "MOTOR_NVH_OUTER_VELOCITY", "MOTOR_NVH_CIRCUMFERENTIAL_FFT", "MOTOR_NVH_ACOUSTIC_RADIATION"]


def whole_chain_run(directory, frequencies):
    directory.mkdir()
    write_ring_and_forces(directory, frequencies)
    sm.run_main(directory, chain_document("forces.orm"))
    return {p.name: p.read_bytes() for p in directory.iterdir() if p.is_file()}


@pytest.fixture(scope="module")
def two_chain_runs(tmp_path_factory):
    root = tmp_path_factory.mktemp("chains")
    f3 = ring_frequency(3)
    return (whole_chain_run(root / "one", [int(0.5 * f3), int(round(f3)), int(1.5 * f3)]),
            whole_chain_run(root / "other", [int(0.7 * f3), int(1.2 * f3)]))


def test_a_whole_chain_vouches_for_each_table_it_hands_on(two_chain_runs):
    import hashlib
    files, _ = two_chain_runs
    lines = files["vibration_fingerprint"].decode().splitlines()
    assert [l.split()[0] for l in lines[:3]] == ["mesh", "model", "numbering"]
    vouched = {l.split()[1]: l.split()[2] for l in lines[3:]}
    for name in ["motor_nvh_nodal_force_reduced_vectors.csv", "motor_nvh_response_reduced_vectors.csv",
                 "motor_nvh_outer_velocity.csv", "motor_nvh_circumferential_orders.csv", "motor_nvh_outer_velocity_expanded.csv"]:
        assert vouched[name] == hashlib.sha256(files[name]).hexdigest(), name


def cut_at_a_line_boundary(text):
    lines = text.splitlines(keepends=True)
    return b"".join(lines[:len(lines) // 2])


@pytest.mark.parametrize("link, table, refusal", LATER_LINKS)
@pytest.mark.parametrize("change", ["cut", "swapped", "untouched"])
def test_a_chain_started_at_a_later_link_reads_only_the_tables_its_fingerprint_vouches_for(
        tmp_path, two_chain_runs, link, table, refusal, change):
    one, other = two_chain_runs
    for name, data in one.items():
        (tmp_path / name).write_bytes(data)
    changed = {"cut": cut_at_a_line_boundary(one[table]), "swapped": other[table],
               "untouched": one[table]}[change]
    (tmp_path / table).write_bytes(changed)
    doc = switched(chain_document("forces.orm"), **{l: 0 for l in LINK_ORDER[:LINK_ORDER.index(link)]})
    if change == "untouched":
        result = sm.run_main(tmp_path, doc)
        assert result.stderr == ""
        # Started later on the same tables, the link writes what the whole chain wrote.
        radiation = "motor_nvh_acoustic_radiation_summary.csv"
        assert (tmp_path / radiation).read_bytes() == one[radiation]
        return
    before = {name: (tmp_path / name).read_bytes() for name in CHAIN_FILES + ["vibration_fingerprint"]}
    result = sm.run_main(tmp_path, doc, expect_success=False)
    reason = refusal + table + VOUCHED
    assert result.returncode == 255
    assert result.stderr.splitlines() == [reason]
    assert reason in (tmp_path / "check").read_text().splitlines()
    # Refused before anything was removed.
    assert {name: (tmp_path / name).read_bytes() for name in before} == before



@pytest.mark.parametrize("link, table, refusal", LATER_LINKS)
@pytest.mark.parametrize("edit", ["text after a number", "not finite", "cut short"])
def test_a_vouched_table_whose_cell_does_not_read_whole_ends_the_link_naming_it(
        tmp_path, two_chain_runs, link, table, refusal, edit):
    """The digest says a table is the one written, not that it reads: a
    later link that reads a vouched table with a cell that is not one whole
    finite number, or a row cut short, ends the run naming the file, the line
    and the column. (Such rows were once left out with a count, or read by
    their leading part.)"""
    sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
    from system_files import vouch_for  # noqa: E402
    one, _ = two_chain_runs
    for name, data in one.items():
        (tmp_path / name).write_bytes(data)
    lines = one[table].decode().splitlines(keepends=True)
    header = lines[0].rstrip("\n").split(",")
    cells = lines[2].rstrip("\n").split(",")
    real = header.index("frequency_hz" if "frequency_hz" in header else "time")
    column = real if edit != "cut short" else None
    if edit == "text after a number":
        cells[real] += "x"
    elif edit == "not finite":
        cells[real] = "nan"
    else:
        cells = cells[:3]
    lines[2] = ",".join(cells) + "\n"
    (tmp_path / table).write_text("".join(lines))
    vouch_for(tmp_path, "vibration_fingerprint", table)
    doc = switched(chain_document("forces.orm"), **{l: 0 for l in LINK_ORDER[:LINK_ORDER.index(link)]})
    result = sm.run_main(tmp_path, doc, expect_success=False)
    if column is None:
        fault = "it holds 3 cells; the link reads the first "
    else:
        fault = 'column %s "%s" is not a number' % (header[column], cells[column])
    reason = "%s: %s, line 3: %s" % (link, table, fault)
    assert result.returncode == 255
    assert result.stderr.splitlines()[-1].startswith(reason), result.stderr
    assert any(line.startswith(reason) for line in (tmp_path / "check").read_text().splitlines())


def test_both_force_mappings_vouch_for_their_reduced_vectors_and_a_response_without_them_checks_its_own(tmp_path):
    """The tooth and the nodal force mapping of one whole chain run each
    vouch for their reduced vectors beside the chain's tables; a response
    started later on the tooth table, a report no link reads, is refused by
    its kind before anything is removed."""
    import hashlib
    f3 = ring_frequency(3)
    write_ring_and_forces(tmp_path, [int(0.5 * f3), int(round(f3))])
    (tmp_path / "teeth.csv").write_text("frequency,tooth,fr_re,fr_im,ft_re,ft_im\n100,1,1,0.5,-2,0\n")
    doc = chain_document("forces.orm")
    doc["13_Boundary_Conditions"]["TOOTH_FORCE_MAPPING"] = {
        "ENABLED": 1, "FORCE_FILE": "teeth.csv", "TEETH": [{"TOOTH_ID": 1, "SMAT_ID": 1}]}
    sm.run_main(tmp_path, doc)
    lines = (tmp_path / "vibration_fingerprint").read_text().splitlines()
    vouched = {l.split()[1]: l.split()[2] for l in lines[3:]}
    for name in ["tooth_force_reduced_vectors.csv", "motor_nvh_nodal_force_reduced_vectors.csv",
                 "motor_nvh_response_reduced_vectors.csv", "motor_nvh_circumferential_orders.csv"]:
        assert vouched[name] == hashlib.sha256((tmp_path / name).read_bytes()).hexdigest(), name

    table = "tooth_force_reduced_vectors.csv"
    (tmp_path / table).write_bytes(cut_at_a_line_boundary((tmp_path / table).read_bytes()))
    doc = switched(doc, STRUCTURAL_MODAL=0, MOTOR_NVH_NODAL_FORCE=0, TOOTH_FORCE_MAPPING=0)
    doc["13_Boundary_Conditions"]["MOTOR_NVH_FREQUENCY_RESPONSE"]["REDUCED_FORCE_FILE"] = table
    before = {name: (tmp_path / name).read_bytes() for name in CHAIN_FILES + ["vibration_fingerprint"]}
    result = sm.run_main(tmp_path, doc, expect_success=False)
    reason = ("MOTOR_NVH_FREQUENCY_RESPONSE: REDUCED_FORCE_FILE \"" + table + "\" is the tooth force mapping's reduced "
              "vectors (a report that no link reads) of TOOTH_FORCE_MAPPING; the link reads the reduced force vectors "
              "of MOTOR_NVH_NODAL_FORCE (of the time steps, or of the harmonics with TIME_FFT) under this key, a table "
              "whose header is \"step_no,sub_step_no,block_step_no,time,dof_id,value_real,value_imag\", and no other "
              "kind")
    assert result.returncode == 255
    assert result.stderr.splitlines() == [reason]
    assert reason in (tmp_path / "check").read_text().splitlines()
    assert {name: (tmp_path / name).read_bytes() for name in before} == before
