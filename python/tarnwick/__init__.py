"""Tarnwick for Python: geodesy on NumPy arrays, geometry models, the
library's JSON dialect and package files.

    >>> import tarnwick
    >>> tarnwick.geodesy.to_ecef(116.39, 39.91, 50)   # degrees, degrees, metres
"""
import sys as _sys

from . import _tarnwick
from ._tarnwick import Model, ansi_code_page, set_ansi_code_page

geodesy = _tarnwick.geodesy
json = _tarnwick.json
package = _tarnwick.package

# `import tarnwick.geodesy` and friends find the extension's submodules.
for _name in ("geodesy", "json", "package"):
    _sys.modules[__name__ + "." + _name] = getattr(_tarnwick, _name)
del _name

__all__ = ["Model", "geodesy", "json", "package", "ansi_code_page", "set_ansi_code_page"]
