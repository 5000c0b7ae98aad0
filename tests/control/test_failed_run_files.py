"""Through `main` and the module: a run that fails after it began writing
leaves nothing its failing phase wrote beside its logs, save the report its
refusal names, which the check log marks as the failed run's (the completed
phases' hand-overs stay); a rewrite keeps a result's
permission bits; a lock file that is a link is refused, naming it; a run
whose check log cannot be created leaves no empty output log; a self test
without a directory of its own names the reason on standard error."""
import json
import os
import shutil
import stat
import subprocess
import sys
from pathlib import Path

import pytest

import Velostra

sys.dont_write_bytecode = True  # keep the source tree clean
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
MAIN = os.environ["VELOSTRA_MAIN"]
GMSH_ROUTE = SOURCE / "examples" / "gmsh_route"
NEVER_ENDS = 300  # only the end of a run matters here, not its speed
LOCK = ".velostra.lock"


def gmsh_route(directory, conductivity=None):
    shutil.copytree(GMSH_ROUTE, directory)
    if conductivity is not None:
        doc = json.loads((directory / "input.json").read_text())
        properties = doc["16_Material_Properties"]["16_1_3D_Element_Properties"][0]
        properties["ThermalProperty"]["CONDUCTIVITY"] = conductivity
        (directory / "input.json").write_text(json.dumps(doc))
    return directory


def main(directory, document="input.json", **kwargs):
    return subprocess.run([MAIN, document, str(directory)], cwd=directory, capture_output=True, text=True,
                          timeout=NEVER_ENDS, **kwargs)


def names(directory):
    return sorted(p.name for p in directory.iterdir())


# ---- a failed run leaves only what it had

# Round-off in conductances this large outweighs the heat the block passes:
# the run is refused by its heat balance after it wrote its field results.
REFUSED = 1e200
KEPT = "thermal_global_heat_balance.csv"
# What the refused post-processing had written before its refusal.
POSTPROCESS_FILES = ["output_thermal_file", "thermal_result.vtk", "boundary_heat_flux.csv",
                     "boundary_heat_flux_by_group.csv", "thermal_fem_volume_heat.csv", "thermal_fem_boundary_heat.csv",
                     "thermal.orm"]
# The completed phases' hand-overs, which a later start reads.
HAND_OVERS = ["mesh.vtk", "element_h_matrices", "system_matrices", "system_fingerprint", "solution",
              "solution_fingerprint"]


@pytest.mark.parametrize("earlier_run", [False, True], ids=["fresh", "after a whole run"])
def test_a_run_refused_by_its_balance_leaves_only_its_logs_and_the_named_report(tmp_path, earlier_run):
    run = gmsh_route(tmp_path / "run")
    given = names(run)
    if earlier_run:
        assert main(run).returncode == 0
        doc = json.loads((run / "input.json").read_text())
        doc["16_Material_Properties"]["16_1_3D_Element_Properties"][0]["ThermalProperty"]["CONDUCTIVITY"] = REFUSED
        (run / "input.json").write_text(json.dumps(doc))
    else:
        shutil.rmtree(run)
        gmsh_route(run, REFUSED)
    done = main(run)
    assert done.returncode == 255
    assert "heat balance" in done.stderr.splitlines()[-1]
    left = names(run)
    assert not set(POSTPROCESS_FILES) & set(left)
    assert set(given + ["check", "output", LOCK, KEPT] + HAND_OVERS) <= set(left)
    check = (run / "check").read_text()
    assert f"Kept {run.resolve() / KEPT}: the report this failed run's refusal names; it is no result\n" in check


def test_the_module_record_of_a_refused_run_lists_only_the_kept_report(tmp_path):
    run = gmsh_route(tmp_path / "run", REFUSED)
    record = Velostra.run_file(str(run / "input.json"))
    assert record["success"] is False
    assert "heat balance" in record["message"]
    assert list(record["output_files"]) == ["solution", "solution.mm", "matrix.mm", "RHS.mm", KEPT]
    assert not any((run / name).exists() for name in POSTPROCESS_FILES)


# ---- what a rewrite keeps

@pytest.mark.parametrize("mode", [0o600, 0o640])
def test_a_rerun_keeps_the_permission_bits_of_its_results(tmp_path, mode):
    run = gmsh_route(tmp_path / "run")
    assert main(run).returncode == 0
    tables = ["thermal_global_heat_balance.csv", "boundary_heat_flux.csv", "solution", "check"]
    for name in tables:
        (run / name).write_bytes(b"earlier")
        os.chmod(run / name, mode)
    assert main(run).returncode == 0
    for name in tables:
        assert stat.S_IMODE((run / name).stat().st_mode) == mode, name
        assert (run / name).read_bytes() != b"earlier", f"{name} was not written again"


# ---- where a lock points

@pytest.mark.parametrize("dangling", [True, False])
def test_a_lock_file_that_is_a_link_is_refused_naming_it(tmp_path, dangling):
    run = gmsh_route(tmp_path / "run")
    target = tmp_path / "elsewhere"
    if not dangling:
        target.write_text("kept")
    os.symlink(target, run / LOCK)
    given = names(run)
    done = main(run)
    assert done.returncode == 255
    assert done.stderr == (f"ERROR: the lock file {run.resolve() / LOCK} is a symbolic link; a run locks its "
                           "directory only through a file of its own, never through a link: remove the link\n")
    assert names(run) == given
    assert target.exists() == (not dangling)
    if not dangling:
        assert target.read_text() == "kept"
    record = Velostra.run_file(str(run / "input.json"))
    assert (record["success"], record["error_code"]) == (False, 1)
    assert record["message"] == done.stderr.rstrip("\n")
    assert names(run) == given


# ---- the logs

def test_a_run_whose_check_log_cannot_be_created_leaves_no_output_log(tmp_path):
    run = gmsh_route(tmp_path / "run")
    (run / "check").mkdir()
    done = main(run)
    assert done.returncode == 255
    assert '"check"' in done.stderr and "cannot be created: Is a directory" in done.stderr
    assert not (run / "output").exists()
    assert not (run / "mesh.vtk").exists()


# ---- a self test's directory

def test_a_self_test_without_a_directory_names_the_reason_on_standard_error(tmp_path):
    missing = tmp_path / "missing"
    environment = dict(os.environ, TMPDIR=str(missing))
    done = subprocess.run([MAIN, "--thermal-femh-self-test"], cwd=tmp_path, capture_output=True, text=True,
                          timeout=NEVER_ENDS, env=environment)
    assert done.returncode == 255
    assert done.stderr == (f"self test: cannot make a directory for the self test in {missing} (the directory "
                           "TMPDIR names): No such file or directory\n")
