// Compares the geometry of glTF 2.0 files pairwise: `node compare.js REF OURS
// [REF OURS ...]`; REF may be several files, comma-separated, whose
// primitives are taken one file after the other (the inner tiles of a
// composite tile). For every primitive, in order over the meshes, each
// attribute (matched by semantic, a leading "_" ignored) and the indices
// must have the same count, component type, type, decoded values and, where
// the reference gives them, min and max. Prints every difference; exits 1
// when there is one.
const fs = require('fs');
const path = require('path');

function load(file) {
  const bytes = fs.readFileSync(file);
  let json, bin = null;
  if (bytes.toString('latin1', 0, 4) === 'glTF') {
    let at = 12;
    while (at < bytes.readUInt32LE(8)) {
      const length = bytes.readUInt32LE(at), type = bytes.readUInt32LE(at + 4);
      const data = bytes.subarray(at + 8, at + 8 + length);
      if (type === 0x4E4F534A) json = JSON.parse(data.toString('utf8'));
      if (type === 0x004E4942) bin = data;
      at += 8 + length;
    }
  } else {
    json = JSON.parse(bytes.toString('utf8'));
  }
  const buffers = (json.buffers || []).map((b) => {
    if (b.uri === undefined) return bin;
    if (b.uri.startsWith('data:')) return Buffer.from(b.uri.slice(b.uri.indexOf(',') + 1), 'base64');
    return fs.readFileSync(path.join(path.dirname(file), decodeURIComponent(b.uri)));
  });
  return { json, buffers };
}

const SIZES = { 5120: 1, 5121: 1, 5122: 2, 5123: 2, 5125: 4, 5126: 4 };
const COMPONENTS = { SCALAR: 1, VEC2: 2, VEC3: 3, VEC4: 4, MAT2: 4, MAT3: 9, MAT4: 16 };

function read(buf, at, type) {
  switch (type) {
    case 5120: return buf.readInt8(at);
    case 5121: return buf.readUInt8(at);
    case 5122: return buf.readInt16LE(at);
    case 5123: return buf.readUInt16LE(at);
    case 5125: return buf.readUInt32LE(at);
    default: return buf.readFloatLE(at);
  }
}

function decode(gltf, index) {
  const a = gltf.json.accessors[index];
  const n = COMPONENTS[a.type], size = SIZES[a.componentType];
  const values = new Array(a.count * n).fill(0);
  if (a.bufferView !== undefined) {
    const view = gltf.json.bufferViews[a.bufferView];
    const buf = gltf.buffers[view.buffer];
    const stride = view.byteStride || n * size;
    const start = (view.byteOffset || 0) + (a.byteOffset || 0);
    for (let e = 0; e < a.count; e++) {
      for (let c = 0; c < n; c++) values[e * n + c] = read(buf, start + e * stride + c * size, a.componentType);
    }
  }
  const quantized = ((a.extensions || {}).WEB3D_quantized_attributes || {}).decodeMatrix;
  if (quantized) return dequantize(a, values, n, quantized);
  return { count: a.count, componentType: a.componentType, type: a.type, values, min: a.min, max: a.max };
}

// WEB3D_quantized_attributes: the integers times the (n+1) x (n+1)
// column-major decodeMatrix, as 32-bit floats (the stored form's reading).
function dequantize(a, q, n, m) {
  const values = new Array(q.length);
  const min = new Array(n).fill(Infinity), max = new Array(n).fill(-Infinity);
  for (let e = 0; e < a.count; e++) {
    for (let r = 0; r < n; r++) {
      let v = m[n * (n + 1) + r];
      for (let c = 0; c < n; c++) v += m[c * (n + 1) + r] * q[e * n + c];
      values[e * n + r] = Math.fround(v);
      min[r] = Math.min(min[r], values[e * n + r]);
      max[r] = Math.max(max[r], values[e * n + r]);
    }
  }
  return { count: a.count, componentType: 5126, type: a.type, values, min, max };
}

// Every primitive with the glTF it belongs to.
function primitives(gltf) {
  const out = [];
  for (const mesh of gltf.json.meshes || []) for (const p of mesh.primitives) out.push({ gltf, p });
  return out;
}

function compareAccessor(what, ref, ours, problems) {
  for (const key of ['count', 'componentType', 'type']) {
    if (ref[key] !== ours[key]) problems.push(`${what}: ${key} ${ref[key]} vs ${ours[key]}`);
  }
  if (ref.values.length === ours.values.length) {
    const i = ref.values.findIndex((v, k) => v !== ours.values[k] && !(isNaN(v) && isNaN(ours.values[k])));
    if (i >= 0) problems.push(`${what}: value ${i} is ${ref.values[i]} vs ${ours.values[i]}`);
  }
  for (const key of ['min', 'max']) {
    if (ref[key] && JSON.stringify(ref[key]) !== JSON.stringify(ours[key])) {
      problems.push(`${what}: ${key} ${JSON.stringify(ref[key])} vs ${JSON.stringify(ours[key])}`);
    }
  }
}

let failed = 0;
const args = process.argv.slice(2);
for (let f = 0; f + 1 < args.length; f += 2) {
  const ours = load(args[f + 1]);
  const problems = [];
  const a = [].concat(...args[f].split(',').map((file) => primitives(load(file))));
  const b = primitives(ours);
  if (a.length !== b.length) problems.push(`${a.length} primitives vs ${b.length}`);
  let arrays = 0;
  for (let p = 0; p < Math.min(a.length, b.length); p++) {
    const ref = a[p].gltf, pa = a[p].p, pb = b[p].p;
    const oursBySemantic = {};
    for (const [s, i] of Object.entries(pb.attributes)) oursBySemantic[s.replace(/^_/, '')] = i;
    for (const [s, i] of Object.entries(pa.attributes)) {
      const key = s.replace(/^_/, '');
      if (oursBySemantic[key] === undefined) { problems.push(`primitive ${p}: no ${s}`); continue; }
      compareAccessor(`primitive ${p} ${s}`, decode(ref, i), decode(ours, oursBySemantic[key]), problems);
      arrays++;
    }
    if ((pa.indices === undefined) !== (pb.indices === undefined)) problems.push(`primitive ${p}: indices differ`);
    if (pa.indices !== undefined && pb.indices !== undefined) {
      compareAccessor(`primitive ${p} indices`, decode(ref, pa.indices), decode(ours, pb.indices), problems);
      arrays++;
    }
    if ((pa.mode === undefined ? 4 : pa.mode) !== (pb.mode === undefined ? 4 : pb.mode)) {
      problems.push(`primitive ${p}: mode differs`);
    }
  }
  const refNames = args[f].split(',').map((file) => path.basename(file)).join(', ');
  console.log(`${args[f + 1]}: ${arrays} arrays compared with ${refNames}: ` +
              (problems.length ? `${problems.length} differences` : 'identical'));
  for (const p of problems.slice(0, 10)) console.log(`  ${p}`);
  if (problems.length) failed++;
}
process.exit(failed ? 1 : 0);
