// Benchmark of the web edition (figures, not a test):
//  - batch cycles per second of the web build in node, output kept but not
//    drawn, against the native software-extended build on the same batch
//    from a file to /dev/null;
//  - from the page's request to the first prompt drawn, served from
//    127.0.0.1, in headless Chromium (a fresh cache each time);
//  - from Enter to the next prompt drawn;
//  - the design section: rows a second of the table of circuits in node,
//    10,000 rows pasted in the page (how long, and the longest frame
//    meanwhile), and the frames from a cycle's last Enter to the section
//    drawn, and how long its drawing took;
//  - with BEFORE_SITE, the first prompt of that site too, the two taking
//    turns load by load.
// usage: node web/bench.mjs SITE NATIVE_SOFT LOCALE_DIR [BEFORE_SITE]
import { spawnSync } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { runBatch } from './tests/batch.mjs';
import { circuits, circuitBatch } from './tests/circuits.mjs';
import { serve } from './tests/serve.mjs';
import { launch } from './tests/browsers.mjs';

const [site, native, locale, before] = process.argv.slice(2).map(p => resolve(p));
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

// The table of circuits: 10,000 rows, six cells each, as pasted.
const ROWS = 10000;
const pasted = circuitBatch(ROWS, 9).cycles.map(c => c.join('\t')).join('\n');
// With the site's texts.
const { Solver } = await import(pathToFileURL(site + '/design-solver.js'));
const { circuits: solveTable } = await import(pathToFileURL(site + '/design-model.js'));
const solver = await Solver.load(readFileSync(site + '/biasdesign.wasm'));
let table = Infinity;
for (let i = 0; i < 3; i++) {
  const t = performance.now();
  let n = 0;
  for (const _ of solveTable(solver, pasted))
    n++;
  table = Math.min(table, (performance.now() - t) / 1000);
  if (n !== ROWS)
    throw new Error(`${n} rows solved of ${ROWS}`);
}
console.log(`table of circuits in node:  ${(ROWS / table).toFixed(0)} rows/s (${ROWS} rows), ` +
  `beside the web build's ${(CYCLES / web).toFixed(0)} cycles/s`);

const server = await serve(site);
const beforeServer = before ? await serve(before) : null;
const browser = await launch('chromium');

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

const first = [], firstBefore = [], enter = [], frames = [], section = [], sectionMs = [];
for (let i = 0; i < 15; i++) {
  if (beforeServer) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.evaluateOnNewDocument(watch);
    await page.goto(beforeServer.url);
    await page.waitForFunction(() => window.drawn.length > 0);
    firstBefore.push(await page.evaluate(() => window.drawn[0]));
    await context.close();
  }
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.evaluateOnNewDocument(watch);
  await page.evaluateOnNewDocument(() => addEventListener('DOMContentLoaded', () => {
    document.getElementById('design')?.addEventListener('drawn', e => {
      window.sectionFrame = window.frameCount;
      window.sectionMs = e.detail?.ms;
    });
    new MutationObserver(() => {
      if (window.menuFrame === undefined && document.getElementById('screen').innerText.trimEnd().endsWith('選択してください。')) {
        window.menuFrame = window.frameCount;
      }
    }).observe(document.getElementById('screen'), { subtree: true, childList: true, characterData: true });
    window.frameCount = 0;
    const tick = () => { window.frameCount++; requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
  }));
  await page.goto(server.url);
  await page.waitForFunction(() => window.drawn.length > 0);
  first.push(await page.evaluate(() => window.drawn[0]));
  await page.waitForFunction(() => document.getElementById('design') && !document.getElementById('design').hidden);
  for (const e of ['12', '999', '470', '4.7', '100', '0.6']) {
    const n = await page.evaluate(() => window.drawn.length);
    await page.keyboard.type(e);
    await page.keyboard.press('Enter');
    await page.waitForFunction(n => window.drawn.length > n, {}, n);
  }
  await page.waitForFunction(() => window.sectionFrame !== undefined);
  section.push(await page.evaluate(() => window.sectionFrame - window.menuFrame));
  sectionMs.push(await page.evaluate(() => window.sectionMs));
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
console.log(`page request to first prompt drawn: median ${median(first).toFixed(0)} ms, ` +
  `max ${Math.max(...first).toFixed(0)} ms (${first.length} loads, fresh cache)`);
if (beforeServer)
  console.log(`  the site before, taking turns: median ${median(firstBefore).toFixed(0)} ms, ` +
    `max ${Math.max(...firstBefore).toFixed(0)} ms`);
console.log(`design section drawn: median ${median(section)} frames after the menu's frame (${section.join(' ')}); ` +
  `its drawing (figures and tables) median ${median(sectionMs).toFixed(1)} ms, max ${Math.max(...sectionMs).toFixed(1)} ms, ` +
  'beside a frame\'s 16 ms');

// 10,000 rows pasted into the design section's table.
{
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(server.url);
  await page.waitForFunction(() => document.getElementById('design') && !document.getElementById('design').hidden);
  await page.evaluate(text => new Promise(r => {
    document.getElementById('design-paste').value = text;  // pasted: the field drawn before the clock starts
    requestAnimationFrame(() => requestAnimationFrame(r));
  }), pasted);
  const [ms, longest, rows] = await page.evaluate(() => new Promise(done => {
    let last = performance.now(), longest = 0, going = true;
    const tick = () => {
      const t = performance.now();
      longest = Math.max(longest, t - last);
      last = t;
      if (going)
        requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    const t0 = performance.now();
    document.getElementById('design-circuits').addEventListener('solved', e => {
      going = false;
      done([performance.now() - t0, longest, e.detail.rows]);
    }, { once: true });
    document.getElementById('design-solve').click();
  }));
  console.log(`table of ${rows} circuits in the page: ${ms.toFixed(0)} ms (${(rows / ms * 1000).toFixed(0)} rows/s), ` +
    `longest frame meanwhile ${longest.toFixed(0)} ms`);
  await context.close();
}
console.log(`Enter to next prompt drawn:         median ${median(enter).toFixed(1)} ms, ` +
  `max ${Math.max(...enter).toFixed(1)} ms; drawn in the frame after the key: ` +
  `${frames.filter(n => n <= 1).length} of ${frames.length} Enters`);
await browser.close();
server.close();
beforeServer?.close();
