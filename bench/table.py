#!/usr/bin/env python3
"""Prints the docs/PERFORMANCE.md table from tarnwick_bench JSON output.

  GLIBC_TUNABLES=glibc.malloc.trim_threshold=4000000000:glibc.malloc.mmap_threshold=33554432 \
  tarnwick_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
      --benchmark_out=run.json --benchmark_out_format=json
  bench/table.py run.json [before.json]

The tunables keep the C library from trimming its heap and from mapping
large blocks on their own, for every library measured alike, so that no side
pays fresh pages the other does not; a run without them is the figure a
default process sees (docs/PERFORMANCE.md gives both).

Every ratio is Tarnwick's median time over the peer's median time from the
same run (below 1: Tarnwick is faster). With a second file, the ratios of
that earlier run are shown beside them.
"""
import json
import sys


def medians(path):
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            out[b["run_name"]] = b
        elif b.get("run_type") == "iteration" and b["name"] not in out:
            b.setdefault("run_name", b["name"])
            out[b["name"]] = b
    return out, data.get("context", {})


# (workload, Tarnwick benchmark, peer benchmark, target as text, limit on the ratio or None)
ROWS = [
    ("Load, 10 MB scene", "BM_JsonLoad_Tarnwick", "BM_JsonLoad_RapidJSON", "<= 1 (RapidJSON DOM)", 1.0),
    ("Load, 10 MB scene", "BM_JsonLoad_Tarnwick", "BM_JsonLoad_nlohmann", "<= 0.125 (8x nlohmann)", 0.125),
    ("Load, 10 MB scene", "BM_JsonLoad_Tarnwick", "BM_JsonLoad_simdjson", "(reference)", None),
    ("Load, 60-byte text", "BM_JsonLoadSmall_Tarnwick", "BM_JsonLoadSmall_RapidJSON", "(reference)", None),
    ("Load without destroying", "BM_JsonLoad_TarnwickWithoutDestroy", "BM_JsonLoad_RapidJSON", "(reference)", None),
    ("CreateJson compact", "BM_JsonWrite_Tarnwick", "BM_JsonWrite_RapidJSON", "<= 1 (RapidJSON Writer)", 1.0),
    ("CreateJson compact", "BM_JsonWrite_Tarnwick", "BM_JsonWrite_nlohmann", "(reference)", None),
    ('"%.15f" number text', "BM_Number_Tarnwick", "BM_Number_snprintf", "<= 0.2 (snprintf)", 0.2),
    ("SaveToJson, 64 MB of views", "BM_ModelSave", "BM_Memcpy_warm", "<= 2 (memcpy)", 2.0),
    ("SaveToJson, 64 MB of views", "BM_ModelSave", "BM_Memcpy_fresh", "(memcpy to a new block)", None),
    ("LoadFromJson, 64 MB of views", "BM_ModelLoad", "BM_Memcpy_warm", "<= 2 (memcpy)", 2.0),
    ("LoadFromJson, 64 MB of views", "BM_ModelLoad", "BM_Memcpy_fresh", "(memcpy to a new block)", None),
    ("100,000 / 10,000 unnamed views", "BM_AddViews/100000", "BM_AddViews/10000", "<= 12", 12.0),
    ("100,000 / 10,000 unnamed accessors", "BM_AddAccessors/100000", "BM_AddAccessors/10000", "<= 12", 12.0),
    ("100,000 / 10,000 unnamed meshes", "BM_AddMeshes/100000", "BM_AddMeshes/10000", "<= 12", 12.0),
    ("100,000 / 10,000 unnamed nodes", "BM_AddNodes/100000", "BM_AddNodes/10000", "<= 12", 12.0),
    ("100,000 / 10,000 new accessors only", "BM_NewAccessors/100000", "BM_NewAccessors/10000", "(reference)", None),
    ("LonLat2ECI", "BM_LonLat2ECI_Tarnwick", "BM_LonLat2ECI_GeographicLib", "<= 0.7 (GeographicLib)", 0.7),
    ("LonLat2ECI", "BM_LonLat2ECI_Tarnwick", "BM_LonLat2ECI_PROJ", "(reference)", None),
    ("ECI2LonLat", "BM_ECI2LonLat_Tarnwick", "BM_ECI2LonLat_GeographicLib", "<= 0.7 (GeographicLib)", 0.7),
    ("ECI2LonLat", "BM_ECI2LonLat_Tarnwick", "BM_ECI2LonLat_PROJ", "<= 1 (PROJ)", 1.0),
    ("GeoToGauss", "BM_GeoToGauss_Tarnwick", "BM_GeoToGauss_Plain", "<= 1.1 (straight series)", 1.1),
    ("GeoToGauss", "BM_GeoToGauss_Tarnwick", "BM_GeoToGauss_PROJ", "<= 0.5 (PROJ tmerc)", 0.5),
    ("GaussToGeo", "BM_GaussToGeo_Tarnwick", "BM_GaussToGeo_Plain", "<= 1.1 (straight series)", 1.1),
    ("GaussToGeo", "BM_GaussToGeo_Tarnwick", "BM_GaussToGeo_PROJ", "<= 0.5 (PROJ tmerc)", 0.5),
    ("CHCString copy+destroy, 32 ASCII", "BM_StringCopy_Tarnwick/len:32/gbk:0", "BM_StringCopy_std/len:32/gbk:0", "<= 0.5 (std::string)", 0.5),
    ("CHCString copy+destroy, 32 GBK", "BM_StringCopy_Tarnwick/len:32/gbk:1", "BM_StringCopy_std/len:32/gbk:1", "<= 0.5 (std::string)", 0.5),
    ("CHCString copy+destroy, 8", "BM_StringCopy_Tarnwick/len:8/gbk:0", "BM_StringCopy_std/len:8/gbk:0", "(reference: SSO)", None),
    ("CHCString copy+destroy, 600", "BM_StringCopy_Tarnwick/len:600/gbk:0", "BM_StringCopy_std/len:600/gbk:0", "(reference)", None),
    ("CHCString make+copy+destroy, 32 ASCII", "BM_StringMake_Tarnwick/len:32/gbk:0", "BM_StringMake_std/len:32/gbk:0", "<= 1 (std::string)", 1.0),
    ("CHCString make+copy+destroy, 32 GBK", "BM_StringMake_Tarnwick/len:32/gbk:1", "BM_StringMake_std/len:32/gbk:1", "<= 1 (std::string)", 1.0),
    ("CHCString make+copy+destroy, 8", "BM_StringMake_Tarnwick/len:8/gbk:0", "BM_StringMake_std/len:8/gbk:0", "(reference: SSO)", None),
    ("CHCString make+copy+destroy, 600", "BM_StringMake_Tarnwick/len:600/gbk:0", "BM_StringMake_std/len:600/gbk:0", "(reference)", None),
    ("Pool alloc+free, 1 thread", "BM_Pool_Tarnwick/real_time/threads:1", "BM_Pool_malloc/real_time/threads:1", "(reference)", None),
    ("Pool alloc+free, 8 threads", "BM_Pool_Tarnwick/real_time/threads:8", "BM_Pool_malloc/real_time/threads:8", "<= 1 (malloc/free)", 1.0),
]


