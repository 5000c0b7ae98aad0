"""A link of the vibration chain reads a table by its header. Generated over
every key under which a link reads a table and every table a whole run of
the vibration example (with TIME_FFT on) writes, both in the middle of the
chain and with the chain started at that key's link: a table of the kind the
key reads gives the tables of a whole run of that document, bit for bit;
any other is refused with exit 255 before anything is removed or written,
naming the key, the file and which table of the run it is, or that it
holds no table of the run. The whole example runs once; each case runs on a
copy of its files."""
import csv
import json
import os
import shutil
import subprocess
from pathlib import Path

import pytest

MAIN = os.environ["VELOSTRA_MAIN"]
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
EXAMPLE = SOURCE / "examples" / "vibration_sound"
LINKS = ["STRUCTURAL_MODAL", "MOTOR_NVH_NODAL_FORCE", "MOTOR_NVH_FREQUENCY_RESPONSE", "MOTOR_NVH_OUTER_VELOCITY",
         "MOTOR_NVH_CIRCUMFERENTIAL_FFT", "MOTOR_NVH_ACOUSTIC_RADIATION"]
REDUCED = "step_no,sub_step_no,block_step_no,time,dof_id,value_real,value_imag"
# Each table a run writes: (what it is, the step that writes it, its header).
TABLES = {
    "modal_frequencies.csv": ("the mode table", "STRUCTURAL_MODAL",
                              "mode_id,lambda,omega_rad_s,frequency_hz,generalized_mass,residual,normalization_type,"
                              "solver"),
    "modal_modes.csv": ("the mode shapes", "STRUCTURAL_MODAL", "mode_id,node_id,ux,uy,uz"),
    "motor_nvh_nodal_force_summary.csv": (
        "the nodal force mapping's summary", "MOTOR_NVH_NODAL_FORCE",
        "step_no,sub_step_no,block_step_no,time,num_records,matched_nodes,missing_nodes,total_fx,total_fy,total_fz,"
        "mapped_fx,mapped_fy,mapped_fz,reduced_dofs"),
    "motor_nvh_nodal_force_nodes.csv": ("the nodal force mapping's node forces", "MOTOR_NVH_NODAL_FORCE",
                                        "step_no,sub_step_no,block_step_no,time,node_id,matched,fx,fy,fz"),
    "motor_nvh_nodal_force_reduced_vectors.csv": (
        "the nodal force mapping's reduced force vectors of the time steps", "MOTOR_NVH_NODAL_FORCE", REDUCED),
    "motor_nvh_nodal_force_fft_reduced_vectors.csv": (
        "the nodal force mapping's reduced force vectors of the harmonics (TIME_FFT)", "MOTOR_NVH_NODAL_FORCE",
        REDUCED),
    "motor_nvh_frequency_response_summary.csv": (
        "the frequency response's summary", "MOTOR_NVH_FREQUENCY_RESPONSE",
        "frequency_hz,step_no,sub_step_no,block_step_no,source_value,max_displacement_abs,max_velocity_abs,"
        "modal_energy_sum,dominant_mode_id,dominant_mode_frequency_hz,warning"),
    "motor_nvh_modal_participation.csv": (
        "the modal participation", "MOTOR_NVH_FREQUENCY_RESPONSE",
        "frequency_hz,mode_id,modal_frequency_hz,zeta,modal_force_real,modal_force_imag,modal_force_abs,"
        "modal_coordinate_real,modal_coordinate_imag,modal_coordinate_abs,participation_abs,phase_rad"),
    "motor_nvh_response_reduced_vectors.csv": (
        "the response vectors", "MOTOR_NVH_FREQUENCY_RESPONSE",
        "frequency_hz,dof_id,displacement_real,displacement_imag,velocity_real,velocity_imag"),
    "motor_nvh_outer_velocity.csv": ("the outer velocity", "MOTOR_NVH_OUTER_VELOCITY",
                                     "frequency_hz,node_id,theta_rad,x,y,nx,ny,un_real,un_imag,vn_real,vn_imag,vn_abs"),
    "motor_nvh_outer_velocity_summary.csv": (
        "the outer velocity's summary", "MOTOR_NVH_OUTER_VELOCITY",
        "frequency_hz,max_un_abs,max_vn_abs,rms_vn_abs,integral_vn2_ds,total_weight,num_outer_nodes"),
    "motor_nvh_circumferential_orders.csv": (
        "the circumferential orders", "MOTOR_NVH_CIRCUMFERENTIAL_FFT",
        "frequency_hz,order,value_real,value_imag,value_abs,phase_rad,quantity"),
    "motor_nvh_circumferential_order_summary.csv": (
        "the circumferential order summary", "MOTOR_NVH_CIRCUMFERENTIAL_FFT",
        "frequency_hz,dominant_order,dominant_order_abs,order0_abs,order2_abs,order6_abs,order12_abs,"
        "total_order_energy,num_angle_samples,num_source_points,quantity"),
    "motor_nvh_outer_velocity_expanded.csv": (
        "the expanded outer velocity", "MOTOR_NVH_CIRCUMFERENTIAL_FFT",
        "frequency_hz,expanded_point_id,copy_index,theta_rad,x,y,nx,ny,un_real,un_imag,vn_real,vn_imag,vn_abs,"
        "un_abs"),
    "motor_nvh_acoustic_radiation_summary.csv": (
        "the acoustic radiation summary", "MOTOR_NVH_ACOUSTIC_RADIATION",
        "frequency_hz,total_index,total_index_db,relative_to_max_db,dominant_order,dominant_order_index,"
        "dominant_order_db,a_weighting_db,a_weighted_db"),
    "motor_nvh_acoustic_order_contributions.csv": (
        "the acoustic order contributions", "MOTOR_NVH_ACOUSTIC_RADIATION",
        "frequency_hz,order,kR,sigma,velocity_order_abs,power_index,power_index_db"),
    "motor_nvh_acoustic_radiation_peaks.csv": (
        "the acoustic radiation peaks", "MOTOR_NVH_ACOUSTIC_RADIATION",
        "rank,frequency_hz,total_index,total_index_db,relative_to_max_db,dominant_order,dominant_order_index,"
        "dominant_order_db,a_weighted_db"),
}
# Each key under which a link reads a table: (its link, the tables it takes, how a message names them).
KEYS = {
    ("MOTOR_NVH_FREQUENCY_RESPONSE", "MODAL_FREQUENCY_FILE"): (["modal_frequencies.csv"],
                                                               "the mode table of STRUCTURAL_MODAL"),
    ("MOTOR_NVH_FREQUENCY_RESPONSE", "MODAL_MODE_FILE"): (["modal_modes.csv"], "the mode shapes of STRUCTURAL_MODAL"),
    ("MOTOR_NVH_FREQUENCY_RESPONSE", "REDUCED_FORCE_FILE"): (
        ["motor_nvh_nodal_force_reduced_vectors.csv", "motor_nvh_nodal_force_fft_reduced_vectors.csv"],
        "the reduced force vectors of MOTOR_NVH_NODAL_FORCE (of the time steps, or of the harmonics with TIME_FFT)"),
    ("MOTOR_NVH_OUTER_VELOCITY", "RESPONSE_FILE"): (["motor_nvh_response_reduced_vectors.csv"],
                                                    "the response vectors of MOTOR_NVH_FREQUENCY_RESPONSE"),
    ("MOTOR_NVH_CIRCUMFERENTIAL_FFT", "OUTER_VELOCITY_FILE"): (["motor_nvh_outer_velocity.csv"],
                                                               "the outer velocity of MOTOR_NVH_OUTER_VELOCITY"),
    ("MOTOR_NVH_ACOUSTIC_RADIATION", "ORDER_SPECTRUM_FILE"): (
        ["motor_nvh_circumferential_orders.csv"], "the circumferential orders of MOTOR_NVH_CIRCUMFERENTIAL_FFT"),
    ("MOTOR_NVH_ACOUSTIC_RADIATION", "OUTER_VELOCITY_FILE"): (
        ["motor_nvh_outer_velocity.csv", "motor_nvh_outer_velocity_expanded.csv"],
        "the outer velocity of MOTOR_NVH_OUTER_VELOCITY or the expanded outer velocity of "
        "MOTOR_NVH_CIRCUMFERENTIAL_FFT"),
}
# The tables each link writes, from the response on.
LINK_TABLES = {link: [name for name, (_, step, _) in TABLES.items() if step == link] for link in LINKS[2:]}
# The time steps' spectrum warning of a run with TIME_FFT on whose response reads the time steps.
SPECTRUM_WARNING = ("WARNING: MOTOR_NVH_FREQUENCY_RESPONSE: TIME_FFT of MOTOR_NVH_NODAL_FORCE writes the force "
                    "harmonics to motor_nvh_nodal_force_fft_reduced_vectors.csv, but REDUCED_FORCE_FILE names the "
                    "time steps motor_nvh_nodal_force_reduced_vectors.csv: the response takes each time step as a "
                    "force case at the frequency FREQUENCY_SOURCE BLOCK_STEP_NO gives it; for the response to the "
                    "harmonics, set REDUCED_FORCE_FILE \"motor_nvh_nodal_force_fft_reduced_vectors.csv\" and "
                    "FREQUENCY_SOURCE \"TIME\"\n")


