"""tarnwick.json: the reader's values and messages, the writer's bytes
against the tool's `json format`, repeated keys, and what dumps refuses."""
import math
import os

import pytest

from tarnwick import json as tj

SAMPLE = os.path.join(os.path.dirname(__file__), "..", "tools", "data", "sample.json")


@pytest.mark.parametrize(
    "text, value",
    [
        ('{"a": 1, "b": [true, false, "x"]}', {"a": 1.0, "b": [True, False, "x"]}),
        (' \r\n\t{"e":, "n": null, "w": word}', {"e": None, "n": 0.0, "w": 0.0}),
        ('{"a": 1 "b": 2,}', {"a": 1.0, "b": 2.0}),  # commas optional, one may trail
        ('{"s": "q\\"t\\tx\\n"}', {"s": 'q"t\tx\\n'}),  # only \" and \t are escapes
        ('{"": {"": []}} trailing text', {"": {"": []}}),
        ('{"n": -1.5e3, "m": 12abc}', {"n": -1500.0, "m": 12.0}),
        ('{"中文": "値"}', {"中文": "値"}),
        (b'{"raw": "bytes"}', {"raw": "bytes"}),
    ],
)
def test_loads_values(text, value):
    assert tj.loads(text) == value


@pytest.mark.parametrize(
    "text, message",
    [
        ("[1]", "Can't find {"),
        ('{"a": "x"', "Can't find '}' : "),
        ('{"a": [1,', "Can't find '}' : "),
        ('{"a', "Invalid key: "),
        ('{"a" 1}', "Can't find ':' : "),
        ('{"a": "b', "Invalid string : "),
        ('{"a": 12', "Invalid number : "),
        ('{"a":' + "[" * 1000 + "]" * 1000 + "}", "Nesting too deep : "),
    ],
)
def test_loads_errors_carry_the_readers_message(text, message):
    with pytest.raises(ValueError) as error:
        tj.loads(text)
    assert str(error.value).startswith(message)


def test_repeated_keys_need_pairs():
    text = '{"k": 1, "o": {"k": 2, "k": 3}, "k": 4}'
    with pytest.raises(ValueError, match="repeated key 'k'"):
        tj.loads(text)
    value = tj.loads(text, pairs=True)
    assert isinstance(value, tj.Pairs) and isinstance(value[1][1], tj.Pairs)
    assert value == [("k", 1.0), ("o", [("k", 2.0), ("k", 3.0)]), ("k", 4.0)]
    assert tj.dumps(value) == '{"k":1,\n"o":{"k":2,"k":3},\n"k":4}'


@pytest.mark.parametrize("formatted", [False, True])
def test_dumps_writes_what_the_library_writer_writes(tool, formatted):
    with open(SAMPLE, "rb") as f:
        text = f.read()
    args = ["json", "format", SAMPLE] + ([] if formatted else ["--compact"])
    expected = tool(*args).stdout
    assert expected.endswith(b"\n")
    ours = tj.dumps(tj.loads(text, pairs=True), formatted=formatted)
    assert ours.encode() == expected[:-1]


@pytest.mark.parametrize(
    "value, text",
    [
        ({"a": 1, "b": 0.1, "c": 1 / 3, "d": 1e20, "e": 1e-16, "f": -0.0}, '{"a":1,\n"b":0.1,\n"c":0.333333333333333,\n"d":100000000000000000000,\n"e":0,\n"f":-0}'),
        ({"q": 'say "hi"\\'}, '{"q":"say \\"hi\\"\\"}'),
        ({"t": (1, [None, True]), "o": {}}, '{"t":[1,[,true]],\n"o":{}}'),
        ({"big": 2**70, "b": b"raw"}, '{"big":1180591620717411303424,\n"b":"raw"}'),
    ],
)
def test_dumps_forms(value, text):
    assert tj.dumps(value) == text


def test_dumps_refuses_what_would_not_read_back():
    for number in (math.nan, math.inf, -math.inf):
        with pytest.raises(ValueError, match="not finite"):
            tj.dumps({"x": [number]})
    assert tj.dumps({"x": -math.inf, "y": math.nan}, allow_nan=True) == '{"x":-inf,\n"y":nan}'
    deep = {"a": 1.0}
    for _ in range(999):
        deep = {"a": deep}
    back, levels = tj.loads(tj.dumps(deep)), 0
    while isinstance(back, dict):
        back, levels = back["a"], levels + 1
    assert (levels, back) == (1000, 1.0)  # 1000 levels load again
    with pytest.raises(ValueError, match="nested"):
        tj.dumps({"a": deep})
    loop = []
    loop.append(loop)
    with pytest.raises(ValueError, match="nested"):
        tj.dumps({"loop": loop})
    for bad in ({"a": "x\0y"}, {"a\0": 1}):
        with pytest.raises(ValueError, match="NUL"):
            tj.dumps(bad)


@pytest.mark.parametrize(
    "value", [[1, 2], "text", {"a": object()}, {1: 2}, {"a": {1, 2}}, tj.Pairs([("a", 1, 2)])]
)
def test_dumps_type_errors(value):
    with pytest.raises(TypeError):
        tj.dumps(value)