def measure(b):
    # Wall time for the threaded runs (UseRealTime), CPU time for the rest:
    # on a shared machine it is the less disturbed of the two.
    return b["real_time"] if "real_time" in b["run_name"] else b["cpu_time"]


def fmt_time(b):
    return "%.3g %s" % (measure(b), b["time_unit"])


def in_ns(b):
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    return measure(b) * scale


def main():
    after, ctx = medians(sys.argv[1])
    before = medians(sys.argv[2])[0] if len(sys.argv) > 2 else None
    head = "| Workload | Tarnwick | Peer | Peer time | Ratio | Target | Met |"
    if before:
        head = "| Workload | Tarnwick | Peer | Peer time | Ratio before | Ratio | Target | Met |"
    print(head)
    print("|" + "---|" * (head.count("|") - 1))
    for name, mine, peer, target, limit in ROWS:
        if mine not in after or peer not in after:
            continue
        ratio = in_ns(after[mine]) / in_ns(after[peer])
        met = "" if limit is None else ("yes" if ratio <= limit else "no")
        peer_name = peer.replace("BM_", "")
        cells = [name, fmt_time(after[mine]), peer_name, fmt_time(after[peer])]
        if before:
            if mine in before and peer in before:
                cells.append("%.3f" % (in_ns(before[mine]) / in_ns(before[peer])))
            else:
                cells.append("-")
        cells += ["%.3f" % ratio, target, met]
        print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