def document(key=None, table=None, start=None):
    doc = json.loads((EXAMPLE / "input.json").read_text())
    blocks = doc["13_Boundary_Conditions"]
    blocks["MOTOR_NVH_NODAL_FORCE"].update(TIME_FFT=1, FFT_REMOVE_DC=1)
    if key is not None:
        blocks[key[0]][key[1]] = table
    if table == "motor_nvh_nodal_force_fft_reduced_vectors.csv":
        # The harmonics carry their frequency in the time column.
        blocks["MOTOR_NVH_FREQUENCY_RESPONSE"]["FREQUENCY_SOURCE"] = "TIME"
    if start is not None:
        # A chain started at `start` reads the earlier links' tables on disk.
        for earlier in LINKS[:LINKS.index(start)]:
            blocks[earlier]["ENABLED"] = 0
        meshless = start in ("MOTOR_NVH_CIRCUMFERENTIAL_FFT", "MOTOR_NVH_ACOUSTIC_RADIATION")
        doc["1_Execution_Control"].update(PRE_PROCESSING=0 if meshless else 1, MAKE_SYSTEM_MATRICES=0)
    return doc


def run(directory, doc):
    (directory / "input.json").write_text(json.dumps(doc, indent=1))
    return subprocess.run([MAIN, "input.json", str(directory)], capture_output=True, text=True, timeout=120)


