// The page end to end, typed at and read off #screen as a person would: the
// cycles in headless Chromium and in Firefox ESR alike, then, in Chromium,
// what its DevTools protocol can emulate (phones, zoom, an IME, offline).
//   SITE       the built site (build-web/web)
//   NODE_DIR   where npm ci put puppeteer-core
//   NATIVE     the native biascalc, LOCALE_DIR the Shift_JIS locale for it
//   ARTIFACTS  where the screenshots go
import { test as eachTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { circuits } from './circuits.mjs';
import { serve } from './serve.mjs';
import { launch } from './browsers.mjs';
import { inactive, prompt, rows, stopAtFirstFailure } from './screen.mjs';
import { render, sizes } from '../icons.mjs';

const test = stopAtFirstFailure(eachTest);

const artifacts = process.env.ARTIFACTS, siteDir = process.env.SITE;
mkdirSync(artifacts, { recursive: true });

let site;
const browsers = {};
before(async () => {
  site = await serve(siteDir);
  browsers.chromium = await launch('chromium', process.env.NODE_DIR);
  browsers.firefox = await launch('firefox', process.env.NODE_DIR);
});
// A browser that will not close (after a test that failed half-way) is
// ended: the suite must end.
after(async () => {
  for (const b of Object.values(browsers)) {
    const closed = b.close().then(() => true, () => false);
    if (!await Promise.race([closed, new Promise(r => setTimeout(r, 10000, false).unref())]))
      b.process()?.kill('SIGKILL');
  }
  site?.close();
});

const VCC = '　　 電源電圧      (V)？', VC = '     コレクタ電圧  (V)？', VBE = '     ﾍﾞｰｽ･ｴﾐｯﾀ電圧 (V)？';
const MENU = '        選択してください。';
const header = [
  '                ******   Velmorandiskarthen   *****',
  '',
  '     ＶCC = 電源電圧        ＶC  = コレクタ電圧',
  '     ＲB  = ベース抵抗      ＲC  = コレクタ抵抗',
  '     ｈFE = 電流増幅率      ＶBE = ﾍﾞｰｽ･ｴﾐｯﾀ電圧',
  '',
  '     知りたい項目以外の入力をしてください。（知りたい項目は999を入力）',
  '',
];
const firstCycle = [
  ...header,
  VCC + ' 12',
  VC + ' 999',
  '     ベース抵抗  (KΩ)？ 470',
  '     コレクタ抵抗(KΩ)？ 4.7',
  '     電流増幅率       ？ 100',
  VBE + ' 0.6',
  '',
  '     コレクタ電圧は  6.30Ｖ',
  '     コレクタ電流は  1.21ｍＡ　',
  '     ベース電流は　  12.13μＡ　',
  '',
  '',
  '        継続-----1',
  '        終了---999',
  MENU,
];
const DESKTOP = { width: 1280, height: 800 };

// A page of its own (its own cache and service worker), with the first
// prompt drawn; page.errors collects what the page left uncaught.
async function open(browser, { viewport = DESKTOP, url = site.url, hash = '', ready = VCC, setup } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', e => page.errors.push(String(e.message || e)));
  if (browser === browsers.firefox)
    assert.equal(viewport, DESKTOP, 'Firefox pages keep the desktop size it started with');
  else
    await page.setViewport(viewport);
  if (setup)
    await setup(page);
  await page.goto(url + hash);
  if (ready)
    await prompt(page, ready);
  return page;
}
const close = page => page.browserContext().close();

const title = page => page.$eval('#title', e => e.textContent);
const focused = page => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);


async function chord(page, modifier, key) {
  await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  await page.keyboard.up(modifier);
}

// "type" sends key events; "sendCharacter" only the text, as a phone's
// on-screen keyboard does.
async function enter(page, entry, next, how = 'type') {
  if (how === 'type')
    await page.keyboard.type(entry);
  else
    for (const ch of entry)
      await page.keyboard.sendCharacter(ch);
  await page.keyboard.press('Enter');
  if (next)
    await prompt(page, next);
}

async function firstCycleTyped(page, how) {
  for (const [e, next] of [['12', VC], ['999', 'ベース抵抗  (KΩ)？'], ['470', 'コレクタ抵抗(KΩ)？'],
    ['4.7', '電流増幅率       ？'], ['100', VBE], ['0.6', MENU]])
    await enter(page, e, next, how);
}

// A real paste: the text copied from a field of the page with Ctrl+C, and
// pasted into the window with Ctrl+V.
async function paste(page, text) {
  await page.evaluate(t => {
    const clip = document.body.appendChild(document.createElement('textarea'));
    clip.id = 'clip';
    clip.value = t;
    clip.select();
  }, text);
  await chord(page, 'Control', 'c');
  await page.evaluate(() => {
    document.getElementById('clip').remove();
    document.getElementById('keys').focus();
  });
  await chord(page, 'Control', 'v');
}

