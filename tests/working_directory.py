#!/usr/bin/python3
"""The working directory every test starts in: emptied before the tests run
and checked empty after the last of them, so a test that writes where it
starts instead of into a scratch directory of its own is seen.

Usage: working_directory.py clear|check DIR
"""
import os
import shutil
import sys


def clear(directory):
    os.makedirs(directory, exist_ok=True)
    for name in os.listdir(directory):
        path = os.path.join(directory, name)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        else:
            os.remove(path)


def left(directory):
    """What the tests left in the directory, as paths relative to it."""
    found = []
    for parent, subdirectories, names in os.walk(directory):
        subdirectories.sort()
        for name in sorted(names):
            found.append(os.path.relpath(os.path.join(parent, name), directory))
        for name in subdirectories:
            if not os.listdir(os.path.join(parent, name)):
                found.append(os.path.relpath(os.path.join(parent, name), directory) + "/")
    return found


def main(argv):
    if len(argv) != 3 or argv[1] not in ("clear", "check"):
        print(__doc__.strip().splitlines()[-1])
        return 2
    directory = argv[2]
    if argv[1] == "clear":
        clear(directory)
        return 0
    found = left(directory)
    for path in found:
        print(f"{directory}: {path} was left by a test (each test writes only into a scratch directory "
              "of its own: testsupport::ScratchDir in C++, tmp_path in pytest)")
    if found:
        print(f"files left in the tests' working directory: {len(found)}")
        return 1
    print("the tests left their working directory empty")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
