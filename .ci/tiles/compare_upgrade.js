// Compares `tarnwick tiles upgrade` with 3d-tiles-tools' own upgrade of the
// same legacy tileset, both as 3D Tiles 1.1:
//   - the tile trees: at each tile the transform, bounding volume, geometric
//     error, refine (as it applies, inherited from the parent) and whether
//     it has content, with external tilesets followed;
//   - each content's decoded geometry: every triangle (or point of another
//     mode) carried to the content's scene space by its nodes, compared as
//     sorted lists within 1 mm, and its property table (batch table), value
//     by value.
// A content that the reference leaves in its legacy form is reported, not
// compared. A tile that the reference keeps with neither content nor children (its
// content file was missing) may be absent from ours: under REPLACE such a
// tile would hide its parent. Exit status 1 on any other difference.
//
//   node compare_upgrade.js OURS_DIR REFERENCE_DIR [TILESET_NAME]
"use strict";
const fs = require("fs");
const path = require("path");

const [ours, reference, name = "tileset.json"] = process.argv.slice(2);
const problems = [];
let contents = 0, skipped = 0, tables = 0;

function close(a, b, tolerance) {
  if (typeof a === "number" && typeof b === "number") {
    return Math.abs(a - b) <= tolerance * Math.max(1, Math.abs(a), Math.abs(b));
  }
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((x, i) => close(x, b[i], tolerance));
  if (a && b && typeof a === "object" && typeof b === "object") {
    const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
    return [...keys].every((k) => close(a[k], b[k], tolerance));
  }
  return a === b;
}

// --- glTF 2.0 binary decoding --------------------------------------------
const COMPONENT = { 5120: [1, "getInt8"], 5121: [1, "getUint8"], 5122: [2, "getInt16"], 5123: [2, "getUint16"],
                    5125: [4, "getUint32"], 5126: [4, "getFloat32"] };
const COUNT = { SCALAR: 1, VEC2: 2, VEC3: 3, VEC4: 4, MAT2: 4, MAT3: 9, MAT4: 16 };

function readGlb(file) {
  const b = fs.readFileSync(file);
  if (b.toString("latin1", 0, 4) !== "glTF" || b.readUInt32LE(4) !== 2) throw new Error(`${file}: not a glTF 2.0 binary`);
  const jsonLength = b.readUInt32LE(12);
  const json = JSON.parse(b.toString("utf8", 20, 20 + jsonLength));
  const at = 20 + jsonLength;
  const bin = at < b.length ? b.subarray(at + 8, at + 8 + b.readUInt32LE(at)) : Buffer.alloc(0);
  return { json, bin };
}

function readAccessor(glb, index) {
  const a = glb.json.accessors[index];
  const view = glb.json.bufferViews[a.bufferView];
  const [size, getter] = COMPONENT[a.componentType];
  const n = COUNT[a.type];
  const stride = view.byteStride || size * n;
  const data = new DataView(glb.bin.buffer, glb.bin.byteOffset + (view.byteOffset || 0) + (a.byteOffset || 0));
  const out = [];
  for (let i = 0; i < a.count; i++) {
    const element = [];
    for (let k = 0; k < n; k++) element.push(data[getter](i * stride + k * size, true));
    out.push(element);
  }
  return out;
}

function multiply(a, b) {
  const m = new Array(16).fill(0);
  for (let c = 0; c < 4; c++) for (let r = 0; r < 4; r++) for (let k = 0; k < 4; k++) m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
  return m;
}

function nodeMatrix(node) {
  if (node.matrix) return node.matrix;
  const [tx, ty, tz] = node.translation || [0, 0, 0];
  const [x, y, z, w] = node.rotation || [0, 0, 0, 1];
  const [sx, sy, sz] = node.scale || [1, 1, 1];
  const r = [1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
             2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
             2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0, tx, ty, tz, 1];
  for (let k = 0; k < 3; k++) r[k] *= sx, r[4 + k] *= sy, r[8 + k] *= sz;
  return r;
}

function apply(m, p) {
  return [0, 1, 2].map((r) => m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r]);
}

