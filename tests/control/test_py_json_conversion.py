"""Conversion between Python objects and JSON values, driven through the
test-only module _velostra_testing (the Velostra module keeps it internal)."""
import collections
import enum
import json

import numpy as np
import pytest

import _velostra_testing as conv

CAST_ERROR = "Unable to cast Python instance of type "


def same(a, b):
    """Equal values of the same types all the way down (2 and 2.0 differ).
    Key order is left to the order tests."""
    if type(a) is not type(b):
        return False
    if isinstance(a, dict):
        return sorted(a) == sorted(b) and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return a == b


class Colour(enum.IntEnum):
    RED = 7


class MyInt(int):
    pass


class MyFloat(float):
    pass


class MyStr(str):
    pass


class MyList(list):
    pass


class Intlike:
    def __int__(self):
        return 3

    def __index__(self):
        return 3


@pytest.mark.parametrize(
    "value, text",
    [
        (None, "null"),
        (True, "true"),
        (False, "false"),
        (1, "1"),
        (1.0, "1.0"),
        (-2.5, "-2.5"),
        (2**63 - 1, "9223372036854775807"),
        (-(2**63), "-9223372036854775808"),
        ("", '""'),
        ("Ω°C", '"Ω°C"'),
        ({}, "{}"),
        ([], "[]"),
        ((1, 2), "[1,2]"),
        ([True, 0, 0.5, None, "s", [[]]], '[true,0,0.5,null,"s",[[]]]'),
        ({"k": {"n": [1]}}, '{"k":{"n":[1]}}'),
        ({b"k": 1}, '{"k":1}'),
        # Subclasses convert as their base type.
        (MyInt(5), "5"),
        (Colour.RED, "7"),
        (MyFloat(0.25), "0.25"),
        (np.float64(1.5), "1.5"),
        (MyStr("s"), '"s"'),
        (MyList([1]), "[1]"),
        (collections.OrderedDict(a=1), '{"a":1}'),
        (collections.namedtuple("P", "x y")(1, 2), "[1,2]"),
    ],
)
def test_python_to_json(value, text):
    assert conv.to_json_text(value) == text
    assert json.loads(conv.to_json_text(value)) == json.loads(text)


def test_reals_keep_their_double():
    for x in [0.1, 1e-300, 1.7976931348623157e308, -123456.789]:
        assert float(conv.to_json_text(x)) == x


@pytest.mark.parametrize(
    "value",
    [b"raw", bytearray(b"raw"), {1, 2}, frozenset(), object(), Intlike(), np.int64(3),
     np.bool_(True), 1j, {"a": [1, {"b": b"deep"}]}],
)
def test_unsupported_objects_raise(value):
    with pytest.raises(RuntimeError, match="^unsupported Python object in JSON conversion$"):
        conv.to_json_text(value)


@pytest.mark.parametrize("value", ["\ud800", {"\ud800": 1}])
def test_cast_errors(value):
    with pytest.raises(RuntimeError) as err:
        conv.to_json_text(value)
    assert str(err.value).startswith(CAST_ERROR)


@pytest.mark.parametrize(
    "value, number",
    [(2**63, 2**63), (2**64 - 1, 2**64 - 1), (-(2**63) - 1, float(-(2**63) - 1)), (2**64, float(2**64)),
     (2**70, float(2**70)), (-(2**70), float(-(2**70)))],
)
def test_ints_beyond_64_bits_are_kept_as_a_json_text_of_their_digits_reads_them(value, number):
    """Unsigned 64-bit ints stay integers; larger ones become the real their
    digits read as, as JSON readers take them."""
    read = json.loads(conv.to_json_text([value]))[0]
    assert read == number and type(read) is type(number)


def test_an_int_beyond_any_double_is_the_infinite_real_its_digits_read_as():
    """As float() of its digits' text would, were it not refused: the run
    names it as a value that is not finite."""
    assert conv.round_trip([10**400, -(10**400)]) == [float(f"{10**400}"), float(f"-{10**400}")]
    assert conv.round_trip([10**400]) == [float("inf")]


@pytest.mark.parametrize(
    "value, message",
    [({1: "a"}, "ERROR: the member name 1 is int; a member name is a text"),
     ({"a": [{(1,): "a"}]}, "ERROR: a[0]: the member name (1,) is tuple; a member name is a text"),
     ({"a": {"b": {None: 1}}}, "ERROR: a/b: the member name None is NoneType; a member name is a text")],
)
def test_a_member_name_that_is_no_text_is_refused_naming_where_it_stands(value, message):
    with pytest.raises(ValueError) as err:
        conv.to_json_text(value)
    assert str(err.value) == message


def test_a_value_is_converted_before_its_key():
    with pytest.raises(RuntimeError, match="^unsupported Python object in JSON conversion$"):
        conv.to_json_text({1: {2}})


