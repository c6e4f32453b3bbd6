"""tarnwick.geodesy: values against the tool's geo commands and known points,
broadcasting over shapes and dtypes, the zone rules and the errors."""
import math

import numpy as np
import pytest

import tarnwick
from tarnwick import geodesy as g

A, B = 6378137.0, 6356752.314245179  # WGS84 semi-axes (m)


@pytest.mark.parametrize(
    "lon, lat, h, xyz",
    [
        (0, 0, 0, (A, 0, 0)),
        (90, 0, 100, (0, A + 100, 0)),
        (180, 0, 0, (-A, 0, 0)),
        (0, 90, 0, (0, 0, B)),
        (0, -90, -10, (0, 0, -B + 10)),
    ],
)
def test_to_ecef_known_points(lon, lat, h, xyz):
    assert np.allclose(g.to_ecef(lon, lat, h), xyz, rtol=0, atol=1e-6)


def test_conversions_agree_with_the_tool(tool):
    """The same points through the tool's geo commands, which print 4
    decimals of metres and 9 of degrees: checks argument order, ellipsoid,
    false offsets and scale."""
    lon, lat, h = 116.39, 39.91, 50.0
    for name, ellipsoid in [("CGCS2000", g.CGCS2000), ("Beijing54", g.Beijing54), ("6378000,300", g.Ellipsoid(6378000, 300))]:
        out = tool("geo", "ecef", "-e", name, lon, lat, h).stdout.split()
        assert np.allclose(g.to_ecef(lon, lat, h, ellipsoid=ellipsoid), [float(v) for v in out], atol=1e-4)
    out = tool("geo", "gauss", "--zone6", 20, "--false-easting", 20500000, "--false-northing", 10, "--scale", 0.9996,
               "-e", "XiAn80", lon, lat).stdout.split()
    zone = g.GaussKruger(zone6=20, false_easting=20500000, false_northing=10, scale=0.9996, ellipsoid=g.XiAn80)
    assert np.allclose(zone.forward(lon, lat), [float(v) for v in out], atol=1e-4)
    out = tool("geo", "enu", lon, lat, h).stdout.split()
    assert np.allclose(g.enu_matrix(lon, lat, h).ravel(), [float(v) for v in out], atol=1e-4)


@pytest.mark.parametrize(
    "lon, lat, h",
    [
        (np.linspace(73, 135, 7), np.linspace(18, 53, 7), np.linspace(-100, 9000, 7)),  # (7,)
        (np.full((2, 3), 116.0, np.float32), np.arange(6, dtype=np.int16).reshape(2, 3) + 30, 0),  # (2, 3)
        (np.array([[100.0], [110.0]]), [20.0, 30.0, 40.0], np.float64(5)),  # (2, 1) x (3,) -> (2, 3)
        (np.arange(24.0).reshape(2, 3, 4) + 80, 35.0, np.zeros((3, 1))),  # (2, 3, 4)
        (np.zeros((0, 3)), 10.0, 0.0),  # empty
    ],
)
def test_arrays_broadcast_and_match_point_by_point(lon, lat, h):
    shape = np.broadcast_shapes(np.shape(lon), np.shape(lat), np.shape(h))
    x, y, z = g.to_ecef(lon, lat, h)
    assert x.shape == y.shape == z.shape == shape and x.dtype == np.float64
    blon, blat, bh = np.broadcast_arrays(*(np.asarray(v, float) for v in (lon, lat, h)))
    for i in np.ndindex(shape):
        assert (x[i], y[i], z[i]) == g.to_ecef(float(blon[i]), float(blat[i]), float(bh[i]))
    back = g.from_ecef(x, y, z)
    assert all(b.shape == shape for b in back)
    assert np.allclose(back[0], blon, atol=1e-9) and np.allclose(back[1], blat, atol=1e-9)
    assert np.allclose(back[2], bh, atol=1e-5)
    assert g.enu_matrix(lon, lat, h).shape == shape + (4, 4)


def test_strided_and_unaligned_views_are_read_in_place():
    record = np.zeros(5, dtype=[("tag", "i1"), ("lon", "f8"), ("lat", "f8")])  # packed: unaligned fields
    record["lon"], record["lat"] = np.linspace(100, 120, 5), 30
    reversed_lon = np.linspace(100, 120, 10)[::-2]
    for lon in (record["lon"], reversed_lon):
        assert np.array_equal(g.to_ecef(lon, 30)[0], g.to_ecef(np.ascontiguousarray(lon), 30)[0])


def test_scalars_give_numpy_scalars_and_the_readme_call_works():
    x, y, z = g.to_ecef(116.39, 39.91, 50)
    assert all(isinstance(v, np.float64) for v in (x, y, z))
    assert g.enu_matrix(116.39, 39.91).shape == (4, 4)


def test_points_without_a_result_are_nan():
    x, _, _ = g.to_ecef([0, 0, 0], [91, np.nan, -90.5])
    assert np.isnan(x).all()
    assert np.isnan(g.from_ecef(0, 0, 0)).all()
    assert np.isnan(g.enu_matrix(0, 95)).all()
    assert np.isnan(g.GaussKruger(lon0=117).forward(117, 90.001)).all()


