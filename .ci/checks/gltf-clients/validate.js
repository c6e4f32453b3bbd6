// Validates glTF 2.0 files; prints each file's counts and every error and
// warning. `--strict` first: warnings fail too. Exits 1 when a file fails.
const fs = require('fs');
const path = require('path');
const validator = require('gltf-validator');
async function main() {
  let args = process.argv.slice(2);
  const strict = args[0] === '--strict';
  if (strict) args = args.slice(1);
  let failed = 0;
  for (const file of args) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
      uri: path.basename(file),
      externalResourceFunction: (uri) =>
        Promise.resolve(new Uint8Array(fs.readFileSync(path.join(path.dirname(file), decodeURIComponent(uri))))),
    });
    const issues = report.issues;
    console.log(`${file}: ${issues.numErrors} errors, ${issues.numWarnings} warnings, ${issues.numInfos} infos`);
    for (const m of issues.messages) {
      if (m.severity <= 1) {
        console.log(`  ${m.severity === 0 ? 'ERROR' : 'warning'} ${m.code} ${m.pointer || ''}: ${m.message}`);
      }
    }
    if (issues.numErrors > 0 || (strict && issues.numWarnings > 0)) failed++;
  }
  process.exit(failed ? 1 : 0);
}
main().catch((e) => { console.error(e); process.exit(2); });
