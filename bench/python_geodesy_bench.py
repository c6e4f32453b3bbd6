#!/usr/bin/env python3
"""tarnwick.geodesy beside pyproj on the same points over China.

    PYTHONPATH=BUILD/python python3 bench/python_geodesy_bench.py [--points N] [--repeat R]

Times geodetic -> geocentric (WGS84) and back, and Gauss-Krueger forward and
inverse (CGCS2000, each point in its own 3-degree zone, so every zone of
China is used), each with tarnwick and with pyproj's Transformer.transform on
the same NumPy arrays; prints the best of R runs per point, the ratio, and the
largest difference between the two results. Not a test: the figures go into
docs/PERFORMANCE.md.
"""
import argparse
import time

import numpy as np
import pyproj

from tarnwick import geodesy


def best(repeat, run):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        result = run()
        times.append(time.perf_counter() - start)
    return min(times), result


def ground_distance(lon1, lat1, lon2, lat2):
    """Metres between nearby points (small-angle form on a 6371 km sphere)."""
    dlat = np.radians(lat2 - lat1)
    dlon = np.radians(lon2 - lon1) * np.cos(np.radians(lat1))
    return 6371000.0 * np.hypot(dlat, dlon)


def zones_of(lon):
    return np.clip(np.rint(lon / 3.0).astype(int), 1, 120)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--points", type=int, default=1_000_000)
    parser.add_argument("--repeat", type=int, default=7)
    args = parser.parse_args()

    rng = np.random.default_rng(19)
    n = args.points
    lon = rng.uniform(73.5, 135.0, n)  # China's extent
    lat = rng.uniform(18.0, 53.5, n)
    h = rng.uniform(-100.0, 8000.0, n)
    rows = []

    # Geocentric, both ways.
    to_geocentric = pyproj.Transformer.from_crs("EPSG:4979", "EPSG:4978", always_xy=True)
    t_ours, (x, y, z) = best(args.repeat, lambda: geodesy.to_ecef(lon, lat, h, ellipsoid=geodesy.WGS84))
    t_proj, (px, py, pz) = best(args.repeat, lambda: to_geocentric.transform(lon, lat, h))
    diff = np.sqrt((x - px) ** 2 + (y - py) ** 2 + (z - pz) ** 2).max()
    rows.append(("to_ecef (WGS84)", t_ours, t_proj, f"{diff:.2e} m"))

    t_ours, (blon, blat, bh) = best(args.repeat, lambda: geodesy.from_ecef(px, py, pz, ellipsoid=geodesy.WGS84))
    t_proj, (qlon, qlat, qh) = best(args.repeat, lambda: to_geocentric.transform(px, py, pz, direction="INVERSE"))
    diff = max(ground_distance(blon, blat, qlon, qlat).max(), np.abs(bh - qh).max())
    rows.append(("from_ecef (WGS84)", t_ours, t_proj, f"{diff:.2e} m"))

    # Gauss-Krueger, CGCS2000 (its ellipsoid is GRS80's), 3-degree zones.
    zone = zones_of(lon)
    groups = [(z, np.flatnonzero(zone == z)) for z in np.unique(zone)]
    ours = {z: geodesy.GaussKruger(zone3=int(z), ellipsoid=geodesy.CGCS2000) for z, _ in groups}
    proj = {
        z: pyproj.Transformer.from_crs(
            "+proj=longlat +ellps=GRS80 +no_defs",
            f"+proj=tmerc +lat_0=0 +lon_0={3 * z} +k=1 +x_0=500000 +y_0=0 +ellps=GRS80 +units=m +no_defs",
            always_xy=True,
        )
        for z, _ in groups
    }
    glon = [lon[i] for _, i in groups]
    glat = [lat[i] for _, i in groups]
    t_ours, ours_xy = best(args.repeat, lambda: [ours[z].forward(a, b) for (z, _), a, b in zip(groups, glon, glat)])
    t_proj, proj_xy = best(args.repeat, lambda: [proj[z].transform(a, b) for (z, _), a, b in zip(groups, glon, glat)])
    diff = max(np.hypot(o[0] - p[0], o[1] - p[1]).max() for o, p in zip(ours_xy, proj_xy))
    rows.append((f"Gauss-Kruger forward ({len(groups)} zones)", t_ours, t_proj, f"{diff * 1000:.2f} mm"))

    t_ours, ours_ll = best(args.repeat, lambda: [ours[z].inverse(*p) for (z, _), p in zip(groups, proj_xy)])
    t_proj, proj_ll = best(
        args.repeat, lambda: [proj[z].transform(*p, direction="INVERSE") for (z, _), p in zip(groups, proj_xy)]
    )
    diff = max(ground_distance(o[0], o[1], p[0], p[1]).max() for o, p in zip(ours_ll, proj_ll))
    rows.append(("Gauss-Kruger inverse", t_ours, t_proj, f"{diff * 1000:.2f} mm"))

    print(f"{n:,} points over China, best of {args.repeat}; pyproj {pyproj.__version__}, PROJ {pyproj.proj_version_str}")
    print()
    print("| Conversion | tarnwick (ns/point) | pyproj (ns/point) | ratio | largest difference |")
    print("|---|---:|---:|---:|---:|")
    for name, a, b, d in rows:
        print(f"| {name} | {a / n * 1e9:.1f} | {b / n * 1e9:.1f} | {a / b:.2f}x | {d} |")


if __name__ == "__main__":
    main()
