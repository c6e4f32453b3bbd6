"""tarnwick.package: the bytes of every typed value, files written in Python
and read in C++, and every failure as OSError, TruncatedError or ValueError."""
import errno
import os
import random

import pytest

from tarnwick import package as tp

# (write method, value, stored bytes, read method, value read back)
VALUES = [
    ("write_value1", -2, "feffffff", "read_value1", -2),
    ("write_value2", 0x01020304, "04030201", "read_value1", 0x01020304),  # 4 bytes, read back with 4
    ("write_value3", 1.5, "0000c03f", "read_value3", 1.5),
    ("write_value4", -0.1, "9a9999999999b9bf", "read_value4", -0.1),
    ("write_value5", 2**31 - 1, "ffffff7f", "read_value5", 2**31 - 1),
    ("write_string", "abc", "000400000063626100", "read_string", "abc"),
    ("write_string", "", "000100000000", "read_string", ""),
    ("write_string", "a中", "0005000000e4b8ad6100", "read_string", "a中"),  # characters reversed, bytes kept
    ("write_string", b"\xff\x01", "000300000001ff00", "read_string", "\ufffd\x01"),
    ("write_value7", 2**32 - 1, "ffffffff", "read_value7", 2**32 - 1),
    ("write_value8", -(2**63), "0000000000000080", "read_value8", -(2**63)),
    ("write_value9", 255, "ff", "read_value9", -1),
    ("write_value9", -128, "80", "read_value2", 128),
    ("write_value10", 7, "07000000", "read_value10", 7),
    ("write_data", b"\x00\x01\x02", "000102", None, None),
    ("write_data", memoryview(b"xyz")[::2], None, None, None),  # not contiguous
]
CPP_CODES = {"read_value1": "1", "read_value2": "2", "read_value3": "3", "read_value4": "4", "read_value5": "5",
             "read_string": "s", "read_value7": "7", "read_value8": "8", "read_value9": "9", "read_value10": "10"}


@pytest.fixture
def path(tmp_path):
    return tmp_path / "values.pkg"


def write_all(path, rows):
    with tp.open(path, create=True) as s:
        for method, value, *_ in rows:
            getattr(s, method)(value)


@pytest.mark.parametrize("row", [r for r in VALUES if r[2] is not None], ids=lambda r: f"{r[0]}({r[1]!r})")
def test_each_value_is_stored_as_its_bytes_and_reads_back(path, row):
    method, value, stored, read, back = row
    write_all(path, [row])
    assert path.read_bytes().hex() == stored
    with tp.open(path) as s:
        assert (getattr(s, read)() if read else s.read_data(len(value))) == (back if read else value)
        assert s.length() == len(stored) // 2


def test_a_file_written_in_python_reads_in_cpp(path, package_dump):
    rows = [r for r in VALUES if r[3] is not None]
    write_all(path, rows)
    status, lines = package_dump(path, *(CPP_CODES[r[3]] for r in rows))
    assert status == 0
    expected = []
    for _, value, _, read, back in rows:
        if read == "read_string":
            expected.append("s:" + (value.encode() if isinstance(value, str) else value).hex())
        elif read in ("read_value3", "read_value4"):
            expected.append(back)
        else:
            expected.append(str(back))
    assert [float(l) if isinstance(e, float) else l for e, l in zip(expected, lines)] == expected


@pytest.mark.parametrize("row", [r for r in VALUES if r[3] is not None], ids=lambda r: r[3])
def test_a_cut_value_is_a_truncation_error(path, row):
    write_all(path, [row])
    data = path.read_bytes()
    path.write_bytes(data[:-1])
    with tp.open(path) as s:
        with pytest.raises(tp.TruncatedError) as error:
            getattr(s, row[3])()
        assert isinstance(error.value, ValueError) and isinstance(error.value, EOFError)


@pytest.mark.parametrize("header", ["00", "00ffffff7f", "0000000000", "00ffffffff41"], ids=["no n", "n beyond file", "n 0", "n negative"])
def test_a_bad_string_header_is_refused(path, header):
    path.write_bytes(bytes.fromhex(header))
    with tp.open(path) as s, pytest.raises(tp.TruncatedError):
        s.read_string()


def test_read_data_never_allocates_beyond_the_file(path):
    path.write_bytes(b"abc")
    with tp.open(path) as s:
        with pytest.raises(tp.TruncatedError):
            s.read_data(2**31 - 1)
        with pytest.raises(ValueError):
            s.read_data(-1)
        s.seek_to_begin()
        assert s.read_data(0) == b"" and s.read_data(3) == b"abc"


def test_file_layer_errors_are_oserrors(path):
    with pytest.raises(FileNotFoundError):
        tp.open(path)
    with pytest.raises(OSError):
        tp.open(path.parent / "missing" / "x.pkg", create=True)
    write_all(path, [("write_value1", 1)])
    with tp.open(path) as s:  # opened for reading only
        with pytest.raises(OSError) as error:
            s.write_value1(2)
        assert error.value.errno == errno.EBADF
        with pytest.raises(OSError):
            s.truncate()
    s = tp.open(path)
    s.close()
    s.close()
    assert s.closed
    for call in (s.read_value1, s.length, lambda: s.write_data(b"x")):
        with pytest.raises(OSError) as error:
            call()
        assert error.value.errno == errno.EBADF


@pytest.mark.skipif(not os.path.exists("/dev/full"), reason="no /dev/full")
def test_a_full_disk_is_enospc():
    with tp.open("/dev/full", create=True) as s, pytest.raises(OSError) as error:
        s.write_value4(1.0)
    assert error.value.errno == errno.ENOSPC


@pytest.mark.parametrize(
    "method, value, error",
    [
        ("write_value1", 2**31, ValueError),
        ("write_value5", -(2**31) - 1, ValueError),
        ("write_value7", -1, ValueError),
        ("write_value8", 2**63, ValueError),
        ("write_value9", 256, ValueError),
        ("write_value3", 1e39, ValueError),
        ("write_value1", 1.5, TypeError),
        ("write_value10", True, TypeError),
        ("write_string", "a\0b", ValueError),
        ("write_string", 5, TypeError),
    ],
)
def test_values_a_field_cannot_hold(path, method, value, error):
    with tp.open(path, create=True) as s:
        with pytest.raises(error):
            getattr(s, method)(value)
        assert s.length() == 0


def test_damaged_files_never_crash(path):
    """Random files read with every read method: each read returns or raises
    one of the documented errors."""
    rng = random.Random(19)
    reads = list(CPP_CODES) + ["read_data"]
    for _ in range(300):
        path.write_bytes(bytes(rng.randrange(256) for _ in range(rng.randrange(24))))
        with tp.open(path) as s:
            for _ in range(8):
                method = rng.choice(reads)
                try:
                    getattr(s, method)(rng.randrange(-2, 40)) if method == "read_data" else getattr(s, method)()
                except ValueError:
                    pass
