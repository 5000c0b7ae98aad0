"""The blocks declared in input/SettingsDeclaration.cpp with the names of
their keys, read from the source: {block path: set of key names}; a list's
path is that of its first entry ("13_Boundary_Conditions/X[0]")."""
import os
import re
from pathlib import Path

SOURCE = Path(os.environ.get("VELOSTRA_SOURCE_DIR", Path(__file__).resolve().parents[2]))


def declared_blocks(kinds=("key", "integer", "real", "section", "axis")):
    """Keys declared by the given constructors (section: an object or list
    with a section of its own in the reference)."""
    text = (SOURCE / "input" / "SettingsDeclaration.cpp").read_text(encoding="utf-8")
    body = text[text.index("std::vector<Block> makeBlocks()"):]
    declared = {}
    lists = set()
    pattern = r'\b(?:%s)\(\s*"([^"]+)"' % "|".join(kinds)
    parts = re.split(r"\b(block|entries)\(\s*", body)[1:]
    for constructor, chunk in zip(parts[0::2], parts[1::2]):
        found = re.match(r'"([^"]+)"', chunk) or re.match(r'path\("([^"]+)"\)', chunk)
        path = found.group(1) if found.re.pattern.startswith('"') else "13_Boundary_Conditions/" + found.group(1)
        declared[path] = set(re.findall(pattern, chunk))
        if constructor == "entries":
            lists.add(path)
    # A list's keys are those of each of its entries: its first entry's path,
    # and so for every list on the way ("17_Field_Source[0]/TPOTNODE/NODAL_DATA[0]").
    blocks = {}
    for path, keys in declared.items():
        names = path.split("/")
        blocks["/".join(name + ("[0]" if "/".join(names[:n + 1]) in lists else "")
                        for n, name in enumerate(names))] = keys
    assert len(blocks) >= 18, blocks
    return blocks


def declared_by_parent():
    """The declared names by the name of the member that holds them."""
    return {path.split("/")[-1].split("[")[0]: names for path, names in declared_blocks().items()}


KIND_OF = {"T": "text", "N": "number", "I": "number", "TN": "text|number", "TI": "text|number", "S": "switch",
           "O": "object", "A": "array", "O | A": "object|array"}


def declared_spellings(prefix):
    """The blocks whose path starts with prefix, read from the source: {path:
    (entries, upper case, other names, {key: (kind, [its spellings in the
    order read])})}; kind as input_key_kinds.py names it."""
    text = (SOURCE / "input" / "SettingsDeclaration.cpp").read_text(encoding="utf-8")
    body = text[text.index("std::vector<Block> makeBlocks()"):]
    found = {}
    starts = [m for m in re.finditer(r'\b(block|entries)\(\s*"([^"]+)"', body)]
    for n, start in enumerate(starts):
        constructor, path = start.group(1), start.group(2)
        if not path.startswith(prefix):
            continue
        end = starts[n + 1].start() if n + 1 < len(starts) else len(body)
        chunk = body[start.end():end]
        before = body[max(0, start.start() - 40):start.start()]
        upper = "upperCase(" in before
        others = re.search(r'\}\)\)?,\s*\{((?:"[^"]+"(?:,\s*)?)+)\}\)\);', chunk)
        keys = {}
        found_keys = list(re.finditer(r'\b(key|integer|real)\(\s*"([^"]+)"(?:,\s*([A-Z| ]+?),)?', chunk))
        for k, key in enumerate(found_keys):
            function, name, kinds = key.groups()
            kind = {"integer": "number", "real": "number"}.get(function) or KIND_OF[kinds.strip()]
            # Up to the next key: its aliases follow the key's own call.
            tail = chunk[key.end():found_keys[k + 1].start() if k + 1 < len(found_keys) else len(chunk)]
            aliases = []
            alias = re.search(r'\)\s*,\s*\{((?:"[^"]+"(?:,\s*)?)+)\}\)', tail)
            if alias and "aliased(" in chunk[max(0, key.start() - 30):key.start()]:
                aliases = re.findall(r'"([^"]+)"', alias.group(1))
            spellings = []
            for spelling in [name] + aliases:
                for each in ([spelling, spelling.upper()] if upper else [spelling]):
                    if each not in spellings:
                        spellings.append(each)
            keys[name] = (kind, spellings)
        # Keys taken as they are from a block declared before.
        for taken in re.finditer(r'keysOf\(\s*blocks,\s*"([^"]+)",\s*\{([^}]*)\}\)', chunk):
            for name in re.findall(r'"([^"]+)"', taken.group(2)):
                keys[name] = found[taken.group(1)][3][name]
        found[path] = (constructor == "entries", upper,
                       re.findall(r'"([^"]+)"', others.group(1)) if others else [], keys)
    return found


def declared_chunks():
    """The text of each declared block's keys by its path (a list's that of
    its first entry)."""
    text = (SOURCE / "input" / "SettingsDeclaration.cpp").read_text(encoding="utf-8")
    body = text[text.index("std::vector<Block> makeBlocks()"):]
    parts = re.split(r"\b(block|entries)\(\s*", body)[1:]
    for constructor, chunk in zip(parts[0::2], parts[1::2]):
        named = re.match(r'"([^"]+)"', chunk) or re.match(r'path\("([^"]+)"\)', chunk)
        path = named.group(1) if named.re.pattern.startswith('"') else "13_Boundary_Conditions/" + named.group(1)
        yield path + ("[0]" if constructor == "entries" else ""), chunk


def declared_leasts():
    """The numbers declared with a least value: {(block path, key): (least,
    reason)}, least being "Zero", "AboveZero" or "One"."""
    found = {}
    for path, chunk in declared_chunks():
        # The reason is a text or a name the block gives it.
        for key, least, reason, name in re.findall(
                r'\bleast\(\s*(?:aliased\(\s*)?(?:real|integer)\(\s*"([^"]+)".*?\),\s*Least::k(\w+),\s*(?:"([^"]*)"|(\w+))\)',
                chunk,
                re.S):
            found[(path, key)] = (least, reason or name)
    return found


def declared_floors():
    """The counts declared with a floor: {(block path, key): (form, floor,
    meaning)}, form being "raisedTo" (a number below it is raised to it) or
    "noBoundBelow" (a bound below it bounds nothing)."""
    found = {}
    for path, chunk in declared_chunks():
        for form, key, floor, meaning in re.findall(
                r'\b(raisedTo|noBoundBelow)\(\s*integer\(\s*"([^"]+)".*?\),\s*(-?\d+),\s*"([^"]*)"\)', chunk, re.S):
            found[(path, key)] = (form, int(floor), meaning)
    return found
