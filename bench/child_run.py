"""One run of `main` as a child of a benchmark's process, measured by the
child's own rusage. This module imports nothing heavy: a forked child's
peak memory starts at its parent's size, so a benchmark stays small while
it runs main (meshes are written by a child of their own, numpy is loaded
only after the runs)."""
import os
import subprocess
import time


def run_once(main, workdir):
    """Processor seconds (user + system), wall seconds and peak resident kB
    of one run of main on workdir/input.json; a failed run raises with the
    end of its stderr."""
    with open(os.path.join(workdir, "stderr.txt"), "w") as err:
        start = time.perf_counter()
        proc = subprocess.Popen([main, "input.json", workdir], cwd=workdir, stdout=subprocess.DEVNULL, stderr=err)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        with open(os.path.join(workdir, "stderr.txt")) as err:
            raise RuntimeError("run failed: " + err.read()[-2000:])
    return usage.ru_utime + usage.ru_stime, wall, usage.ru_maxrss
