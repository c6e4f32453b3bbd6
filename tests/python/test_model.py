"""tarnwick.Model: models built from arrays that the tool accepts, the stored
form byte for byte, accessor views that share the model's bytes, and loads
that fail with the library's message."""
import gc
import os

import numpy as np
import pytest

import tarnwick
from tarnwick import geodesy

POSITIONS = np.array([[0, 0, 0], [10, 0, 0], [10, 10, 0], [0, 10, 1.5]])
NORMALS = np.tile([0.0, 0.0, 1.0], (4, 1))
TEXCOORDS = np.array([[0, 0], [1, 0], [1, 1], [0, 1]], np.float32)
INDICES = np.array([0, 1, 2, 0, 2, 3], np.int64)


def quad(**extra):
    return tarnwick.Model.from_arrays(POSITIONS, normals=NORMALS, texcoords=TEXCOORDS, indices=INDICES, **extra)


def test_a_model_built_in_python_passes_the_tools_model_info(tool, tmp_path):
    matrix = geodesy.enu_matrix(116.39, 39.91, 50).T.ravel()  # column-major, as a glTF node's
    model = quad(material="ground", matrix=matrix)
    model.save(tmp_path / "quad")
    info = tool("model", "info", tmp_path / "quad")
    assert info.returncode == 0, info.stderr
    out = info.stdout.decode()
    assert "problems: none" in out and "used materials: [ground]" in out
    assert "attributes [position POSITION=ar_0, normal NORMAL=ar_1, texcoord TEXCOORD_0=ar_2]" in out
    assert "node_0: meshes [mesh_0], children [], transform [matrix]" in out


def test_the_library_ids_and_the_stored_elements():
    model = quad()
    assert model.buffer_views == ["bv_0", "bv_1", "bv_2", "bv_3"]
    assert model.accessors == ["ar_0", "ar_1", "ar_2", "ar_3"]
    assert (model.meshes, model.nodes, model.scene) == (["mesh_0"], ["node_0"], ["node_0"])
    positions = model.accessor("ar_0")
    assert positions.dtype == np.float32 and np.array_equal(positions, POSITIONS)
    assert np.array_equal(model.accessor("AR_2"), TEXCOORDS)  # ids match ignoring case
    indices = model.accessor("ar_3")
    assert indices.dtype == np.uint16 and np.array_equal(indices, INDICES)
    info = model.accessor_info("ar_0")
    assert info == {"buffer_view": "bv_0", "byte_offset": 0, "component_type": 5126, "count": 4, "type": "VEC3",
                    "min": [0.0, 0.0, 0.0], "max": [10.0, 10.0, 1.5]}


def test_large_meshes_take_32_bit_indices():
    n = 70000
    positions = np.zeros((n, 3))
    model = tarnwick.Model.from_arrays(positions, indices=[0, n - 1, 1], mode=0)
    assert model.accessor("ar_1").dtype == np.uint32
    assert model.accessor("ar_1").tolist() == [0, n - 1, 1]


def test_accessor_arrays_are_read_only_views_that_keep_the_model():
    model = quad()
    positions = model.accessor("ar_0")
    assert np.shares_memory(positions, model.buffer_view("bv_0"))
    assert np.shares_memory(positions, model.accessor("ar_0"))
    assert not positions.flags.writeable
    with pytest.raises(ValueError):
        positions[0, 0] = 5
    with pytest.raises(ValueError):
        positions.flags.writeable = True
    del model
    gc.collect()
    assert np.array_equal(positions, POSITIONS)  # still the model's bytes, kept alive by the view


def test_the_stored_form_round_trips_byte_for_byte(tmp_path):
    text, buffer = quad().to_bytes()
    again = tarnwick.Model.from_bytes(text, buffer)
    assert again.to_bytes() == (text, buffer)
    assert tarnwick.Model.from_bytes(text.decode(), bytearray(buffer)).to_bytes(formatted=False)[1] == buffer
    again.save(str(tmp_path / "m"))
    assert (tmp_path / "m.json").read_bytes() == text and (tmp_path / "m.bin").read_bytes() == buffer


def test_models_the_tool_imported_load_and_save_identically(tool, corpus, tmp_path):
    box = os.path.join(corpus, "gltf1", "Box", "Box.gltf")
    assert tool("model", "import", box, "-o", tmp_path / "box").returncode == 0
    model = tarnwick.Model.load(tmp_path / "box")
    text, buffer = model.to_bytes()
    assert text == (tmp_path / "box.json").read_bytes() and buffer == (tmp_path / "box.bin").read_bytes()
    for accessor in model.accessors:
        info = model.accessor_info(accessor)
        data = model.accessor(accessor)
        assert len(data) == info["count"]
        if info["min"] is not None:
            assert np.allclose(data.reshape(len(data), -1).min(axis=0), info["min"], atol=1e-6)