def test_enu_matrix_columns_and_origin():
    m = g.enu_matrix(116.39, 39.91, 50)
    assert np.allclose(m[:3, 3], g.to_ecef(116.39, 39.91, 50)) and np.array_equal(m[3], [0, 0, 0, 1])
    assert np.allclose(m[:3, :3].T @ m[:3, :3], np.eye(3), atol=1e-12)
    assert np.array_equal(g.enu_matrix(116.39, 39.91, 50, with_origin=False)[:3, 3], [0, 0, 0])


def test_gauss_kruger_zones_and_round_trip():
    lon, lat = np.meshgrid(np.linspace(115.6, 118.4, 9), np.linspace(20, 50, 7))
    zone = g.GaussKruger(zone3=39, ellipsoid=g.CGCS2000)
    assert zone.central_meridian == 117 and zone.zone == 39 and zone.zone_width == 3
    assert g.GaussKruger(zone6=20).central_meridian == 117
    x, y = zone.forward(lon, lat)
    assert np.allclose(zone.forward(117, 0), (500000, 0), atol=1e-9)
    back = zone.inverse(x, y)
    assert np.abs(back[0] - lon).max() < 1e-8 and np.abs(back[1] - lat).max() < 1e-8


def test_zone_prefix_is_written_and_checked(tool):
    plain = g.GaussKruger(zone3=39)
    prefixed = g.GaussKruger(zone3=39, zone_prefix=True)
    x, y = plain.forward(117.5, 39.9)
    px, py = prefixed.forward(117.5, 39.9)
    assert px == x + 39e6 and py == y and 39e6 < px < 40e6
    # Every numbered zone reads prefixed eastings, as the tool's ungauss does.
    for zone in (plain, prefixed):
        lon, lat = zone.inverse([px, x], [py, y])
        assert np.allclose(lon, 117.5, rtol=0, atol=1e-8) and np.allclose(lat, 39.9, rtol=0, atol=1e-8)
    out = tool("geo", "ungauss", "--zone3", 39, px, py).stdout.split()
    assert np.allclose(prefixed.inverse(px, py), [float(v) for v in out], atol=1e-9)
    # Another zone's number, or an easting too far out to carry one, is no point.
    assert np.isnan(prefixed.inverse(x + 38e6, y)).all()
    assert np.isnan(g.GaussKruger(zone6=20, zone_prefix=True).forward(60, 0)).all()
    # A false easting holding a number already leaves none to read.
    far = g.GaussKruger(zone3=39, false_easting=39500000)
    assert np.allclose(far.inverse(px, py), (117.5, 39.9), rtol=0, atol=1e-8)


def test_longitudes_are_taken_next_to_the_central_meridian():
    zone = g.GaussKruger(lon0=177)
    east = zone.forward(182, 30)
    assert np.allclose(zone.forward(-178, 30), east, atol=1e-6)
    assert np.allclose(zone.forward(-178 - 720, 30), east, atol=1e-6)
    assert abs(east[0] - 500000) < 1e6
    assert np.allclose(zone.inverse(*east), (-178, 30), atol=1e-9)  # longitudes come back in [-180, 180]


@pytest.mark.parametrize(
    "kwargs",
    [
        {},
        {"zone3": 39, "lon0": 117},
        {"zone3": 0},
        {"zone3": 121},
        {"zone6": 61},
        {"lon0": math.inf},
        {"lon0": 117, "zone_prefix": True},
        {"zone3": 39, "false_easting": 39500000, "zone_prefix": True},
        {"lon0": 117, "scale": 0},
        {"lon0": 117, "false_easting": math.nan},
    ],
)
def test_gauss_kruger_rejects_bad_zones(kwargs):
    with pytest.raises(ValueError):
        g.GaussKruger(**kwargs)


def test_ellipsoids():
    assert (g.WGS84.a, g.WGS84.invf) == (6378137.0, 298.257223563)
    assert g.Beijing54.name == "Beijing54" and g.Ellipsoid(6378137, 298.257222101) == g.CGCS2000
    sphere = g.Ellipsoid(6371000, math.inf)
    assert sphere.b == sphere.a and sphere.name is None
    assert np.allclose(g.to_ecef(0, 45, 0, ellipsoid=sphere), (6371000 / 2**0.5, 0, 6371000 / 2**0.5))
    for a, invf in [(0, 298), (-1, 298), (6378137, 1), (math.nan, 298), (math.inf, 298)]:
        with pytest.raises(ValueError):
            g.Ellipsoid(a, invf)


def test_bad_arguments():
    with pytest.raises(ValueError, match="broadcast"):
        g.to_ecef(np.zeros(3), np.zeros(4))
    with pytest.raises((TypeError, ValueError)):
        g.to_ecef("east", 0)
    with pytest.raises(TypeError):
        g.to_ecef(0, 0, 0, ellipsoid="WGS84")


def test_the_gil_is_released_while_converting():
    """Another thread runs Python code while a conversion is under way: with
    the GIL held it could only run once the conversion had returned."""
    import threading
    import time

    lon = np.linspace(110, 124, 4_000_000)
    zone = g.GaussKruger(lon0=117)
    started, times = threading.Event(), {}

    def convert():
        started.set()
        zone.forward(lon, 35.0)
        times["done"] = time.perf_counter()

    worker = threading.Thread(target=convert)
    worker.start()
    started.wait()
    time.sleep(0.005)  # let the worker enter the conversion
    times["main"] = time.perf_counter()
    worker.join()
    assert times["main"] < times["done"]
