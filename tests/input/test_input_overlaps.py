"""Settings and conditions given twice, run through `main` on the ring
example: spellings of one setting with different values use the one the
order of spellings puts last, with a warning naming each and the value used;
a film or heat flux given twice on one surface and a heat flux on a held
surface act as given, with a warning naming the surface and the conditions."""
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from example_copy import copy_example  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
RING = SOURCE / "ThermalExample" / "ring"
INPUT = "input_sample_3D_ring.json"
MATERIAL = "16_Material_Properties/16_1_3D_Element_Properties[0]/ThermalProperty"


def run(tmp_path, name, change):
    folder = tmp_path / name
    copy_example(folder, RING)
    doc = json.loads((RING / INPUT).read_text())
    change(doc)
    (folder / INPUT).write_text(json.dumps(doc, indent=1))
    result = subprocess.run([MAIN, INPUT, str(folder)], cwd=folder, capture_output=True, text=True, timeout=120)
    return folder, result


def thermal(conductivity):
    def change(doc):
        doc["16_Material_Properties"]["16_1_3D_Element_Properties"][0]["ThermalProperty"] = conductivity
    return change


def solution(folder):
    lines = [l for l in (folder / "solution.mm").read_text().splitlines() if l and not l.startswith("%")]
    return [float(l.split()[-1]) for l in lines[1:]]


# ThermalProperty given -> (the conductivity it stands for, the warning)
SPELLINGS = {
    "K after CONDUCTIVITY in the document": (
        {"CONDUCTIVITY": 25.0, "K": 2.5}, 2.5,
        f"WARNING: {MATERIAL}: CONDUCTIVITY 25 and K 2.5 give one setting different values: K 2.5 is used (of "
        "CONDUCTIVITY, K, k, conductivity/K and conductivity/k, the last one given)"),
    "K before CONDUCTIVITY in the document": (
        {"K": 2.5, "CONDUCTIVITY": 25.0}, 2.5,
        f"WARNING: {MATERIAL}: CONDUCTIVITY 25 and K 2.5 give one setting different values: K 2.5 is used (of "
        "CONDUCTIVITY, K, k, conductivity/K and conductivity/k, the last one given)"),
    "the inner object last": (
        {"conductivity": {"K": 30.0}, "k": 25.0}, 30.0,
        f"WARNING: {MATERIAL}: k 25 and conductivity/K 30 give one setting different values: conductivity/K 30 is "
        "used (of CONDUCTIVITY, K, k, conductivity/K and conductivity/k, the last one given)"),
    "a plain number under conductivity": (
        {"CONDUCTIVITY": 25.0, "conductivity": 30.0}, 25.0,
        f'WARNING: {MATERIAL}/conductivity 30 is ignored: "conductivity" holds an object ({{"K": ...}}); '
        "CONDUCTIVITY 25 is used"),
}


@pytest.fixture(scope="module")
def by_conductivity(tmp_path_factory):
    """The ring's temperatures at each conductivity, given once."""
    runs = {}
    for k in (2.5, 25.0, 30.0):
        folder, result = run(tmp_path_factory.mktemp("k"), "once", thermal({"CONDUCTIVITY": k}))
        assert result.returncode == 0 and result.stderr == "", result.stderr
        runs[k] = solution(folder)
    return runs


@pytest.mark.parametrize("name", SPELLINGS)
def test_spellings_with_different_values_use_the_last_in_their_order(tmp_path, by_conductivity, name):
    given, used, warning = SPELLINGS[name]
    folder, result = run(tmp_path, "twice", thermal(given))
    assert result.returncode == 0, result.stderr
    assert result.stderr == warning + "\n"
    assert solution(folder) == by_conductivity[used]


def test_spellings_with_one_value_draw_no_warning(tmp_path):
    _, result = run(tmp_path, "same", thermal({"CONDUCTIVITY": 25.0, "K": 25.0, "conductivity": {"k": 25}}))
    assert result.returncode == 0 and result.stderr == ""


