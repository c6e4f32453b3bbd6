"""Tarnwick for Python: geodesy on NumPy arrays, geometry models, the
library's JSON dialect and package files."""
import os
from typing import Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

from . import geodesy as geodesy
from . import json as json
from . import package as package

_Path = Union[str, bytes, os.PathLike]
_Text = Union[str, bytes]
_Id = Union[str, bytes]

def set_ansi_code_page(code_page: int) -> None:
    """The code page of the library's 8-bit text: 65001 (UTF-8, the module's
    default) or 936 (GBK). ValueError for any other."""

def ansi_code_page() -> int:
    """The current code page of the library's 8-bit text (65001 or 936)."""

class Model:
    """A geometry model: buffer views, accessors, meshes, nodes and a scene
    over one packed buffer. It does not change once made; its accessor
    arrays are read-only views of its own bytes and keep it alive."""

    def __init__(self) -> None:
        """An empty model."""
    @staticmethod
    def from_bytes(json: _Text, buffer: Union[bytes, bytearray, memoryview]) -> "Model":
        """Loads the stored form: the scene description text and the packed
        buffer. ValueError with the library's message when they do not load."""
    @staticmethod
    def load(stem: _Path) -> "Model":
        """Loads STEM.json and STEM.bin. OSError when a file cannot be read,
        ValueError when they do not load."""
    @staticmethod
    def from_arrays(
        positions: npt.ArrayLike,
        normals: Optional[npt.ArrayLike] = None,
        texcoords: Optional[npt.ArrayLike] = None,
        indices: Optional[npt.ArrayLike] = None,
        mode: int = 4,
        material: Optional[_Text] = None,
        matrix: Optional[npt.ArrayLike] = None,
    ) -> "Model":
        """One mesh of one primitive in one node, with the library's ids.
        positions and normals (n, 3), texcoords (n, 2), stored as float32
        (positions in the model's units, normally metres); indices integer
        vertex numbers (uint16, or uint32 once one reaches 65535); mode the
        glTF primitive mode (4: triangles); matrix the node's 16 values,
        column-major. ValueError for bad shapes, non-finite values or indices
        outside the vertices."""
    def to_bytes(self, formatted: bool = True) -> Tuple[bytes, bytes]:
        """The stored form: (scene description text, packed buffer)."""
    def save(self, stem: _Path, formatted: bool = True) -> None:
        """Writes STEM.json and STEM.bin (and the tables of an import)."""
    @property
    def tables(self) -> dict[str, bytes]:
        """Batch and feature tables of an import: {suffix: bytes}."""
    @staticmethod
    def import_file(path: _Path, allow_outside_files: bool = False) -> "Model":
        """Imports a glTF 1.0 or 2.0 asset (.gltf, .glb) or a tile (.b3dm,
        .i3dm, .cmpt). ValueError when it cannot be imported, OSError when it
        cannot be read."""
    def export_bytes(self, gltf_version: int = 2, binary: bool = True) -> bytes:
        """The model as a glTF 2.0 or 1.0 file: GLB, or .gltf text with the
        buffer inside. ValueError for a model with broken references."""
    def export(self, path: _Path, gltf_version: int = 2, binary: Optional[bool] = None) -> None:
        """Exports the model as glTF (.glb binary, .gltf text with the buffer
        inside). ValueError for a model that cannot be exported."""
    @property
    def buffer_views(self) -> list[str]:
        """Ids of the buffer views, in buffer order."""
    @property
    def accessors(self) -> list[str]:
        """Ids of the accessors."""
    @property
    def meshes(self) -> list[str]:
        """Ids of the meshes."""
    @property
    def nodes(self) -> list[str]:
        """Ids of the nodes."""
    @property
    def scene(self) -> list[str]:
        """Ids of the scene's root nodes."""
    def accessor(self, id: _Id) -> np.ndarray:
        """The accessor's elements, a read-only view of the model's buffer:
        (count,) for SCALAR, else (count, components). KeyError for an
        unknown id, ValueError when it does not fit its view."""
    def accessor_info(self, id: _Id) -> dict:
        """buffer_view, byte_offset (bytes), component_type, count
        (elements), type ('SCALAR' .. 'MAT4'), min and max (lists or None)."""
    def buffer_view(self, id: _Id) -> np.ndarray:
        """The view's bytes (uint8), read-only, without a copy."""
