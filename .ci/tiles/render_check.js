// Opens the viewer page in headless Chromium for each tileset and checks what
// it shows: every tile loads, none fails, the picture differs from the empty
// globe, and no request leaves 127.0.0.1.
//
//   node render_check.js ORIGIN SHOTS_DIR NAME=TILESET_PATH...
//
// ORIGIN is the static server's root (http://127.0.0.1:PORT); the page is
// ORIGIN/index.html and each TILESET_PATH is relative to ORIGIN. A screenshot
// of each tileset goes to SHOTS_DIR/NAME.png. Exit status 1 on any failure.
"use strict";
const path = require("path");
const puppeteer = require("puppeteer-core");

const [origin, shots, ...cases] = process.argv.slice(2);
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";

function localUrl(url) {
  if (url.startsWith("data:") || url.startsWith("blob:")) return true;
  try {
    return new URL(url).hostname === "127.0.0.1";
  } catch (e) {
    return false;
  }
}

async function show(browser, name, tileset) {
  const page = await browser.newPage();
  await page.setViewport({ width: 960, height: 640 });
  const outside = [];
  const pageErrors = [];
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    if (localUrl(request.url())) return request.continue();
    outside.push(request.url());
    return request.abort();
  });
  page.on("pageerror", (e) => pageErrors.push(String(e)));
  const url = `${origin}/index.html?duration=0&tileset=${encodeURIComponent("/" + tileset)}`;
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction("window.tarnwickReport && window.tarnwickReport.done", { timeout: 180000, polling: 250 });
  const report = await page.evaluate(() => window.tarnwickReport);
  await page.screenshot({ path: path.join(shots, `${name}.png`) });
  await page.close();

  const problems = [];
  if (report.error) problems.push(`page error: ${report.error}`);
  if (report.failed > 0) problems.push(`${report.failed} tiles failed: ${report.failures.join("; ")}`);
  if (report.tilesLoaded === 0) problems.push("no tile loaded");
  if (report.differingPixels === 0) problems.push("no pixel differs from the empty globe");
  if (report.timedOut) problems.push("the tiles did not finish loading in time");
  if (outside.length > 0) problems.push(`requests left 127.0.0.1: ${outside.join(", ")}`);
  for (const e of pageErrors) problems.push(`script error: ${e}`);
  console.log(`${name}: ${report.tilesLoaded} tiles loaded, ${report.failed} failed, ` +
              `${report.differingPixels} of ${report.totalPixels} pixels differ from the empty globe` +
              (problems.length ? `\n  FAILED: ${problems.join("\n  FAILED: ")}` : ""));
  return problems.length === 0;
}

async function main() {
  const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--ignore-gpu-blocklist", "--window-size=960,640"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromium, headless: false, args });
  let failed = 0;
  try {
    for (const c of cases) {
      const at = c.indexOf("=");
      if (!(await show(browser, c.slice(0, at), c.slice(at + 1)))) failed++;
    }
  } finally {
    await browser.close();
  }
  process.exit(failed ? 1 : 0);
}
main().catch((e) => {
  console.error(e);
  process.exit(2);
});