// The character whose cell starts at 1-based (row, col), found by where the
// browser put it: every cell must sit on its column, whatever the font.
const cellAt = (page, row, col) => page.evaluate((r, c) => {
  const cells = [...document.getElementById('screen').children[r - 1].children];
  const w = document.querySelector('#screen i').getBoundingClientRect().width;
  const x0 = document.getElementById('screen').getBoundingClientRect().left;
  const el = cells.find(e => Math.abs(e.getBoundingClientRect().left - x0 - (c - 1) * w) < 0.5);
  return el ? el.textContent : null;
}, row, col);

const misplacedCells = page => page.evaluate(() => {
  const screen = document.getElementById('screen');
  const w = screen.querySelector('i').getBoundingClientRect().width;
  const x0 = screen.getBoundingClientRect().left;
  const bad = [];
  [...screen.children].forEach((row, r) => {
    let col = 0;
    for (const e of row.children) {
      const box = e.getBoundingClientRect(), n = e.tagName === 'B' ? 2 : 1;
      if (Math.abs(box.left - x0 - col * w) > 0.5 || Math.abs(box.width - n * w) > 0.5)
        bad.push(`${r + 1}:${col + 1} ${e.textContent}`);
      col += n;
    }
  });
  return bad;
});

// The box, in CSS pixels of the view, of the cell at 0-based (row, col),
// from the grid's own box: 80 cells across, 25 rows down.
const cellBox = (page, row, col) => page.evaluate((row, col) => {
  const s = document.getElementById('screen').getBoundingClientRect();
  const w = s.width / 80, h = s.height / 25;
  return { x: s.left + col * w, y: s.top + row * h, width: w, height: h };
}, row, col);
const box = (page, selector) => page.$eval(selector, e => e.getBoundingClientRect().toJSON());
function near(a, b, what, within = 0.6) {
  for (const k of ['x', 'y', 'width', 'height'])
    assert.ok(Math.abs(a[k] - b[k]) <= within, `${what}: ${k} ${a[k]} and ${b[k]}`);
}

// The native program's bytes for a batch, in the Shift_JIS locale.
function native(input) {
  const r = spawnSync(process.env.NATIVE, { input, env: { LOCPATH: process.env.LOCALE_DIR, LC_ALL: 'ja_JP.SJIS' } });
  assert.equal(r.status, 0);
  return r.stdout;
}

