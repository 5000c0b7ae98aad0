"""Every input key that the readers accept and that an example or a test
fixture uses is documented in docs/input_reference.md (written there in
backquotes). The accepted names are the readers' own list, the one the
unknown-member warnings use (input/UnknownMembers.cpp, with the blocks
declared in input/SettingsDeclaration.cpp); keys outside it
draw a warning and are not meant. Member names that are the user's own
(ids, names in the maps of bulk sections, properties and surface groups)
are no keys."""
import json
import os
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from declared_settings import declared_by_parent  # noqa: E402

SOURCE = Path(os.environ.get("VELOSTRA_SOURCE_DIR", Path(__file__).resolve().parents[2]))


def name_set(text, declaration):
    """The string literals of `const Names <declaration> = {...};`."""
    body = re.search(r"const Names %s = \{(.*?)\};" % declaration, text, re.S).group(1)
    return set(re.findall(r'"([^"]*)"', body))


def accepted_names():
    text = (SOURCE / "input" / "UnknownMembers.cpp").read_text(encoding="utf-8")
    by_parent = {}
    body = re.search(r"kByParent = \{(.*?)\n\};", text, re.S).group(1)
    for parent, names in re.findall(r'\{"([^"]+)", \{([^}]*)\}\}', body):
        by_parent[parent] = set(re.findall(r'"([^"]*)"', names))
    for parent, names in declared_by_parent().items():
        by_parent.setdefault(parent, set()).update(names)
    return name_set(text, "kBlocks"), by_parent, name_set(text, "kAnywhere"), name_set(text, "kMaps")


def documents():
    paths = sorted((SOURCE / "examples").glob("*/input.json"))
    paths += sorted((SOURCE / "ThermalExample").glob("*/*.json"))
    paths += sorted((SOURCE / "tests" / "fixtures" / "input").glob("*.json"))
    assert len(paths) >= 15
    return paths


def used_keys(document, accepted):
    """The accepted member names of a document, walked as the warnings walk it."""
    blocks, by_parent, anywhere, maps = accepted
    found = set()

    def known(parent, name, top):
        if top:
            return name in blocks
        if name.isdigit() or parent in maps:
            return False  # the user's own names
        if parent in by_parent:
            return name in by_parent[parent]
        return name in anywhere

    def walk(value, parent, top):
        if isinstance(value, list):
            for item in value:
                walk(item, parent, False)
        elif isinstance(value, dict):
            for name, member in value.items():
                if known(parent, name, top):
                    found.add(name)
                    walk(member, name, False)

    walk(document, "", True)
    return found


def test_every_accepted_key_of_the_examples_and_fixtures_is_documented():
    reference = (SOURCE / "docs" / "input_reference.md").read_text(encoding="utf-8")
    accepted = accepted_names()
    assert len(accepted[2]) > 300  # the list was found
    missing = {}
    for path in documents():
        for key in used_keys(json.loads(path.read_text(encoding="utf-8")), accepted):
            if "`%s`" % key not in reference:
                missing.setdefault(key, path.relative_to(SOURCE).as_posix())
    assert not missing, missing


def test_the_readme_links_the_reference_and_the_examples():
    readme = (SOURCE / "README.md").read_text(encoding="utf-8")
    assert "docs/input_reference.md" in readme
    assert "examples/README.md" in readme