def files(directory):
    return {p.name: p.read_bytes() for p in directory.iterdir() if p.is_file() and p.name not in ("check", "output", "input.json")}


@pytest.fixture(scope="module")
def whole(tmp_path_factory):
    """The whole example, run once: its folder."""
    directory = tmp_path_factory.mktemp("whole") / "run"
    shutil.copytree(EXAMPLE, directory)
    result = run(directory, document())
    assert (result.returncode, result.stderr) == (0, SPECTRUM_WARNING), result.stderr
    return directory


@pytest.fixture(scope="module")
def fresh_runs(tmp_path_factory):
    """{(key, table): folder} of whole runs of the document that names the table under the key, each in a copy of
    the example's own files, made once for both places of the key."""
    made = {}

    def fresh(key, table):
        if (key, table) not in made:
            directory = tmp_path_factory.mktemp("fresh") / "run"
            shutil.copytree(EXAMPLE, directory)
            result = run(directory, document(key, table))
            spectrum = table == "motor_nvh_nodal_force_fft_reduced_vectors.csv"
            assert (result.returncode, result.stderr) == (0, "" if spectrum else SPECTRUM_WARNING), result.stderr
            made[(key, table)] = directory
        return made[(key, table)]
    return fresh


def test_the_whole_run_writes_every_table_with_its_header(whole):
    written = sorted(p.name for p in whole.iterdir() if p.suffix == ".csv")
    assert set(TABLES) <= set(written)
    for name, (_, _, header) in TABLES.items():
        with open(whole / name, newline="") as f:
            assert next(csv.reader(f)) == header.split(","), name


def refusal(key, table, header):
    link, name = key
    wants = KEYS[key][1]
    taken_header = TABLES[KEYS[key][0][0]][2]
    if table in TABLES:
        what, step, _ = TABLES[table]
        is_ = "is %s of %s" % (what, step)
    else:
        is_ = "holds no table of the run (its header is \"%s\")" % header
    return ("%s: %s \"%s\" %s; the link reads %s under this key, a table whose header is \"%s\", and no other kind"
            % (link, name, table, is_, wants, taken_header))