def self_list():
    a = []
    a.append(a)
    return a


def self_dict():
    d = {"x": 1}
    d["self"] = d
    return d


def indirect():
    d = {"list": []}
    d["list"].append({"back": d})
    return d


def through_tuple():
    t = ([],)
    t[0].append(t)
    return t


LOOP = ", which contains it: a document cannot contain itself"


@pytest.mark.parametrize("make, message", [
    (self_list, "ERROR: [0]: this list is the one at the document's root" + LOOP),
    (self_dict, "ERROR: self: this dict is the one at the document's root" + LOOP),
    (indirect, "ERROR: list[0]/back: this dict is the one at the document's root" + LOOP),
    (through_tuple, "ERROR: [0][0]: this tuple is the one at the document's root" + LOOP),
    (lambda: {"a": {"b": self_list()}}, "ERROR: a/b[0]: this list is the one at a/b" + LOOP),
])
def test_self_containing_structures_are_refused_naming_where_the_loop_closes(make, message):
    with pytest.raises(ValueError) as err:
        conv.to_json_text(make())
    assert str(err.value) == message


def test_shared_containers_are_not_cycles():
    shared = [1, {"a": 2}]
    assert conv.round_trip({"p": shared, "q": [shared, shared]}) == {
        "p": shared, "q": [shared, shared]}


def nested(depth):
    value = 0
    for _ in range(depth):
        value = [value]
    return value


def test_nesting_depth_is_bounded_as_a_files():
    """The root is level 1 and the innermost 0 of nested(n) level n + 1: the
    1000 levels a document file may have."""
    back = conv.round_trip(nested(999))
    for _ in range(999):  # Python's own comparison stops short of this depth
        assert type(back) is list and len(back) == 1
        back = back[0]
    assert back == 0
    for depth in (1000, 200000):
        with pytest.raises(ValueError) as err:
            conv.to_json_text(nested(depth))
        assert str(err.value) == ("ERROR: the input document nests objects and arrays deeper than the 1000 levels "
                                  "a document may have")
    # Nothing is left half-open: the same structure converts again afterwards.
    assert conv.to_json_text({"a": nested(3)}) == '{"a":[[[0]]]}'


@pytest.mark.parametrize(
    "text, value",
    [
        ("null", None),
        ("true", True),
        ("false", False),
        ("3.0", 3),
        ("3.5", 3.5),
        ("-0.5", -0.5),
        ("-2147483648", -(2**31)),
        ("4294967295", 2**32 - 1),
        ("4294967296", float(2**32)),
        ("-2147483649", float(-(2**31) - 1)),
        ("4294967296.0", float(2**32)),
        ("18446744073709551615", float(2**64 - 1)),
        ("1e300", 1e300),
        ('"a\\u0000b"', "a\x00b"),
        ('"\\u00b0C"', "°C"),
        ("[]", []),
        ("{}", {}),
        ('{"k":[1,2.5,{"n":null}]}', {"k": [1, 2.5, {"n": None}]}),
    ],
)
def test_json_to_python(text, value):
    assert same(conv.from_json_text(text), value)


def test_json_string_that_is_not_utf8_raises_decode_error():
    with pytest.raises(UnicodeDecodeError):
        conv.from_json_text(b'["\xff"]')


def test_document_survives_the_round_trip():
    doc = {
        "metaData": {"type": "VelostraInput", "version": "1.0"},
        "1_Execution_Control": {"READ_INPUT": 1, "PREPROCESS": 1},
        "values": [0, -1, 2**31 - 1, 0.125, 1e-9, "", "text", None, True, False, [], {}],
        "nested": {"deeper": {"deepest": ["ä", "\x00"]}},
    }
    assert same(conv.round_trip(doc), doc)


def test_round_trip_exceptions():
    # Tuples come back as lists, whole floats in range as ints, ints out of
    # range as floats.
    assert same(conv.round_trip((1, 2)), [1, 2])
    assert same(conv.round_trip([2.0, -3.0]), [2, -3])
    assert same(conv.round_trip([2**32, -(2**31) - 1]), [float(2**32), float(-(2**31) - 1)])


def test_dict_member_order_is_kept_into_json():
    assert conv.to_json_text({"b": 1, "a": 2}) == '{"b":1,"a":2}'


def test_dict_member_order_survives_the_round_trip():
    assert list(conv.round_trip({"b": 1, "a": 2, "c": {"z": 0, "y": 0}})) == ["b", "a", "c"]
    assert list(conv.round_trip({"z": {"y": 0, "x": 0}})["z"]) == ["y", "x"]


def test_json_member_order_is_kept_into_python():
    assert list(conv.from_json_text('{"b":1,"a":2}')) == ["b", "a"]