// Every triangle of the content as three scene-space points, the corners
// rotated so that the smallest comes first (winding kept), sorted.
function geometry(file) {
  const glb = readGlb(file);
  const shapes = [];
  const visit = (index, parent) => {
    const node = glb.json.nodes[index];
    const m = multiply(parent, nodeMatrix(node));
    if (node.mesh !== undefined) {
      for (const p of glb.json.meshes[node.mesh].primitives) {
        const positions = readAccessor(glb, p.attributes.POSITION).map((q) => apply(m, q));
        const indices = p.indices !== undefined ? readAccessor(glb, p.indices).map((e) => e[0]) : positions.map((_, i) => i);
        const mode = p.mode === undefined ? 4 : p.mode;
        const per = mode === 4 ? 3 : 1;
        for (let i = 0; i + per <= indices.length; i += per) {
          const corners = indices.slice(i, i + per).map((k) => positions[k]);
          let first = 0;
          for (let k = 1; k < per; k++) if (compare(corners[k], corners[first]) < 0) first = k;
          shapes.push([...corners.slice(first), ...corners.slice(0, first)].flat());
        }
      }
    }
    for (const c of node.children || []) visit(c, m);
  };
  const identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
  for (const root of glb.json.scenes[glb.json.scene || 0].nodes || []) visit(root, identity);
  return shapes.sort(compare);
}

function compare(a, b) {
  for (let i = 0; i < a.length; i++) {
    const d = Math.round(a[i] * 1000) - Math.round(b[i] * 1000);
    if (d !== 0) return d;
  }
  return 0;
}

function compareGeometry(where, ourFile, refFile) {
  contents++;
  const a = geometry(ourFile), b = geometry(refFile);
  if (a.length !== b.length) return problems.push(`${where}: ${a.length} triangles, the reference ${b.length}`);
  for (let i = 0; i < a.length; i++) {
    if (!a[i].every((x, k) => Math.abs(x - b[i][k]) <= 1e-3)) {
      return problems.push(`${where}: triangle ${i} differs: ${a[i].join(",")} against ${b[i].join(",")}`);
    }
  }
}

// The content's property table (EXT_structural_metadata) as
// { name: [values] }, or null when it has none.
const SCALAR = { INT8: [1, "getInt8"], UINT8: [1, "getUint8"], INT16: [2, "getInt16"], UINT16: [2, "getUint16"],
                 INT32: [4, "getInt32"], UINT32: [4, "getUint32"], FLOAT32: [4, "getFloat32"],
                 FLOAT64: [8, "getFloat64"] };

function propertyTable(file) {
  const glb = readGlb(file);
  const metadata = glb.json.extensions && glb.json.extensions.EXT_structural_metadata;
  if (!metadata) return null;
  const table = metadata.propertyTables[0];
  const properties = metadata.schema.classes[table.class].properties;
  const view = (index) => {
    const v = glb.json.bufferViews[index];
    return new DataView(glb.bin.buffer, glb.bin.byteOffset + (v.byteOffset || 0), v.byteLength);
  };
  const out = {};
  for (const [name, p] of Object.entries(table.properties)) {
    const type = properties[name], data = view(p.values), values = [];
    for (let i = 0; i < table.count; i++) {
      if (type.type === "SCALAR") {
        const [size, getter] = SCALAR[type.componentType];
        values.push(data[getter](i * size, true));
      } else if (type.type === "BOOLEAN") {
        values.push(((data.getUint8(i >> 3) >> (i & 7)) & 1) === 1);
      } else if (type.type === "STRING") {
        const offsets = view(p.stringOffsets);
        const [size, getter] = SCALAR[p.stringOffsetType || "UINT32"];
        const a = offsets[getter](i * size, true), b = offsets[getter]((i + 1) * size, true);
        values.push(Buffer.from(data.buffer, data.byteOffset + a, b - a).toString("utf8"));
      } else {
        values.push(`(${type.type})`);
      }
    }
    out[name] = values;
  }
  return out;
}