// The cycles, in both browsers: the same keys, the same screens.
for (const name of ['chromium', 'firefox']) {
  const at = (options, ...rest) => open(browsers[name], options, ...rest);

  test(`${name}: the worked example, cell for cell`, async () => {
    const page = await at();
    assert.equal(await title(page), site.url + 'biascalc.wasm');
    assert.equal(await focused(page), 'keys');
    await firstCycleTyped(page);
    assert.deepEqual(await rows(page), [...firstCycle, '', '']);
    assert.deepEqual(await misplacedCells(page), []);
    for (const [row, col, ch] of [[1, 17, '*'], [1, 26, 'V'], [1, 51, '*'], [3, 11, '='], [3, 34, '='],
      [5, 36, 'ﾍ'], [5, 45, '電'], [5, 47, '圧'], [7, 44, '（'], [9, 23, '？'], [9, 26, '1'], [11, 20, 'Ω'],
      [14, 15, '電'], [16, 22, '6'], [23, 9, '選']])
      assert.equal(await cellAt(page, row, col), ch, `row ${row} column ${col}`);
    await page.screenshot({ path: `${artifacts}/${name}-first-cycle.png` });
    // Other fonts, even ones whose glyphs are not half an em wide.
    for (const font of ['VL Gothic', 'DejaVu Sans Mono', 'Noto Serif CJK JP', 'monospace']) {
      await page.$eval('#win', (e, f) => { e.style.fontFamily = `"${f}"`; }, font);
      assert.deepEqual(await misplacedCells(page), [], font);
    }
    assert.deepEqual(page.errors, []);
    await close(page);
  });

  test(`${name}: a refused entry, Backspace, a second cycle scrolling the first away`, async () => {
    const page = await at();
    await enter(page, '-1', VCC);
    await page.keyboard.type('13');
    await page.keyboard.press('Backspace');
    await enter(page, '2', VC);
    let r = await rows(page);
    assert.deepEqual(r.slice(8, 12), [VCC + ' -1', '      入力値が不適です。', VCC + ' 12', VC]);
    for (const [e, next] of [['999', 'ベース抵抗  (KΩ)？'], ['470', 'コレクタ抵抗(KΩ)？'],
      ['4.7', '電流増幅率       ？'], ['100', VBE], ['0.6', MENU], ['1', VCC]])
      await enter(page, e, next);
    r = await rows(page);
    assert.equal(r.length, 25);
    const banner = r.indexOf(header[0]);
    assert.deepEqual(r.slice(banner - 5, banner + 9), [MENU, '1', '', '', '', ...header, VCC]);
    assert.equal(r.filter(l => l === header[0]).length, 1, 'the first banner is gone');
    await enter(page, '9 4.5 999 2.2 150 0.65', MENU);
    r = await rows(page);
    assert.equal(r.length, 25);
    assert.ok(!r.some(l => l.includes('6.30')), 'the first result is gone');
    assert.ok(r.includes('     ベース抵抗は    282.33KΩ '.trimEnd()), r.join('\n'));
    await close(page);
  });

  test(`${name}: 999 ends the run: the inactive stage; a new run starts afresh`, async () => {
    const page = await at();
    await firstCycleTyped(page);
    await enter(page, '999');
    await inactive(page);
    assert.equal(await title(page), `(Inactive ${site.url}biascalc.wasm)`);
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
    assert.deepEqual(await rows(page), [...firstCycle, '999', '']);
    await page.click('#restart');
    await prompt(page, VCC);
    assert.equal(await title(page), site.url + 'biascalc.wasm');
    assert.deepEqual(await rows(page), [...header, VCC, ...Array(16).fill('')]);
    await enter(page, '12', VC);
    await close(page);
  });

  test(`${name}: Ctrl+C at a prompt: the inactive stage, nothing more written`, async () => {
    const page = await at();
    await enter(page, '12', VC);
    await page.keyboard.type('4');
    await chord(page, 'Control', 'c');
    await inactive(page);
    const r = await rows(page);
    assert.deepEqual(r.slice(8, 11), [VCC + ' 12', VC + ' 4', '']);
    // A wait for a prompt that will not come ends at once, with the screen.
    await assert.rejects(prompt(page, VCC, 60000), /but the run ended; the screen:\n[^]*コレクタ電圧  \(V\)？ 4$/);
    await close(page);
  });

  test(`${name}: Ctrl+Z ends the line and the input`, async () => {
    const page = await at();
    await page.keyboard.type('12');
    await chord(page, 'Control', 'z');
    await inactive(page);
    const r = await rows(page);
    assert.deepEqual(r.slice(8, 10), [VCC + ' 12' + VC, '']);
    await close(page);
  });

  test(`${name}: a large batch pasted ahead gives the bytes of the native program`, async () => {
    const batch = circuits(300, 9);
    const want = native(batch);
    const page = await at({ hash: '#record' });
    await paste(page, batch);
    await inactive(page, 60000);
    const got = Buffer.from(await page.evaluate(() => window.recorded));
    assert.ok(want.length > 100000);
    assert.ok(got.equals(want), 'the same bytes');
    const r = await rows(page);
    assert.deepEqual(r.slice(-3), [MENU, '999', '']);
    await close(page);
  });

  test(`${name}: a row pasted from a spreadsheet, and a typed Tab, are blanks between entries`, async () => {
    const page = await at({ hash: '#record' });
    await paste(page, '12\t999\t470\t4.7\t100\t0.6\r\n');
    await prompt(page, MENU);
    assert.deepEqual((await rows(page)).slice(8, 12), [
      VCC + ' 12 999 470 4.7 100 0.6',
      VC + '      ベース抵抗  (KΩ)？      コレクタ抵抗(KΩ)？',
      '電流増幅率       ？      ﾍﾞｰｽ･ｴﾐｯﾀ電圧 (V)？',
      '     コレクタ電圧は  6.30Ｖ']);
    await enter(page, '1', VCC);
    for (const e of ['9', '4.5', '999', '2.2', '150']) {
      await page.keyboard.type(e);
      await page.keyboard.press('Tab');
    }
    await enter(page, '0.65', MENU);
    const got = Buffer.from(await page.evaluate(() => window.recorded));
    assert.ok(got.equals(native('12 999 470 4.7 100 0.6\n1\n9 4.5 999 2.2 150 0.65\n').subarray(0, got.length)));
    assert.ok((await rows(page)).includes('     ベース抵抗は    282.33KΩ'));
    await close(page);
  });

  test(`${name}: keyboard alone: Esc reaches 再実行 in a run, Tab leaves the window after it`, async () => {
    const page = await at({ setup: keysSeen });
    const how = await page.$eval('#restart', e => e.title);
    assert.match(how, /Esc/);
    await page.keyboard.type('12');
    await page.keyboard.press('Escape');
    assert.equal(await focused(page), 'restart');
    await page.keyboard.press('Enter');  // a new run, which gets no key of this one
    await prompt(page, VCC);
    assert.equal(await focused(page), 'keys');
    await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
    assert.deepEqual(await rows(page), [...header, VCC, ...Array(16).fill('')]);
    // Shift+Tab leaves a run too; Space presses the button.
    await chord(page, 'Shift', 'Tab');
    assert.equal(await focused(page), 'restart');
    await page.keyboard.press(' ');
    await prompt(page, VCC);
    assert.equal(await focused(page), 'keys');
    await enter(page, '12', VC);
    // Once the run has ended the keys are the browser's: Tab moves on.
    const takenFrom = () => page.evaluate(() => window.keysSeen.length);
    const taken = n => page.evaluate(n => window.keysSeen.slice(n).filter(k => k[1]), n);
    await chord(page, 'Control', 'c');
    await inactive(page);
    let n = await takenFrom();
    await chord(page, 'Shift', 'Tab');
    assert.equal(await focused(page), 'restart');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'keys');
    await chord(page, 'Shift', 'Tab');
    assert.equal(await focused(page), 'restart');
    await page.keyboard.press('Enter');
    await prompt(page, VCC);
    assert.deepEqual(await taken(n), []);
    assert.deepEqual(await rows(page), [...header, VCC, ...Array(16).fill('')]);
    await chord(page, 'Control', 'c');
    await inactive(page);
    n = await takenFrom();
    await page.keyboard.press('Tab');
    assert.notEqual(await focused(page), 'keys');
    assert.deepEqual(await taken(n), []);
    await close(page);
  });

  test(`${name}: a Mac's Cmd keys are the browser's, and leave the run alone`, async () => {
    const page = await at({ setup: keysSeen });
    await page.keyboard.type('12');
    const n = await page.evaluate(() => window.keysSeen.length);
    for (const k of ['c', 'z', 'v', 'x', 'a'])
      await chord(page, 'Meta', k);
    assert.deepEqual(await page.evaluate(n => window.keysSeen.slice(n).filter(k => k[1]), n), [], 'none taken');
    assert.equal(await title(page), site.url + 'biascalc.wasm');
    await enter(page, '', VC);
    assert.equal((await rows(page))[8], VCC + ' 12');
    await chord(page, 'Control', 'z');
    await inactive(page);
    await close(page);
  });

  // A run that stops on a fault is told of as a failure, never as the
  // inactive stage; 再実行 starts afresh.
  for (const [what, setup, after, why] of [
    ['the program aborts at its first read', abortAtRead, null,
      /プログラムが中断しました（Aborted[^]*the program aborted \(Aborted/],
    ['the page\'s script fails in a write', null, failingWrites,
      /ページのスクリプトでエラーが起きました（injected[^]*the page's script failed \(injected/],
  ]) {
    test(`${name}: ${what}: the window says the run failed, in both languages; 再実行 runs again`, async () => {
      const page = await at({ setup, ready: setup ? null : VCC });
      if (after) {
        await page.evaluate(after);
        await enter(page, '12');
      }
      await page.waitForSelector('#crashed:not([hidden])', { timeout: 5000 });
      const text = await page.$eval('#crashed', e => e.innerText);
      assert.match(text, /実行が異常終了しました[^]*再実行[^]*The run failed[^]*再実行/, what);
      assert.match(text, why, what);
      assert.equal(await title(page), site.url + 'biascalc.wasm', 'not the inactive stage');
      assert.equal(await page.$eval('#win', e => e.classList.contains('inactive')), false);
      if (name === 'chromium')
        await page.screenshot({ path: `${artifacts}/crashed-${setup ? 'abort' : 'page'}.png` });
      await page.evaluate(() => window.unfault?.());
      await page.click('#restart');
      await prompt(page, VCC);
      assert.equal(await page.$eval('#crashed', e => e.hidden), true);
      await enter(page, '12', VC);
      await close(page);
    });
  }

  // Chromium loads no module from file://; Firefox does, and runs the
  // program there.
  test(`${name}: opened from file://, the window says what to do, or runs`, async () => {
    const page = await at({ url: pathToFileURL(siteDir + '/index.html').href, ready: null });
    if (name === 'chromium') {
      await page.waitForSelector('#failed:not([hidden])', { timeout: 5000 });
      const text = await page.$eval('#failed', e => e.innerText);
      assert.match(text, /file:\/\/[^]*python3 -m http\.server[^]*file:\/\/[^]*python3 -m http\.server/);
    } else {
      await prompt(page, VCC);
      await enter(page, '12', VC);
    }
    assert.deepEqual(page.errors, []);
    await close(page);
  });
}

// The program aborts at its first read, as std::abort() there would: the
// read's import calls the loader's abort, which the wasm imports for it.
// Only the first run aborts (window.unfault ends it).
async function abortAtRead(page) {
  await page.evaluateOnNewDocument(() => {
    const instantiate = WebAssembly.instantiate;
    let armed = true;
    window.unfault = () => { armed = false; };
    WebAssembly.instantiate = (module, imports) => {
      const env = Object.values(imports).find(m => Object.values(m).some(f => /web_wait/.test(String(f))));
      const abort = Object.values(env).find(f => /^function _abort\(/.test(String(f)));
      for (const [k, f] of Object.entries(env))
        if (/web_wait/.test(String(f)))
          env[k] = (...a) => armed ? abort() : f(...a);
      return instantiate(module, imports);
    };
  });
}

// Every text the page decodes from now on throws, as a fault of its own
// would, in the write that the program's next output calls.
function failingWrites() {
  const decode = TextDecoder.prototype.decode;
  TextDecoder.prototype.decode = () => { throw new Error('injected'); };
  window.unfault = () => { TextDecoder.prototype.decode = decode; };
}

// Records each keydown as [key, whether the page took it from the browser].
async function keysSeen(page) {
  await page.evaluateOnNewDocument(() => {
    window.keysSeen = [];
    addEventListener('keydown', e => window.keysSeen.push([e.key, e.defaultPrevented]));
  });
}

const chromium = (options, ...rest) => open(browsers.chromium, options, ...rest);
const PHONE = { width: 360, height: 740, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const LANDSCAPE = { width: 740, height: 360, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

test('on a phone: the window fits, keeps its proportions, a tap brings the keyboard', async () => {
  const page = await chromium({ viewport: PHONE });
  const screen = await box(page, '#screen');
  assert.ok(screen.width <= 360 && screen.width > 330, `width ${screen.width}`);
  assert.ok(Math.abs(screen.width / screen.height - 40 / 31.25) < 0.02, `${screen.width}x${screen.height}`);
  const button = await box(page, '#restart');
  assert.ok(button.width >= 44 && button.height >= 44, `再実行 ${button.width}x${button.height}`);
  await page.evaluate(() => document.activeElement.blur());
  await page.tap('#screen');
  assert.equal(await focused(page), 'keys');
  await firstCycleTyped(page, 'sendCharacter');
  assert.deepEqual(await rows(page), [...firstCycle, '', '']);
  assert.deepEqual(await misplacedCells(page), []);
  await page.screenshot({ path: artifacts + '/phone.png' });
  await close(page);
});

test('a phone in landscape: the window fits, the input sits on the cursor, nothing moves', async () => {
  const page = await chromium({ viewport: LANDSCAPE });
  const win = await box(page, '#win');
  assert.ok(win.width <= 740 && win.height <= 360, `${win.width}x${win.height}`);
  assert.ok(win.x >= 0 && win.y >= 0);
  near(await box(page, '#keys'), await cellBox(page, 8, 25), 'the input');
  await page.tap('#screen');
  await enter(page, '12', VC);
  near(await box(page, '#keys'), await cellBox(page, 9, 25), 'the input');
  assert.deepEqual(await page.evaluate(() => [scrollX, scrollY, visualViewport.offsetTop]), [0, 0, 0]);
  assert.ok((await box(page, '#restart')).height >= 44);
  await page.screenshot({ path: artifacts + '/phone-landscape.png' });
  await close(page);
});

test('an IME: the text composed is drawn at the cursor, underlined; its commit is typed', async () => {
  const page = await chromium();
  const ime = await page.createCDPSession();
  near(await box(page, '#keys'), await cellBox(page, 8, 25), 'the input');
  await ime.send('Input.imeSetComposition', { text: 'じゅうに', selectionStart: 4, selectionEnd: 4 });
  await page.waitForFunction(() => document.getElementById('compose').textContent === 'じゅうに');
  const drawn = await page.$$eval('#compose i, #compose b', cells => cells.map(c => [
    c.textContent, c.getBoundingClientRect().toJSON(), getComputedStyle(c).textDecorationLine]));
  assert.deepEqual(drawn.map(([ch]) => ch), [...'じゅうに']);
  for (const [i, [ch, cell, line]] of drawn.entries()) {
    const want = await cellBox(page, 8, 25 + 2 * i);
    near(cell, { ...want, width: 2 * want.width }, ch);
    assert.equal(line, 'underline');
  }
  assert.equal(await page.$eval('#cursor', e => getComputedStyle(e).display), 'none');
  await page.screenshot({ path: artifacts + '/ime-composing.png' });
  // A commit goes into the line; the composition is gone.
  await ime.send('Input.insertText', { text: '12' });
  await page.waitForFunction(() => document.getElementById('compose').textContent === '');
  await page.keyboard.press('Enter');
  await prompt(page, VC);
  assert.equal((await rows(page))[8], VCC + ' 12');
  // A long composition wraps as its echo would, a wide character whole.
  await page.keyboard.type('1'.repeat(53));
  await ime.send('Input.imeSetComposition', { text: 'あい', selectionStart: 2, selectionEnd: 2 });
  await page.waitForFunction(() => document.getElementById('compose').textContent === 'あい');
  near(await box(page, '#compose span:last-child b'), { ...(await cellBox(page, 10, 0)), width: 2 * (await cellBox(page, 0, 0)).width }, 'い');
  await ime.send('Input.imeSetComposition', { text: '', selectionStart: 0, selectionEnd: 0 });
  assert.deepEqual(page.errors, []);
  await close(page);
});

test('at 200% browser zoom the text is twice as large, and the page scrolls to all of it', async () => {
  // Browser zoom halves the view in CSS pixels and doubles the device pixels
  // of each.
  const rowHeight = async page => {
    const [h, dpr] = await page.$eval('#screen', e => [e.getBoundingClientRect().height / 25, devicePixelRatio]);
    return h * dpr;
  };
  const plain = await chromium();
  const zoomed = await chromium({ viewport: { width: 640, height: 400, deviceScaleFactor: 2 } });
  assert.equal(await rowHeight(zoomed), 2 * await rowHeight(plain));
  assert.ok(await rowHeight(plain) >= 24, 'a readable size at 100%');
  const [sw, sh, cw, ch] = await zoomed.evaluate(() => {
    const e = document.scrollingElement;
    return [e.scrollWidth, e.scrollHeight, e.clientWidth, e.clientHeight];
  });
  const win = await zoomed.$eval('#win', e => {
    const b = e.getBoundingClientRect();
    return { x: b.x + scrollX, y: b.y + scrollY, width: b.width, height: b.height };
  });
  assert.ok(win.x >= 0 && win.y >= 0, 'nothing cut off at the left or top');
  assert.ok(sw >= win.x + win.width && sh >= win.y + win.height && sw > cw && sh > ch, 'scrolls both ways');
  await firstCycleTyped(zoomed);
  await zoomed.screenshot({ path: artifacts + '/zoom-200.png' });
  await zoomed.evaluate(() => scrollTo(9999, 9999));
  await zoomed.screenshot({ path: artifacts + '/zoom-200-scrolled.png' });
  await close(plain);
  await close(zoomed);
});

test('screen readers: the output once, as text, in a hidden live region; the grid is not announced', async () => {
  const page = await chromium();
  // One live region, the hidden one; the grid is in none.
  assert.deepEqual(await page.$$eval('[aria-live], [role=log], [role=status], [role=alert]:not([hidden])',
    e => e.map(r => [r.id, r.getAttribute('role'), r.getAttribute('aria-live'), r.getBoundingClientRect().width <= 1])),
  [['said', 'log', 'polite', true]]);
  // What a screen reader is given for the input and the button.
  const ax = async selector => {
    const { name, description } = await page.accessibility.snapshot({ root: await page.$(selector) });
    return [name, description];
  };
  assert.deepEqual(await ax('#keys'),
    ['入力', '数値を入力して Enter。Tab は空白になります。Ctrl+C で実行を終えます。Esc で「再実行」ボタンへ移ります。']);
  assert.match((await ax('#restart')).join(' '), /^再実行 新しい実行を始めます。.*Esc/);
  assert.match(await page.title(), /^biascalc — コレクタ帰還バイアスの計算$/);
  const said = () => page.$$eval('#said > *', e => e.map(p => p.textContent.replace(/ +$/gm, '')));
  assert.deepEqual(await said(), [[...header, VCC].join('\n')]);
  await page.keyboard.type('1');
  await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
  assert.equal((await said()).length, 1, 'a key is not announced');
  await enter(page, '2', VC);
  assert.deepEqual((await said()).slice(1), ['12', VC]);
  for (const [e, next] of [['999', 'ベース抵抗  (KΩ)？'], ['470', 'コレクタ抵抗(KΩ)？'],
    ['4.7', '電流増幅率       ？'], ['100', VBE], ['0.6', MENU]])
    await enter(page, e, next);
  assert.deepEqual((await said()).slice(-2), ['0.6', firstCycle.slice(15).join('\n')]);
  // A second cycle scrolls the grid; only what is new is told.
  const n = (await said()).length;
  await enter(page, '1', VCC);
  assert.deepEqual((await said()).slice(n), ['1', [...header, VCC].join('\n')]);
  await enter(page, '12 999 470 4.7 100 0.6', MENU);
  await enter(page, '999');
  await inactive(page);
  assert.equal((await said()).at(-1), await title(page));
  await close(page);
});

test('under a strict Content-Security-Policy: no violation, the window as it should be', async () => {
  const csp = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
  const strict = await serve(siteDir, { headers: { 'Content-Security-Policy': csp } });
  const page = await chromium({ url: strict.url, setup: p => p.evaluateOnNewDocument(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', e => window.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
  }) });
  const messages = [];
  page.on('console', m => messages.push(m.text()));
  await firstCycleTyped(page);
  assert.deepEqual(await rows(page), [...firstCycle, '', '']);
  const ime = await page.createCDPSession();
  await ime.send('Input.imeSetComposition', { text: 'あ', selectionStart: 1, selectionEnd: 1 });
  await page.waitForFunction(() => document.getElementById('compose').textContent === 'あ');
  near(await box(page, '#compose b'), { ...(await cellBox(page, 23, 0)), width: 2 * (await cellBox(page, 0, 0)).width }, 'あ');
  assert.deepEqual(await page.evaluate(() => window.violations), []);
  assert.deepEqual(messages.filter(m => /Content.Security/i.test(m)), []);
  const [style, height, width] = await page.$eval('#screen', e => [getComputedStyle(e).fontStyle,
    e.getBoundingClientRect().height, e.getBoundingClientRect().width]);
  assert.equal(style, 'normal');
  assert.ok(Math.abs(height / width - 31.25 / 40) < 0.01, `${width}x${height}`);
  assert.deepEqual(page.errors, []);
  await close(page);
  strict.close();
});

test('a program that cannot be loaded: the window says what failed and what to do', async () => {
  const wasm = readFileSync(siteDir + '/biascalc.wasm');
  for (const [what, files, why] of [
    ['missing', { '/biascalc.wasm': null }, /biascalc\.wasm がありません（HTTP 404）[^]*biascalc\.wasm is missing \(HTTP 404\)/],
    ['broken', { '/biascalc.wasm': wasm.subarray(0, 1000) }, /biascalc\.wasm が壊れています[^]*biascalc\.wasm is broken/],
    ['no loader', { '/biascalc.js': null }, /biascalc\.js[^]*its loader \(biascalc\.js\) is missing/],
    ['no page script', { '/term.js': null }, /page\.js、term\.js[^]*could not be loaded/],
  ]) {
    const broken = await serve(siteDir, { files });
    const page = await chromium({ url: broken.url, ready: null });
    await page.waitForSelector('#failed:not([hidden])', { timeout: 5000 });
    const text = await page.$eval('#failed', e => e.innerText);
    assert.match(text, why, what);
    assert.match(text, /python3 -m http\.server/, what);
    assert.deepEqual(page.errors, [], what);
    if (what === 'missing')
      await page.screenshot({ path: artifacts + '/failed.png' });
    await close(page);
    broken.close();
  }
  // A network error; once it is gone the button tries again.
  const page = await chromium({ ready: null, setup: async p => {
    await p.setRequestInterception(true);
    p.on('request', r => p.offline && r.url().endsWith('.wasm') ? r.abort() : r.continue());
    p.offline = true;
  } });
  await page.waitForSelector('#failed:not([hidden])', { timeout: 5000 });
  assert.match(await page.$eval('#failed', e => e.innerText), /ネットワーク[^]*network/);
  page.offline = false;
  await page.click('#restart');
  await prompt(page, VCC);
  assert.equal(await page.$eval('#failed', e => e.hidden), true);
  await enter(page, '12', VC);
  assert.deepEqual(page.errors, []);
  await close(page);
});

test('offline: the service worker keeps the site, named by its build; a new build replaces it', async () => {
  const sw = readFileSync(siteDir + '/sw.js', 'utf8');
  const version = sw.match(/'(biascalc-[0-9a-f]{16})'/)[1];
  const own = await serve(siteDir);
  const page = await chromium({ url: own.url });
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
  const cached = () => page.evaluate(async () => {
    const names = await caches.keys();
    return [names, (await (await caches.open(names[0])).keys()).map(r => new URL(r.url).pathname).sort()];
  });
  const [names, paths] = await cached();
  assert.deepEqual(names, [version]);
  assert.deepEqual(paths, ['/', '/biascalc.js', '/biascalc.wasm', '/biasdesign.wasm', '/circuit.css', '/circuit.js',
    '/cycle.js', '/design.css', '/design.js', '/fail.js', '/icon-192.png', '/icon-512.png', '/icon.svg',
    '/manifest.webmanifest', '/page.css', '/page.js', '/term.js', '/texts.js']);
  // No network at all: the server gone, the browser offline.
  own.close();
  await page.setOfflineMode(true);
  await page.reload();
  await prompt(page, VCC);
  await firstCycleTyped(page);
  assert.deepEqual(await rows(page), [...firstCycle, '', '']);
  assert.deepEqual(page.errors, []);
  await page.setOfflineMode(false);
  // A build that changes the site names its cache anew ...
  const dir = mkdtempSync(join(tmpdir(), 'biascalc-site-'));
  cpSync(siteDir, dir, { recursive: true });
  const siteFiles = [...sw.matchAll(/^ {2}'([^']+)',$/gm)].map(m => m[1] === './' ? 'index.html' : m[1]);
  const stamp = () => {
    const r = spawnSync('cmake', [`-DSITE=${dir}`, `-DIN=${fileURLToPath(new URL('../sw.js.in', import.meta.url))}`,
      `-DNAMES=${siteFiles.join(',')}`, '-P', fileURLToPath(new URL('../sw.cmake', import.meta.url))]);
    assert.equal(r.status, 0, String(r.stderr));
    return readFileSync(dir + '/sw.js', 'utf8');
  };
  assert.equal(stamp(), sw, 'the same files, the same name');
  writeFileSync(dir + '/page.css', readFileSync(dir + '/page.css', 'utf8') + '\n');
  const next = stamp();
  const nextVersion = next.match(/'(biascalc-[0-9a-f]{16})'/)[1];
  assert.notEqual(nextVersion, version);
  // ... and its worker, served where the old one was, drops the old cache.
  const moved = await serve(siteDir, { files: { '/sw.js': next }, port: Number(new URL(own.url).port) });
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then(r => r.update()));
  await page.waitForFunction(v => caches.keys().then(k => k.length === 1 && k[0] === v), { timeout: 10000 }, nextVersion);
  moved.close();
  await close(page);
});

test('installable: the manifest, its icons of our own drawing', async () => {
  // Chromium installs nothing from a private context (those of the other
  // tests): this page is in the browser's own, at an origin of its own.
  const own = await serve(siteDir);
  const page = await browsers.chromium.newPage();
  await page.goto(own.url);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
  const cdp = await page.createCDPSession();
  assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
  const { errors, data } = await cdp.send('Page.getAppManifest');
  assert.deepEqual(errors, []);
  const manifest = JSON.parse(data);
  assert.equal(manifest.short_name, 'biascalc');
  assert.match(manifest.name, /^biascalc/);
  assert.equal(manifest.display, 'standalone');
  assert.equal(manifest.start_url, './');
  const bar = await page.$eval('#bar', e => getComputedStyle(e).backgroundColor);
  assert.equal(bar, 'rgb(0, 0, 128)');
  assert.equal(manifest.theme_color, '#000080');
  assert.equal(await page.$eval('meta[name=theme-color]', e => e.content), manifest.theme_color);
  const loaded = await page.evaluate(icons => Promise.all(icons.map(async i => {
    const img = new Image();
    img.src = i.src;
    await img.decode();
    return [i.sizes, `${img.naturalWidth}x${img.naturalHeight}`];
  })), manifest.icons);
  assert.deepEqual(loaded.filter(([s]) => s !== 'any').map(([s, n]) => s === n), [true, true]);
  // The PNGs are the SVG's rendering (web/icons.mjs makes them).
  const svg = readFileSync(siteDir + '/icon.svg', 'latin1');
  const blank = await browsers.chromium.newPage();
  for (const size of sizes) {
    const pixels = await render(blank, svg, size);
    const png = readFileSync(`${siteDir}/icon-${size}.png`).toString('base64');
    const kept = await blank.evaluate(async (png, size) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + png;
      await img.decode();
      const g = Object.assign(document.createElement('canvas'), { width: size, height: size }).getContext('2d');
      g.drawImage(img, 0, 0);
      return [...g.getImageData(0, 0, size, size).data];
    }, png, size);
    let off = 0;
    kept.forEach((v, i) => { off += Math.abs(v - pixels[i]) > 8; });
    assert.ok(off < pixels.length / 1000, `icon-${size}.png: ${off} of ${pixels.length} values differ`);
  }
  await blank.close();
  await page.close();
  own.close();
});

test('reduced motion: the cursor stops blinking', async () => {
  const page = await chromium();
  assert.equal(await page.$eval('#cursor', e => getComputedStyle(e).animationName), 'blink');
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  assert.equal(await page.$eval('#cursor', e => getComputedStyle(e).animationName), 'none');
  await close(page);
});