def test_a_plain_number_under_conductivity_alone_is_refused(tmp_path):
    _, result = run(tmp_path, "alone", thermal({"conductivity": 25.0}))
    assert result.returncode == 255
    assert result.stderr == f"ERROR: {MATERIAL}/conductivity: it is a number; it must be an object\n"


def test_other_settings_spelt_twice_are_warned_alike(tmp_path):
    def change(doc):
        doc["13_Boundary_Conditions"] = {"STRUCTURAL_CYCLIC_SECTOR_BC": {"FIX_TANGENTIAL": 1, "FIX_THETA": 0}}
    _, result = run(tmp_path, "sector", change)
    assert result.returncode == 0
    assert result.stderr == (
        "WARNING: 13_Boundary_Conditions/STRUCTURAL_CYCLIC_SECTOR_BC: FIX_TANGENTIAL 1 and FIX_THETA 0 give one "
        "setting different values: FIX_THETA 0 is used (of FIX_TANGENTIAL, FIX_THETA and FIX_UT, the last one "
        "given)\n")


FILM = {"TCONV": {"SERIES_ID": 2, "SMAT_ID": 12, "TIME_ID": 0, "H": 50.0, "T_INF": 20.0}}


def films(h_values, fluxes=(), held_flux=False):
    def change(doc):
        sources = doc["17_Field_Source"]
        sources[1]["TCONV"]["H"] = h_values[0]
        for h in h_values[1:]:
            sources.append({"TCONV": dict(FILM["TCONV"], H=h)})
        for q in fluxes:
            doc["18_Time_Function"].append({"TIME_ID": 3 + len(doc["18_Time_Function"]), "C0": q})
            sources.append({"THFLUX": {"SMAT_ID": 11 if held_flux else 12,
                                       "TIME_ID": doc["18_Time_Function"][-1]["TIME_ID"]}})
    return change


def test_a_film_given_twice_acts_twice_with_a_warning(tmp_path):
    """Two identical films doubled the film in silence: the run is that of
    one film of the summed coefficient."""
    twice, result = run(tmp_path, "twice", films([50.0, 50.0]))
    assert result.returncode == 0, result.stderr
    assert result.stderr == (
        "WARNING: surface SMAT_ID 12 is given 2 films, 17_Field_Source[1]/TCONV (H 50, T_INF 20) and "
        "17_Field_Source[3]/TCONV (H 50, T_INF 20): each acts, so their coefficients add up to H 100\n")
    once, result = run(tmp_path, "once", films([100.0]))
    assert result.stderr == ""
    assert solution(twice) == pytest.approx(solution(once), rel=1e-12)


def test_heat_fluxes_given_twice_add_up_with_a_warning(tmp_path):
    _, result = run(tmp_path, "fluxes", films([50.0], fluxes=(1000.0, 500.0)))
    assert result.returncode == 0, result.stderr
    assert result.stderr == (
        "WARNING: surface SMAT_ID 12 is given 2 heat fluxes, 17_Field_Source[3]/THFLUX (1000 W/m2) and "
        "17_Field_Source[4]/THFLUX (500 W/m2): each acts, so they add up to 1500 W/m2\n")


def test_a_heat_flux_on_a_held_surface_is_warned(tmp_path):
    with_flux, result = run(tmp_path, "held", films([50.0], fluxes=(1000.0,), held_flux=True))
    assert result.returncode == 0, result.stderr
    assert result.stderr == (
        "WARNING: surface SMAT_ID 11 has its temperature held by 17_Field_Source[0]/TPOTSUF and is given a heat "
        "flux by 17_Field_Source[3]/THFLUX (1000 W/m2): the held surface takes the flux, which changes no "
        "temperature\n")
    without, _ = run(tmp_path, "plain", films([50.0]))
    assert solution(with_flux) == pytest.approx(solution(without), rel=1e-12)
