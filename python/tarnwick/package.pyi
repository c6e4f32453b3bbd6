"""Package files: typed little-endian values through the library's stream.
OSError for the file layer, TruncatedError (a ValueError and an EOFError)
when fewer bytes are left than a value needs, ValueError for values a field
cannot hold."""
import os
from typing import Any, Union

class TruncatedError(ValueError, EOFError): ...

class Stream:
    """An open package file; sizes and positions in bytes. A context manager."""

    def close(self) -> None: ...
    @property
    def closed(self) -> bool: ...
    def __enter__(self) -> "Stream": ...
    def __exit__(self, *args: Any) -> None: ...
    def truncate(self) -> int:
        """Empties the file; returns the new position, 0."""
    def seek_to_begin(self) -> int:
        """Moves to byte 0; returns 0."""
    def length(self) -> int:
        """The file length in bytes."""
    def write_data(self, data: Union[bytes, bytearray, memoryview, Any]) -> None:
        """The bytes of a contiguous buffer, unchanged (at most 2^31-1)."""
    def read_data(self, size: int) -> bytes:
        """Exactly size bytes, or TruncatedError."""
    def write_value1(self, v: int) -> None:
        """32-bit signed integer, 4 bytes."""
    def write_value2(self, v: int) -> None:
        """32-bit signed integer, 4 bytes (read_value2 reads only 1)."""
    def write_value3(self, v: float) -> None:
        """32-bit float, 4 bytes."""
    def write_value4(self, v: float) -> None:
        """64-bit double, 8 bytes."""
    def write_value5(self, v: int) -> None:
        """32-bit signed integer, 4 bytes."""
    def write_string(self, text: Union[str, bytes]) -> None:
        """Flag 0, byte count (4 bytes), the text reversed by characters, NUL."""
    def write_value7(self, v: int) -> None:
        """32-bit unsigned integer, 4 bytes."""
    def write_value8(self, v: int) -> None:
        """64-bit signed integer, 8 bytes."""
    def write_value9(self, v: int) -> None:
        """One byte, -128..255."""
    def write_value10(self, v: int) -> None:
        """32-bit signed integer, 4 bytes."""
    def read_value1(self) -> int:
        """32-bit signed integer (4 bytes)."""
    def read_value2(self) -> int:
        """One unsigned byte, 0..255."""
    def read_value3(self) -> float:
        """32-bit float (4 bytes)."""
    def read_value4(self) -> float:
        """64-bit double (8 bytes)."""
    def read_value5(self) -> int:
        """32-bit signed integer (4 bytes)."""
    def read_string(self, raw: bool = False) -> Union[str, bytes]:
        """A string of either flag; str, or its bytes with raw=True."""
    def read_value7(self) -> int:
        """32-bit unsigned integer (4 bytes)."""
    def read_value8(self) -> int:
        """64-bit signed integer (8 bytes)."""
    def read_value9(self) -> int:
        """One signed byte, -128..127."""
    def read_value10(self) -> int:
        """32-bit signed integer (4 bytes)."""

def open(path: Union[str, bytes, os.PathLike], create: bool = False) -> Stream:
    """Opens a package file: with create, created or emptied for reading and
    writing; without, an existing file for reading. OSError on failure."""