// Property values agree within float32 rounding: the reference narrows
// numbers to the smallest type that holds them, ours keeps doubles.
function compareProperties(where, ourFile, refFile) {
  const a = propertyTable(ourFile), b = propertyTable(refFile);
  if (!a || !b) {
    if (a || b) problems.push(`${where}: property table ${a ? "only in ours" : "only in the reference"}`);
    return;
  }
  tables++;
  const names = Object.keys(a).sort(), refNames = Object.keys(b).sort();
  if (names.join() !== refNames.join()) return problems.push(`${where}: properties ${names} against ${refNames}`);
  for (const name of names) {
    if (!close(a[name], b[name], 1e-6)) problems.push(`${where}: property ${name} differs`);
  }
}

// --- tile trees -------------------------------------------------------------
function compareTiles(where, ourTile, refTile, ourDir, refDir, refine) {
  const ourRefine = ourTile.refine || refine, refRefine = refTile.refine || refine;
  for (const key of ["transform", "boundingVolume", "viewerRequestVolume", "geometricError"]) {
    if (!close(ourTile[key], refTile[key], 1e-12)) {
      problems.push(`${where}: ${key} ${JSON.stringify(ourTile[key])} against ${JSON.stringify(refTile[key])}`);
    }
  }
  if (ourRefine !== refRefine) problems.push(`${where}: refine ${ourRefine} against ${refRefine}`);
  const ourUri = ourTile.content && ourTile.content.uri, refUri = refTile.content && refTile.content.uri;
  if (!!ourUri !== !!refUri) {
    problems.push(`${where}: content ${ourUri} against ${refUri}`);
  } else if (ourUri) {
    const ourFile = path.join(ourDir, decodeURIComponent(ourUri)), refFile = path.join(refDir, decodeURIComponent(refUri));
    if (ourUri.endsWith(".json")) {
      compareTileset(`${where} > ${ourUri}`, ourFile, refFile);
    } else if (!refUri.endsWith(".glb")) {
      // 3d-tiles-tools leaves a content it cannot read as it was (its log
      // says why): there is no geometry to compare with.
      console.log(`  ${where}: the reference could not upgrade ${refUri}; its geometry is not compared`);
      skipped++;
    } else {
      compareGeometry(`${where} ${ourUri}`, ourFile, refFile);
      compareProperties(`${where} ${ourUri}`, ourFile, refFile);
    }
  }
  const ourChildren = ourTile.children || [];
  const refChildren = (refTile.children || []).filter((c, i) => {
    const emptyLeaf = !c.content && !(c.children && c.children.length);
    if (emptyLeaf && ourChildren.length < (refTile.children || []).length) {
      console.log(`  ${where} child ${i}: the reference keeps an empty tile (its content was missing); ours leaves it out`);
      return false;
    }
    return true;
  });
  if (ourChildren.length !== refChildren.length) {
    return problems.push(`${where}: ${ourChildren.length} children against ${refChildren.length}`);
  }
  ourChildren.forEach((c, i) => compareTiles(`${where}/${i}`, c, refChildren[i], ourDir, refDir, ourRefine));
}

function compareTileset(where, ourFile, refFile) {
  const a = JSON.parse(fs.readFileSync(ourFile, "utf8")), b = JSON.parse(fs.readFileSync(refFile, "utf8"));
  if (a.asset.version !== "1.1") problems.push(`${where}: asset version ${a.asset.version}`);
  if (!close(a.geometricError, b.geometricError, 1e-12)) problems.push(`${where}: tileset geometricError differs`);
  compareTiles(`${where} root`, a.root, b.root, path.dirname(ourFile), path.dirname(refFile), undefined);
}

try {
  compareTileset(path.basename(ours), path.join(ours, name), path.join(reference, name));
} catch (e) {
  problems.push(String(e && e.stack ? e.stack : e));
}
for (const p of problems) console.log(`  DIFFERS: ${p}`);
console.log(`${ours}: ${problems.length ? "differs from" : "matches"} 3d-tiles-tools' upgrade (${contents} contents and ${tables} property tables compared, ${skipped} contents not upgraded by the reference)`);
process.exit(problems.length ? 1 : 0);
