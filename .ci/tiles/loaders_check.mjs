// A second client: loaders.gl's 3D Tiles loader, in plain node, parses each
// tileset.json given and every content it references (external tilesets
// followed), and reports the glTF inside each content. Exit status 1 when
// any of them does not parse.
//
//   node loaders_check.mjs TILESET.json...
import fs from "fs";
import path from "path";
import { parse } from "@loaders.gl/core";
import { Tiles3DLoader } from "@loaders.gl/3d-tiles";

let failed = 0;

function* contentsOf(tile) {
  if (tile.content) yield tile.content.uri ?? tile.content.url;
  for (const c of tile.contents ?? []) yield c.uri;
  for (const child of tile.children ?? []) yield* contentsOf(child);
}

function describe(content) {
  const gltf = content.gltf;
  if (!gltf) return `${content.type}, no glTF`;
  const json = gltf.json ?? gltf;
  const meshes = (json.meshes ?? []).length, accessors = (json.accessors ?? []).length;
  return `${content.type}, glTF ${json.asset?.version}: ${meshes} meshes, ${accessors} accessors`;
}

async function checkTileset(file) {
  const bytes = fs.readFileSync(file);
  const tileset = await parse(bytes, Tiles3DLoader, { "3d-tiles": { isTileset: true }, baseUri: file });
  const json = JSON.parse(bytes.toString("utf8"));
  console.log(`${file}: version ${json.asset.version}, root ${tileset.root ? "parsed" : "missing"}, refine ${json.root.refine}`);
  for (const uri of contentsOf(json.root)) {
    const target = path.join(path.dirname(file), decodeURIComponent(uri));
    try {
      if (target.endsWith(".json")) {
        await checkTileset(target);
        continue;
      }
      const content = await parse(fs.readFileSync(target), Tiles3DLoader,
                                  { "3d-tiles": { loadGLTF: true }, gltf: { loadImages: false } });
      console.log(`  ${uri}: ${describe(content)}`);
      if (!content.gltf) throw new Error("no glTF in the content");
    } catch (e) {
      failed++;
      console.log(`  ${uri}: FAILED: ${e.message}`);
    }
  }
}

for (const file of process.argv.slice(2)) {
  try {
    await checkTileset(file);
  } catch (e) {
    failed++;
    console.log(`${file}: FAILED: ${e.message}`);
  }
}
process.exit(failed ? 1 : 0);
