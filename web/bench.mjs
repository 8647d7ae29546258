// Benchmark of the web edition (figures, not a test):
//  - batch cycles per second of the web build in node, output kept but not
//    drawn, against the native software-extended build on the same batch
//    from a file to /dev/null;
//  - from the page's request to the first prompt drawn, served from
//    127.0.0.1, in headless Chromium (a fresh cache each time);
//  - from Enter to the next prompt drawn.
// usage: node web/bench.mjs SITE NATIVE_SOFT LOCALE_DIR NODE_MODULES [SITE_BEFORE]
//   SITE_BEFORE  another build of the site, whose pages are timed in turn
//                with this one's
import { spawnSync } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { runBatch } from './tests/batch.mjs';
import { circuits } from './tests/circuits.mjs';
import { serve } from './tests/serve.mjs';
import { launch } from './tests/browsers.mjs';

const [site, native, locale, nodeModules, before] = process.argv.slice(2).map(p => resolve(p));
const median = a => [...a].sort((x, y) => x - y)[a.length >> 1];

const CYCLES = 100000;
const batch = Buffer.from(circuits(CYCLES, 3));

// The native program as a batch runs: from a file to /dev/null; once more
// into a pipe, for its bytes.
const file = join(mkdtempSync(join(tmpdir(), 'biascalc-')), 'batch');
writeFileSync(file, batch);
const env = { LOCPATH: locale, LC_ALL: 'ja_JP.SJIS' };
function runNative() {
  const stdio = [openSync(file, 'r'), openSync('/dev/null', 'w'), 'inherit'];
  const t = performance.now();
  spawnSync(native, { stdio, env });
  const s = (performance.now() - t) / 1000;
  stdio.slice(0, 2).forEach(fd => closeSync(fd));
  return s;
}

// Turn about, the best of each: a busy machine slows both alike.
let web = Infinity, soft = Infinity, webOut;
for (let i = 0; i < 7; i++) {
  const t = performance.now();
  webOut = (await runBatch(site, batch)).out;  // kept, not drawn
  web = Math.min(web, (performance.now() - t) / 1000);
  soft = Math.min(soft, runNative());
}
webOut = Buffer.concat(webOut);
const nativeOut = spawnSync(native, { input: batch, env, maxBuffer: 1 << 30 }).stdout;
console.log(`batch of ${CYCLES} cycles (${webOut.length} bytes out, ${webOut.equals(nativeOut) ? 'the same' : 'DIFFERENT'} bytes)`);
console.log(`  web build in node:       ${(CYCLES / web).toFixed(0)} cycles/s`);
console.log(`  native soft extended:    ${(CYCLES / soft).toFixed(0)} cycles/s`);
console.log(`  web / native:            ${(100 * soft / web).toFixed(0)} %`);

const server = await serve(site);
const browser = await launch('chromium', nodeModules);

// Records, in the page's own clock, when a row of #screen first ends with
// a prompt's question mark and blank, and when each key went down.
const watch = () => {
  window.drawn = [];
  window.keys = [];
  window.frames = [];  // [at the key, at the draw] in frames counted by rAF
  let last = '', frame = 0;
  const tick = () => { frame++; requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  addEventListener('keydown', e => { window.keys.push(e.timeStamp); window.frames.push([frame]); }, true);
  new MutationObserver(() => {
    const t = performance.now();
    const text = document.getElementById('screen').innerText.trimEnd();
    if (/？$|。$/.test(text) && text !== last) {
      window.drawn.push(t);
      window.frames.at(-1)?.push(frame);
    }
    last = text;
  }).observe(document, { subtree: true, childList: true, characterData: true });
};

// One fresh load of a site: its first prompt, each Enter's next prompt.
async function load(url, { first, enter, frames }) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.evaluateOnNewDocument(watch);
  await page.goto(url);
  await page.waitForFunction(() => window.drawn.length > 0);
  first.push(await page.evaluate(() => window.drawn[0]));
  for (const e of ['12', '999', '470', '4.7', '100', '0.6']) {
    const n = await page.evaluate(() => window.drawn.length);
    await page.keyboard.type(e);
    await page.keyboard.press('Enter');
    await page.waitForFunction(n => window.drawn.length > n, {}, n);
  }
  const [drawn, keys, f] = await page.evaluate(() => [window.drawn, window.keys, window.frames]);
  frames.push(...f.filter(x => x.length === 2).map(([k, d]) => d - k));
  // Each entry's Enter is its last key.
  let k = 0;
  for (const e of ['12', '999', '470', '4.7', '100', '0.6']) {
    k += e.length + 1;
    enter.push(drawn[enter.length % 6 + 1] - keys[k - 1]);
  }
  await context.close();
}

// This site, and the one before (if given), taking turns, each first in
// every other turn.
const runs = [[site, server]];
if (before)
  runs.push([before, await serve(before)]);
const times = runs.map(() => ({ first: [], enter: [], frames: [] }));
for (let i = 0; i < 15; i++)
  for (const n of i % 2 ? [...runs.keys()].reverse() : runs.keys())
    await load(runs[n][1].url, times[n]);
for (const [n, [dir, s]] of runs.entries()) {
  const { first, enter, frames } = times[n];
  console.log(runs.length > 1 ? `${dir}:` : '');
  console.log(`page request to first prompt drawn: median ${median(first).toFixed(0)} ms, ` +
    `max ${Math.max(...first).toFixed(0)} ms (${first.length} loads, fresh cache)`);
  console.log(`Enter to next prompt drawn:         median ${median(enter).toFixed(1)} ms, ` +
    `max ${Math.max(...enter).toFixed(1)} ms; drawn in the frame after the key: ` +
    `${frames.filter(n => n <= 1).length} of ${frames.length} Enters`);
  s.close();
}
await browser.close();