def test_loads_that_fail_give_the_librarys_message(tmp_path):
    text, buffer = quad().to_bytes()
    with pytest.raises(ValueError, match="Load BufferViews失败"):
        tarnwick.Model.from_bytes(text, buffer[:-1])
    with pytest.raises(ValueError, match="Load Accessors失败"):
        tarnwick.Model.from_bytes(text.replace(b'"componentType"', b'"kind"', 1), buffer)
    with pytest.raises(ValueError, match="Can't find"):
        tarnwick.Model.from_bytes(b"[]", buffer)
    with pytest.raises(TypeError):
        tarnwick.Model.from_bytes(text, "not bytes")
    with pytest.raises(FileNotFoundError):
        tarnwick.Model.load(tmp_path / "missing")


def test_accessors_that_do_not_fit_their_view():
    text, buffer = quad().to_bytes()
    model = tarnwick.Model.from_bytes(text.replace(b'"count":4', b'"count":5', 1), buffer)
    with pytest.raises(ValueError, match="does not fit"):
        model.accessor("ar_0")
    with pytest.raises(KeyError):
        model.accessor("ar_9")
    with pytest.raises(KeyError):
        model.buffer_view("bv_9")


@pytest.mark.parametrize(
    "arguments, message",
    [
        ({"positions": np.zeros((4, 2))}, "shape"),
        ({"positions": np.zeros(3)}, "shape"),
        ({"positions": np.zeros((0, 3))}, "at least one"),
        ({"positions": [[0, 0, np.nan]]}, "finite"),
        ({"positions": [[0, 0, 1e39]]}, "finite"),  # beyond float32
        ({"positions": POSITIONS, "normals": NORMALS[:3]}, "as many rows"),
        ({"positions": POSITIONS, "indices": [0, 4]}, "outside"),
        ({"positions": POSITIONS, "indices": [-1]}, "outside"),
        ({"positions": POSITIONS, "indices": [0.0, 1.0]}, "integers"),
        ({"positions": POSITIONS, "matrix": np.eye(3)}, "16"),
    ],
)
def test_from_arrays_refuses_bad_arrays(arguments, message):
    with pytest.raises(ValueError, match=message):
        tarnwick.Model.from_arrays(**arguments)


@pytest.mark.filterwarnings("ignore::UserWarning")  # what the model cannot hold, as the tool reports it
@pytest.mark.parametrize("asset", ["gltf1/Box/Box.gltf", "gltf1/BoxAnimated/BoxAnimated.gltf",
                                   "tiles2017/batchedWithBatchTableBinary.b3dm", "tiles2017/instancedTextured.i3dm"])
def test_import_and_export_match_the_tool(tool, corpus, tmp_path, asset):
    path = os.path.join(corpus, asset)
    if not os.path.exists(path):
        pytest.skip(f"{asset} not in the corpus")
    assert tool("model", "import", path, "-o", tmp_path / "tool").returncode == 0
    model = tarnwick.Model.import_file(path)
    model.save(tmp_path / "ours")
    written = sorted(p.name.replace("tool", "ours") for p in tmp_path.iterdir() if p.name.startswith("tool"))
    assert sorted(p.name for p in tmp_path.iterdir() if p.name.startswith("ours")) == written
    for name in written:
        assert (tmp_path / name).read_bytes() == (tmp_path / name.replace("ours", "tool")).read_bytes(), name
    for version, suffix in [(2, ".glb"), (1, ".gltf")]:
        out = tmp_path / f"tool{version}{suffix}"
        assert tool("model", "export", tmp_path / "tool", "-o", out, "--gltf-version", version).returncode == 0
        model.export(tmp_path / f"ours{version}{suffix}", gltf_version=version)
        assert (tmp_path / f"ours{version}{suffix}").read_bytes() == out.read_bytes()


def test_import_failures(tmp_path):
    with pytest.warns(UserWarning, match="left out"):
        tarnwick.Model.import_file(os.path.join(os.path.dirname(__file__), "..", "tools", "data", "two_buffers.gltf"))
    with pytest.raises(FileNotFoundError):
        tarnwick.Model.import_file(tmp_path / "missing.glb")
    (tmp_path / "bad.gltf").write_text('{"asset": {"version": "2.0"}, "buffers": [{"uri": "../outside.bin"}]}')
    with pytest.raises(ValueError):
        tarnwick.Model.import_file(tmp_path / "bad.gltf")
    (tmp_path / "bad.glb").write_bytes(b"glTF\x02\x00\x00\x00\xff\xff\xff\x7f")
    with pytest.raises(ValueError):
        tarnwick.Model.import_file(tmp_path / "bad.glb")
    with pytest.raises(ValueError, match="1 or 2"):
        quad().export_bytes(gltf_version=3)
    assert quad().export_bytes()[:4] == b"glTF" and quad().export_bytes(binary=False)[:1] == b"{"
