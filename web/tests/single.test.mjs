// The page as one file (biascalc-page.html), copied alone into a folder and
// opened from there by its file:// address, as a person opens it from disk:
// in headless Chromium (no flags but the suite's own, offline) and Firefox
// ESR, the README's cycle typed at its window gives 6.30 V and 1.21 mA, the
// circuit shows them and the design section is drawn, with the same text as
// the served site's for that cycle in that browser, and so for a cycle that
// the section notes; 999 ends the run.  And
// `cmake --install` of the web build puts that file under share/biascalc/.
// And the Windows program's icon (cmake/win64/biascalc.ico) is the page's,
// as web/icons.mjs renders it.
//   PAGE       the file (build-web/biascalc-page.html), in the web build's folder
//   SITE       the built site, served to compare with
//   NODE_DIR   where npm ci put puppeteer-core
//   ARTIFACTS  where the screenshots go
import { test as eachTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { serve } from './serve.mjs';
import { closeAll, launch, selected, tested } from './browsers.mjs';
import { inactive, prompt, rows, stopAtFirstFailure } from './screen.mjs';
import { icoPath, icoSizes, pixels, render } from '../icons.mjs';

const test = selected(stopAtFirstFailure(eachTest));
const artifacts = process.env.ARTIFACTS;
mkdirSync(artifacts, { recursive: true });

// Alone in a folder whose name has a blank and Japanese in it.
const folder = mkdtempSync(join(tmpdir(), 'ページ '));
copyFileSync(process.env.PAGE, join(folder, 'biascalc-page.html'));
const address = pathToFileURL(join(folder, 'biascalc-page.html')).href;

let site;
const browsers = {};
before(async () => {
  site = await serve(process.env.SITE);
  for (const name of tested)
    browsers[name] = await launch(name);
});
after(async () => {
  await closeAll(Object.values(browsers));
  site?.close();
  rmSync(folder, { recursive: true, force: true });
});

const VCC = '　　 電源電圧      (V)？', MENU = '        選択してください。';
// A refused entry first (its message and the prompt again), then the README's
// cycle; then, after the menu's 1, one whose Rc was typed in ohms, which the
// design section notes.
const CYCLE = '-1 12 999 470 4.7 100 0.6', NOTED = '1 12 999 470 4700 100 0.6';

// A cycle typed at a page; answers what its window, circuit and design
// section show once the section is drawn for it (its Rc in the section's
// line of the cycle).
async function cycle(page, entries) {
  for (const e of entries.split(' ')) {
    await page.keyboard.type(e);
    await page.keyboard.press('Enter');
  }
  await prompt(page, MENU);
  await page.waitForFunction(rc => !document.getElementById('design').hidden &&
    document.getElementById('design-state').textContent.includes(`Rc ${rc}`), { timeout: 10000 },
  entries.split(' ').at(-3));
  return {
    screen: await rows(page),
    circuit: await page.$eval('#circuit', e => e.textContent),
    design: await page.$eval('#design', e => e.innerText),
  };
}

async function open(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', e => page.errors.push(String(e.message || e)));
  if (browser === browsers.chromium) {
    await page.setViewport({ width: 1280, height: 800 });
    if (url.startsWith('file:'))
      await page.setOfflineMode(true);
  }
  await page.goto(url);
  await prompt(page, VCC, 10000);
  return page;
}

test('cmake --install puts the file under share/biascalc/', () => {
  const prefix = join(folder, 'installed');
  const r = spawnSync('cmake', ['--install', dirname(process.env.PAGE), '--prefix', prefix], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stdout + r.stderr);
  assert.ok(readFileSync(join(prefix, 'share/biascalc/biascalc-page.html')).equals(readFileSync(process.env.PAGE)));
});

test('chromium: the Windows icon: the page\'s icon at 16, 24, 32, 48 and 256 pixels', async () => {
  const ico = readFileSync(icoPath), svg = readFileSync(process.env.SITE + '/icon.svg', 'latin1');
  assert.equal(ico.readUInt16LE(2), 1);
  assert.deepEqual(Array.from({ length: ico.readUInt16LE(4) }, (_, i) => ico[6 + 16 * i] || 256), icoSizes);
  const page = await browsers.chromium.newPage();
  for (let i = 0; i < icoSizes.length; i++) {
    const size = icoSizes[i], e = 6 + 16 * i;
    const image = ico.subarray(ico.readUInt32LE(e + 12), ico.readUInt32LE(e + 12) + ico.readUInt32LE(e + 8));
    let kept;
    if (image.readUInt32BE(0) === 0x89504e47) {
      kept = await pixels(page, 'data:image/png;base64,' + image.toString('base64'), size);
    } else {
      // A 32-bit bitmap, its rows bottom up, BGRA.
      assert.deepEqual([image.readInt32LE(4), image.readInt32LE(8), image.readUInt16LE(14)], [size, 2 * size, 32]);
      kept = [];
      for (let y = size - 1; y >= 0; y--)
        for (let x = 0; x < size; x++) {
          const at = 40 + (y * size + x) * 4;
          kept.push(image[at + 2], image[at + 1], image[at], image[at + 3]);
        }
    }
    const drawn = await render(page, svg, size);
    let off = 0;
    kept.forEach((v, j) => { off += Math.abs(v - drawn[j]) > 8; });
    assert.ok(off < drawn.length / 1000, `biascalc.ico at ${size}: ${off} of ${drawn.length} values differ`);
  }
  await page.close();
});

// A site whose page loads a file that the one file would not hold: the
// build stops, naming it.
test('a file of the page that it would not hold stops the build', () => {
  const copy = join(folder, 'site');
  cpSync(process.env.SITE, copy, { recursive: true });
  const index = join(copy, 'index.html');
  writeFileSync(index, readFileSync(index, 'utf8').replace('</body>', '<img src="extra.png" alt="">\n</body>'));
  const r = spawnSync(process.execPath, [fileURLToPath(new URL('../single.mjs', import.meta.url)), copy,
    join(folder, 'broken.html')], { encoding: 'utf8', env: { ...process.env, NODE_PATH: '/usr/share/nodejs' } });
  assert.equal(r.status, 1, r.stdout + r.stderr);
  assert.match(r.stderr, /loads extra\.png, which this page does not hold/);
});

for (const name of ['chromium', 'firefox']) {
  test(`${name}: the one file opened from disk runs the cycle, the circuit and the design section`, async () => {
    const there = await open(browsers[name], site.url);
    const served = await cycle(there, CYCLE), servedNoted = await cycle(there, NOTED);
    await there.browserContext().close();
    const page = await open(browsers[name], address);
    const got = await cycle(page, CYCLE);
    assert.ok(got.screen.includes('     コレクタ電圧は  6.30Ｖ'), got.screen.join('\n'));
    assert.ok(got.screen.includes('     コレクタ電流は  1.21ｍＡ　'), got.screen.join('\n'));
    assert.deepEqual(got.screen, served.screen);
    assert.ok(got.circuit.includes('6.30') && got.circuit.includes('1.21'), got.circuit);
    assert.equal(got.circuit, served.circuit);
    assert.equal(got.design, served.design);
    await page.screenshot({ path: `${artifacts}/single-${name}.png`, fullPage: true });
    const noted = await cycle(page, NOTED);
    assert.ok(await page.$eval('#design-notes', e => e.children.length) > 0, noted.design);
    assert.deepEqual(noted, servedNoted);
    await page.keyboard.type('999');
    await page.keyboard.press('Enter');
    await inactive(page);
    assert.match(await page.$eval('#title', e => e.textContent), /^\(Inactive file:\/\/.*\)$/);
    assert.deepEqual(page.errors, []);
    await page.browserContext().close();
  });
}