# How the file plan names the writer of an output that is not a step's fixed result: (key, step).
WRITER = {"motor_nvh_outer_velocity_expanded.csv": ("EXPANDED_OUTER_VELOCITY_FILE", "MOTOR_NVH_CIRCUMFERENTIAL_FFT"),
          "boundary_faces.csv": (None, "PRE_PROCESSING")}


def clash(key, table):
    output_key, step = WRITER.get(table, (None, TABLES[table][1] if table in TABLES else None))
    writer = "%s of %s" % (output_key, step) if output_key else "a result of %s" % step
    return ("ERROR: the file \"%s\" is both %s of %s, which this run reads, and %s, which this run writes: a run "
            "never writes over or removes a file it reads; give one of them another name"
            % (table, key[1], key[0], writer))


def running_steps(start=None):
    return LINKS if start is None else LINKS[LINKS.index(start):]


# Every CSV the whole run writes, the chain's tables and the preprocessing's face list.
WRITTEN = sorted(TABLES) + ["boundary_faces.csv"]
CASES = [(key, table) for key in KEYS for table in WRITTEN]


@pytest.mark.parametrize("start", [False, True], ids=["in_chain", "started"])
@pytest.mark.parametrize("key,table", CASES, ids=["%s/%s=%s" % (k[0], k[1], t) for k, t in CASES])
def test_a_table_key_reads_its_kind_alone_and_refuses_any_other(tmp_path, whole, fresh_runs, key, table, start):
    directory = tmp_path / "run"
    shutil.copytree(whole, directory)
    before = files(directory)
    link = key[0]
    result = run(directory, document(key, table, start=link if start else None))
    if table in KEYS[key][0]:
        assert result.returncode == 0, result.stderr
        reference = fresh_runs(key, table)
        later = [name for stage in LINKS[LINKS.index(link):] for name in LINK_TABLES.get(stage, [])]
        for name in later:
            assert (directory / name).read_bytes() == (reference / name).read_bytes(), name
        return
    header = (whole / table).read_text().splitlines()[0]
    assert result.returncode == 255
    expected = refusal(key, table, header)
    if result.stderr.startswith("ERROR: the file"):
        # A file a step of this run writes over is refused as that step's output by the file plan first.
        expected = clash(key, table)
        assert WRITER.get(table, (None, TABLES.get(table, ("", "PRE_PROCESSING"))[1]))[1] in running_steps(
            start=link if start else None) + ["PRE_PROCESSING"]
    assert result.stderr == expected + "\n"
    assert expected in (directory / "check").read_text()
    # Refused before anything was removed or written.
    assert files(directory) == before


def test_each_table_key_is_recorded_with_its_links_settings(whole):
    settings = dict(line.split(" ", 2)[1:] for line in (whole / "vibration_fingerprint").read_text().splitlines()
                    if line.startswith("setting "))
    assert "MODAL_FREQUENCY_FILE=modal_frequencies.csv;MODAL_MODE_FILE=modal_modes.csv;" in settings[
        "frequency_response"]
    assert settings["outer_velocity"].startswith("RESPONSE_FILE=motor_nvh_response_reduced_vectors.csv;")
    assert settings["circumferential_orders"].startswith("OUTER_VELOCITY_FILE=motor_nvh_outer_velocity.csv;")


def test_the_tooth_mappings_reduced_vectors_are_refused_by_their_name_when_absent(tmp_path, whole):
    directory = tmp_path / "run"
    shutil.copytree(whole, directory)
    before = files(directory)
    key = ("MOTOR_NVH_FREQUENCY_RESPONSE", "REDUCED_FORCE_FILE")
    result = run(directory, document(key, "tooth_force_reduced_vectors.csv"))
    assert result.returncode == 255
    assert result.stderr == (
        "MOTOR_NVH_FREQUENCY_RESPONSE: REDUCED_FORCE_FILE \"tooth_force_reduced_vectors.csv\" is the tooth force "
        "mapping's reduced vectors (a report that no link reads) of TOOTH_FORCE_MAPPING; the link reads %s under this "
        "key, a table whose header is \"%s\", and no other kind\n" % (KEYS[key][1], REDUCED))
    assert files(directory) == before
