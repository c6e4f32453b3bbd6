// Writes the binary glTF embedded in a b3dm or i3dm tile as a file of its
// own: `node extract.js TILE OUT`. The header forms (b3dm of 28, 24 and 20
// bytes; i3dm of 32 and the 28 bytes of 2016) are told apart as the import
// tells them: by the "glTF" magic their lengths point at. A composite tile
// gives OUT.0.glb, OUT.1.glb, ... for its inner tiles in order, depth
// first. Prints the files written, comma-separated. Exits 2, writing
// nothing, where a glTF is given by URI (gltfFormat 0) or a tile is of
// another kind.
const fs = require('fs');
const [tile, out] = process.argv.slice(2);

// header size, offsets of the lengths before the glTF, of gltfFormat, of the glTF's length
const FORMS = {
  b3dm: [[28, [12, 16, 20, 24], 0, 0], [24, [12, 16], 0, 0], [20, [16], 0, 0]],
  i3dm: [[32, [12, 16, 20, 24], 28, 0], [28, [12], 20, 16]],
};
// The binary glTF files of tile `b`, or null.
function models(b) {
  const u32 = (at) => (at === 0 ? 0 : b.readUInt32LE(at));
  const end = Math.min(b.length >= 12 ? u32(8) : 0, b.length);
  const magic = b.toString('latin1', 0, 4);
  if (magic === 'cmpt') {
    const found = [];
    for (let at = 16, n = 0; n < u32(12); n++) {
      if (at + 12 > end) return null;
      const inner = models(b.subarray(at, Math.min(at + b.readUInt32LE(at + 8), end)));
      if (!inner) return null;
      found.push(...inner);
      at += b.readUInt32LE(at + 8);
    }
    return found;
  }
  for (const [header, lengths, format, modelLength] of FORMS[magic] || []) {
    if (end < header) continue;
    const start = lengths.reduce((at, field) => at + u32(field), header);
    const stop = modelLength ? start + u32(modelLength) : end;
    if (stop > end || start + 4 > stop || b.toString('latin1', start, start + 4) !== 'glTF') continue;
    if (format && u32(format) !== 1) continue;
    return [b.subarray(start, stop)];
  }
  return null;
}

const found = models(fs.readFileSync(tile));
if (!found) process.exit(2);
const names = found.length === 1 && !tile.endsWith('.cmpt') ? [out] : found.map((_, i) => `${out}.${i}.glb`);
found.forEach((bytes, i) => fs.writeFileSync(names[i], bytes));
console.log(names.join(','));
