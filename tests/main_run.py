"""A run of the engine's `main` on an input document a test wrote, as a user
runs it: `main input.json <folder>` in that folder."""
import json
import os
import subprocess


def run_document(directory, doc, timeout=300, succeeds=True):
    """Writes doc as directory/input.json and runs `main` on it there. With
    succeeds, the run must end with exit 0. Returns the completed process."""
    (directory / "input.json").write_text(json.dumps(doc, indent=1))
    result = subprocess.run([os.environ["VELOSTRA_MAIN"], "input.json", str(directory)], cwd=directory,
                            capture_output=True, text=True, timeout=timeout)
    if succeeds:
        assert result.returncode == 0, result.stdout + result.stderr
    return result
