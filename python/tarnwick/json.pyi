"""The library's JSON dialect. empty <-> None, string <-> str, number <->
float, boolean <-> bool, array <-> list, object <-> dict or Pairs."""
from typing import Any, Union

class Pairs(list):
    """A JSON object as a list of (key, value) tuples: repeated keys and the
    members' order are kept."""

def loads(text: Union[str, bytes], pairs: bool = False) -> Union[dict, Pairs]:
    """Reads an object text as the library's reader does. ValueError with
    the reader's message, or for a repeated key without pairs=True."""

def dumps(value: Union[dict, Pairs], formatted: bool = False, allow_nan: bool = False) -> str:
    """Writes a dict or Pairs as the library's writer does, byte for byte.
    ValueError for non-finite numbers (unless allow_nan), more than 1000
    levels, or text the code page lacks; TypeError for other types."""
